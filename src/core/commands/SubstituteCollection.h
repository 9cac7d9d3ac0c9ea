#pragma once

#include <cstdint>
#include <string>

#include "core/commands/LiteralScanner.h"
#include "core/commands/RuleCollection.h"
#include "core/commands/RuleItems.h"

namespace kestrune {

// Substitutes rewrite a received chunk, as it came from the socket, before the terminal sees it.
class SubstituteCollection : public RuleCollection<Substitute> {
public:
    // Every place where an enabled substitute matches is replaced by its command as the
    // session's command handler evaluates it with the match.
    void Evaluate(std::string& text);
    // Returns whether anything was replaced.
    bool ApplySubstitute(Substitute& substitute, std::string& text);

protected:
    const char* ClassName() const override { return "SubstituteCollection"; }

private:
    RulePrefilter filter_;
    std::int64_t streamOffset_ = 0;
};

}  // namespace kestrune
