#include "core/media/ErrorHandler.h"

namespace kestrune {

void ErrorHandler::ReportError(const std::string& message) {
    lastMessage_ = message;
    reporter_.ShowMessage(message, kTitle);
}

}  // namespace kestrune
