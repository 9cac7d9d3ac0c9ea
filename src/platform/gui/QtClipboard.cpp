#include "platform/gui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "vbscript/Text.h"

namespace kestrune {

void QtClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetText(const std::string& text) {
    QGuiApplication::clipboard()->setText(
        QString::fromStdU16String(vbscript::fromWindows1252(text)));
}

std::string QtClipboard::GetText() const {
    return vbscript::toWindows1252(QGuiApplication::clipboard()->text().toStdU16String());
}

}  // namespace kestrune
