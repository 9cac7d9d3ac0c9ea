#include "core/media/ErrorHandler.h"

namespace kestrune {

void ErrorHandler::ReportError(const std::string& message) {
    m_lastMessage = message;
    m_reporter.ShowMessage(message, kTitle);
}

}  // namespace kestrune
