#pragma once

#include <cstdint>
#include <string>

#include "base/Error.h"
#include "core/persistence/SessionFileModel.h"

namespace kestrune {

class Session;

inline constexpr std::int32_t kErrSessionFileRead = errorNumber(100);   // 0x80040064
inline constexpr std::int32_t kErrSessionFileParse = errorNumber(101);  // 0x80040065
inline constexpr std::int32_t kErrSessionFileWrite = errorNumber(102);  // 0x80040066

// Writes and reads one session file (XML, ISO-8859-1, CR LF, TAB indentation). One object serves
// one save or one load. Failures throw kestrune::Error with source "clsUserSettings".
class clsUserSettings {
public:
    // Replaces the file atomically: a failed save leaves an existing file as it was.
    bool Save(const std::string& FileName, const SessionFileSource& session);
    // Adds to the target's lists and sets its values; what was read before a failure stays.
    bool Load(const std::string& FileName, SessionFileTarget& session);

    // The same for a whole session model (defined with the session, which adapts itself).
    bool Save(const std::string& FileName, Session& session);
    bool Load(const std::string& FileName, Session& session);

    // The file's bytes exactly as Save writes them.
    static std::string BuildText(const SessionFileSource& session);
};

}  // namespace kestrune
