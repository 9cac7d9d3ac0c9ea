#include "core/terminal/AnsiParser.h"

#include <algorithm>
#include <limits>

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

constexpr std::int32_t kSaturated = std::numeric_limits<std::int32_t>::max();

}  // namespace

void AnsiParser::InSequence(const std::uint8_t*& p, std::string& text) {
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
                text.push_back(static_cast<char>(kEscape));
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

void AnsiParser::ScanGround(const std::uint8_t*& p, const std::uint8_t* end, std::string& text) {
    while (p < end) {
        const std::uint8_t* run = p;
        while (p < end && !kSpecial[*p]) {
            ++p;
        }
        if (p != run) {
            text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            screen_.WriteRun(run, static_cast<std::size_t>(p - run));
            continue;
        }
        switch (*p++) {
            case kBackspace:
                screen_.Backspace();
                break;
            case kTab:
                text.push_back('\t');
                screen_.Tab(tabWidth_);
                break;
            case kLineFeed:
                screen_.Newline();
                text.push_back('\n');
                break;
            case kCarriageReturn:  // never moves the cursor: the line feed alone starts a line
            case kSilent:
                break;
            case kEscape:
                // The whole sequence is usually inside this chunk: carry it out here without
                // going through the states; only a sequence cut off by the chunk's end waits.
                if (p < end && *p == '[') {
                    ++p;
                    BeginControlSequence();
                    while (p < end && ParameterByte(*p)) {
                        ++p;
                    }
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

// ---- ESC [ parameters final ------------------------------------------------------------------

void AnsiParser::BeginControlSequence() {
    paramCount_ = 0;
    paramStringEmpty_ = true;
}

bool AnsiParser::ParameterByte(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (paramCount_ == 0) {
            paramCount_ = 1;
            params_[0] = -1;
        }
        paramStringEmpty_ = false;
        if (paramCount_ <= kMaxParameters) {
            std::int32_t& v = params_[paramCount_ - 1];
            const std::int32_t digit = byte - '0';
            const std::int32_t old = v < 0 ? 0 : v;
            // Numbers beyond 32 bits saturate instead of wrapping.
            v = old > (kSaturated - digit) / 10 ? kSaturated : old * 10 + digit;
        }
        return true;
    }
    if (byte == ';') {
        if (paramCount_ == 0) {
            paramCount_ = 1;
            params_[0] = -1;
        }
        paramStringEmpty_ = false;
        if (paramCount_ < std::numeric_limits<std::size_t>::max()) {
            ++paramCount_;
        }
        if (paramCount_ <= kMaxParameters) {
            params_[paramCount_ - 1] = -1;
        }
        return true;
    }
    return false;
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

void AnsiParser::SetAttributes() {
    std::uint8_t attribute = screen_.Attribute();
    if (paramStringEmpty_) {
        screen_.SetAttribute(attribute & 0x77);
        return;
    }
    const std::size_t n = std::min(paramCount_, kMaxParameters);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t v = params_[i];
        if (v < 0) {
            attribute &= 0x77;
        } else if (v == 0) {
            attribute = paramCount_ == 1 ? defaultColor_ : attribute & 0xF7;
        } else if (v == 1) {
            attribute |= 0x08;
        } else if (v == 7) {
            attribute ^= 0x80;
        } else if (v >= 30 && v <= 37) {
            attribute = static_cast<std::uint8_t>((attribute & 0xF8) | (v - 30));
        } else if (v >= 40 && v <= 47) {
            attribute = static_cast<std::uint8_t>((attribute & 0x8F) | ((v - 40) << 4));
        } else if (v == 999) {
            attribute = screen_.SavedAttribute();
        }
    }
    screen_.SetAttribute(attribute);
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
    const bool toCursor = !paramStringEmpty_ && paramCount_ == 1 && params_[0] == 1;
    const CellPosition cursor = screen_.Cursor();
    const std::int32_t firstRow = final == 'J' ? 0 : cursor.row;
    const std::int32_t lastRow = final == 'J' ? screen_.LastRow() : cursor.row;
    const CellPosition start{firstRow, 0};
    const CellPosition stop{lastRow, Screen::kLineCells - 1};
    if (paramStringEmpty_) {
        screen_.EraseCells(cursor, stop);
    } else if (toCursor) {
        screen_.EraseCells(start, cursor);
    } else {
        screen_.EraseCells(start, stop);
    }
}

}  // namespace kestrune
