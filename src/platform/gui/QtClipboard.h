#pragma once

#include "core/ports/Clipboard.h"

namespace kestrune {

// The Clipboard port on the system clipboard (QGuiApplication::clipboard()); plain text only,
// converted between the core's UTF-8 and Qt's UTF-16 here, and between the core's CR LF and the
// platform's line ends (LF where that is the custom, as on X11). The primary selection is X11's;
// where the platform has none Qt ignores it.
class QtClipboard : public Clipboard {
public:
    void Clear() override;
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void SetPrimaryText(const std::string& text) override;
    std::string GetPrimaryText() const override;
};

}  // namespace kestrune
