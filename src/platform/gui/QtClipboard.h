#pragma once

#include "core/ports/Clipboard.h"

namespace kestrune {

// The Clipboard port on the system clipboard (QGuiApplication::clipboard()); plain text only,
// converted between the core's UTF-8 and Qt's UTF-16 here.
class QtClipboard : public Clipboard {
public:
    void Clear() override;
    void SetText(const std::string& text) override;
    std::string GetText() const override;
};

}  // namespace kestrune
