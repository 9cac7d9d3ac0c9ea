#include "vbscript/Errors.h"

#include <utility>

namespace kestrune::vbscript {

namespace {

std::string narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace

std::u16string errorDescription(std::int32_t number) {
    const std::string_view text = errorText(number);
    if (text.empty())
        return u"Unknown runtime error";
    return std::u16string(text.begin(), text.end());
}

ScriptError::ScriptError(std::int32_t n, std::u16string d, std::u16string s)
    : number(scriptErrorNumber(n)), description(std::move(d)), source(std::move(s)) {
    if (description.empty())
        description = errorDescription(number);
    if (source.empty())
        source = kRuntimeErrorSource;
    what_ = narrow(source) + ": " + narrow(description);
}

const char* ScriptError::what() const noexcept {
    return what_.c_str();
}

void raiseError(std::int32_t number) {
    throw ScriptError(number);
}

void raiseError(std::int32_t number, std::u16string description, std::u16string source) {
    throw ScriptError(number, std::move(description), std::move(source));
}

}  // namespace kestrune::vbscript
