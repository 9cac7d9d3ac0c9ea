#pragma once

#include <string>

namespace kestrune {

// The system clipboard, text only. Text crosses this port as UTF-8 like every other text of the
// core, with CR LF between lines as every text inside the core has; the adapter converts both at
// the edge.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void Clear() = 0;
    virtual void SetText(const std::string& text) = 0;
    // Empty when the clipboard holds no text.
    virtual std::string GetText() const = 0;
    // The X11 primary selection: what was selected last, pasted by a middle click. Where the
    // platform has none, setting it does nothing and it reads empty.
    virtual void SetPrimaryText(const std::string& text) = 0;
    virtual std::string GetPrimaryText() const = 0;
};

}  // namespace kestrune
