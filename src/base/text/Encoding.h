#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The encodings a session may speak on the wire, and the conversions between them and the
// core's UTF-8. Received bytes pass through a SessionDecoder (one per session, as a character may
// be split over two reads); text to send passes through EncodeText.
namespace kestrune::text {

enum class Encoding {
    // Valid UTF-8 is read as UTF-8, any other byte as Windows-1252; what is sent is UTF-8 until
    // the server has sent a byte that is not UTF-8, then Windows-1252.
    Auto,
    Utf8,
    Windows1252,
    Iso88591,
    // The IBM PC code page: its box-drawing and block characters from 0x80 up; the bytes below
    // 0x80 are ASCII (not the PC's glyphs for the controls), so escape sequences, CR, LF and BEL
    // keep their meaning.
    Cp437,
};

// The names files, the command line and the dialogs use, in this order.
inline constexpr std::array<Encoding, 5> kEncodings = {
    Encoding::Auto, Encoding::Utf8, Encoding::Windows1252, Encoding::Iso88591, Encoding::Cp437};
// `auto`, `utf-8`, `windows-1252`, `iso-8859-1`, `cp437`.
std::string_view EncodingName(Encoding encoding);
// Exactly one of those names (lower case); nullopt for any other text.
std::optional<Encoding> ParseEncoding(std::string_view name);

// CP437 byte <-> character; nullopt: no byte of the code page stands for the character.
char32_t DecodeCp437(unsigned char byte);
std::optional<unsigned char> EncodeCp437(char32_t codePoint);

// Received bytes to UTF-8, a read at a time. A multi-byte UTF-8 character cut by the end of a
// read is held (at most three bytes) and completed by the next read, so a split never shows as
// two bad characters. Flush gives up what is held: the caller does so at a prompt's end (GA or
// EOR: the server has finished its text, so a character still open there is cut short) and
// when the connection closes.
//
// In `utf-8`, each bad sequence becomes one U+FFFD: a lead byte with the continuation bytes that
// follow it (up to the count it announces) is one sequence even when its value is overlong, a
// surrogate or past U+10FFFF, or when it is cut short; a continuation byte without a lead and a
// byte that never occurs in UTF-8 (F8-FF) are one each. The byte that cuts a sequence short
// is read again on its own, so no text after a bad sequence is lost.
class SessionDecoder {
public:
    explicit SessionDecoder(Encoding encoding = Encoding::Auto) : encoding_(encoding) {}

    // A new encoding takes effect from the next read; what is held is flushed first into `out`.
    void SetEncoding(Encoding encoding, std::string& out);
    Encoding GetEncoding() const { return encoding_; }
    // CHARSET (RFC 2066) agreed on UTF-8: `auto` now reads strict UTF-8.
    void SetUtf8Agreed(bool agreed) { utf8Agreed_ = agreed; }

    // Appends the UTF-8 text of `bytes` to `out`.
    void Decode(std::string_view bytes, std::string& out);
    // Appends what the held bytes stand for (U+FFFD in `utf-8`, their Windows-1252 characters in
    // `auto`) and holds nothing.
    void Flush(std::string& out);
    std::size_t Held() const { return heldLength_; }

    // `auto` has read a byte that is not UTF-8 since the last Reset.
    bool SawNonUtf8() const { return sawNonUtf8_; }
    // A new connection: nothing held, nothing seen, no agreement.
    void Reset();

private:
    // Whether the bytes are read as strict UTF-8 (U+FFFD for bad sequences) or as UTF-8 with
    // Windows-1252 for the other bytes.
    bool StrictUtf8() const {
        return encoding_ == Encoding::Utf8 || (encoding_ == Encoding::Auto && utf8Agreed_);
    }
    void DecodeSingleByte(std::string_view bytes, std::string& out) const;
    // Decodes `bytes`; a character cut by their end is held unless `final`, when it is bad.
    void Run(std::string_view bytes, std::string& out, bool final);

    Encoding encoding_;
    bool utf8Agreed_ = false;
    bool sawNonUtf8_ = false;
    std::array<char, 4> held_{};
    std::size_t heldLength_ = 0;
};

struct EncodeResult {
    std::string bytes;  // complete only when `unencodable` is empty
    // The first character the encoding cannot hold (U+FFFD for a byte of `text` that is not
    // UTF-8); nothing is replaced, the caller decides.
    std::optional<char32_t> unencodable;
};

// UTF-8 text to the bytes of an encoding. `Auto` is not an encoding of its own here: the caller
// passes what `auto` sends now (SendEncoding).
EncodeResult EncodeText(std::string_view text, Encoding encoding);
// What a session with this encoding sends: `auto` sends UTF-8 unless the server has shown it
// speaks another code page (then Windows-1252); CHARSET agreement on UTF-8 fixes UTF-8.
Encoding SendEncoding(Encoding encoding, bool sawNonUtf8, bool utf8Agreed);

}  // namespace kestrune::text
