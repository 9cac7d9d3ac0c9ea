#pragma once

#include <string>

#include "core/ports/Clipboard.h"

namespace kestrune::test {

// A clipboard in memory: the last text set on each of the two selections.
class FakeClipboard : public Clipboard {
public:
    void Clear() override { text.clear(); }
    void SetText(const std::string& t) override { text = t; }
    std::string GetText() const override { return text; }
    void SetPrimaryText(const std::string& t) override { primary = t; }
    std::string GetPrimaryText() const override { return primary; }
    std::string text;
    std::string primary;
};

}  // namespace kestrune::test
