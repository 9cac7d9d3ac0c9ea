#pragma once

#include <string>

#include "core/ports/ShellServices.h"

namespace kestrune {

// Reports a message in a message box with an OK button and the application's title.
class ErrorHandler {
public:
    static constexpr const char* kTitle = "Kestrune";

    explicit ErrorHandler(MessageReporter& reporter) : reporter_(reporter) {}

    void ReportError(const std::string& message);
    const std::string& LastMessage() const { return lastMessage_; }

private:
    MessageReporter& reporter_;
    std::string lastMessage_;
};

}  // namespace kestrune
