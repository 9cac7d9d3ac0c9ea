/*
 * Holds the one replaceable set of functions through which dialogs reach sound, desktop and
 * standard dialogs. The set is built from the defaults on first use, and showMessage looks it up
 * at each call, so a replacement takes effect at once. Including this code in a program also
 * installs the control descriptions when the application object starts.
 */
#include "app/dialogs/DialogServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QProcess>
#include <QUrl>

#include "app/dialogs/ControlDescriptions.h"

namespace kestrune {

namespace {

DialogServices defaults() {
    DialogServices s;
    s.beep = [](int) { QApplication::beep(); };
    s.shellOpen = [](const std::string& path) -> std::int32_t {
        const QString target = QString::fromStdString(path);
        // An existing file wins over the address reading, so a path is not mistaken for a host
        // name; any other text is left to fromUserInput to interpret.
        const QUrl url =
            QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
        // openUrl reports only success or failure, so each failure becomes kNoAssociation.
        return QDesktopServices::openUrl(url) ? 0 : kNoAssociation;
    };
    // Does nothing, but is set so that callers can invoke it without testing for an empty
    // function.
    s.registerScriptFileType = [](const std::string&) {};
    s.runProgram = [](const std::string& program, const std::string& argument) {
        // Program and argument travel as a list: no shell re-splits paths with blanks.
        if (!QProcess::startDetached(QString::fromStdString(program),
                                     {QString::fromStdString(argument)}))
            showMessage(nullptr, QMessageBox::Warning, QStringLiteral("Could not find program."));
    };
    s.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& text,
                   QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, QStringLiteral("Kestrune"), text, buttons, parent);
        // button() returns null unless the caller asked for Discard. Only the label changes; the
        // result is still QMessageBox::Discard.
        if (QAbstractButton* discard = box.button(QMessageBox::Discard)) {
            discard->setText(QStringLiteral("Don't Save"));
        }
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    s.chooseColor = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, parent);
        // A cancelled colour dialog returns an invalid colour.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    s.chooseFont = [](QWidget* parent, const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen =
            QFontDialog::getFont(&ok, initial, parent, QString(),
                                 QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
        // On cancel getFont hands back the initial font, so only the flag tells a cancel from
        // choosing the same font again.
        if (!ok)
            return std::nullopt;
        return chosen;
    };
    s.chooseOpenFile = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    return s;
}

DialogServices& current() {
    static DialogServices services = defaults();
    return services;
}

}  // namespace

DialogServices& dialogServices() {
    return current();
}

// Empty members are filled from the defaults, not from the set being replaced: installing only a
// beep also undoes an earlier message override. Filling them matters because calling an empty
// std::function throws. Passing the returned set back in restores the earlier state.
DialogServices setDialogServices(DialogServices services) {
    DialogServices previous = current();
    DialogServices fallback = defaults();
    if (!services.beep)
        services.beep = fallback.beep;
    if (!services.shellOpen)
        services.shellOpen = fallback.shellOpen;
    if (!services.registerScriptFileType)
        services.registerScriptFileType = fallback.registerScriptFileType;
    if (!services.runProgram)
        services.runProgram = fallback.runProgram;
    if (!services.message)
        services.message = fallback.message;
    if (!services.chooseColor)
        services.chooseColor = fallback.chooseColor;
    if (!services.chooseFont)
        services.chooseFont = fallback.chooseFont;
    if (!services.chooseOpenFile)
        services.chooseOpenFile = fallback.chooseOpenFile;
    current() = std::move(services);
    return previous;
}

QMessageBox::StandardButton showMessage(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& text, QMessageBox::StandardButtons buttons) {
    return current().message(parent, icon, text, buttons);
}

// Every window of the program describes its controls to a screen reader.
Q_COREAPP_STARTUP_FUNCTION(installControlDescriptions)

}  // namespace kestrune
