#pragma once
// Conversions between the core's values (UTF-8 texts, collection indexes, byte
// blocks) and the script engine's Variants, and the errors scripts see for core failures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/CollectionIndex.h"
#include "vbscript/Variant.h"

namespace kestrune::scripting {

std::u16string ToScript(std::string_view bytes);
std::string FromScript(std::u16string_view text);
vbscript::Variant TextValue(std::string_view bytes);
// CStr of the value as bytes (raises the engine's conversion errors).
std::string TextOf(const vbscript::Variant& v);

// Equal without regard to letter case, of every letter Unicode gives a lower case.
bool SameText(std::string_view a, std::string_view b);

// An index variant resolved into its two meaningful kinds.
struct IndexValue {
    std::optional<std::int32_t> position;
    std::string name;
};
// Byte, Integer and Long are positions; a String is a name; with objectsByDefault an object
// whose default value is a String is a name too. Anything else is nullopt.
std::optional<IndexValue> ToIndexValue(const vbscript::Variant& v, bool objectsByDefault);
// The rule collections' index type; a value of another kind names nothing.
CollectionIndex ToCollectionIndex(const vbscript::Variant& v);

// A VBScript Byte array (lower bound 0) and back; the reading side accepts any one-dimensional
// array of numbers from 0 to 255 and raises 13 for anything else.
vbscript::Variant ByteArray(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> BytesOf(const vbscript::Variant& v);

// Runs `body`, turning the core's failures into script errors: kestrune::Error keeps its number,
// description and source; anything else becomes 507 "An exception occurred".
template <class F>
decltype(auto) Guarded(F&& body);

[[noreturn]] void RaiseCoreError(std::int32_t number, const std::string& description,
                                 const std::string& source);
[[noreturn]] void RaiseCurrentException();

template <class F>
decltype(auto) Guarded(F&& body) {
    try {
        return body();
    } catch (...) {
        RaiseCurrentException();
    }
}

}  // namespace kestrune::scripting
