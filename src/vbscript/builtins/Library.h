#pragma once
// Internal to the library: each group of built-ins exposes its table here, and the shared
// argument helpers keep every built-in's checks and error numbers alike.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vbscript/Builtins.h"

namespace kestrune::vbscript::lib {

std::span<const BuiltinFunction> stringFunctions();
std::span<const BuiltinFunction> conversionFunctions();
std::span<const BuiltinFunction> mathFunctions();
std::span<const BuiltinFunction> dateFunctions();
std::span<const BuiltinFunction> formatFunctions();
std::span<const BuiltinFunction> inspectionFunctions();
std::span<const BuiltinFunction> hostFunctions();
std::span<const BuiltinConstant> constants();
std::span<const BuiltinClass> classes();

// FormatDateTime's vbLongDate text ("Thursday, August 15, 2024"), from the date functions.
std::u16string longDateText(double serial);

// -- argument helpers --------------------------------------------------------------------------
// Each converts with VBScript's rules (13 type mismatch, 94 invalid use of Null, 6 overflow).

[[noreturn]] void invalidCall();  // 5 "Invalid procedure call or argument"

// True when argument i was given and is Null: most functions then return Null.
bool isNullArg(const Args& args, std::size_t i);
// Functions that take no Null there: Null is error 94.
void rejectNull(const Args& args, std::size_t i);

std::u16string stringArg(const Args& args, std::size_t i);
// The text of argument i without copying it when it already holds a string (so Mid(s, i, 1)
// over a long s stays linear); `storage` keeps a converted value alive.
std::u16string_view textArg(const Args& args, std::size_t i, std::u16string& storage);
std::int32_t longArg(const Args& args, std::size_t i);
double doubleArg(const Args& args, std::size_t i);
bool boolArg(const Args& args, std::size_t i);
double dateArg(const Args& args, std::size_t i);

// An optional argument: the fallback when it was omitted.
std::int32_t longArgOr(const Args& args, std::size_t i, std::int32_t fallback);
bool boolArgOr(const Args& args, std::size_t i, bool fallback);
std::u16string stringArgOr(const Args& args, std::size_t i, std::u16string fallback);

// A compare argument (vbBinaryCompare 0, vbTextCompare 1; omitted is binary); 5 otherwise.
CompareMode compareArg(const Args& args, std::size_t i);

// The array an argument holds; 13 when it is not one.
const ArrayData& arrayArg(const Args& args, std::size_t i);

// A one-dimensional Variant array of the given items, lower bound 0.
Variant makeArray(std::vector<Variant> items);

}  // namespace kestrune::vbscript::lib
