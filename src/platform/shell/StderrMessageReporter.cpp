#include "platform/shell/StderrMessageReporter.h"

#include <cstdio>

#include "core/media/MediaPaths.h"

namespace kestrune::platform {

void StderrMessageReporter::ShowMessage(const std::string& message, const std::string& title) {
    const std::string line = Cp1252ToUtf8(title) + ": " + Cp1252ToUtf8(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace kestrune::platform
