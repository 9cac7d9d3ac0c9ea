#pragma once

#include <string>

namespace kestrune {

// The system clipboard, text only. Text crosses this port as UTF-8 like every other text of the
// core; the adapter converts at the edge.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void Clear() = 0;
    virtual void SetText(const std::string& text) = 0;
    // Empty when the clipboard holds no text.
    virtual std::string GetText() const = 0;
};

}  // namespace kestrune
