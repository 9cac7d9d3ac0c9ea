/*
 * Carries out what a session's scripts ask of "Application". Calls for sessions, media and files
 * pass through main(), which turns a destroyed main window into a script error. MsgBox translates
 * VBScript's button and icon numbers to a Qt message box and the pressed button back to VBScript's
 * result, while InputBox keeps a cancelled dialog apart from an empty answer. Both dialogs use the
 * window pointer just as their parent.
 */
#include "app/shell/ScriptApplication.h"

#include <QInputDialog>
#include <QMessageBox>

#include "app/dialogs/DialogServices.h"
#include "app/shell/MainWindow.h"
#include "base/Error.h"
#include "base/ErrorNumbers.h"

namespace kestrune {

namespace {

// VBScript's MsgBox numbers: the button set in the low nibble, the icon in the next one.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    // The button reported when the user presses Escape or closes the box.
    QMessageBox::StandardButton escape;
};

ButtonSet buttonSet(int buttons) {
    // Only the low four bits count here: 36 is 32 + 4, so this gives Yes and No, and icon() gives
    // the question mark. Sets above 5 fall back to a lone OK.
    switch (buttons & 0x0F) {
        case 1:
            return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
        case 2:
            return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                    QMessageBox::Abort};
        case 3:
            return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
        case 4:
            return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
        case 5:
            return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel};
        default:
            return {QMessageBox::Ok, QMessageBox::Ok};
    }
}

QMessageBox::Icon icon(int buttons) {
    // The icon is one value and not a set of flags: 48 is the warning, not 16 and 32 together.
    switch (buttons & 0xF0) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// vbOK 1, vbCancel 2, vbAbort 3, vbRetry 4, vbIgnore 5, vbYes 6, vbNo 7.
int answer(QMessageBox::StandardButton pressed) {
    switch (pressed) {
        case QMessageBox::Cancel:
            return 2;
        case QMessageBox::Abort:
            return 3;
        case QMessageBox::Retry:
            return 4;
        case QMessageBox::Ignore:
            return 5;
        case QMessageBox::Yes:
            return 6;
        case QMessageBox::No:
            return 7;
        default:
            return 1;
    }
}

}  // namespace

MainWindow& ScriptApplication::main() {
    // The QPointer becomes null when the window is destroyed, so a script that outlives it gets an
    // error here and not a dangling pointer.
    if (!m_main) {
        throw Error(errors::kCannotPerform, "The main window has closed", "Application");
    }
    return *m_main;
}

OpenSessionList& ScriptApplication::Sessions() {
    return main().Sessions();
}

MediaHandler* ScriptApplication::Media() {
    return &main().Media();
}

void ScriptApplication::OpenFile(const std::string& fileName) {
    main().OpenFile(QString::fromStdString(fileName));
}

void ScriptApplication::NewSession() {
    main().NewSession();
}

int ScriptApplication::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    const ButtonSet set = buttonSet(buttons);
    QMessageBox box(icon(buttons), QString::fromStdString(title), QString::fromStdString(prompt),
                    set.buttons, m_main);
    // Gives Escape a definite result for each set: with Yes and No it counts as No, so the script
    // receives 7.
    box.setEscapeButton(set.escape);
    box.exec();
    return answer(box.standardButton(box.clickedButton()));
}

std::optional<std::string> ScriptApplication::InputBox(const std::string& prompt,
                                                       const std::string& title,
                                                       const std::string& deflt) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_main, QString::fromStdString(title), QString::fromStdString(prompt),
                              QLineEdit::Normal, QString::fromStdString(deflt), &ok);
    // Tests ok and not the text, because an accepted empty text is a valid answer and must differ
    // from Cancel.
    if (!ok) {
        return std::nullopt;
    }
    return text.toStdString();
}

}  // namespace kestrune
