#pragma once

#include <string>

#include "core/terminal/Terminal.h"

namespace kestrune {

// The live screen as text: rows joined by "\n", trailing blanks and never-written cells dropped.
inline std::string screenText(const Terminal& t) {
    std::string out;
    for (std::int32_t r = 0; r < t.Rows(); ++r)
        out += t.LiveRowText(r) + "\n";
    return out;
}

}  // namespace kestrune
