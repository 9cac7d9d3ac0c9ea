#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/LiteralScanner.h"
#include "core/commands/RuleCollection.h"
#include "core/commands/RuleItems.h"

namespace kestrune {

class AliasCollection : public RuleCollection<Alias> {
public:
    // One typed line without its line break: the command of the first enabled alias that
    // matches, with the match's parameters inserted; no result when none matches.
    std::optional<std::string> Evaluate(std::string_view text);

protected:
    const char* ClassName() const override { return "AliasCollection"; }

private:
    RulePrefilter filter_;
    std::vector<std::uint32_t> hits_;
    std::vector<std::size_t> candidates_;
};

}  // namespace kestrune
