#include "vbscript/Operators.h"

#include <cmath>
#include <limits>

#include "vbscript/Errors.h"

namespace kestrune::vbscript {

namespace {

// The numeric ranks of the automation variant arithmetic.
enum class Rank : int {
    Byte = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7
};

Rank rankOf(const Variant& v) {
    switch (v.type()) {
        case VarType::Byte:
            return Rank::Byte;
        case VarType::Empty:
        case VarType::Boolean:
        case VarType::Integer:
            return Rank::Integer;
        case VarType::Long:
            return Rank::Long;
        case VarType::Single:
            return Rank::Single;
        case VarType::Currency:
            return Rank::Currency;
        case VarType::Date:
            return Rank::Date;
        default:
            return Rank::Double;  // Double, String, Decimal
    }
}

// A variant as an operand of arithmetic: objects by their default value, strings as numbers.
Variant operand(const Variant& in) {
    const Variant& v = in.deref();
    if (v.isObject())
        return toValue(v);
    if (v.type() == VarType::Array || v.type() == VarType::Error)
        raiseError(errors::kTypeMismatch);
    return v;
}

// rank is Byte, Integer or Long here.
Variant fromInteger(std::int64_t r, Rank rank) {
    if (rank == Rank::Byte && r >= 0 && r <= 255)
        return Variant(static_cast<std::uint8_t>(r));
    return integralResult(r, rank == Rank::Long);
}

std::int64_t integerOf(const Variant& v) {
    switch (v.type()) {
        case VarType::Byte:
            return v.asByte();
        case VarType::Integer:
            return v.asInteger();
        case VarType::Long:
            return v.asLong();
        case VarType::Boolean:
            return v.asBool() ? -1 : 0;
        default:
            return 0;  // Empty
    }
}

Variant checkedDouble(double d) {
    if (!std::isfinite(d))
        raiseError(errors::kOverflow);
    return Variant(d);
}

Variant checkedSingle(double d) {
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return checkedDouble(d);
    }
    return Variant(static_cast<float>(d));
}

Variant checkedDate(double d) {
    if (!(d >= kMinDate && d < kMaxDate + 1))
        raiseError(errors::kOverflow);
    return Variant::date(d);
}

Variant checkedCurrency(double scaled) {
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        raiseError(errors::kOverflow);
    return Variant::currency(static_cast<std::int64_t>(roundHalfEven(scaled)));
}

// + - * on numbers of ranks ra and rb.
Variant arithmetic(Op op, const Variant& a, const Variant& b) {
    Rank ra = rankOf(a);
    Rank rb = rankOf(b);
    if (a.isString())
        ra = Rank::Double;
    if (b.isString())
        rb = Rank::Double;
    // Empty takes the other side's type.
    if (a.isEmpty() && !b.isEmpty())
        ra = rb;
    if (b.isEmpty() && !a.isEmpty())
        rb = ra;
    const Rank r = std::max(ra, rb);
    if (r <= Rank::Long) {
        const std::int64_t x = integerOf(a);
        const std::int64_t y = integerOf(b);
        const std::int64_t z = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        return fromInteger(z, r);
    }
    const double x = toDouble(a);
    const double y = toDouble(b);
    const double z = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
    if (r == Rank::Date && op != Op::Mul) {
        if (op == Op::Sub && ra == Rank::Date && rb == Rank::Date)
            return checkedDouble(z);
        return checkedDate(z);
    }
    if (r == Rank::Currency ||
        (r == Rank::Date && (ra == Rank::Currency || rb == Rank::Currency))) {
        return checkedCurrency(z * 10000.0);
    }
    // Single with Long gives Double, as the automation rules say.
    if (r == Rank::Single && ra != Rank::Long && rb != Rank::Long)
        return checkedSingle(z);
    return checkedDouble(z);
}

Variant divide(const Variant& a, const Variant& b) {
    const double x = toDouble(a);
    const double y = toDouble(b);
    if (y == 0) {
        if (x == 0)
            raiseError(errors::kOverflow);
        raiseError(errors::kDivisionByZero);
    }
    const Rank ra = rankOf(a);
    const Rank rb = rankOf(b);
    if ((ra == Rank::Single || rb == Rank::Single) && ra <= Rank::Single && rb <= Rank::Single &&
        !a.isString() && !b.isString()) {
        return checkedSingle(x / y);
    }
    if (ra == Rank::Currency || rb == Rank::Currency)
        return checkedCurrency(x / y * 10000.0);
    return checkedDouble(x / y);
}

// The integer rank of an operand of \ Mod And Or Xor Eqv Imp Not.
Rank integerRank(const Variant& v) {
    switch (v.type()) {
        case VarType::Byte:
            return Rank::Byte;
        case VarType::Empty:
        case VarType::Boolean:
        case VarType::Integer:
            return Rank::Integer;
        default:
            return Rank::Long;
    }
}

std::int64_t asInteger64(const Variant& v) {
    switch (v.type()) {
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Boolean:
        case VarType::Empty:
            return integerOf(v);
        default:
            return toLong(v);
    }
}

Variant integerDivide(Op op, const Variant& a, const Variant& b) {
    Rank r = std::max(integerRank(a), integerRank(b));
    if (a.isEmpty() && b.type() == VarType::Byte)
        r = Rank::Byte;
    if (b.isEmpty() && a.type() == VarType::Byte)
        r = Rank::Byte;
    const std::int64_t x = asInteger64(a);
    const std::int64_t y = asInteger64(b);
    if (y == 0)
        raiseError(errors::kDivisionByZero);
    return fromInteger(op == Op::IntDiv ? x / y : x % y, r);
}

Variant power(const Variant& a, const Variant& b) {
    const double x = toDouble(a);
    const double y = toDouble(b);
    if (x == 0 && y < 0)
        raiseError(errors::kInvalidCall);
    const double z = std::pow(x, y);
    if (std::isnan(z))
        raiseError(errors::kInvalidCall);
    return checkedDouble(z);
}

Variant bitwise(Op op, const Variant& a, const Variant& b) {
    if (a.type() == VarType::Boolean && b.type() == VarType::Boolean) {
        const bool x = a.asBool();
        const bool y = b.asBool();
        switch (op) {
            case Op::And:
                return Variant(x && y);
            case Op::Or:
                return Variant(x || y);
            case Op::Xor:
                return Variant(x != y);
            case Op::Eqv:
                return Variant(x == y);
            default:
                return Variant(!x || y);  // Imp
        }
    }
    // Empty counts as a Long here: Empty And 1 is the Long 0.
    auto rank = [](const Variant& v) { return v.isEmpty() ? Rank::Long : integerRank(v); };
    Rank r = std::max(rank(a), rank(b));
    if (a.type() == VarType::Byte && b.type() == VarType::Byte)
        r = Rank::Byte;
    const auto x = static_cast<std::int32_t>(asInteger64(a));
    const auto y = static_cast<std::int32_t>(asInteger64(b));
    std::int32_t z = 0;
    switch (op) {
        case Op::And:
            z = x & y;
            break;
        case Op::Or:
            z = x | y;
            break;
        case Op::Xor:
            z = x ^ y;
            break;
        case Op::Eqv:
            z = ~(x ^ y);
            break;
        default:
            z = ~x | y;
            break;
    }
    if (r == Rank::Byte)
        return Variant(static_cast<std::uint8_t>(z));
    if (r == Rank::Integer)
        return Variant(static_cast<std::int16_t>(z));
    return Variant(z);
}

// Null in a logical operator: the result is Null unless the other side decides it alone
// (False And Null is False, True Or Null is True, False Imp Null and Null Imp True are True).
Variant logicalWithNull(Op op, const Variant& a, const Variant& b) {
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull && bNull)
        return Variant::null();
    const Variant& other = aNull ? b : a;
    auto isFalse = [](const Variant& v) { return asInteger64(v) == 0; };
    // All bits set: -1, or 255 for a Byte.
    auto isAllOnes = [](const Variant& v) {
        return asInteger64(v) == (v.type() == VarType::Byte ? 255 : -1);
    };
    switch (op) {
        case Op::And:
            if (isFalse(other))
                return other.type() == VarType::Boolean ? Variant(false)
                                                        : fromInteger(0, integerRank(other));
            return Variant::null();
        case Op::Or:
            if (isAllOnes(other) && other.type() == VarType::Boolean)
                return Variant(true);
            return Variant::null();
        case Op::Imp:
            if (aNull) {
                if (isAllOnes(b))
                    return b.type() == VarType::Boolean ? Variant(true) : b;
                return Variant::null();
            }
            if (isFalse(a)) {
                if (a.type() == VarType::Byte)
                    return Variant(std::uint8_t{255});  // a Byte stays a Byte: Not 0 is 255
                return a.type() == VarType::Boolean ? Variant(true)
                                                    : fromInteger(-1, integerRank(a));
            }
            return Variant::null();
        default:
            return Variant::null();
    }
}

Variant comparison(Op op, const Variant& a, const Variant& b) {
    const std::optional<int> c = compareVariants(a, b);
    if (!c)
        return Variant::null();
    switch (op) {
        case Op::Eq:
            return Variant(*c == 0);
        case Op::Ne:
            return Variant(*c != 0);
        case Op::Lt:
            return Variant(*c < 0);
        case Op::Gt:
            return Variant(*c > 0);
        case Op::Le:
            return Variant(*c <= 0);
        default:
            return Variant(*c >= 0);
    }
}

}  // namespace

Variant binaryOperation(Op op, const Variant& ain, const Variant& bin) {
    if (op == Op::Concat) {
        const Variant& a = ain.deref();
        const Variant& b = bin.deref();
        if (a.isNull() && b.isNull())
            return Variant::null();
        if (a.oddByte() >= 0 || b.oddByte() >= 0) [[unlikely]]
            return concatBytes(a, b);
        std::u16string s = toStringOrEmpty(a);
        s += toStringOrEmpty(b);
        return Variant(std::move(s));
    }
    const Variant a = operand(ain);
    const Variant b = operand(bin);
    switch (op) {
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            return comparison(op, a, b);
        case Op::And:
        case Op::Or:
        case Op::Xor:
        case Op::Eqv:
        case Op::Imp:
            if (a.isNull() || b.isNull())
                return logicalWithNull(op, a, b);
            return bitwise(op, a, b);
        default:
            break;
    }
    if (a.isNull() || b.isNull())
        return Variant::null();
    switch (op) {
        case Op::Add:
            if (a.isString() && (b.isString() || b.isEmpty())) {
                if (a.oddByte() >= 0 || b.oddByte() >= 0)
                    return concatBytes(a, b);
                return Variant(a.asString() + toStringOrEmpty(b));
            }
            if (b.isString() && a.isEmpty())
                return b;
            return arithmetic(op, a, b);
        case Op::Sub:
        case Op::Mul:
            return arithmetic(op, a, b);
        case Op::Div:
            return divide(a, b);
        case Op::IntDiv:
        case Op::Mod:
            return integerDivide(op, a, b);
        case Op::Pow:
            return power(a, b);
        default:
            raiseError(errors::kTypeMismatch);
    }
}

Variant unaryOperation(Op op, const Variant& in) {
    // Unary plus leaves its operand alone: +obj is the object itself.
    if (op == Op::Plus && in.deref().isObject())
        return Variant(in.deref());
    const Variant a = operand(in);
    if (a.isNull())
        return Variant::null();
    if (op == Op::Plus)
        return a.isEmpty() ? Variant(std::int16_t{0}) : a;
    if (op == Op::Not) {
        if (a.type() == VarType::Boolean)
            return Variant(!a.asBool());
        if (a.isEmpty())
            return Variant(std::int32_t{-1});
        if (a.isString() && !parseNumber(a.asString())) {
            // "#TRUE#" and "#FALSE#" are how a Boolean reads as text.
            std::u16string upper(a.asString());
            for (char16_t& c : upper)
                c = toUpperChar(c);
            if (upper == u"#TRUE#" || upper == u"#FALSE#")
                return Variant(upper == u"#FALSE#");
        }
        const Rank r = integerRank(a);
        const auto x = static_cast<std::int32_t>(asInteger64(a));
        if (a.type() == VarType::Byte)
            return Variant(static_cast<std::uint8_t>(~x));
        if (r == Rank::Integer)
            return Variant(static_cast<std::int16_t>(~x));
        return Variant(~x);
    }
    // Negation.
    switch (a.type()) {
        case VarType::Empty:
            return Variant(std::int16_t{0});
        case VarType::Boolean:
            return Variant(static_cast<std::int16_t>(a.asBool() ? 1 : 0));
        case VarType::Byte:
            return Variant(static_cast<std::int16_t>(-a.asByte()));
        case VarType::Integer:
            return fromInteger(-static_cast<std::int64_t>(a.asInteger()), Rank::Integer);
        case VarType::Long:
            return fromInteger(-static_cast<std::int64_t>(a.asLong()), Rank::Long);
        case VarType::Single:
            return Variant(-a.asSingle());
        case VarType::Currency:
            if (a.asCurrency() == std::numeric_limits<std::int64_t>::min()) {
                raiseError(errors::kOverflow);
            }
            return Variant::currency(-a.asCurrency());
        case VarType::Date:
            return checkedDate(-a.asDate());
        default:
            return checkedDouble(-toDouble(a));
    }
}

Variant compareWithLiteral(Op op, const Variant& ain, const Variant& bin, bool aLiteral,
                           bool bLiteral) {
    Variant a = operand(ain);
    Variant b = operand(bin);
    auto coerce = [](Variant& v, const Variant& literal) {
        if (v.isString() && literal.isNumber()) {
            auto d = parseNumber(v.asString());
            if (!d)
                raiseError(errors::kTypeMismatch);
            v = Variant(*d);
        } else if ((v.isNumber() || v.type() == VarType::Boolean || v.type() == VarType::Date) &&
                   literal.isString()) {
            v = Variant(toString(v));
        }
    };
    if (bLiteral && !aLiteral)
        coerce(a, b);
    if (aLiteral && !bLiteral)
        coerce(b, a);
    if (aLiteral && bLiteral) {
        // Two literals, a string and a number: "42" = 42 compares numbers, "abc" = 5 is a
        // type mismatch. Against a Boolean a numeric string compares as a number ("-1" = True)
        // and any other string as text ("true" <> True).
        auto toNumber = [](Variant& v, Variant& other) {
            if (!v.isString())
                return;
            if (other.isNumber()) {
                auto d = parseNumber(v.asString());
                if (!d)
                    raiseError(errors::kTypeMismatch);
                v = Variant(*d);
            } else if (other.type() == VarType::Boolean) {
                if (auto d = parseNumber(v.asString()))
                    v = Variant(*d);
                else
                    other = Variant(toString(other));
            }
        };
        toNumber(a, b);
        toNumber(b, a);
    }
    return binaryOperation(op, a, b);
}

}  // namespace kestrune::vbscript
