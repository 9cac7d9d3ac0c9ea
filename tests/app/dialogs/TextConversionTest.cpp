#include <gtest/gtest.h>

#include <string>

#include "platform/gui/QtClipboard.h"

namespace kestrune {
namespace {

// The core's texts are UTF-8 and Qt's UTF-16: a text with characters beyond Windows-1252 (and
// beyond the Basic Multilingual Plane) crosses the clipboard port both ways unchanged.
TEST(DialogText, CoreTextCrossesTheClipboardUnchanged) {
    QtClipboard clipboard;
    for (const std::string text : {"caf\u00e9 \u20ac", "snow \u2603 \u0416\u0436",
                                   "\U0001F600 \u4e2d\u6587", "\u0081\u009d"}) {
        clipboard.SetText(text);
        EXPECT_EQ(clipboard.GetText(), text);
    }
}

}  // namespace
}  // namespace kestrune
