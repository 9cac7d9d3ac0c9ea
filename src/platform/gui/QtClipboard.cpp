#include "platform/gui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "base/text/Convert.h"

namespace kestrune {

void QtClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetText(const std::string& text) {
    QGuiApplication::clipboard()->setText(
        QString::fromStdU16String(text::Windows1252ToUtf16(text)));
}

std::string QtClipboard::GetText() const {
    return text::Utf16ToWindows1252(QGuiApplication::clipboard()->text().toStdU16String());
}

}  // namespace kestrune
