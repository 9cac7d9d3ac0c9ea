#include "vbscript/Variant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>

#include "vbscript/Dispatch.h"
#include "vbscript/Errors.h"

namespace kestrune::vbscript {

// ---------------------------------------------------------------------------------------------
// Storage

Variant::Variant(std::u16string s) : type_(VarType::String) {
    u_.str = new StringData{1, -1, std::move(s)};
}

Variant::Variant(Ref<Dispatch> object) noexcept : type_(VarType::Object) {
    u_.i64 = 0;
    u_.obj = object.get();
    if (u_.obj)
        u_.obj->addRef();
}

Variant::Variant(Ref<ArrayData> array) noexcept : type_(VarType::Array) {
    u_.i64 = 0;
    u_.arr = array.get();
    if (u_.arr) {
        u_.arr->addRef();
    } else {
        type_ = VarType::Empty;
    }
}

void Variant::releaseCounted(VarType type, const Payload& value) noexcept {
    Variant dying;
    dying.type_ = type;
    dying.u_ = value;
}

Variant Variant::nothing() noexcept {
    return Variant(Ref<Dispatch>());
}

void Variant::retainCounted() noexcept {
    switch (type_) {
        case VarType::String:
            ++u_.str->refs;
            break;
        case VarType::Object:
            if (u_.obj)
                u_.obj->addRef();
            break;
        case VarType::Array:
            u_.arr->addRef();
            break;
        default:
            break;
    }
}

void Variant::dropCounted() noexcept {
    switch (type_) {
        case VarType::String:
            if (--u_.str->refs == 0)
                delete u_.str;
            break;
        case VarType::Object:
            if (u_.obj) {
                // Leave this variable Nothing before the object can run Class_Terminate, so
                // code in the terminator that looks at it does not see a dying object.
                Dispatch* o = u_.obj;
                u_.obj = nullptr;
                o->release();
            }
            break;
        case VarType::Array: {
            ArrayData* a = u_.arr;
            type_ = VarType::Empty;
            a->release();
            break;
        }
        default:
            break;
    }
}

bool Variant::isNumber() const noexcept {
    switch (type_) {
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Decimal:
            return true;
        default:
            return false;
    }
}

Ref<Dispatch> Variant::objectRef() const noexcept {
    return Ref<Dispatch>(type_ == VarType::Object ? u_.obj : nullptr);
}

ArrayData& Variant::mutableArray() {
    // References held by arguments passed ByRef (counted in locked) do not make it shared.
    if (u_.arr->refCount() > 1 + u_.arr->locked) {
        auto copy = makeRef<ArrayData>();
        copy->bounds = u_.arr->bounds;
        copy->items = u_.arr->items;
        copy->fixed = u_.arr->fixed;
        Variant fresh(copy);
        swap(fresh);
    }
    return *u_.arr;
}

void Variant::appendString(std::u16string_view tail) {
    if (type_ == VarType::String && u_.str->refs == 1) {
        u_.str->text.append(tail);
        return;
    }
    std::u16string joined = toStringOrEmpty(*this);
    joined.append(tail);
    *this = Variant(std::move(joined));
}

Variant Variant::byteString(std::u16string units, int oddByte) {
    Variant v(std::move(units));
    v.u_.str->oddByte = static_cast<std::int16_t>(oddByte);
    return v;
}

std::ptrdiff_t ArrayData::offset(const std::int32_t* indexes, std::size_t count) const {
    if (count != bounds.size())
        return -1;
    std::ptrdiff_t pos = 0;
    std::ptrdiff_t stride = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t rel = static_cast<std::int64_t>(indexes[i]) - bounds[i].lower;
        if (rel < 0 || rel >= bounds[i].count)
            return -1;
        pos += static_cast<std::ptrdiff_t>(rel) * stride;
        stride *= bounds[i].count;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------------
// Names

char16_t toLowerChar(char16_t c) noexcept {
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    return c;
}

char16_t toUpperChar(char16_t c) noexcept {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return c;
}

bool namesEqual(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && toLowerChar(a[i]) != toLowerChar(b[i]))
            return false;
    }
    return true;
}

std::u16string lowerName(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out)
        c = toLowerChar(c);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Number text

namespace {

std::u16string ascii(const char* s) {
    std::u16string out;
    while (*s)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s++)));
    return out;
}

// Writes d with `digits` significant digits the way the OLE number formatter does: plain
// notation for decimal exponents from -5 (exclusive) up to digits-1, otherwise "1.5E+20".
std::u16string formatSignificant(double d, int digits) {
    if (d == 0)
        return u"0";
    // The engine raises Overflow before a value becomes infinite; a host may still hand one in.
    if (std::isnan(d))
        return u"-1.#IND";
    if (std::isinf(d))
        return d > 0 ? u"1.#INF" : u"-1.#INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
    // buf: [-]d.dddde[+-]xx
    char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    *e = '\0';
    std::string mantissa = buf;
    bool negative = false;
    if (mantissa[0] == '-') {
        negative = true;
        mantissa.erase(0, 1);
    }
    std::string digitsOnly;
    for (char c : mantissa) {
        if (c != '.')
            digitsOnly.push_back(c);
    }
    while (digitsOnly.size() > 1 && digitsOnly.back() == '0')
        digitsOnly.pop_back();
    std::string out;
    if (exponent >= digits || exponent <= -5) {
        out = digitsOnly.substr(0, 1);
        if (digitsOnly.size() > 1)
            out += "." + digitsOnly.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ex;
    } else if (exponent < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digitsOnly;
    } else {
        const auto intDigits = static_cast<std::size_t>(exponent + 1);
        if (digitsOnly.size() <= intDigits) {
            out = digitsOnly + std::string(intDigits - digitsOnly.size(), '0');
        } else {
            out = digitsOnly.substr(0, intDigits) + "." + digitsOnly.substr(intDigits);
        }
    }
    if (negative)
        out.insert(0, "-");
    return ascii(out.c_str());
}

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0 || c == u'\f' ||
           c == u'\v';
}

}  // namespace

std::u16string formatDouble(double d) {
    return formatSignificant(d, 15);
}

std::u16string formatSingle(float f) {
    return formatSignificant(static_cast<double>(f), 7);
}

std::u16string formatCurrency(std::int64_t scaled) {
    const bool negative = scaled < 0;
    const std::uint64_t mag = negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1
                                       : static_cast<std::uint64_t>(scaled);
    std::string out = std::to_string(mag / 10000);
    std::uint64_t frac = mag % 10000;
    if (frac != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
        std::string f = buf;
        while (f.back() == '0')
            f.pop_back();
        out += "." + f;
    }
    if (negative)
        out.insert(0, "-");
    return ascii(out.c_str());
}

double roundHalfEven(double d) noexcept {
    const double floor = std::floor(d);
    const double diff = d - floor;
    if (diff > 0.5)
        return floor + 1;
    if (diff < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<double> parseNumber(std::u16string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    std::size_t end = n;
    while (end > i && isSpace(text[end - 1]))
        --end;
    if (i >= end)
        return std::nullopt;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
        while (i < end && isSpace(text[i]))
            ++i;
    }
    if (i >= end)
        return std::nullopt;
    if (text[i] == u'&' && i + 1 < end) {
        const char16_t kind = toUpperChar(text[i + 1]);
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base == 0)
            return std::nullopt;
        i += 2;
        if (i >= end)
            return std::nullopt;
        std::uint64_t value = 0;
        const std::size_t start = i;
        for (; i < end; ++i) {
            int digit;
            const char16_t c = toUpperChar(text[i]);
            if (c >= u'0' && c <= u'9') {
                digit = c - u'0';
            } else if (base == 16 && c >= u'A' && c <= u'F') {
                digit = c - u'A' + 10;
            } else {
                return std::nullopt;
            }
            if (digit >= base)
                return std::nullopt;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // Up to 16 bits is an Integer, wider a Long, so &HFFFF is -1 and &HFFFFFFFF too.
        const std::size_t ndig = i - start;
        double result;
        const bool narrow = base == 16 ? ndig <= 4 : value <= 0xFFFF;
        if (narrow) {
            result = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
        } else {
            result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        }
        return negative ? -result : result;
    }
    std::string digits;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; i < end; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits.push_back(static_cast<char>(c));
            sawDigit = true;
        } else if (c == u',' && sawDigit && !sawPoint) {
            continue;  // thousands separator of the US locale
        } else if (c == u'.' && !sawPoint) {
            digits.push_back('.');
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit)
        return std::nullopt;
    if (i < end && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < end && (text[j] == u'+' || text[j] == u'-'))
            exp.push_back(static_cast<char>(text[j++]));
        bool expDigit = false;
        while (j < end && text[j] >= u'0' && text[j] <= u'9') {
            exp.push_back(static_cast<char>(text[j++]));
            expDigit = true;
        }
        if (!expDigit)
            return std::nullopt;
        digits += exp;
        i = j;
    }
    if (i != end)
        return std::nullopt;
    const double value = std::strtod(digits.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// ---------------------------------------------------------------------------------------------
// Dates. Serial 0 is 12/30/1899; negative serials count days backwards but keep a positive time
// of day in their fraction (-1.25 is 12/29/1899 6:00 AM), as OLE dates do.

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr std::int64_t kSerialEpochFrom1970 = 25569;  // 1/1/1970 is serial 25569

}  // namespace

std::optional<double> dateSerial(int year, int month, int day) {
    if (year >= 0 && year <= 29) {
        year += 2000;
    } else if (year >= 30 && year <= 99) {
        year += 1900;
    }
    // Roll months into years first, then let the day count run freely.
    std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    std::int64_t y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    if (y < 100 || y > 9999)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + (static_cast<std::int64_t>(day) - 1);
    const double serial = static_cast<double>(days + kSerialEpochFrom1970);
    if (serial < kMinDate || serial > kMaxDate)
        return std::nullopt;
    return serial;
}

double timeSerial(int hour, int minute, int second) {
    return (static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 +
            static_cast<double>(second)) /
           86400.0;
}

DateParts dateParts(double serial) {
    DateParts p;
    double days = std::trunc(serial);
    double frac = std::fabs(serial - days);
    auto secs = static_cast<std::int64_t>(std::llround(frac * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    const auto whole = static_cast<std::int64_t>(days);
    civilFromDays(whole - kSerialEpochFrom1970, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    // Serial 1 (12/31/1899) was a Sunday.
    p.weekday = static_cast<int>(((whole - 1) % 7 + 7) % 7) + 1;
    return p;
}

std::u16string formatDate(double serial) {
    const DateParts p = dateParts(serial);
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    const bool hasDate = !(p.year == 1899 && p.month == 12 && p.day == 30);
    char buf[64];
    std::string out;
    if (hasDate || !hasTime) {
        if (hasDate) {
            std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
            out = buf;
        }
    }
    if (hasTime || !hasDate) {
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second,
                      p.hour < 12 ? "AM" : "PM");
        if (!out.empty())
            out += " ";
        out += buf;
    }
    return ascii(out.c_str());
}

namespace {

struct DateToken {
    enum Kind { Number, Word, Sep } kind = Number;
    int value = 0;
    int digits = 0;
    std::u16string word;
    char16_t sep = 0;
};

int monthFromName(std::u16string_view w) {
    static const char* const names[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
    if (w.size() < 3)
        return 0;
    const std::u16string low = lowerName(w);
    for (int i = 0; i < 12; ++i) {
        const std::string_view full = names[i];
        if (low.size() > full.size())
            continue;
        bool match = true;
        for (std::size_t k = 0; k < low.size(); ++k) {
            if (low[k] != static_cast<char16_t>(full[k])) {
                match = false;
                break;
            }
        }
        if (match)
            return i + 1;
    }
    return 0;
}

}  // namespace

std::optional<double> parseDate(std::u16string_view text) {
    std::vector<DateToken> tokens;
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (isSpace(c) || c == u',') {
            ++i;
        } else if (c >= u'0' && c <= u'9') {
            DateToken t;
            t.kind = DateToken::Number;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
                if (t.digits < 9)
                    t.value = t.value * 10 + (text[i] - u'0');
                ++t.digits;
                ++i;
            }
            tokens.push_back(t);
        } else if (toLowerChar(c) >= u'a' && toLowerChar(c) <= u'z') {
            DateToken t;
            t.kind = DateToken::Word;
            while (i < text.size() && toLowerChar(text[i]) >= u'a' &&
                   toLowerChar(text[i]) <= u'z') {
                t.word.push_back(toLowerChar(text[i]));
                ++i;
            }
            tokens.push_back(t);
        } else if (c == u'/' || c == u'-' || c == u':') {
            // Under en-US '.' is the decimal point, never a date separator: "15.03.2026" is
            // no date, and "1.5" is the number 1.5.
            DateToken t;
            t.kind = DateToken::Sep;
            t.sep = c;
            tokens.push_back(t);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // Split into a time part (numbers joined by ':' plus AM/PM) and a date part.
    std::vector<int> dateNums;
    int month = 0;
    int hour = -1, minute = 0, second = 0;
    int ampm = 0;  // 1 AM, 2 PM
    bool sawDate = false;
    std::vector<int> dateDigits;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const DateToken& t = tokens[i];
        if (t.kind == DateToken::Number) {
            const bool timeNext = i + 1 < tokens.size() && tokens[i + 1].kind == DateToken::Sep &&
                                  tokens[i + 1].sep == u':';
            const bool ampmNext = i + 1 < tokens.size() && tokens[i + 1].kind == DateToken::Word &&
                                  (tokens[i + 1].word == u"am" || tokens[i + 1].word == u"pm" ||
                                   tokens[i + 1].word == u"a" || tokens[i + 1].word == u"p");
            if (hour < 0 && (timeNext || ampmNext)) {
                hour = t.value;
                std::size_t j = i;
                int part = 0;
                while (j + 2 < tokens.size() && tokens[j + 1].kind == DateToken::Sep &&
                       tokens[j + 1].sep == u':' && tokens[j + 2].kind == DateToken::Number) {
                    (part == 0 ? minute : second) = tokens[j + 2].value;
                    ++part;
                    j += 2;
                    if (part == 2)
                        break;
                }
                if (part == 0 && timeNext)
                    return std::nullopt;
                i = j;
                continue;
            }
            dateNums.push_back(t.value);
            dateDigits.push_back(t.digits);
            sawDate = true;
        } else if (t.kind == DateToken::Word) {
            if (t.word == u"am" || t.word == u"a") {
                if (hour < 0 || ampm)
                    return std::nullopt;
                ampm = 1;
            } else if (t.word == u"pm" || t.word == u"p") {
                if (hour < 0 || ampm)
                    return std::nullopt;
                ampm = 2;
            } else if (const int m = monthFromName(t.word); m != 0 && month == 0) {
                month = m;
                sawDate = true;
            } else {
                return std::nullopt;
            }
        } else if (t.sep == u':') {
            return std::nullopt;
        }
    }
    double serial = 0;
    if (sawDate) {
        int y = 0, m = 0, d = 0;
        bool yearGiven = true;
        if (month != 0) {
            // "Jan 2 2003", "2 Jan 2003", "January 2003"
            m = month;
            if (dateNums.size() == 2) {
                if (dateDigits[0] > 2) {
                    y = dateNums[0];
                    d = dateNums[1];
                } else {
                    d = dateNums[0];
                    y = dateNums[1];
                }
            } else if (dateNums.size() == 1) {
                if (dateDigits[0] > 2) {
                    y = dateNums[0];
                    d = 1;
                } else {
                    d = dateNums[0];
                    yearGiven = false;
                }
            } else {
                return std::nullopt;
            }
        } else if (dateNums.size() == 3) {
            if (dateDigits[0] > 2) {  // 2003-01-02 or 2003/1/2
                y = dateNums[0];
                m = dateNums[1];
                d = dateNums[2];
            } else {
                m = dateNums[0];
                d = dateNums[1];
                y = dateNums[2];
                if (m > 12 && d <= 12)
                    std::swap(m, d);
            }
        } else if (dateNums.size() == 2) {
            m = dateNums[0];
            d = dateNums[1];
            if (dateDigits[1] > 2 || d > 31) {  // "1/2003": month and year
                y = d;
                d = 1;
            } else {
                yearGiven = false;
                if (m > 12 && d <= 12)
                    std::swap(m, d);
            }
        } else {
            return std::nullopt;
        }
        if (!yearGiven) {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            y = local.tm_year + 1900;
        }
        if (m < 1 || m > 12 || d < 1)
            return std::nullopt;
        static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (d > monthDays[m - 1])
            return std::nullopt;
        const auto s = dateSerial(y, m, d);
        if (!s)
            return std::nullopt;
        int cy = 0, cm = 0, cd = 0;
        civilFromDays(static_cast<std::int64_t>(*s) - kSerialEpochFrom1970, cy, cm, cd);
        if (cm != m)
            return std::nullopt;  // Feb 29 of a common year
        serial = *s;
    }
    if (hour >= 0) {
        if (ampm != 0) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            if (hour == 12)
                hour = 0;
            if (ampm == 2)
                hour += 12;
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        const double t = timeSerial(hour, minute, second);
        serial = serial < 0 ? serial - t : serial + t;
    } else if (!sawDate) {
        return std::nullopt;
    }
    return serial;
}

// ---------------------------------------------------------------------------------------------
// Conversions

Variant toValue(const Variant& in) {
    const Variant& v = in.deref();
    if (v.type() != VarType::Object)
        return v;
    Dispatch* obj = v.asObject();
    if (!obj)
        raiseError(errors::kObjectVariableNotSet);
    Ref<Dispatch> keep(obj);
    Args none;
    Variant result = obj->invoke(kDefaultMember, InvokeKind::Get, none);
    if (result.deref().isObject()) {
        // A default member that yields an object again: one more step, as the OLE default
        // value lookup does, then give up.
        Dispatch* inner = result.deref().asObject();
        if (!inner)
            raiseError(errors::kObjectVariableNotSet);
        Ref<Dispatch> keepInner(inner);
        result = inner->invoke(kDefaultMember, InvokeKind::Get, none);
        if (result.deref().isObject())
            raiseError(errors::kTypeMismatch);
    }
    return Variant(result.deref());
}

double toDouble(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
        case VarType::Empty:
            return 0;
        case VarType::Null:
            raiseError(errors::kInvalidUseOfNull);
        case VarType::Boolean:
            return v.asBool() ? -1.0 : 0.0;
        case VarType::Byte:
            return v.asByte();
        case VarType::Integer:
            return v.asInteger();
        case VarType::Long:
            return v.asLong();
        case VarType::Single:
            return static_cast<double>(v.asSingle());
        case VarType::Double:
        case VarType::Date:
            return v.asDouble();
        case VarType::Currency:
            return static_cast<double>(v.asCurrency()) / 10000.0;
        case VarType::String: {
            if (auto d = parseNumber(v.asString()))
                return *d;
            raiseError(errors::kTypeMismatch);
        }
        case VarType::Object:
            return toDouble(toValue(v));
        default:
            raiseError(errors::kTypeMismatch);
    }
}

float toSingle(const Variant& v) {
    const double d = toDouble(v);
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        raiseError(errors::kOverflow);
    }
    return static_cast<float>(d);
}

namespace {

template <class T>
T roundToInteger(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
        case VarType::Byte:
            return static_cast<T>(v.asByte());
        case VarType::Integer:
            if constexpr (sizeof(T) >= 2 && std::is_signed_v<T>)
                return v.asInteger();
            break;
        case VarType::Long:
            if constexpr (sizeof(T) >= 4)
                return v.asLong();
            break;
        case VarType::Boolean:
            if constexpr (std::is_signed_v<T>)
                return static_cast<T>(v.asBool() ? -1 : 0);
            break;
        default:
            break;
    }
    const double r = roundHalfEven(toDouble(v));
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
          r <= static_cast<double>(std::numeric_limits<T>::max()))) {
        raiseError(errors::kOverflow);
    }
    return static_cast<T>(r);
}

}  // namespace

std::int32_t toLong(const Variant& v) {
    return roundToInteger<std::int32_t>(v);
}

std::int16_t toInteger(const Variant& v) {
    return roundToInteger<std::int16_t>(v);
}

std::uint8_t toByte(const Variant& v) {
    return roundToInteger<std::uint8_t>(v);
}

std::int64_t toCurrency(const Variant& in) {
    const Variant& v = in.deref();
    if (v.type() == VarType::Currency)
        return v.asCurrency();
    const double scaled = roundHalfEven(toDouble(v) * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        raiseError(errors::kOverflow);
    return static_cast<std::int64_t>(scaled);
}

bool toBool(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
        case VarType::Empty:
            return false;
        case VarType::Null:
            raiseError(errors::kInvalidUseOfNull);
        case VarType::Boolean:
            return v.asBool();
        case VarType::String: {
            const std::u16string& s = v.asString();
            if (namesEqual(s, u"True") || namesEqual(s, u"#TRUE#"))
                return true;
            if (namesEqual(s, u"False") || namesEqual(s, u"#FALSE#"))
                return false;
            if (auto d = parseNumber(s))
                return *d != 0;
            raiseError(errors::kTypeMismatch);
        }
        case VarType::Object:
            return toBool(toValue(v));
        default:
            return toDouble(v) != 0;
    }
}

double toDate(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
        case VarType::Date:
            return v.asDate();
        case VarType::String: {
            if (auto d = parseDate(v.asString()))
                return *d;
            if (auto n = parseNumber(v.asString())) {
                if (*n >= kMinDate && *n <= kMaxDate + 1)
                    return *n;
            }
            raiseError(errors::kTypeMismatch);
        }
        case VarType::Object:
            return toDate(toValue(v));
        default: {
            const double d = toDouble(v);
            if (!(d >= kMinDate && d < kMaxDate + 1))
                raiseError(errors::kOverflow);
            return d;
        }
    }
}

std::u16string toString(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
        case VarType::Empty:
            return {};
        case VarType::Null:
            raiseError(errors::kInvalidUseOfNull);
        case VarType::Boolean:
            return v.asBool() ? u"True" : u"False";
        case VarType::Byte:
            return ascii(std::to_string(v.asByte()).c_str());
        case VarType::Integer:
            return ascii(std::to_string(v.asInteger()).c_str());
        case VarType::Long:
            return ascii(std::to_string(v.asLong()).c_str());
        case VarType::Single:
            return formatSingle(v.asSingle());
        case VarType::Double:
            return formatDouble(v.asDouble());
        case VarType::Currency:
            return formatCurrency(v.asCurrency());
        case VarType::Date:
            return formatDate(v.asDate());
        case VarType::String:
            return v.asString();
        case VarType::Error:
            return u"Error " + ascii(std::to_string(v.asError()).c_str());
        case VarType::Object:
            return toString(toValue(v));
        default:
            raiseError(errors::kTypeMismatch);
    }
}

std::u16string toStringOrEmpty(const Variant& in) {
    const Variant& v = in.deref();
    if (v.isNull())
        return {};
    return toString(v);
}

// `&` joins the bytes, as for any BSTR: after an odd-length left side every unit of the right
// side straddles two units of the result (ChrB(65) & ChrB(66) is the one unit 0x4241).
Variant concatBytes(const Variant& ain, const Variant& bin) {
    const Variant& a = ain.deref();
    const Variant& b = bin.deref();
    std::u16string units = toStringOrEmpty(a);
    int odd = a.oddByte();
    const std::u16string tail = toStringOrEmpty(b);
    const int tailOdd = b.oddByte();
    if (odd < 0) {
        units += tail;
        return Variant::byteString(std::move(units), tailOdd);
    }
    units.reserve(units.size() + tail.size() + 1);
    auto carry = static_cast<unsigned>(odd);
    for (char16_t unit : tail) {
        units.push_back(static_cast<char16_t>(carry | (static_cast<unsigned>(unit) & 0xFFu) << 8));
        carry = static_cast<unsigned>(unit) >> 8;
    }
    if (tailOdd < 0)
        return Variant::byteString(std::move(units), static_cast<int>(carry));
    units.push_back(static_cast<char16_t>(carry | static_cast<unsigned>(tailOdd) << 8));
    return Variant(std::move(units));
}

// ---------------------------------------------------------------------------------------------
// Comparison

int compareStrings(std::u16string_view a, std::u16string_view b, CompareMode mode) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        if (mode == CompareMode::Text) {
            x = toLowerChar(x);
            y = toLowerChar(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

bool isNumericKind(VarType t) {
    switch (t) {
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Date:
        case VarType::Boolean:
        case VarType::Decimal:
            return true;
        default:
            return false;
    }
}

int compareNumbers(const Variant& a, const Variant& b) {
    if (a.type() == VarType::Currency && b.type() == VarType::Currency) {
        return a.asCurrency() < b.asCurrency() ? -1 : a.asCurrency() > b.asCurrency() ? 1 : 0;
    }
    const double x = toDouble(a);
    const double y = toDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

std::optional<int> compareVariants(const Variant& ain, const Variant& bin, CompareMode mode) {
    const Variant& a0 = ain.deref();
    const Variant& b0 = bin.deref();
    if (a0.isNull() || b0.isNull())
        return std::nullopt;
    if (a0.isObject() || b0.isObject()) {
        return compareVariants(toValue(a0), toValue(b0), mode);
    }
    const VarType ta = a0.type();
    const VarType tb = b0.type();
    if (ta == VarType::Array || tb == VarType::Array || ta == VarType::Error ||
        tb == VarType::Error) {
        raiseError(errors::kTypeMismatch);
    }
    if (ta == VarType::String && tb == VarType::String) {
        return compareStrings(a0.asString(), b0.asString(), mode);
    }
    if (ta == VarType::Empty && tb == VarType::Empty)
        return 0;
    if (ta == VarType::String) {
        if (tb == VarType::Empty)
            return compareStrings(a0.asString(), u"", mode);
        return 1;  // a number is less than a string
    }
    if (tb == VarType::String) {
        if (ta == VarType::Empty)
            return compareStrings(u"", b0.asString(), mode);
        return -1;
    }
    if ((ta == VarType::Single && tb == VarType::Double) ||
        (ta == VarType::Double && tb == VarType::Single)) {
        // A Single meets a Double at the Single's precision: CSng(0.1) = 0.1.
        const float x = static_cast<float>(toDouble(a0));
        const float y = static_cast<float>(toDouble(b0));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumericKind(ta) || isNumericKind(tb) || ta == VarType::Empty || tb == VarType::Empty) {
        return compareNumbers(a0, b0);
    }
    raiseError(errors::kTypeMismatch);
}

std::u16string typeName(const Variant& in) {
    const Variant& v = in.deref();
    switch (v.type()) {
        case VarType::Empty:
            return u"Empty";
        case VarType::Null:
            return u"Null";
        case VarType::Integer:
            return u"Integer";
        case VarType::Long:
            return u"Long";
        case VarType::Single:
            return u"Single";
        case VarType::Double:
            return u"Double";
        case VarType::Currency:
            return u"Currency";
        case VarType::Date:
            return u"Date";
        case VarType::String:
            return u"String";
        case VarType::Boolean:
            return u"Boolean";
        case VarType::Byte:
            return u"Byte";
        case VarType::Error:
            return u"Error";
        case VarType::Decimal:
            return u"Decimal";
        case VarType::Array:
            return u"Variant()";
        case VarType::Object:
            return v.asObject() ? v.asObject()->typeName() : u"Nothing";
        default:
            return u"Unknown";
    }
}

}  // namespace kestrune::vbscript
