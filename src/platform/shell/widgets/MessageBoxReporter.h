#pragma once

#include <QPointer>
#include <QWidget>

#include "core/ports/ShellServices.h"

namespace kestrune::platform {

// The desktop program's message box: OK button, warning icon, modal to the given window.
class MessageBoxReporter : public MessageReporter {
public:
    explicit MessageBoxReporter(QWidget* parent = nullptr) : m_parent(parent) {}
    void ShowMessage(const std::string& message, const std::string& title) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace kestrune::platform
