/*
 * Reads the arguments of a builtin call by index, coerces each to the C++ type the builtin needs,
 * and raises a VBScript error where a check here fails. Readers with a fallback ask args.has
 * first; the others index args directly, so the argument must be present. Null goes into the same
 * coercions unless a builtin tests it beforehand.
 */
#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {

void invalidCall() {
    raiseError(errors::kInvalidCall);
}

// An index past the end is not Null, so optional arguments can be tested too.
bool isNullArg(const Args& args, std::size_t i) {
    return i < args.size() && toValue(args[i]).isNull();
}

void rejectNull(const Args& args, std::size_t i) {
    if (isNullArg(args, i))
        raiseError(errors::kInvalidUseOfNull);
}

std::u16string stringArg(const Args& args, std::size_t i) {
    return toString(args[i]);
}

// A string is viewed in place; anything else is converted into storage, which must outlive the
// view.
std::u16string_view textArg(const Args& args, std::size_t i, std::u16string& storage) {
    const Variant& v = args[i];
    if (v.isString())
        return v.asString();
    storage = toString(v);
    return storage;
}

std::int32_t longArg(const Args& args, std::size_t i) {
    return toLong(args[i]);
}

double doubleArg(const Args& args, std::size_t i) {
    return toDouble(args[i]);
}

bool boolArg(const Args& args, std::size_t i) {
    return toBool(args[i]);
}

double dateArg(const Args& args, std::size_t i) {
    return toDate(args[i]);
}

std::int32_t longArgOr(const Args& args, std::size_t i, std::int32_t fallback) {
    return args.has(i) ? toLong(args[i]) : fallback;
}

bool boolArgOr(const Args& args, std::size_t i, bool fallback) {
    return args.has(i) ? toBool(args[i]) : fallback;
}

std::u16string stringArgOr(const Args& args, std::size_t i, std::u16string fallback) {
    return args.has(i) ? toString(args[i]) : fallback;
}

// Omitted or 0 compares Binary and 1 Text; 2 or any other number is an invalid call.
CompareMode compareArg(const Args& args, std::size_t i) {
    std::int32_t mode = longArgOr(args, i, 0);
    if (mode == 0)
        return CompareMode::Binary;
    if (mode == 1)
        return CompareMode::Text;
    invalidCall();
}

const ArrayData& arrayArg(const Args& args, std::size_t i) {
    const Variant& v = args[i];
    if (!v.isArray()) {
        raiseError(errors::kTypeMismatch);
    }
    return v.asArray();
}

Variant makeArray(std::vector<Variant> items) {
    Ref<ArrayData> array = makeRef<ArrayData>();
    // Stores the count, not the last index: three items give {0, 3}. It is read before the move
    // below empties items.
    array->bounds.push_back({0, static_cast<std::int32_t>(items.size())});
    array->items = std::move(items);
    return Variant(array);
}

}  // namespace kestrune::vbscript::lib
