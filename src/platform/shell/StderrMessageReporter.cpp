#include "platform/shell/StderrMessageReporter.h"

#include <cstdio>

namespace kestrune::platform {

void StderrMessageReporter::ShowMessage(const std::string& message, const std::string& title) {
    const std::string line = title + ": " + message + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace kestrune::platform
