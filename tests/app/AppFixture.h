#pragma once

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FakeSecretStore.h"
#include "app/dialogs/DialogServices.h"
#include "app/session/SessionWindow.h"
#include "app/shell/MainWindow.h"
#include "core/persistence/RecentSessionList.h"

namespace kestrune {

struct ShownMessage {
    QMessageBox::Icon icon;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Every window test gets its own settings folder and program folder (holding a copy of the
// shipped default.xml), records message boxes and sounds instead of showing or playing them, and
// answers the file dialogs from a queue.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("kestrune-app-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "program");
        std::filesystem::copy_file(
            std::filesystem::path(KESTRUNE_SOURCE_DIR) / "resources" / "default.xml",
            root / "program" / "default.xml");
        runSettings = qgetenv("KESTRUNE_CONFIG_DIR");
        ::setenv("KESTRUNE_CONFIG_DIR", (root / "config").c_str(), 1);
        while (recentSessions().Count() > 0) {
            recentSessions().Remove(0);
        }

        DialogServices services;
        services.beep = [this](int n) { beeps.push_back(n); };
        services.message = [this](QWidget*, QMessageBox::Icon icon, const QString& text,
                                  QMessageBox::StandardButtons buttons) {
            messages.push_back({icon, text, buttons});
            if (buttonAnswers.empty()) {
                return QMessageBox::Ok;
            }
            const QMessageBox::StandardButton answer = buttonAnswers.front();
            buttonAnswers.erase(buttonAnswers.begin());
            return answer;
        };
        previous = setDialogServices(services);
        // No test reaches the desktop's keyring.
        SessionWindow::setSecretStore(&secrets);
        MainWindow::setOpenDialog([this](QWidget*, const QString& title, const QString& filter) {
            dialogs.push_back(title + "|" + filter);
            return takeAnswer();
        });
        SessionWindow::setSaveDialog([this](QWidget*, const QString& title, const QString& file,
                                            const QString& filter) -> std::optional<QString> {
            dialogs.push_back(title + "|" + file + "|" + filter);
            if (cancelSave) {
                return std::nullopt;
            }
            return takeAnswer();
        });
    }

    void TearDown() override {
        // Windows a failed test left open must not run into the next test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isModal()) {
                w->close();
            }
        }
        setDialogServices(previous);
        SessionWindow::setSecretStore(nullptr);
        MainWindow::setOpenDialog(nullptr);
        SessionWindow::setSaveDialog(nullptr);
        qputenv("KESTRUNE_CONFIG_DIR", runSettings);
        std::filesystem::remove_all(root);
    }

    QString takeAnswer() {
        if (answers.empty()) {
            return {};
        }
        QString a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    // Runs `handle` on the next modal window once its event loop runs (the code under test is
    // blocked in exec() meanwhile). The handler must close the window.
    void onNextModal(std::function<void(QWidget*)> handle) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, handle = std::move(handle)] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                handle(modal);
            }
        });
        timer->start();
    }

    QString programFolder() const { return QString::fromStdString((root / "program").string()); }
    std::string path(const std::string& name) const { return (root / name).string(); }

    std::filesystem::path root;
    test::FakeSecretStore secrets;
    QByteArray runSettings;
    DialogServices previous;
    std::vector<int> beeps;
    std::vector<ShownMessage> messages;
    std::vector<QString> dialogs;
    std::vector<QString> answers;
    // The buttons message boxes answer with, in turn; Ok once they run out.
    std::vector<QMessageBox::StandardButton> buttonAnswers;
    bool cancelSave = false;
};

}  // namespace kestrune
