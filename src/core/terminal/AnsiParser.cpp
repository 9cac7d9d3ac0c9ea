#include "core/terminal/AnsiParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/text/Utf8Text.h"
#include "base/text/Width.h"
#include "core/terminal/PlainText.h"
#include "core/terminal/Screen.h"

namespace kestrune {

namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kSilent = 0x01;  // byte 1 is swallowed, neither shown nor returned
constexpr std::uint8_t kEscape = 0x1B;

// Bytes that leave the plain-text fast path; everything else, 0 and 128-255 included, is written.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> t{};
    for (std::uint8_t b : {kBackspace, kTab, kLineFeed, kCarriageReturn, kSilent, kEscape}) {
        t[b] = true;
    }
    return t;
}();

// Control bytes the ground state does not act on (NUL, BEL and the like): written as text.
constexpr std::array<bool, 256> kWrittenControl = [] {
    std::array<bool, 256> t{};
    for (std::size_t b = 0; b < 0x20; ++b) {
        t[b] = !kSpecial[b];
    }
    return t;
}();

}  // namespace

AnsiParser::AnsiParser(Screen& screen) : screen_(screen) {}

void AnsiParser::ParseSlices(const std::uint8_t* p, const std::uint8_t* end, std::string& text) {
    text.reserve(text.size() + static_cast<std::size_t>(end - p) + kCarried);
    char buffer[3 * kSlice + kCarried + kCopySlack];
    while (p < end) {
        const std::uint8_t* stop = p + std::min(kSlice, static_cast<std::size_t>(end - p));
        char* out = buffer;
        ParseInto(p, stop, out);
        text.append(buffer, static_cast<std::size_t>(out - buffer));
        p = stop;
    }
}

void AnsiParser::InSequence(const std::uint8_t*& p, char*& out) {
    switch (state_) {
        case State::Ground:  // not reached: Parse scans the ground state itself
            break;
        case State::Escape:
            state_ = State::Ground;
            if (*p == '[') {
                state_ = State::ControlSequence;
                BeginControlSequence();
                ++p;
            } else {
                // A lone ESC is an ordinary character; the byte after it is examined anew.
                screen_.WriteChar(kEscape);
                *out++ = static_cast<char>(kEscape);
            }
            break;
        case State::ControlSequence: {
            const std::uint8_t byte = *p++;
            if (!ParameterByte(byte)) {
                state_ = State::Ground;
                ExecuteControlSequence(byte);
            }
            break;
        }
    }
}

void AnsiParser::ScanGround(const std::uint8_t*& p, const std::uint8_t* end, char*& out) {
    while (p < end) {
        const std::uint8_t* run = p;
        p = FindControlOrHigh(p, end);
        // The control bytes the ground state does not act on (NUL, BEL and the like) are written
        // as they are, as part of the run.
        while (p < end && kWrittenControl[*p]) {
            p = FindControlOrHigh(p + 1, end);
        }
        if (p < end && *p >= 0x80) {
            // Text beyond ASCII: the run is laid out from its start, ASCII and all, in one pass.
            p = WriteUtf8Run(run, end, out);
            continue;
        }
        if (p != run) {
            const auto n = static_cast<std::size_t>(p - run);
            // Most runs between colour changes are short: sixteen bytes in one move, when the
            // chunk has them, instead of a copy of a length known only now.
            if (n <= kCopySlack && end - run >= 16) {
                std::memcpy(out, run, 16);
            } else {
                std::memcpy(out, run, n);
            }
            out += n;
            screen_.WriteAscii(run, n);
        }
        if (p == end) {
            break;
        }
        switch (*p++) {
            case kBackspace:
                screen_.Backspace();
                break;
            case kTab:
                *out++ = '\t';
                screen_.Tab(tabWidth_);
                break;
            case kLineFeed:
                screen_.Newline();
                *out++ = '\n';
                break;
            case kCarriageReturn:  // never moves the cursor: the line feed alone starts a line
            case kSilent:
                break;
            case kEscape:
                // The whole sequence is usually inside this chunk: carry it out here without
                // going through the states; only a sequence cut off by the chunk's end waits.
                if (p < end && *p == '[') {
                    ++p;
                    if (QuickSetAttributes(p, end)) {
                        break;
                    }
                    p = ReadParameters(p, end);
                    if (p == end) {
                        state_ = State::ControlSequence;
                        return;
                    }
                    ExecuteControlSequence(*p++);
                    break;
                }
                state_ = State::Escape;
                return;
            default:
                break;
        }
    }
}

namespace {

// What the first byte of a UTF-8 sequence says about it (text::kUtf8Leads, and what decoding
// needs besides): its length, the bits of it
// the character takes, the shift that drops the bits of the bytes beyond the length, the range
// the second byte must lie in (which also rules out overlong forms, surrogates and values past
// U+10FFFF, as they all show in the first two bytes) and the top two bits of the third and fourth
// bytes where the length takes them, which must read 10. A byte no well-formed sequence starts
// with, and a control byte the ground state acts on, has a second-byte range nothing lies in.
struct Lead {
    std::uint32_t secondFrom = 0x100;  // the range is secondFrom..secondFrom + secondSpan
    std::uint32_t secondSpan = 0;
    std::uint32_t tails = 0;
    std::uint32_t bits = 0;  // of the four bytes, first in the top byte: the character's bits
    std::uint8_t length = 0;
    std::uint8_t shift = 0;
};

constexpr std::array<Lead, 256> kLeads = [] {
    // The shifts and the lead's bits for lengths 1 to 4, the tails for 3 and 4.
    constexpr std::uint8_t kShift[5] = {0, 18, 12, 6, 0};
    constexpr std::uint32_t kTails[5] = {0, 0, 0, 0x00C00000u, 0xC0C00000u};
    std::array<Lead, 256> t{};
    for (std::size_t b = 0; b < t.size(); ++b) {
        const text::Utf8Lead& shape = text::kUtf8Leads[b];
        if (shape.length == 0 || kSpecial[b]) {
            t[b] = Lead{0x100, 0, 0, 0, 0, 0};  // every entry written: see text::kUtf8Leads
            continue;
        }
        // ASCII allows any byte after it; the others the range kUtf8Leads gives.
        const std::uint32_t from = shape.length == 1 ? 0 : shape.secondLow;
        const std::uint32_t to = shape.length == 1 ? 0xFF : shape.secondHigh;
        const std::uint32_t firstBits = 0x7Fu >> (shape.length == 1 ? 0 : shape.length);
        t[b] = Lead{
            from,         to - from,           kTails[shape.length], (firstBits << 24) | 0x3F3F3Fu,
            shape.length, kShift[shape.length]};
    }
    return t;
}();

struct Decoded {
    char32_t c;
    std::uint32_t length;
    bool valid;  // a well-formed sequence of `length` bytes, not a byte of kSpecial
};

// The character at `p`, with four bytes readable there, without a branch on its length: the
// bits of all four bytes are put together and those beyond the length shifted out, so that text
// mixing ASCII with two-, three- and four-byte characters at random costs no mispredicted jumps.
inline Decoded DecodeWithoutBranches(const std::uint8_t* p) {
    const std::uint32_t word = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                               (std::uint32_t{p[3]} << 24);
    const Lead& lead = kLeads[word & 0xFF];
    // The bytes in reading order, first on top, with only the character's bits of each; their
    // six-bit groups pushed together pairwise, then the pairs.
    const std::uint32_t bits = __builtin_bswap32(word) & lead.bits;
    const std::uint32_t pairs = ((bits & 0xFF00FF00u) >> 2) | (bits & 0x00FF00FFu);
    const char32_t c = (((pairs & 0xFFFF0000u) >> 4) | (pairs & 0xFFFFu)) >> lead.shift;
    const std::uint32_t second = (word >> 8) & 0xFF;
    const bool valid =
        (second - lead.secondFrom <= lead.secondSpan) & (((word ^ 0x80800000u) & lead.tails) == 0);
    return {c, lead.length, valid};
}

}  // namespace

const std::uint8_t* AnsiParser::WriteUtf8Run(const std::uint8_t* run, const std::uint8_t* stop,
                                             char*& out) {
    // Laid out as cells a row's share at a time: a character and, for a wide one, its
    // continuation, so that the screen stores them as they are. What does not fit that mould
    // (a character of no width, a wide one at the row's end, a malformed or cut-off sequence,
    // the last bytes of the chunk) goes through the screen one character at a time. A byte of
    // kSpecial ends the run; it is never a continuation byte, so a sequence it cuts short is
    // malformed (U+FFFD for the bytes before it) just as when the run ended before it. The text
    // is the run's bytes as they came, copied in one piece up to each U+FFFD.
    if (widths_ == nullptr) {
        // Made from the Unicode data at the first text beyond ASCII, as a session of English
        // text may never need it.
        widths_ = text::WidthTable();
    }
    const std::uint8_t* widths = widths_;
    char32_t cells[Screen::kMaxColumns + 1];  // one more: a narrow character's store spills over
    const std::uint8_t* p = run;
    const std::uint8_t* copied = run;
    auto copyText = [&out, &copied](const std::uint8_t* upTo) {
        std::memcpy(out, copied, static_cast<std::size_t>(upTo - copied));
        out += upTo - copied;
        copied = upTo;
    };
    // The fast loop stops at the next control byte without decoding it: nearly every run ends
    // at the ESC of a colour change.
    const std::uint8_t* control = FindControl(p, stop);
    while (p < stop) {
        if (p > control) {
            control = FindControl(p, stop);  // a control byte written as text was passed
        }
        const std::int32_t room = screen_.RoomOnRow();
        std::size_t k = 0;
        char32_t all = 0;
        if (room > 0) {
            const auto limit = static_cast<std::size_t>(room);
            // Four bytes are read at each character.
            const std::uint8_t* fastEnd = stop - p >= 4 ? std::min(control, stop - 3) : p;
            while (p < fastEnd) {
                // Four printable ASCII characters at once: most languages' text has stretches
                // of them between the letters beyond ASCII.
                const std::uint32_t four = p[0] | (std::uint32_t{p[1]} << 8) |
                                           (std::uint32_t{p[2]} << 16) |
                                           (std::uint32_t{p[3]} << 24);
                if (((four | (four - 0x20202020u)) & 0x80808080u) == 0 && k + 4 <= limit) {
                    cells[k] = p[0];
                    cells[k + 1] = p[1];
                    cells[k + 2] = p[2];
                    cells[k + 3] = p[3];
                    k += 4;
                    p += 4;
                    continue;
                }
                const Decoded d = DecodeWithoutBranches(p);
                auto width = static_cast<std::size_t>(text::CellWidthIn(widths, d.c & 0x1FFFF));
                if (d.c >= text::kWidthTableEnd) {
                    width = static_cast<std::size_t>(text::CellWidth(d.c));
                }
                if (!d.valid | (width == 0) | (k + width > limit)) {
                    break;
                }
                cells[k] = d.c;
                cells[k + 1] = Cell::kContinuation;
                k += width;
                all |= d.c;
                p += d.length;
            }
        }
        if (k > 0) {
            screen_.WriteCells(cells, k, all > 0xFF);
            continue;
        }
        if (*p < 0x80) {
            if (kSpecial[*p]) {
                break;
            }
            const char32_t c = *p++;  // a control byte written as text, or near the end
            screen_.WriteChars(&c, 1);
            continue;
        }
        const text::Utf8Step step = text::DecodeUtf8Step(p, stop);
        if (step.incomplete) {
            // Cut off by the end of the chunk: the rest comes with the next one.
            copyText(p);
            std::memcpy(pending_.data(), p, step.length);
            pendingCount_ = step.length;
            copied = p = stop;
            break;
        }
        if (step.codePoint == 0xFFFD) {
            copyText(p);
            text::AppendUtf8Bytes(out, 0xFFFD);
            copied = p + step.length;
        }
        screen_.WriteChars(&step.codePoint, 1);
        p += step.length;
    }
    copyText(p);
    return p;
}

void AnsiParser::FinishPending(const std::uint8_t*& p, const std::uint8_t* end, char*& out) {
    std::uint8_t bytes[4];
    const std::size_t had = pendingCount_;
    std::memcpy(bytes, pending_.data(), had);
    const std::size_t more = std::min<std::size_t>(4 - had, static_cast<std::size_t>(end - p));
    std::memcpy(bytes + had, p, more);
    const text::Utf8Step step = text::DecodeUtf8Step(bytes, bytes + had + more);
    if (step.incomplete && had + more < 4 && p + more == end) {
        // Still not whole: the chunk was shorter than the rest of the character.
        std::memcpy(pending_.data() + had, p, more);
        pendingCount_ = static_cast<std::uint8_t>(had + more);
        p = end;
        return;
    }
    pendingCount_ = 0;
    // A malformed start takes only the bytes that were pending; the new bytes are read anew.
    p += step.length > had ? step.length - had : 0;
    const char32_t c = step.codePoint;
    screen_.WriteChars(&c, 1);
    text::AppendUtf8Bytes(out, c);
}

// ---- ESC [ parameters final ------------------------------------------------------------------

void AnsiParser::BeginControlSequence() {
    // One element, empty, until digits or separators come.
    paramCount_ = 1;
    params_[0] = -1;
    subMask_ = 0;
}

void AnsiParser::ExecuteControlSequence(std::uint8_t final) {
    switch (final) {
        case 'm':
            SetAttributes();
            break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'f':
        case 's':
        case 'u':
            MoveCursor(final);
            break;
        case 'J':
        case 'K':
            Erase(final);
            break;
        default:
            // Unknown finals, and private sequences such as ESC [ ? 25 h that end at the "?",
            // are consumed and ignored.
            break;
    }
}

namespace {

// What an empty element and an empty parameter string take away: bold, reverse and the bright
// half of a 16-colour index, which is what bits 3 and 7 of the 8-bit attribute held.
void ClearBright(Style& style) {
    style.flags &= static_cast<std::uint8_t>(~(Style::kBold | Style::kReverse));
    for (std::uint32_t* color : {&style.fg, &style.bg}) {
        if (*color >= 8 && *color < 16) {
            *color -= 8;
        }
    }
}

void SetFlag(Style& style, std::uint8_t flag, bool on) {
    style.flags = static_cast<std::uint8_t>(on ? style.flags | flag : style.flags & ~flag);
}

}  // namespace

std::optional<std::uint32_t> AnsiParser::ExtendedColor(std::size_t first, std::size_t end,
                                                       bool colonForm) const {
    auto in8Bits = [](std::int32_t v) { return v >= 0 && v <= 255; };
    const std::size_t args = end - first - 1;
    if (params_[first] == 5 && args == 1 && in8Bits(params_[first + 1])) {
        return static_cast<std::uint32_t>(params_[first + 1]);
    }
    if (params_[first] == 2 && (args == 3 || (colonForm && args == 4))) {
        // The colon form may carry a colour-space number before red, green and blue.
        const std::size_t r = end - 3;
        if (in8Bits(params_[r]) && in8Bits(params_[r + 1]) && in8Bits(params_[r + 2])) {
            return Style::TrueColor(static_cast<std::uint32_t>(params_[r]),
                                    static_cast<std::uint32_t>(params_[r + 1]),
                                    static_cast<std::uint32_t>(params_[r + 2]));
        }
    }
    return std::nullopt;
}

namespace {

// What one code of ESC [ ... m other than 38, 48 and 58 does to the style; `alone`: it is the
// sequence's only element. One switch, as a table of jumps: a colour change is one or two codes
// among a handful of bytes, and there are many of them in coloured text.
// Inlined into both ways of carrying out a colour change, as it runs for nearly every code.
[[gnu::always_inline]] inline void ApplyCode(Style& style, std::int32_t v, bool alone,
                                             std::uint8_t defaultColor, const Style& saved) {
    switch (v) {
        case -1:
            ClearBright(style);
            break;
        case 0:
            if (alone) {
                style = Style::FromAttribute(defaultColor);
            } else {
                // Among other codes 0 keeps the colours: it takes bold and the other flags
                // away, but reverse, which the 8-bit attribute held in the background, stays.
                style.flags &= Style::kReverse;
                if (style.fg >= 8 && style.fg < 16) {
                    style.fg -= 8;
                }
            }
            break;
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
            style.fg = static_cast<std::uint32_t>(v - 30);
            break;
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
            // The bright half of the background stays, as bit 7 of the 8-bit attribute did.
            style.bg =
                (style.bg >= 8 && style.bg < 16 ? 8u : 0u) + static_cast<std::uint32_t>(v - 40);
            break;
        case 90:
        case 91:
        case 92:
        case 93:
        case 94:
        case 95:
        case 96:
        case 97:
            style.fg = static_cast<std::uint32_t>(v - 90 + 8);
            break;
        case 100:
        case 101:
        case 102:
        case 103:
        case 104:
        case 105:
        case 106:
        case 107:
            style.bg = static_cast<std::uint32_t>(v - 100 + 8);
            break;
        case 1:
            SetFlag(style, Style::kBold, true);
            break;
        case 2:
            SetFlag(style, Style::kFaint, true);
            break;
        case 3:
            SetFlag(style, Style::kItalic, true);
            break;
        case 4:
        case 21:  // double underline, drawn as a single one
            SetFlag(style, Style::kUnderline, true);
            break;
        case 5:
        case 6:
            SetFlag(style, Style::kBlink, true);
            break;
        case 7:
            SetFlag(style, Style::kReverse, true);
            break;
        case 9:
            SetFlag(style, Style::kStrike, true);
            break;
        case 22:
            SetFlag(style, Style::kBold | Style::kFaint, false);
            break;
        case 23:
            SetFlag(style, Style::kItalic, false);
            break;
        case 24:
            SetFlag(style, Style::kUnderline, false);
            break;
        case 25:
            SetFlag(style, Style::kBlink, false);
            break;
        case 27:
            SetFlag(style, Style::kReverse, false);
            break;
        case 29:
            SetFlag(style, Style::kStrike, false);
            break;
        case 39:
            style.fg = 7;
            break;
        case 49:
            style.bg = 0;
            break;
        case 999:
            style = saved;
            break;
        default:
            break;  // 8 and 28 (concealed text) among them: shown as usual
    }
}

}  // namespace

void AnsiParser::SetAttributes() {
    Style style = screen_.CurrentStyle();
    if (ParamStringEmpty()) {
        ClearBright(style);
        screen_.SetStyle(style);
        return;
    }
    const std::size_t n = std::min(paramCount_, kMaxParameters);
    for (std::size_t i = 0; i < n;) {
        const std::int32_t v = params_[i];
        std::size_t next = i + 1;
        while (subMask_ != 0 && next < n && IsSubParameter(next)) {
            ++next;
        }
        const bool colonForm = next > i + 1;
        const std::size_t at = i;
        i = next;
        if (v == 38 || v == 48 || v == 58) {
            if (!colonForm) {
                // 5;n or 2;r;g;b follow as plain elements: take as many as the form needs, so
                // that a bad colour is dropped whole and the codes after it still count.
                const std::int32_t mode = i < n ? params_[i] : -1;
                const std::size_t needs = mode == 5 ? 2 : mode == 2 ? 4 : 1;
                i = std::min(at + 1 + needs, n);
            }
            if (const auto color =
                    i > at + 1 ? ExtendedColor(at + 1, i, colonForm) : std::nullopt) {
                if (v == 38) {
                    style.fg = *color;
                } else if (v == 48) {
                    style.bg = *color;
                }  // 58 is the underline colour, which this terminal does not draw
            }
        } else if (colonForm) {
            // A code with sub-parameters this terminal does not know, or 4:n, the underline
            // style: any style but 0 is drawn as a plain underline.
            if (v == 4) {
                SetFlag(style, Style::kUnderline, params_[at + 1] != 0);
            }
        } else {
            ApplyCode(style, v, paramCount_ == 1, defaultColor_, screen_.SavedStyle());
        }
    }
    screen_.SetStyle(style);
}

// Inlined into the ground-state scan, which calls it for every colour change: calling it cost
// a fifteenth of the whole.
[[gnu::always_inline]] inline bool AnsiParser::QuickSetAttributes(const std::uint8_t*& p,
                                                                  const std::uint8_t* end) {
    const std::uint8_t* q = p;
    Style style = screen_.CurrentStyle();
    // A number of one to three digits at q, moved past; false for none or a longer one.
    std::int32_t v = 0;
    auto number = [&q, end](std::int32_t& value) {
        const auto digit = [](std::uint8_t b) { return static_cast<std::uint32_t>(b) - '0'; };
        if (q == end || digit(*q) > 9) {
            return false;
        }
        value = static_cast<std::int32_t>(digit(*q++));
        for (int more = 0; more < 2 && q < end && digit(*q) <= 9; ++more) {
            value = value * 10 + static_cast<std::int32_t>(digit(*q++));
        }
        return q == end || digit(*q) > 9;
    };
    auto separated = [&q, end, &number](std::int32_t& value) {
        return q < end && *q++ == ';' && number(value) && value <= 255;
    };
    if (q < end && *q == 'm') {
        ClearBright(style);  // ESC [ m
    } else {
        // Elements past the parameter limit count for nothing: the general way knows them.
        for (std::size_t element = 0;; ++element) {
            if (element >= kMaxParameters || !number(v)) {
                return false;
            }
            if (v == 38 || v == 48) {
                std::int32_t mode = 0;
                std::int32_t r = 0;
                std::int32_t g = 0;
                std::int32_t b = 0;
                if (!separated(mode)) {
                    return false;
                }
                std::uint32_t color = 0;
                if (mode == 5 && separated(r)) {
                    color = static_cast<std::uint32_t>(r);
                    element += 2;
                } else if (mode == 2 && separated(r) && separated(g) && separated(b)) {
                    element += 4;
                    color = Style::TrueColor(static_cast<std::uint32_t>(r),
                                             static_cast<std::uint32_t>(g),
                                             static_cast<std::uint32_t>(b));
                } else {
                    return false;
                }
                if (element >= kMaxParameters) {
                    return false;  // the colour's last element is past the limit
                }
                (v == 38 ? style.fg : style.bg) = color;
            } else if (v == 58) {
                return false;
            } else {
                ApplyCode(style, v, element == 0 && q < end && *q == 'm', defaultColor_,
                          screen_.SavedStyle());
            }
            if (q == end || *q != ';') {
                break;
            }
            ++q;
        }
        if (q == end || *q != 'm') {
            return false;
        }
    }
    screen_.SetStyle(style);
    p = q + 1;
    return true;
}

void AnsiParser::MoveCursor(std::uint8_t final) {
    // An empty element counts as 1, as the published standard reads it.
    auto element = [this](std::size_t i) -> std::int64_t {
        return i < paramCount_ && params_[i] >= 0 ? params_[i] : 1;
    };
    const std::int64_t n = element(0);
    const std::int64_t width = screen_.Columns();
    const CellPosition cursor = screen_.Cursor();
    std::int64_t row = cursor.row;
    std::int64_t column = cursor.column;
    switch (final) {
        case 'A':
            row -= n;
            break;
        case 'B':
            row += n;
            break;
        case 'C':
        case 'D': {
            // Forward and backward run through the screen in reading order, onto the next or
            // previous rows, instead of stopping at the edge.
            const std::int64_t linear = row * width + column + (final == 'C' ? n : -n);
            row = linear >= 0 ? linear / width : -((-linear + width - 1) / width);
            column = linear - row * width;
            break;
        }
        case 'H':
        case 'f':
            if (paramCount_ == 2) {
                row = element(0) - 1;
                column = std::clamp<std::int64_t>(element(1) - 1, 0, screen_.LastColumn());
            }
            break;
        case 's':
            screen_.SaveCursor();
            return;
        case 'u':
            row = screen_.SavedCursor().row;
            column = screen_.SavedCursor().column;
            break;
        default:
            return;
    }
    screen_.PlaceCursor(row, column);
}

void AnsiParser::Erase(std::uint8_t final) {
    const bool toCursor = !ParamStringEmpty() && paramCount_ == 1 && params_[0] == 1;
    const CellPosition cursor = screen_.Cursor();
    const std::int32_t firstRow = final == 'J' ? 0 : cursor.row;
    const std::int32_t lastRow = final == 'J' ? screen_.LastRow() : cursor.row;
    const CellPosition start{firstRow, 0};
    const CellPosition stop{lastRow, Screen::kLineEnd};
    if (ParamStringEmpty()) {
        screen_.EraseCells(cursor, stop);
    } else if (toCursor) {
        screen_.EraseCells(start, cursor);
    } else {
        screen_.EraseCells(start, stop);
    }
}

}  // namespace kestrune
