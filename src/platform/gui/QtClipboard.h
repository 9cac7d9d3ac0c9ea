#pragma once

#include "core/ports/Clipboard.h"

namespace kestrune {

// The Clipboard port on the system clipboard (QGuiApplication::clipboard()); plain text only,
// converted between Windows-1252 and Unicode here.
class QtClipboard : public Clipboard {
public:
    void Clear() override;
    void SetText(const std::string& text) override;
    std::string GetText() const override;
};

}  // namespace kestrune
