#pragma once
// VBScript's operators on variants: result types, Null propagation, integer overflow
// promotion (Integer -> Long -> Double), string concatenation and comparison.

#include <cstdint>

#include "vbscript/Ast.h"
#include "vbscript/Variant.h"

namespace kestrune::vbscript {

// The type an integral result takes, Integer -> Long -> Double: an Integer while it fits and no
// operand was a Long, else a Long while it fits, else a Double. Every integral operator uses it,
// on the exact path and on the interpreter's fast paths alike, so `32767 + 1` is the Long 32768
// and `2147483647 + 1` the Double 2147483648 everywhere. (Byte operands keep a Byte result
// from 0 to 255 first; only the exact path meets them.)
[[gnu::always_inline]] constexpr VarType integralResultType(std::int64_t r,
                                                            bool longOperand) noexcept {
    if (!longOperand && r >= INT16_MIN && r <= INT16_MAX)
        return VarType::Integer;
    if (r >= INT32_MIN && r <= INT32_MAX) [[likely]]
        return VarType::Long;
    return VarType::Double;  // overflow of a Long: rare
}

// An integral result as the Variant of integralResultType.
[[gnu::always_inline]] inline Variant integralResult(std::int64_t r, bool longOperand) noexcept {
    switch (integralResultType(r, longOperand)) {
        case VarType::Integer:
            return Variant(static_cast<std::int16_t>(r));
        case VarType::Long:
            return Variant(static_cast<std::int32_t>(r));
        default:
            return Variant(static_cast<double>(r));
    }
}

// Arithmetic, concatenation, logical and comparison operators (not Is). Objects are used
// through their default value.
Variant binaryOperation(Op op, const Variant& a, const Variant& b);
Variant unaryOperation(Op op, const Variant& a);

// Comparison with one side written as a literal in the source: the other side is converted
// to the literal's type first ("1" = 1 is True when 1 is a literal).
Variant compareWithLiteral(Op op, const Variant& a, const Variant& b, bool aLiteral, bool bLiteral);

}  // namespace kestrune::vbscript
