#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "platform/gui/QtClipboard.h"

namespace kestrune {
namespace {

// The core's CR LF leaves as the platform's line end and comes back as CR LF, whatever ended the
// lines of text another program placed there.
TEST(QtClipboard, LineEndsAreThePlatformsOutsideAndCrLfInside) {
    QtClipboard clipboard;
    QClipboard* system = QGuiApplication::clipboard();
    clipboard.SetText("caf\xc3\xa9\r\nline two\r\n");
    EXPECT_EQ(system->text(), QStringLiteral("caf\u00e9\nline two\n"));
    EXPECT_EQ(clipboard.GetText(), "caf\xc3\xa9\r\nline two\r\n");
    system->setText(QStringLiteral("unix\nwindows\r\nold mac\rend"));
    EXPECT_EQ(clipboard.GetText(), "unix\r\nwindows\r\nold mac\r\nend");
    clipboard.Clear();
    EXPECT_EQ(clipboard.GetText(), "");
}

TEST(QtClipboard, PrimarySelectionWhereThePlatformHasOne) {
    QtClipboard clipboard;
    QClipboard* system = QGuiApplication::clipboard();
    clipboard.SetText("clipboard");
    clipboard.SetPrimaryText("selected\r\ntext");
    if (system->supportsSelection()) {
        EXPECT_EQ(system->text(QClipboard::Selection), QStringLiteral("selected\ntext"));
        EXPECT_EQ(clipboard.GetPrimaryText(), "selected\r\ntext");
    } else {
        EXPECT_EQ(clipboard.GetPrimaryText(), "");
    }
    EXPECT_EQ(clipboard.GetText(), "clipboard");  // the clipboard itself is left alone
}

}  // namespace
}  // namespace kestrune
