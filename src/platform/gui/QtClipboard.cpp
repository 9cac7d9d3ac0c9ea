#include "platform/gui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace kestrune {

namespace {

// The platform's line end for text placed on its clipboards.
#ifdef Q_OS_WIN
const QString kLineEnd = QStringLiteral("\r\n");
#else
const QString kLineEnd = QStringLiteral("\n");
#endif

QString ToPlatform(const std::string& text) {
    QString converted = QString::fromStdString(text);
    converted.replace(QStringLiteral("\r\n"), kLineEnd);
    return converted;
}

std::string FromPlatform(QString text) {
    // Whatever ends the lines (LF, CR LF, a lone CR from an old program), the core has CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

void Put(QClipboard::Mode mode, const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) {
        return;
    }
    clipboard->setText(ToPlatform(text), mode);
}

}  // namespace

void QtClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetText(const std::string& text) {
    Put(QClipboard::Clipboard, text);
}

std::string QtClipboard::GetText() const {
    return FromPlatform(QGuiApplication::clipboard()->text());
}

void QtClipboard::SetPrimaryText(const std::string& text) {
    Put(QClipboard::Selection, text);
}

std::string QtClipboard::GetPrimaryText() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? FromPlatform(clipboard->text(QClipboard::Selection))
                                          : std::string();
}

}  // namespace kestrune
