// Conversion functions (CBool ... CStr) and the rounding family (Int, Fix, Round, Hex, Oct).
// The conversions themselves are the Variant's; these rows give them their VBScript names.

#include <cmath>
#include <cstdint>
#include <optional>

#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {
namespace {

Variant fnCBool(Context&, Args& args) {
    return Variant(toBool(args[0]));
}
Variant fnCByte(Context&, Args& args) {
    // True is all bits set: the byte 255.
    if (args[0].type() == VarType::Boolean)
        return Variant(static_cast<std::uint8_t>(args[0].asBool() ? 255 : 0));
    return Variant(toByte(args[0]));
}
Variant fnCCur(Context&, Args& args) {
    return Variant::currency(toCurrency(args[0]));
}
Variant fnCDate(Context&, Args& args) {
    return Variant::date(toDate(args[0]));
}
Variant fnCDbl(Context&, Args& args) {
    return Variant(toDouble(args[0]));
}
Variant fnCInt(Context&, Args& args) {
    return Variant(toInteger(args[0]));
}
Variant fnCLng(Context&, Args& args) {
    return Variant(toLong(args[0]));
}
Variant fnCSng(Context&, Args& args) {
    return Variant(toSingle(args[0]));
}
Variant fnCStr(Context&, Args& args) {
    // A string comes back as it is, an odd byte from the byte functions included.
    if (args[0].isString())
        return args[0];
    return Variant(toString(args[0]));
}

// What Int, Fix and Round give a value that is already whole: Null stays Null, Empty and
// Booleans become Integers (True is -1) and the integer subtypes come back as they are.
std::optional<Variant> alreadyWhole(const Variant& v) {
    switch (v.type()) {
        case VarType::Null:
            return Variant::null();
        case VarType::Empty:
            return Variant(std::int16_t{0});
        case VarType::Boolean:
            return Variant(static_cast<std::int16_t>(v.asBool() ? -1 : 0));
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
            return v;
        default:
            return std::nullopt;
    }
}

// Int and Fix keep the subtype of a number (Int(2.5!) is a Single, Int of a Date a Date);
// strings become Doubles and Empty the Integer 0.
Variant wholePart(const Variant& in, double (*cut)(double)) {
    Variant v = toValue(in);
    if (std::optional<Variant> whole = alreadyWhole(v))
        return *std::move(whole);
    switch (v.type()) {
        case VarType::Single:
            return Variant(static_cast<float>(cut(v.asSingle())));
        case VarType::Currency: {
            double units = cut(static_cast<double>(v.asCurrency()) / 10000.0);
            return Variant::currency(static_cast<std::int64_t>(units) * 10000);
        }
        case VarType::Date:
            return Variant::date(cut(v.asDate()));
        default:
            return Variant(cut(toDouble(v)));
    }
}

Variant fnInt(Context&, Args& args) {
    return wholePart(args[0], [](double d) { return std::floor(d); });
}

Variant fnFix(Context&, Args& args) {
    return wholePart(args[0], [](double d) { return std::trunc(d); });
}

// Round(expression[, numdecimalplaces]) rounds half to even ("banker's rounding").
Variant fnRound(Context&, Args& args) {
    std::int32_t places = longArgOr(args, 1, 0);
    if (places < 0)
        invalidCall();
    Variant v = toValue(args[0]);
    if (v.type() == VarType::Boolean)
        return v;  // Round keeps a Boolean as it is
    if (std::optional<Variant> whole = alreadyWhole(v))
        return *std::move(whole);
    if (v.type() == VarType::Currency && places >= 4)
        return v;
    double d = toDouble(v);
    double rounded = d;
    if (places <= 22) {
        double scale = std::pow(10.0, places);
        double scaled = d * scale;
        if (std::isfinite(scaled))
            rounded = roundHalfEven(scaled) / scale;
    }
    if (v.type() == VarType::Single)
        return Variant(static_cast<float>(rounded));
    if (v.type() == VarType::Currency) {
        return Variant::currency(static_cast<std::int64_t>(std::llround(rounded * 10000.0)));
    }
    return Variant(rounded);
}

// Hex and Oct write Integers (and Bytes, Booleans) in 16 bits and everything else as a Long,
// so Hex(-1) is "FFFF" while Hex(CLng(-1)) is "FFFFFFFF".
Variant radixText(const Args& args, unsigned shift) {
    Variant v = toValue(args[0]);
    if (v.isNull())
        return Variant::null();
    std::uint32_t n = 0;
    switch (v.type()) {
        case VarType::Empty:
            n = 0;
            break;
        case VarType::Byte:
            n = v.asByte();
            break;
        case VarType::Boolean:
            n = v.asBool() ? 0xFFFFu : 0u;
            break;
        case VarType::Integer:
            n = static_cast<std::uint16_t>(v.asInteger());
            break;
        default:
            n = static_cast<std::uint32_t>(toLong(v));
            break;
    }
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    std::uint32_t mask = (1u << shift) - 1;
    do {
        out.insert(out.begin(), kDigits[n & mask]);
        n >>= shift;
    } while (n != 0);
    return Variant(out);
}

Variant fnHex(Context&, Args& args) {
    return radixText(args, 4);
}

Variant fnOct(Context&, Args& args) {
    return radixText(args, 3);
}

constexpr BuiltinFunction kConversionFunctions[] = {
    {"CBool", 1, 1, fnCBool}, {"CByte", 1, 1, fnCByte}, {"CCur", 1, 1, fnCCur},
    {"CDate", 1, 1, fnCDate}, {"CDbl", 1, 1, fnCDbl},   {"CInt", 1, 1, fnCInt},
    {"CLng", 1, 1, fnCLng},   {"CSng", 1, 1, fnCSng},   {"CStr", 1, 1, fnCStr},
    {"Int", 1, 1, fnInt},     {"Fix", 1, 1, fnFix},     {"Round", 1, 2, fnRound},
    {"Hex", 1, 1, fnHex},     {"Oct", 1, 1, fnOct},
};

}  // namespace

std::span<const BuiltinFunction> conversionFunctions() {
    return kConversionFunctions;
}

}  // namespace kestrune::vbscript::lib
