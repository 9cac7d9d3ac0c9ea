#pragma once

#include <string>

#include "core/persistence/SessionFileModel.h"

namespace kestrune {

// Writes one session file (XML, ISO-8859-1, CR LF, TAB indentation) from a SessionFileSource.
// Failures throw kestrune::Error kErrSessionFileWrite with source kSessionFileErrorSource. A whole
// session saves through SaveSessionFile (core/session/SessionFileBinding.h).
class SessionFileWriter {
public:
    // Replaces the file atomically: a failed save leaves an existing file as it was.
    bool Save(const std::string& fileName, const SessionFileSource& session);

    // The file's bytes exactly as Save writes them.
    static std::string BuildText(const SessionFileSource& session);
};

}  // namespace kestrune
