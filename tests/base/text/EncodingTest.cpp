#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/text/Encoding.h"
#include "base/text/Utf.h"

namespace kestrune::text {
namespace {

std::string Decoded(Encoding encoding, std::string_view bytes) {
    SessionDecoder decoder(encoding);
    std::string out;
    decoder.Decode(bytes, out);
    decoder.Flush(out);
    return out;
}

TEST(EncodingNames, ParseExactlyTheNamesTheyPrint) {
    for (const Encoding e : kEncodings) {
        EXPECT_EQ(ParseEncoding(EncodingName(e)), e) << EncodingName(e);
    }
    EXPECT_EQ(EncodingName(Encoding::Utf8), "utf-8");
    EXPECT_EQ(EncodingName(Encoding::Cp437), "cp437");
    for (const char* other : {"", "UTF-8", "utf8", "latin1", "Auto", "cp437 ", "windows1252"}) {
        EXPECT_EQ(ParseEncoding(other), std::nullopt) << other;
    }
}

TEST(SingleByteEncodings, EveryByteDecodesToOneCharacterAndEncodesBack) {
    struct Case {
        Encoding encoding;
        unsigned char byte;
        char32_t character;
    };
    // Spot values of each table, at its ends and where the tables differ.
    const Case spots[] = {
        {Encoding::Windows1252, 0x80, 0x20AC}, {Encoding::Windows1252, 0x81, 0x0081},
        {Encoding::Windows1252, 0x9F, 0x0178}, {Encoding::Windows1252, 0xE9, 0x00E9},
        {Encoding::Iso88591, 0x80, 0x0080},    {Encoding::Iso88591, 0xFF, 0x00FF},
        {Encoding::Cp437, 0x80, 0x00C7},       {Encoding::Cp437, 0x9E, 0x20A7},
        {Encoding::Cp437, 0xB0, 0x2591},       {Encoding::Cp437, 0xC4, 0x2500},
        {Encoding::Cp437, 0xDB, 0x2588},       {Encoding::Cp437, 0xE1, 0x00DF},
        {Encoding::Cp437, 0xFE, 0x25A0},       {Encoding::Cp437, 0xFF, 0x00A0},
    };
    for (const Encoding e : {Encoding::Windows1252, Encoding::Iso88591, Encoding::Cp437}) {
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string text = Decoded(e, byte);
            const Utf8Char c = DecodeUtf8(text, Utf8Check::Strict);
            ASSERT_TRUE(c.codePoint.has_value()) << EncodingName(e) << " byte " << b;
            EXPECT_EQ(c.length, text.size()) << EncodingName(e) << " byte " << b;
            if (b < 0x80) {
                EXPECT_EQ(text, byte) << EncodingName(e) << " byte " << b;
            }
            const EncodeResult back = EncodeText(text, e);
            EXPECT_EQ(back.unencodable, std::nullopt) << EncodingName(e) << " byte " << b;
            EXPECT_EQ(back.bytes, byte) << EncodingName(e) << " byte " << b;
        }
    }
    for (const Case& spot : spots) {
        std::string expected;
        AppendUtf8(expected, spot.character);
        EXPECT_EQ(Decoded(spot.encoding, std::string(1, static_cast<char>(spot.byte))), expected)
            << EncodingName(spot.encoding) << " byte " << int{spot.byte};
    }
}

// Received bytes, what `utf-8` shows and what `auto` shows for them.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::string utf8;
    std::string autoText;
};

const std::string kBad = "\xEF\xBF\xBD";

const Utf8Case kUtf8Cases[] = {
    {"ascii", "look\r\n", "look\r\n", "look\r\n"},
    {"two three four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x89",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x89", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x89"},
    {"largest scalar", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    // The edges of the ranges a lead byte allows its second byte: the first three- and four-byte
    // characters past the overlong forms, and the last one before the surrogates.
    {"lowest three and four bytes", "\xE0\xA0\x80\xF0\x90\x80\x80", "\xE0\xA0\x80\xF0\x90\x80\x80",
     "\xE0\xA0\x80\xF0\x90\x80\x80"},
    {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
    // Overlong forms: one replacement for the whole sequence; auto reads each byte as
    // Windows-1252 (C0 is À, AF is ¯, 80 is €).
    {"overlong two", "a\xC0\xAFz", "a" + kBad + "z", "a\xC3\x80\xC2\xAFz"},
    {"overlong three", "\xE0\x80\xAF.", kBad + ".", "\xC3\xA0\xE2\x82\xAC\xC2\xAF."},
    {"overlong four", "\xF0\x80\x80\xAF.", kBad + ".", "\xC3\xB0\xE2\x82\xAC\xE2\x82\xAC\xC2\xAF."},
    {"surrogate", "\xED\xA0\x80!", kBad + "!", "\xC3\xAD\xC2\xA0\xE2\x82\xAC!"},
    {"past U+10FFFF", "\xF4\x90\x80\x80!", kBad + "!", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC!"},
    {"lead F5", "\xF5\x80\x80\x80!", kBad + "!", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC!"},
    // Cut short by a byte that is not a continuation: that byte is read on its own.
    {"truncated three",
     "\xE2\x82"
     "abc",
     kBad + "abc",
     "\xC3\xA2\xE2\x80\x9A"
     "abc"},
    {"truncated four then a character", "\xF0\x9F\xC3\xA9", kBad + "\xC3\xA9",
     "\xC3\xB0\xC5\xB8\xC3\xA9"},
    {"truncated at the end", "ok\xE2\x82", "ok" + kBad, "ok\xC3\xA2\xE2\x80\x9A"},
    {"stray continuations", "\x80\xBFx", kBad + kBad + "x", "\xE2\x82\xAC\xC2\xBFx"},
    {"bytes that never occur", "\xF8\xFF\xFE.", kBad + kBad + kBad + ".",
     "\xC3\xB8\xC3\xBF\xC3\xBE."},
    {"a byte that never occurs before a NUL", std::string("\xF9\0abc", 5),
     kBad + std::string("\0abc", 4), "\xC3\xB9" + std::string("\0abc", 4)},
    {"a Windows-1252 line", "caf\xE9 \x93quoted\x94", "caf" + kBad + " " + kBad + "quoted" + kBad,
     "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
    {"escape sequence after a bad byte", "\xFF\x1B[31mred", kBad + "\x1B[31mred",
     "\xC3\xBF\x1B[31mred"},
};

TEST(SessionDecoder, Utf8ShowsOneReplacementPerBadSequenceAndAutoFallsBackByByte) {
    for (const Utf8Case& c : kUtf8Cases) {
        EXPECT_EQ(Decoded(Encoding::Utf8, c.bytes), c.utf8) << c.name;
        SessionDecoder decoder(Encoding::Auto);
        std::string out;
        decoder.Decode(c.bytes, out);
        decoder.Flush(out);
        EXPECT_EQ(out, c.autoText) << c.name;
        EXPECT_EQ(decoder.SawNonUtf8(), c.bytes != c.utf8) << c.name;
    }
}

TEST(SessionDecoder, EverySplitOfAReadGivesTheSameText) {
    for (const Encoding e : {Encoding::Utf8, Encoding::Auto}) {
        for (const Utf8Case& c : kUtf8Cases) {
            const std::string whole = e == Encoding::Utf8 ? c.utf8 : c.autoText;
            for (std::size_t at = 0; at <= c.bytes.size(); ++at) {
                SessionDecoder decoder(e);
                std::string out;
                decoder.Decode(std::string_view(c.bytes).substr(0, at), out);
                EXPECT_LE(decoder.Held(), 3u);
                decoder.Decode(std::string_view(c.bytes).substr(at), out);
                decoder.Flush(out);
                EXPECT_EQ(out, whole) << c.name << " split at " << at;
            }
            // A byte per read, as a server writing a character at a time does.
            SessionDecoder decoder(e);
            std::string out;
            for (const char byte : c.bytes) {
                decoder.Decode(std::string_view(&byte, 1), out);
            }
            decoder.Flush(out);
            EXPECT_EQ(out, whole) << c.name << " a byte at a time";
        }
    }
}

// Long valid text passes sixteen bytes at a time: each case inside it, at every place in such a
// block or at the start of the read, decodes as it does alone, and the valid text around it as
// it came.
TEST(SessionDecoder, EveryCaseInsideLongValidTextAtEveryOffset) {
    const std::string valid =
        "a\xC3\xA9\xE2\x82\xAC \xF0\x9F\x90\x89\xE4\xB8\xAD\xED\x9F\xBF"
        "\xE0\xA0\x80\xF4\x8F\xBF\xBFz";
    for (const Encoding e : {Encoding::Utf8, Encoding::Auto}) {
        for (const Utf8Case& c : kUtf8Cases) {
            for (std::size_t pad = 0; pad < 20; ++pad) {
                const std::string before = std::string(pad, '.') + valid + valid;
                const std::string after = valid + valid + "!";
                const std::string text = e == Encoding::Utf8 ? c.utf8 : c.autoText;
                EXPECT_EQ(Decoded(e, before + c.bytes + after), before + text + after)
                    << c.name << " after " << pad;
                // At the start, the bytes after a bad sequence are the first a block sees.
                EXPECT_EQ(Decoded(e, c.bytes + std::string(pad, '.') + after),
                          text + std::string(pad, '.') + after)
                    << c.name << " then " << pad;
            }
        }
    }
}

TEST(SessionDecoder, HoldsAnUnfinishedCharacterUntilTheNextReadOrAFlush) {
    SessionDecoder decoder(Encoding::Utf8);
    std::string out;
    decoder.Decode("snow\xE2\x98", out);
    EXPECT_EQ(out, "snow");
    EXPECT_EQ(decoder.Held(), 2u);
    decoder.Decode("\x83man", out);
    EXPECT_EQ(out, "snow\xE2\x98\x83man");

    // A prompt ends with the character still open: the flush shows it as cut short, and the
    // next read starts afresh.
    out.clear();
    decoder.Decode("HP>\xF0\x9F", out);
    decoder.Flush(out);
    decoder.Decode("\x90\x89", out);
    EXPECT_EQ(out, "HP>" + kBad + kBad + kBad);
    EXPECT_EQ(decoder.Held(), 0u);

    // A new encoding flushes what the old one held.
    out.clear();
    decoder.Decode("\xC3", out);
    decoder.SetEncoding(Encoding::Windows1252, out);
    decoder.Decode("\xC3", out);
    EXPECT_EQ(out, kBad + "\xC3\x83");
}

TEST(SessionDecoder, AutoReadsStrictUtf8OnceCharsetAgreedAndResetForgetsWhatItSaw) {
    SessionDecoder decoder(Encoding::Auto);
    std::string out;
    decoder.Decode("\xE9", out);
    EXPECT_FALSE(decoder.SawNonUtf8());  // held: it may still begin a character
    decoder.Decode("!", out);
    EXPECT_EQ(out, "\xC3\xA9!");
    EXPECT_TRUE(decoder.SawNonUtf8());
    decoder.Reset();
    EXPECT_FALSE(decoder.SawNonUtf8());
    decoder.SetUtf8Agreed(true);
    out.clear();
    decoder.Decode("\xE9!", out);
    EXPECT_EQ(out, kBad + "!");
    EXPECT_FALSE(decoder.SawNonUtf8());
}

TEST(EncodeText, GivesTheBytesOrTheFirstCharacterTheEncodingCannotHold) {
    struct Case {
        std::string text;
        Encoding encoding;
        std::string bytes;
        std::optional<char32_t> unencodable;
    };
    const std::string hello = "say h\xC3\xA9llo \xE2\x82\xAC";  // say héllo €
    const Case cases[] = {
        {hello, Encoding::Utf8, hello, std::nullopt},
        {hello, Encoding::Auto, hello, std::nullopt},
        {hello, Encoding::Windows1252, "say h\xE9llo \x80", std::nullopt},
        {hello, Encoding::Iso88591, "say h\xE9llo ", 0x20AC},
        {hello, Encoding::Cp437, "say h\x82llo ", 0x20AC},
        {"\xE2\x94\x80\xE2\x96\x88", Encoding::Cp437, "\xC4\xDB", std::nullopt},  // ─█
        {"snow \xE2\x98\x83 and \xF0\x9F\x90\x89", Encoding::Windows1252, "snow ", 0x2603},
        {"\xC2\x80", Encoding::Windows1252, "", 0x80},  // a C1 control, not the euro sign
        {"\xC2\x80", Encoding::Iso88591, "\x80", std::nullopt},
        {"bad \xFF", Encoding::Utf8, "bad ", 0xFFFD},
        {"", Encoding::Cp437, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const EncodeResult result = EncodeText(c.text, c.encoding);
        EXPECT_EQ(result.unencodable, c.unencodable) << c.text << " " << EncodingName(c.encoding);
        if (!c.unencodable) {
            EXPECT_EQ(result.bytes, c.bytes) << c.text << " " << EncodingName(c.encoding);
        }
    }
}

TEST(SendEncoding, AutoSendsUtf8UntilTheServerShowsAnotherCodePage) {
    EXPECT_EQ(SendEncoding(Encoding::Auto, false, false), Encoding::Utf8);
    EXPECT_EQ(SendEncoding(Encoding::Auto, true, false), Encoding::Windows1252);
    EXPECT_EQ(SendEncoding(Encoding::Auto, true, true), Encoding::Utf8);
    EXPECT_EQ(SendEncoding(Encoding::Cp437, false, true), Encoding::Cp437);
    EXPECT_EQ(SendEncoding(Encoding::Utf8, true, false), Encoding::Utf8);
}

}  // namespace
}  // namespace kestrune::text
