#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

std::string TempFile(const char* name) {
    return "/tmp/kestrune-session-" + std::to_string(::getpid()) + "-" + name + ".xml";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int b : bytes) {
        out.push_back(static_cast<char>(b));
    }
    return out;
}

// IAC SB head... value IAC SE
std::string Sub(std::initializer_list<int> head, const std::string& value = {}) {
    return Bytes({255, 250}) + Bytes(head) + value + Bytes({255, 240});
}

// The encoding and the 16-colour setting survive a save and a load; each is written only when it
// is not the default, so a session that uses neither writes the file as before.
TEST(SessionFileEncoding, EncodingAndSixteenColoursRoundTrip) {
    const std::string file = TempFile("encoding");
    for (const text::Encoding encoding : text::kEncodings) {
        for (const bool colors16 : {false, true}) {
            Session saved;
            saved.SetSessionName("mud");
            saved.Encoding = encoding;
            saved.Colors16 = colors16;
            ASSERT_TRUE(SaveSessionFile(file, saved));
            const std::string text = ReadAll(file);
            const std::string attribute =
                " encoding=\"" + std::string(text::EncodingName(encoding)) + "\"";
            EXPECT_EQ(text.find(attribute) != std::string::npos, encoding != text::Encoding::Auto)
                << text;
            std::size_t encodings = 0;  // the XML declaration's own included
            for (std::size_t at = text.find("encoding="); at != std::string::npos;
                 at = text.find("encoding=", at + 1)) {
                ++encodings;
            }
            EXPECT_EQ(encodings, encoding == text::Encoding::Auto ? 1u : 2u);
            EXPECT_EQ(text.find("<Colors16 value=\"yes\"/>") != std::string::npos, colors16);
            Session loaded;
            loaded.Encoding = text::Encoding::Cp437;  // a file without the attribute means auto
            loaded.Colors16 = !colors16;
            ASSERT_TRUE(LoadSessionFile(file, loaded));
            EXPECT_EQ(loaded.Encoding, encoding);
            EXPECT_EQ(loaded.Colors16, colors16);
        }
    }
    std::remove(file.c_str());
}

TEST(SessionFileEncoding, AnUnknownEncodingIsSaidAndReadAsAuto) {
    const std::string file = TempFile("unknown-encoding");
    {
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<savefile><options>"
               "<Connection name=\"mud\" host=\"h\" port=\"4000\" encoding=\"ebcdic\"/>"
               "<WalkLetters value=\"nsew\" enabled=\"yes\"/></options></savefile>\r\n";
    }
    struct Shown : SessionObserver {
        std::string text;
        void TerminalWritten(std::string_view plain) override { text += plain; }
    } shown;
    Session session;
    session.SetObserver(&shown);
    session.Encoding = text::Encoding::Utf8;
    ASSERT_TRUE(LoadSessionFile(file, session));
    EXPECT_EQ(session.Encoding, text::Encoding::Auto);
    EXPECT_EQ(session.Host, "h");  // the rest of the file is read
    EXPECT_EQ(session.Port, 4000);
    EXPECT_EQ(shown.text,
              "#The session file's encoding \"ebcdic\" is not one of auto, utf-8, windows-1252, "
              "iso-8859-1, cp437; auto is used.\n");
    std::remove(file.c_str());
}

// What the session tells the server about itself follows its encoding and its colours: TTYPE's
// cycle, MTTS's bits and the NEW-ENVIRON CHARSET, and whether a CHARSET request is taken.
TEST(SessionTelnetProfile, TheServerIsToldWhatTheSessionSendsAndShows) {
    struct Case {
        text::Encoding encoding;
        bool colors16;
        std::vector<std::string> types;  // KESTRUNE, the terminal type, MTTS n
        std::string charset;
        bool charsetAccepted;
    };
    const Case cases[] = {
        // ANSI 1 + VT100 2 + UTF-8 4 + 256 colours 8 + true colour 256
        {text::Encoding::Auto, false, {"KESTRUNE", "XTERM-256COLOR", "MTTS 271"}, "UTF-8", true},
        {text::Encoding::Utf8, true, {"KESTRUNE", "ANSI", "MTTS 7"}, "UTF-8", true},
        {text::Encoding::Windows1252,
         false,
         {"KESTRUNE", "XTERM-256COLOR", "MTTS 267"},
         "WINDOWS-1252",
         false},
        {text::Encoding::Cp437, true, {"KESTRUNE", "ANSI", "MTTS 3"}, "CP437", false},
        {text::Encoding::Iso88591,
         false,
         {"KESTRUNE", "XTERM-256COLOR", "MTTS 267"},
         "ISO-8859-1",
         false},
    };
    for (const Case& c : cases) {
        const std::string name(text::EncodingName(c.encoding));
        Session session;
        session.Encoding = c.encoding;
        session.Colors16 = c.colors16;
        std::vector<std::string> sent;
        session.SetConnectedWithoutSocket(
            [&](std::string_view bytes) { sent.emplace_back(bytes); });
        session.ReceiveData(Bytes({255, 253, 24}) + Sub({24, 1}) + Sub({24, 1}) + Sub({24, 1}));
        std::vector<std::string> types;
        for (std::size_t i = 1; i < sent.size(); ++i) {
            types.push_back(sent[i].substr(4, sent[i].size() - 6));
        }
        EXPECT_EQ(types, c.types) << name;

        sent.clear();
        session.ReceiveData(Bytes({255, 253, 39}) + Sub({39, 1, 0}, "CHARSET"));
        ASSERT_EQ(sent.size(), 2u) << name;
        EXPECT_EQ(sent[1], Sub({39, 0, 0}, "CHARSET" + Bytes({1}) + c.charset)) << name;

        sent.clear();
        session.ReceiveData(Bytes({255, 251, 42}) + Sub({42, 1}, ";UTF-8"));
        ASSERT_EQ(sent.size(), 2u) << name;
        EXPECT_EQ(sent[1], c.charsetAccepted ? Sub({42, 2}, "UTF-8") : Sub({42, 3})) << name;
        EXPECT_EQ(session.Telnet().Utf8Agreed(), c.charsetAccepted) << name;
    }
}

// A character cut by a prompt's end (GA) shows as cut short there, and the server's next text
// starts afresh; a new encoding chosen while connected applies from the next read.
TEST(SessionDecoding, APromptEndGivesUpAHeldCharacter) {
    Session session;
    session.Encoding = text::Encoding::Utf8;
    session.SetConnectedWithoutSocket([](std::string_view) {});
    EXPECT_EQ(session.ReceiveData("caf\xc3"), "caf");
    EXPECT_EQ(session.ReceiveData("\xa9 hp\xe2\x98" + Bytes({255, 249})),
              "\xc3\xa9 hp\xef\xbf\xbd");
    EXPECT_EQ(session.ReceiveData("\x83\r\n"), "\xef\xbf\xbd\n");
    session.Encoding = text::Encoding::Cp437;
    EXPECT_EQ(session.ReceiveData("\xc4\xdb"), "\xe2\x94\x80\xe2\x96\x88");
}

// Typed characters (the terminal's character mode) follow the same rule as lines: one the
// encoding cannot hold is neither sent nor echoed, and the status line says why.
TEST(SessionEncoding, ACharacterTypedAtTheTerminalIsRefusedLikeALine) {
    struct Shown : SessionObserver {
        std::string text;
        void TerminalWritten(std::string_view plain) override { text += plain; }
    } shown;
    Session session;
    session.SetObserver(&shown);
    session.Encoding = text::Encoding::Iso88591;
    std::vector<std::string> sent;
    session.SetConnectedWithoutSocket([&](std::string_view bytes) { sent.emplace_back(bytes); });
    for (const char byte : std::string("\xc3\xa9\xe2\x82\xac")) {  // é then €
        session.Terminal().PressKey(static_cast<std::int16_t>(static_cast<unsigned char>(byte)));
    }
    EXPECT_EQ(sent, std::vector<std::string>{"\xe9"});
    EXPECT_EQ(shown.text,
              "\xc3\xa9\n#The character \xe2\x82\xac (U+20AC) cannot be sent in iso-8859-1; "
              "nothing was sent.\n");
}

}  // namespace
}  // namespace kestrune
