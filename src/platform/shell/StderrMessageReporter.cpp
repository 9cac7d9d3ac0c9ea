#include "platform/shell/StderrMessageReporter.h"

#include <cstdio>

#include "base/text/Convert.h"

namespace kestrune::platform {

void StderrMessageReporter::ShowMessage(const std::string& message, const std::string& title) {
    const std::string line =
        text::Windows1252ToUtf8(title) + ": " + text::Windows1252ToUtf8(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace kestrune::platform
