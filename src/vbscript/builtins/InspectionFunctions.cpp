// Type inspection (VarType, TypeName, Is...) and the array functions.

#include <optional>

#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {
namespace {

// VarType of an array is vbArray + vbVariant: the engine's arrays always hold Variants.
constexpr std::int16_t kVariantArray = 0x2000 + 12;

// VarType of an object is that of its default property's value when it has one (a Match
// gives vbString), else vbObject.
Variant fnVarType(Context&, Args& args) {
    const Variant& v = args[0];
    if (v.isArray())
        return Variant(kVariantArray);
    if (v.isObject() && !v.isNothing()) {
        try {
            Variant value = toValue(v);
            if (!value.isObject())
                return Variant(value.isArray() ? kVariantArray
                                               : static_cast<std::int16_t>(value.type()));
        } catch (const ScriptError&) {
        }
        return Variant(static_cast<std::int16_t>(VarType::Object));
    }
    return Variant(static_cast<std::int16_t>(v.type()));
}

Variant fnTypeName(Context&, Args& args) {
    return Variant(typeName(args[0]));
}

Variant fnIsEmpty(Context&, Args& args) {
    return Variant(args[0].isEmpty());
}

Variant fnIsNull(Context&, Args& args) {
    return Variant(args[0].isNull());
}

Variant fnIsObject(Context&, Args& args) {
    return Variant(args[0].isObject());
}

Variant fnIsArray(Context&, Args& args) {
    return Variant(args[0].isArray());
}

// The value the Is... tests look at; one that cannot be read (an object without a default value)
// makes the test False instead of raising.
std::optional<Variant> valueIfAny(const Variant& in) {
    try {
        return toValue(in);
    } catch (const ScriptError&) {
        return std::nullopt;
    }
}

// IsNumeric: numbers, Booleans, Empty and numeric text; not dates, Null, arrays or objects
// without a numeric default value.
Variant fnIsNumeric(Context&, Args& args) {
    const std::optional<Variant> value = valueIfAny(args[0]);
    if (!value)
        return Variant(false);
    const Variant& v = *value;
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Boolean:
            return Variant(true);
        case VarType::String:
            return Variant(parseNumber(v.asString()).has_value());
        default:
            return Variant(v.isNumber());
    }
}

Variant fnIsDate(Context&, Args& args) {
    const std::optional<Variant> value = valueIfAny(args[0]);
    if (!value)
        return Variant(false);
    const Variant& v = *value;
    if (v.type() == VarType::Date)
        return Variant(true);
    if (v.isString())
        return Variant(parseDate(v.asString()).has_value());
    return Variant(false);
}

Variant fnArray(Context&, Args& args) {
    std::vector<Variant> items;
    items.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        items.push_back(args[i]);
    }
    return makeArray(std::move(items));
}

// UBound/LBound(array[, dimension]): 9 for a dimension the array does not have, or for a
// dynamic array that was never dimensioned. An object's default member may give the array.
ArrayData::Bound boundArg(const Args& args) {
    const Variant value = toValue(args[0]);
    if (!value.isArray())
        raiseError(errors::kTypeMismatch);
    const ArrayData& array = value.asArray();
    std::int32_t dimension = longArgOr(args, 1, 1);
    if (dimension < 1 || static_cast<std::size_t>(dimension) > array.bounds.size()) {
        raiseError(errors::kSubscriptOutOfRange);
    }
    return array.bounds[static_cast<std::size_t>(dimension - 1)];
}

Variant fnUBound(Context&, Args& args) {
    const ArrayData::Bound b = boundArg(args);
    return Variant(b.lower + b.count - 1);
}

Variant fnLBound(Context&, Args& args) {
    return Variant(boundArg(args).lower);
}

constexpr BuiltinFunction kInspectionFunctions[] = {
    {"VarType", 1, 1, fnVarType},     {"TypeName", 1, 1, fnTypeName}, {"IsEmpty", 1, 1, fnIsEmpty},
    {"IsNull", 1, 1, fnIsNull},       {"IsObject", 1, 1, fnIsObject}, {"IsArray", 1, 1, fnIsArray},
    {"IsNumeric", 1, 1, fnIsNumeric}, {"IsDate", 1, 1, fnIsDate},     {"Array", 0, 255, fnArray},
    {"UBound", 1, 2, fnUBound},       {"LBound", 1, 2, fnLBound},
};

}  // namespace

std::span<const BuiltinFunction> inspectionFunctions() {
    return kInspectionFunctions;
}

}  // namespace kestrune::vbscript::lib
