#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kestrune {

// What the editors and the shell boxes need from the rest of the program: the refusal sound, the
// shell, and message boxes. The main window installs the real media service here; widget tests
// install recorders, so no dialog needs audio, a browser or a visible message box to be driven.
struct DialogServices {
    // Built-in sound by number (2 is the refusal sound).
    std::function<void(int)> beep;
    // Opens a document or address with its associated program; returns 0, or the platform error
    // (kNoAssociation when no program is registered for the file's type).
    std::function<std::int32_t(const std::string& path)> shellOpen;
    // Makes `program` the opener of script module files (.krs).
    std::function<void(const std::string& program)> registerScriptFileType;
    // Starts `program` with `argument`, its window maximized and focused; a program that cannot
    // start is reported as "Could not find program.".
    std::function<void(const std::string& program, const std::string& argument)> runProgram;
    // Shows a message box titled "Kestrune" and returns the button pressed.
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        message;
    // The system colour dialog, fully expanded, pre-set to `initial`; nothing when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> chooseColor;
    // The system font dialog limited to fixed-pitch fonts; nothing when cancelled.
    std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> chooseFont;
    // The open-file dialog; an empty text when the player cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter)>
        chooseOpenFile;
};

// The shell's "no program is associated with this file type" error.
inline constexpr std::int32_t kNoAssociation = 1155;

// The services in use; every member is set (defaults: the system beep, QDesktopServices, a real
// QMessageBox, QProcess).
DialogServices& dialogServices();
// Replaces the services; members left empty keep their defaults. Returns the previous set.
DialogServices setDialogServices(DialogServices services);

QMessageBox::StandardButton showMessage(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

}  // namespace kestrune
