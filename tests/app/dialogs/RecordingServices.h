/*
 * Swaps the program's dialog services for lambdas that log a line of text and return whatever
 * answer the test has stored, so dialog code runs through without waiting for a user. Answers are
 * read at the moment of the call, so a test can change them between clicks.
 */
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/DialogServices.h"

namespace kestrune::test {

// Installs recorders for the sound, shell and message-box services for one test, and puts the
// previous services back afterwards. Each call is one line in `calls`, so a test compares the
// whole story in one assertion.
class RecordingServices {
public:
    // The lambdas hold this object's address, so it must stay where it is for as long as they are
    // installed.
    RecordingServices() {
        DialogServices s;
        s.beep = [this](int n) { calls.push_back("beep " + std::to_string(n)); };
        s.shellOpen = [this](const std::string& path) {
            calls.push_back("open " + path);
            return openResult;
        };
        s.registerScriptFileType = [this](const std::string& program) {
            calls.push_back("register " + program);
        };
        s.runProgram = [this](const std::string& program, const std::string& argument) {
            calls.push_back("run " + program + " " + argument);
        };
        s.message = [this](QWidget*, QMessageBox::Icon icon, const QString& text,
                           QMessageBox::StandardButtons) {
            calls.push_back("message " + std::to_string(static_cast<int>(icon)) + " " +
                            text.toStdString());
            return answer;
        };
        // An empty answer means the user cancelled.
        s.chooseColor = [this](QWidget*, const QColor& initial) {
            calls.push_back("color " + initial.name().toStdString());
            return colorAnswer;
        };
        s.chooseFont = [this](QWidget*, const QFont& initial) {
            // Bold is added only when set, giving for example "font DejaVu Sans Mono 10 bold". A
            // font sized in pixels would log -1 as its point size.
            calls.push_back("font " + initial.family().toStdString() + " " +
                            std::to_string(initial.pointSize()) + (initial.bold() ? " bold" : ""));
            return fontAnswer;
        };
        s.chooseOpenFile = [this](QWidget*, const QString& title, const QString& filter) {
            calls.push_back("file " + title.toStdString() + " [" + filter.toStdString() + "]");
            // Answers are used up from the front: with two queued, a third request gets a null
            // string.
            QString chosen = fileAnswers.empty() ? QString() : fileAnswers.front();
            if (!fileAnswers.empty())
                fileAnswers.erase(fileAnswers.begin());
            return chosen;
        };
        m_previous = setDialogServices(std::move(s));
    }
    // Instances that overlap must end in reverse order of creation, since each puts back what it
    // found.
    ~RecordingServices() { setDialogServices(std::move(m_previous)); }
    // A copy's recorders would still write to the first object, and the previous services would be
    // put back twice.
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    std::vector<std::string> calls;
    QMessageBox::StandardButton answer = QMessageBox::No;
    std::int32_t openResult = 0;
    std::optional<QColor> colorAnswer;
    std::optional<QFont> fontAnswer;
    std::vector<QString> fileAnswers;  // one per open dialog, in order; empty: cancelled

private:
    DialogServices m_previous;
};

// Must build the same text as the message recorder above. Critical has the value 3, so its line
// starts with "message 3 ".
inline std::string messageCall(QMessageBox::Icon icon, const std::string& text) {
    return "message " + std::to_string(static_cast<int>(icon)) + " " + text;
}

}  // namespace kestrune::test
