#include "core/scripting/JsonValues.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/text/Convert.h"
#include "vbscript/Dispatch.h"
#include "vbscript/Errors.h"
#include "vbscript/classes/Dictionary.h"

namespace kestrune::scripting {

namespace vbs = kestrune::vbscript;
using Json = nlohmann::json;

namespace {

constexpr int kMaxDepth = 256;

vbs::Variant ToVariant(const Json& json, int depth) {
    if (depth > kMaxDepth) {
        vbs::raiseError(vbs::errors::kInvalidCall, u"JSON nested too deeply");
    }
    switch (json.type()) {
        case Json::value_t::object: {
            vbs::Ref<vbs::Dispatch> dictionary = vbs::makeRef<vbs::lib::Dictionary>();
            const vbs::DispId add = dictionary->memberId(u"Add");
            for (const auto& [key, item] : json.items()) {
                vbs::Variant args[2] = {vbs::Variant(text::Utf8ToUtf16(key)),
                                        ToVariant(item, depth + 1)};
                vbs::Args list(args, 2);
                dictionary->invoke(add, vbs::InvokeKind::Call, list);
            }
            return vbs::Variant(dictionary);
        }
        case Json::value_t::array: {
            vbs::Ref<vbs::ArrayData> array = vbs::makeRef<vbs::ArrayData>();
            array->bounds.push_back({0, static_cast<std::int32_t>(json.size())});
            array->items.reserve(json.size());
            for (const Json& item : json) {
                array->items.push_back(ToVariant(item, depth + 1));
            }
            return vbs::Variant(array);
        }
        case Json::value_t::string:
            return vbs::Variant(text::Utf8ToUtf16(json.get_ref<const std::string&>()));
        case Json::value_t::boolean:
            return vbs::Variant(json.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            const double d = json.get<double>();
            if (d >= std::numeric_limits<std::int32_t>::min() &&
                d <= std::numeric_limits<std::int32_t>::max()) {
                return vbs::Variant(static_cast<std::int32_t>(json.get<std::int64_t>()));
            }
            return vbs::Variant(d);
        }
        case Json::value_t::number_float:
            return vbs::Variant(json.get<double>());
        default:
            return vbs::Variant::null();
    }
}

Json ToJson(const vbs::Variant& value, int depth) {
    if (depth > kMaxDepth) {
        vbs::raiseError(vbs::errors::kInvalidCall, u"Value nested too deeply for JSON");
    }
    const vbs::Variant& v = value.deref();
    if (v.isArray()) {
        Json array = Json::array();
        for (const vbs::Variant& item : v.asArray().items) {
            array.push_back(ToJson(item, depth + 1));
        }
        return array;
    }
    if (v.isObject()) {
        auto* dictionary = dynamic_cast<vbs::lib::Dictionary*>(v.asObject());
        if (dictionary == nullptr) {
            vbs::raiseError(vbs::errors::kTypeMismatch);
        }
        Json object = Json::object();
        const vbs::DispId item = dictionary->memberId(u"Item");
        for (vbs::Variant& key : dictionary->enumerate()) {
            vbs::Variant args[1] = {key};
            vbs::Args list(args, 1);
            const vbs::Variant found = dictionary->invoke(item, vbs::InvokeKind::Get, list);
            object[text::Utf16ToUtf8(vbs::toString(key))] = ToJson(found, depth + 1);
        }
        return object;
    }
    switch (v.type()) {
        case vbs::VarType::Empty:
        case vbs::VarType::Null:
            return nullptr;
        case vbs::VarType::Boolean:
            return v.asBool();
        case vbs::VarType::Byte:
        case vbs::VarType::Integer:
        case vbs::VarType::Long:
            return vbs::toLong(v);
        case vbs::VarType::Single:
        case vbs::VarType::Double:
        case vbs::VarType::Currency: {
            const double d = vbs::toDouble(v);
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        default:
            return text::Utf16ToUtf8(vbs::toString(v));
    }
}

}  // namespace

vbs::Variant JsonParse(std::string_view bytes) {
    try {
        return ToVariant(Json::parse(bytes), 0);
    } catch (const Json::exception& e) {
        vbs::raiseError(vbs::errors::kInvalidCall, text::Utf8ToUtf16(e.what()));
    }
}

std::string JsonText(const vbs::Variant& value) {
    return ToJson(value, 0).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kestrune::scripting
