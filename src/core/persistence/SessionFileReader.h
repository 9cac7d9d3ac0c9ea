#pragma once

#include <string>

#include "core/persistence/SessionFileModel.h"

namespace kestrune {

// Reads one session file (XML; ISO-8859-1 unless it declares UTF-8 or starts with its byte-order
// mark) into a SessionFileTarget. Failures throw kestrune::Error kErrSessionFileRead or
// kErrSessionFileParse with source kSessionFileErrorSource. A whole session loads through
// LoadSessionFile (core/session/SessionFileBinding.h).
class SessionFileReader {
public:
    // Adds to the target's lists and sets its values; what was read before a failure stays.
    bool Load(const std::string& fileName, SessionFileTarget& session);
};

}  // namespace kestrune
