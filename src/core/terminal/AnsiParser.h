#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

class Screen;

// The ANSI/VT100 parser of the output stream: control characters and ESC [ sequences act on the
// screen, everything else is written at the cursor. Its state survives between calls, so a
// sequence split across chunks is resumed where it stopped rather than scanned again; what it
// does is the same as keeping the incomplete tail unconsumed and rescanning it, without the
// copying. It sees data only: telnet commands are taken out before it.
class AnsiParser {
public:
    // Numeric elements of one control sequence kept for carrying it out; later ones still count
    // towards the number of elements but are otherwise ignored. At most 32, one bit each in
    // the sub-parameter mask.
    static constexpr std::size_t kMaxParameters = 32;
    static constexpr std::int32_t kSaturated = 0x7FFFFFFF;

    explicit AnsiParser(Screen& screen);

    // Consumes UTF-8, appending the plain text seen to `text` (UTF-8): written characters, line
    // feeds and tabs, never sequences, CR, backspace or byte 1. A malformed sequence is written
    // and returned as U+FFFD and never takes the bytes after it; a character split between two
    // calls is kept until its last byte comes. `defaultColor` is the attribute ESC [ 0 m sets
    // (as a style); `tabWidth` 0 turns tab expansion off. Inline, as it runs for every chunk,
    // however short.
    void Parse(std::string_view bytes, std::string& text, std::uint8_t defaultColor,
               std::int32_t tabWidth) {
        defaultColor_ = defaultColor;
        tabWidth_ = tabWidth;
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const auto* end = p + bytes.size();
        // The text is at most a byte for each ASCII byte, three (U+FFFD) for any other, and the
        // ESC or the character start a previous chunk ended with: it goes straight into a buffer
        // of that size, without the checks of one append a piece, and is appended from there.
        if (bytes.size() < kShortChunk) {
            char buffer[3 * kShortChunk + kCarried + kCopySlack];
            char* out = buffer;
            ParseInto(p, end, out);
            text.append(buffer, static_cast<std::size_t>(out - buffer));
            return;
        }
        ParseSlices(p, end, text);
    }

private:
    enum class State : std::uint8_t { Ground, Escape, ControlSequence };
    static constexpr std::size_t kShortChunk = 64;
    // What a chunk may add to its own text from the chunk before: an ESC, or a character's start
    // that turns out malformed (U+FFFD) or whole (four bytes).
    static constexpr std::size_t kCarried = 8;
    // Past the text's largest size, so that a short run is copied as sixteen bytes at once.
    static constexpr std::size_t kCopySlack = 16;

    // A long chunk's share of the input parsed at once: its text fits a buffer on the stack.
    static constexpr std::size_t kSlice = 4096;

    void ParseInto(const std::uint8_t* p, const std::uint8_t* end, char*& out) {
        if (pendingCount_ > 0 && p < end) {
            FinishPending(p, end, out);
        }
        while (p < end) {
            if (state_ == State::Ground) {
                ScanGround(p, end, out);
            } else {
                InSequence(p, out);
            }
        }
    }

    // A chunk of kShortChunk bytes or more, a slice at a time: as the parser's state carries
    // over, slicing is the same as the chunk coming in pieces. Making room for the whole chunk's
    // text in `text` first would fill three times its size with zeros.
    void ParseSlices(const std::uint8_t* p, const std::uint8_t* end, std::string& text);
    // One byte in the Escape or ControlSequence state.
    void InSequence(const std::uint8_t*& p, char*& out);
    void ScanGround(const std::uint8_t*& p, const std::uint8_t* end, char*& out);
    // A run of text with bytes above 0x7F, up to the first control byte the ground state acts on
    // or `stop`: decoded, written and copied to the text; a character cut off by `stop`, the end
    // of the chunk, waits in pending_. Returns where the run ended.
    const std::uint8_t* WriteUtf8Run(const std::uint8_t* run, const std::uint8_t* stop, char*& out);
    // Completes the character the previous chunk ended in with the first bytes of this one.
    void FinishPending(const std::uint8_t*& p, const std::uint8_t* end, char*& out);
    void BeginControlSequence();
    // The next value of an element that had `v` (-1: none yet) when `digit` follows: beyond 32
    // bits it saturates instead of wrapping.
    static std::int32_t Accumulate(std::int32_t v, std::int32_t digit) {
        if (static_cast<std::uint32_t>(v) < kSaturated / 10 - 1) {
            return v * 10 + digit;  // far from the limit, as nearly every number is
        }
        if (v < 0) {
            return digit;  // an element's first digit
        }
        return v > (kSaturated - digit) / 10 ? kSaturated : v * 10 + digit;
    }
    // Takes a digit, ";" or ":" into the parameters; false for the final byte. For a sequence
    // a chunk cut off; ReadParameters takes the whole ones.
    bool ParameterByte(std::uint8_t byte) {
        const auto digit = static_cast<std::int32_t>(byte) - '0';
        if (digit < 0 || digit > 9) {
            return Separator(byte);
        }
        if (paramCount_ <= kMaxParameters) {
            std::int32_t& v = params_[paramCount_ - 1];
            v = Accumulate(v, digit);
        }
        return true;
    }
    // The parameter bytes of a sequence just begun, from `p` up to the first other byte or
    // `end`, as ParameterByte would take them one by one, with the element being read kept in
    // a register instead of the array. Returns where they stopped.
    const std::uint8_t* ReadParameters(const std::uint8_t* p, const std::uint8_t* end) {
        auto digitAt = [](const std::uint8_t* q) { return static_cast<std::uint32_t>(*q) - '0'; };
        std::size_t count = 1;
        std::int32_t value = -1;
        std::uint32_t mask = 0;
        while (p < end) {
            if (digitAt(p) <= 9) {
                value = static_cast<std::int32_t>(digitAt(p++));
                for (std::uint32_t digit; p < end && (digit = digitAt(p)) <= 9; ++p) {
                    value = Accumulate(value, static_cast<std::int32_t>(digit));
                }
                if (p == end) {
                    break;
                }
            }
            if (*p != ';' && *p != ':') {
                break;
            }
            if (count <= kMaxParameters) {
                params_[count - 1] = value;
                if (*p == ':' && count < kMaxParameters) {
                    mask |= 1u << count;
                }
            }
            ++count;
            value = -1;
            ++p;
        }
        if (count <= kMaxParameters) {
            params_[count - 1] = value;
        }
        paramCount_ = count;
        subMask_ = mask;
        return p;
    }
    // ";" or ":" (ITU T.416 sub-parameters); false for any other byte.
    bool Separator(std::uint8_t byte) {
        if (byte != ';' && byte != ':') {
            return false;
        }
        if (paramCount_ < std::numeric_limits<std::size_t>::max()) {
            ++paramCount_;
        }
        if (paramCount_ <= kMaxParameters) {
            params_[paramCount_ - 1] = -1;
            if (byte == ':') {
                subMask_ |= 1u << (paramCount_ - 1);
            }
        }
        return true;
    }
    // No digit and no separator came: ESC [ m, as opposed to ESC [ 0 m.
    bool ParamStringEmpty() const { return paramCount_ == 1 && params_[0] < 0; }
    void ExecuteControlSequence(std::uint8_t final);
    void SetAttributes();
    // Carries out an ESC [ ... m of plain codes and 38/48 colours whose bytes from `p` (after
    // the "[") to its "m" are all in this chunk, in one pass without the parameter array, and
    // moves `p` past it; false, changing nothing, for any other sequence, which then takes the
    // general way. Most of coloured text's sequences are such.
    bool QuickSetAttributes(const std::uint8_t*& p, const std::uint8_t* end);
    // Element `i` was joined to the one before it by ":" (ITU T.416 sub-parameters).
    bool IsSubParameter(std::size_t i) const { return ((subMask_ >> i) & 1u) != 0; }
    // The colour of 38/48 with its arguments from element `first` (the 5 or 2) to `end`,
    // nullopt when they are missing or out of range.
    std::optional<std::uint32_t> ExtendedColor(std::size_t first, std::size_t end,
                                               bool colonForm) const;
    void MoveCursor(std::uint8_t final);
    void Erase(std::uint8_t final);

    Screen& screen_;
    State state_ = State::Ground;
    std::array<std::int32_t, kMaxParameters> params_{};  // -1 marks an empty element
    std::size_t paramCount_ = 1;             // elements so far, including the one being read
    std::uint32_t subMask_ = 0;              // bit i: IsSubParameter(i)
    std::array<std::uint8_t, 4> pending_{};  // the start of a character the chunk cut off
    std::uint8_t pendingCount_ = 0;
    std::uint8_t defaultColor_ = 7;
    std::int32_t tabWidth_ = 0;
    const std::uint8_t* widths_ = nullptr;  // text::WidthTable(), once text beyond ASCII came
};

}  // namespace kestrune
