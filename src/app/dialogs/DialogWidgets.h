#pragma once

#include <QObject>
#include <QString>

#include <string>

class QPlainTextEdit;
class QWidget;

namespace kestrune {

// The dialogs are laid out in twips for an 8-point dialog font (13 pixels high at 195 twips);
// this converts them through the widget's own font, so the dialogs grow with larger fonts.
int twips(const QWidget* widget, int twipValue);

// A command as the lists show it: each CR LF as a backslash and "n".
QString listCommandText(const std::string& command);
// A stored command (CR LF between lines) for a multi-line box, and back.
QString editorText(const std::string& command);
std::string commandFromEditor(const QString& text);

// Makes Escape without modifiers insert the escape character (27) at the caret of a command box,
// so commands can carry ANSI sequences; the dialog never sees that Escape.
void insertEscapeOnEscapeKey(QPlainTextEdit* box);

}  // namespace kestrune
