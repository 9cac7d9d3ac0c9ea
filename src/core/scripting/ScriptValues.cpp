/*
 * Converts values between the core's UTF-8 strings, byte vectors and exceptions and the script
 * engine's UTF-16 text, Variants and script errors. Text passes through ToScript and FromScript,
 * which the other helpers build on. Index arguments are first sorted into a position or a name by
 * ToIndexValue, and ToCollectionIndex repackages that result for collections. Nothing here keeps
 * state between calls.
 */
#include "core/scripting/ScriptValues.h"

#include <exception>
#include <new>

#include "base/Error.h"
#include "base/text/Convert.h"
#include "base/text/Utf8Text.h"
#include "vbscript/Dispatch.h"
#include "vbscript/Engine.h"
#include "vbscript/Errors.h"

namespace kestrune::scripting {

namespace vbs = kestrune::vbscript;

std::u16string ToScript(std::string_view bytes) {
    return text::Utf8ToUtf16(bytes);
}

std::string FromScript(std::u16string_view text) {
    // A lone surrogate (a script may build one) has no UTF-8: it becomes U+FFFD.
    return text::Utf16ToUtf8(text);
}

vbs::Variant TextValue(std::string_view bytes) {
    return vbs::Variant(ToScript(bytes));
}

std::string TextOf(const vbs::Variant& v) {
    return FromScript(vbs::toString(v));
}

bool SameText(std::string_view a, std::string_view b) {
    return text::SameTextIgnoringCase(a, b);
}

// The result holds either a position or a name, and is empty for any other type. Positions are not
// range-checked, so a Long of -5 comes back as position -5. The text "3" is a name, not position
// 3.
std::optional<IndexValue> ToIndexValue(const vbs::Variant& value, bool objectsByDefault) {
    const vbs::Variant& v = value.deref();
    switch (v.type()) {
        case vbs::VarType::Byte:
            return IndexValue{v.asByte(), {}};
        case vbs::VarType::Integer:
            return IndexValue{v.asInteger(), {}};
        case vbs::VarType::Long:
            return IndexValue{v.asLong(), {}};
        case vbs::VarType::String:
            return IndexValue{std::nullopt, FromScript(v.asString())};
        case vbs::VarType::Object:
            if (objectsByDefault && !v.isNothing()) {
                try {
                    // Only a text default counts: an object whose default value is the number 3
                    // yields no index, although a plain 3 would.
                    const vbs::Variant inner = vbs::toValue(v);
                    if (inner.isString())
                        return IndexValue{std::nullopt, FromScript(inner.asString())};
                } catch (const vbs::ScriptError&) {
                    // An object without a default value names nothing.
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Objects are not resolved to their default value here; like other unsupported types they give a
// default-constructed index.
CollectionIndex ToCollectionIndex(const vbs::Variant& v) {
    const std::optional<IndexValue> index = ToIndexValue(v, false);
    if (!index)
        return {};
    if (index->position)
        return CollectionIndex(*index->position);
    return CollectionIndex(index->name);
}

vbs::Variant ByteArray(const std::vector<std::uint8_t>& bytes) {
    vbs::Ref<vbs::ArrayData> array = vbs::makeRef<vbs::ArrayData>();
    array->bounds.push_back({0, static_cast<std::int32_t>(bytes.size())});
    array->items.reserve(bytes.size());
    for (std::uint8_t b : bytes)
        array->items.emplace_back(b);
    return vbs::Variant(array);
}

// Accepts exactly one dimension, which is the shape ByteArray builds. Elements need not be Byte
// variants, since each one goes through toByte.
std::vector<std::uint8_t> BytesOf(const vbs::Variant& value) {
    const vbs::Variant& v = value.deref();
    if (!v.isArray() || v.asArray().bounds.size() != 1)
        vbs::raiseError(vbs::errors::kTypeMismatch);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(v.asArray().items.size());
    for (const vbs::Variant& item : v.asArray().items)
        bytes.push_back(vbs::toByte(item));
    return bytes;
}

void RaiseCoreError(std::int32_t number, const std::string& description,
                    const std::string& source) {
    throw vbs::ScriptError(number, ToScript(description), ToScript(source));
}

// Call only from inside a catch handler: the bare throw needs an exception in flight, otherwise
// the program terminates. Every branch throws, so control never returns to the caller.
void RaiseCurrentException() {
    try {
        throw;
    } catch (const vbs::ScriptError&) {
        throw;
    } catch (const vbs::ScriptQuit&) {
        throw;
    } catch (const Error& e) {
        RaiseCoreError(e.number, e.description, e.source);
    } catch (const std::bad_alloc&) {
        // Must precede the std::exception handler, its base class, or running out of memory would
        // be reported as a general exception.
        vbs::raiseError(vbs::errors::kOutOfMemory);
    } catch (const std::exception& e) {
        vbs::raiseError(vbs::errors::kExceptionOccurred, ToScript(e.what()));
    } catch (...) {
        vbs::raiseError(vbs::errors::kExceptionOccurred);
    }
}

}  // namespace kestrune::scripting
