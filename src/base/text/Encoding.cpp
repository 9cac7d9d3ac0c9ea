#include "base/text/Encoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"
#include "base/text/Windows1252.h"

namespace kestrune::text {

namespace {

constexpr std::array<std::string_view, kEncodings.size()> kNames = {"auto", "utf-8", "windows-1252",
                                                                    "iso-8859-1", "cp437"};

// CP437 from 0x80 on: accented letters, currency signs, box drawing, blocks, Greek and
// mathematical signs, as the IBM PC's character ROM drew them.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// The length a lead byte's shape announces (110xxxxx two, 1110xxxx three, 11110xxx four); 0 for
// a continuation byte and for F8-FF, which start nothing.
std::size_t ShapeLength(unsigned char lead) {
    return lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// How many of the eight bytes of `word`, in memory order, come before the first with its high
// bit set (8 when none has it).
std::size_t AsciiBytesAtFront(std::uint64_t word) {
    const std::uint64_t high = word & kHighBits;
    if constexpr (std::endian::native == std::endian::little) {
        return high == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(high)) / 8;
    } else {
        return high == 0 ? 8 : static_cast<std::size_t>(std::countl_zero(high)) / 8;
    }
}

// The end of the run of ASCII bytes that starts at `from`, found eight bytes at a time (in line:
// a call costs as much as a short run).
[[gnu::always_inline]] inline std::size_t AsciiRunEnd(std::string_view bytes, std::size_t from) {
    std::size_t i = from;
    while (i + 16 <= bytes.size()) {
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, bytes.data() + i, sizeof first);
        std::memcpy(&second, bytes.data() + i + 8, sizeof second);
        if (((first | second) & kHighBits) == 0) {
            i += 16;
            continue;
        }
        const std::size_t ascii = AsciiBytesAtFront(first);
        return ascii < 8 ? i + ascii : i + 8 + AsciiBytesAtFront(second);
    }
    while (i + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        const std::size_t ascii = AsciiBytesAtFront(word);
        i += ascii;
        if (ascii < 8) {
            return i;
        }
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
    }
    return i;
}

// What a well-formed sequence needs after its lead byte (kUtf8Leads, RFC 3629 section 4), with
// the continuation pattern 10xxxxxx of the third and fourth bytes as a mask and the value it
// must give. A byte that leads nothing expects a tail no bytes can give.
struct LeadRule {
    std::uint8_t length;
    std::uint8_t low;
    std::uint8_t high;
    std::uint16_t tailMask;  // over the third byte (low half) and the fourth (high half)
    std::uint16_t tailExpect;
};

constexpr std::array<LeadRule, 256> kLeadRules = [] {
    std::array<LeadRule, 256> rules{};
    for (std::size_t lead = 0; lead < rules.size(); ++lead) {
        const Utf8Lead& shape = kUtf8Leads[lead];
        LeadRule r{0, 0x80, 0xBF, 0, 1};  // ASCII is passed before this table is asked
        if (lead >= 0x80 && shape.length > 0) {
            r = {shape.length, shape.secondLow, shape.secondHigh,
                 static_cast<std::uint16_t>(shape.length == 4   ? 0xC0C0
                                            : shape.length == 3 ? 0x00C0
                                                                : 0),
                 static_cast<std::uint16_t>(shape.length == 4   ? 0x8080
                                            : shape.length == 3 ? 0x0080
                                                                : 0)};
        }
        rules[lead] = r;
    }
    return rules;
}();

#if defined(__SSE2__)
constexpr std::size_t kByCharacterAfterFailure = 64;

// Whole blocks of sixteen well-formed bytes from `i`, which starts a character and is at least
// three bytes into the data; returns where the first block that is not (or the data's last
// sixteen bytes) begins, with `failed` set when such a block stopped it. A block passes when each
// byte is a continuation byte exactly where a lead byte one to three places before it calls for
// one, no byte is C0, C1 or F5-FF, and the byte after E0, ED, F0 and F4 lies in its narrower
// range; the leads looked at include the three bytes before the block, none of which may call
// for a continuation byte in it. A character cut by the block's end is left whole to the next
// block.
std::size_t WellFormedBlocksEnd(const unsigned char* data, std::size_t size, std::size_t i,
                                bool& failed) {
    // low <= byte <= high, the bytes taken as signed
    const auto in = [](__m128i v, int low, int high) {
        const __m128i notAbove = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1)));
        if (low == -128) {
            return notAbove;
        }
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                             notAbove);
    };
    const auto is = [](__m128i v, int byte) {
        return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(byte)));
    };
    // As signed bytes: 80-BF are -128..-65, C0 -64, C2 -62, E0 -32, ED -19, F0 -16, F4 -12.
    while (i + 16 <= size) {
        const auto* p = reinterpret_cast<const __m128i*>(data + i);
        const __m128i v = _mm_loadu_si128(p);
        if (_mm_movemask_epi8(v) == 0) {
            i += 16;  // ASCII is well-formed whatever came before it
            continue;
        }
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 2));
        const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 3));
        const __m128i continuation = in(v, -128, -65);
        const __m128i wanted =
            _mm_or_si128(in(v1, -62, -12), _mm_or_si128(in(v2, -32, -12), in(v3, -16, -12)));
        const __m128i never = _mm_or_si128(in(v, -64, -63), in(v, -11, -1));
        const __m128i narrow =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(is(v1, 0xE0), in(v, -128, -97)),
                                      _mm_and_si128(is(v1, 0xED), in(v, -96, -65))),
                         _mm_or_si128(_mm_and_si128(is(v1, 0xF0), in(v, -128, -113)),
                                      _mm_and_si128(is(v1, 0xF4), in(v, -112, -65))));
        const __m128i bad =
            _mm_or_si128(_mm_xor_si128(continuation, wanted), _mm_or_si128(never, narrow));
        // A lead byte before the block that calls for continuation bytes in it belongs to a
        // sequence that was not passed (`auto` takes such a one a byte at a time), whose second
        // byte this block cannot see: the bytes go a character at a time.
        if ((_mm_movemask_epi8(wanted) & 0x7) != 0 || _mm_movemask_epi8(bad) != 0) {
            failed = true;
            return i;
        }
        // The last character may go on past the block: it starts the next one.
        const std::size_t cut = data[i + 13] >= 0xF0   ? 3
                                : data[i + 14] >= 0xE0 ? 2
                                : data[i + 15] >= 0xC0 ? 1
                                                       : 0;
        i += 16 - cut;
    }
    failed = false;
    return i;
}
#endif

// The end of the well-formed UTF-8 that starts at `from`: where a sequence begins that is not
// well-formed or is cut off by the end, or the size. Each character's test takes the same few
// steps whatever its length, so text that mixes lengths at random costs no mispredicted branches;
// with SSE2, sixteen bytes are tested at a time, and a character at a time only around a block
// that did not pass. `byCharacterUntil` (0 at first) carries that from one call to the next.
std::size_t WellFormedRunEnd(std::string_view bytes, std::size_t from,
                             [[maybe_unused]] std::size_t& byCharacterUntil) {
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = from;
    while (true) {
#if defined(__SSE2__)
        if (i >= byCharacterUntil && i >= 3) {
            bool failed = false;
            i = WellFormedBlocksEnd(data, size, i, failed);
            // Past a block that did not pass (text in another code page, say), the next tries
            // wait a while: each would cost more than it saves.
            byCharacterUntil = failed ? i + kByCharacterAfterFailure : size;
        }
#endif
        i = AsciiRunEnd(bytes, i);
        if (size - i < 4) {
            break;  // the last bytes, which the test below would read past
        }
        const LeadRule& rule = kLeadRules[data[i]];
        const auto tail = static_cast<std::uint16_t>(data[i + 2] | (data[i + 3] << 8));
        if (static_cast<unsigned>(data[i + 1] - rule.low) >
                static_cast<unsigned>(rule.high - rule.low) ||
            (tail & rule.tailMask) != rule.tailExpect) {
            return i;
        }
        i += rule.length;
    }
    while (i < size) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const LeadRule& rule = kLeadRules[data[i]];
        if (rule.length == 0 || size - i < rule.length || data[i + 1] < rule.low ||
            data[i + 1] > rule.high) {
            return i;
        }
        for (std::size_t k = 2; k < rule.length; ++k) {
            if (!IsContinuation(data[i + k])) {
                return i;
            }
        }
        i += rule.length;
    }
    return i;
}

}  // namespace

std::string_view EncodingName(Encoding encoding) {
    return kNames[static_cast<std::size_t>(encoding)];
}

std::optional<Encoding> ParseEncoding(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return kEncodings[i];
        }
    }
    return std::nullopt;
}

char32_t DecodeCp437(unsigned char byte) {
    return byte < 0x80 ? byte : kCp437High[byte - 0x80u];
}

std::optional<unsigned char> EncodeCp437(char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<unsigned char>(codePoint);
    }
    const auto* found = std::find(kCp437High.begin(), kCp437High.end(), codePoint);
    if (found == kCp437High.end()) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(0x80 + (found - kCp437High.begin()));
}

// ---- SessionDecoder ------------------------------------------------------------------------

void SessionDecoder::SetEncoding(Encoding encoding, std::string& out) {
    Flush(out);
    encoding_ = encoding;
}

void SessionDecoder::Reset() {
    heldLength_ = 0;
    sawNonUtf8_ = false;
    utf8Agreed_ = false;
}

void SessionDecoder::Decode(std::string_view bytes, std::string& out) {
    if (encoding_ != Encoding::Utf8 && encoding_ != Encoding::Auto) {
        DecodeSingleByte(bytes, out);
        return;
    }
    if (heldLength_ > 0) {
        // Complete the held character with the continuation bytes it still lacks; the first
        // byte that is not one ends it short. Either way the held part is settled here, unless
        // this read ends before it does.
        const std::size_t wanted = ShapeLength(static_cast<unsigned char>(held_[0]));
        std::string sequence(held_.data(), heldLength_);
        while (sequence.size() < wanted && !bytes.empty() &&
               IsContinuation(static_cast<unsigned char>(bytes.front()))) {
            sequence.push_back(bytes.front());
            bytes.remove_prefix(1);
        }
        if (sequence.size() < wanted && bytes.empty()) {
            std::copy(sequence.begin(), sequence.end(), held_.begin());
            heldLength_ = sequence.size();
            return;
        }
        heldLength_ = 0;
        Run(sequence, out, true);
    }
    Run(bytes, out, false);
}

void SessionDecoder::Flush(std::string& out) {
    if (heldLength_ == 0) {
        return;
    }
    const std::string held(held_.data(), heldLength_);
    heldLength_ = 0;
    Run(held, out, true);
}

void SessionDecoder::Run(std::string_view bytes, std::string& out, bool final) {
    const bool strict = StrictUtf8();
    out.reserve(out.size() + bytes.size());
    // Valid UTF-8 is copied through as it came: `start` is where the bytes not yet copied
    // begin, and they are copied whole when something else comes or the bytes end.
    std::size_t start = 0;
    std::size_t i = 0;
    std::size_t byCharacterUntil = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        i = WellFormedRunEnd(bytes, i, byCharacterUntil);
        if (i == bytes.size()) {
            break;
        }
        const unsigned char lead = at(i);
        // Not well-formed: a lead byte with the continuation bytes that follow it, up to the
        // count its shape announces, is one bad sequence, or one cut off by the end.
        const std::size_t wanted = ShapeLength(lead);
        std::size_t have = 1;
        while (have < wanted && i + have < bytes.size() && IsContinuation(at(i + have))) {
            ++have;
        }
        out.append(bytes.substr(start, i - start));
        if (have < wanted && i + have == bytes.size() && !final) {
            std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(), held_.begin());
            heldLength_ = have;
            return;
        }
        if (strict) {
            out.append(kReplacement);
            i += wanted == 0 ? 1 : have;
        } else {
            // `auto`: the byte is Windows-1252; what followed it is read again on its own.
            AppendUtf8(out, DecodeWindows1252(lead));
            sawNonUtf8_ = true;
            ++i;
        }
        start = i;
    }
    out.append(bytes.substr(start, i - start));
}

void SessionDecoder::DecodeSingleByte(std::string_view bytes, std::string& out) const {
    out.reserve(out.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t runEnd = AsciiRunEnd(bytes, i);
        out.append(bytes.substr(i, runEnd - i));  // ASCII is the same in every code page here
        if (runEnd == bytes.size()) {
            break;
        }
        i = runEnd;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (encoding_) {
            case Encoding::Windows1252:
                AppendUtf8(out, DecodeWindows1252(byte));
                break;
            case Encoding::Cp437:
                AppendUtf8(out, DecodeCp437(byte));
                break;
            default:
                AppendUtf8(out, byte);  // ISO-8859-1: each byte is the character of its code
                break;
        }
    }
}

// ---- Encoding --------------------------------------------------------------------------------

EncodeResult EncodeText(std::string_view text, Encoding encoding) {
    EncodeResult result;
    result.bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text.substr(i), Utf8Check::Strict);
        if (!c.codePoint) {
            result.unencodable = 0xFFFD;
            return result;
        }
        const char32_t code = *c.codePoint;
        std::optional<unsigned char> byte;
        switch (encoding) {
            case Encoding::Auto:
            case Encoding::Utf8:
                result.bytes.append(text.substr(i, c.length));
                i += c.length;
                continue;
            case Encoding::Windows1252:
                byte = EncodeWindows1252(code);
                break;
            case Encoding::Iso88591:
                if (code <= 0xFF) {
                    byte = static_cast<unsigned char>(code);
                }
                break;
            case Encoding::Cp437:
                byte = EncodeCp437(code);
                break;
        }
        if (!byte) {
            result.unencodable = code;
            return result;
        }
        result.bytes.push_back(static_cast<char>(*byte));
        i += c.length;
    }
    return result;
}

Encoding SendEncoding(Encoding encoding, bool sawNonUtf8, bool utf8Agreed) {
    if (encoding != Encoding::Auto) {
        return encoding;
    }
    return utf8Agreed || !sawNonUtf8 ? Encoding::Utf8 : Encoding::Windows1252;
}

}  // namespace kestrune::text
