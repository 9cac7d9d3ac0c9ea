#pragma once

#include "core/ports/ShellServices.h"

namespace kestrune::platform {

// The command-line tool's message box: one line "Title: message" on standard error.
class StderrMessageReporter : public MessageReporter {
public:
    void ShowMessage(const std::string& message, const std::string& title) override;
};

}  // namespace kestrune::platform
