#pragma once
// Runtime and compile errors of the engine.
//
// How to use it: `raiseError(errors::kTypeMismatch);` throws a ScriptError with the standard
// English description ("Type mismatch"); `raiseError(errors::kInvalidCall, u"Bad page")` or with
// a source for errors of a class of your own. The engine catches ScriptError, fills in
// the line and column of the statement that failed, and hands it to On Error / Err / the host.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "base/ErrorNumbers.h"

namespace kestrune::vbscript {

// The error list itself (numbers and texts) is kestrune::errors in base/ErrorNumbers.h, shared
// with the core; the engine names it as its own.
namespace errors = ::kestrune::errors;
using ::kestrune::errorText;
using ::kestrune::kErrorTexts;

inline constexpr std::u16string_view kRuntimeErrorSource = u"Microsoft VBScript runtime error";
inline constexpr std::u16string_view kCompileErrorSource = u"Microsoft VBScript compilation error";

// errorText as the script sees it, "Unknown runtime error" for a number the engine does not
// know.
std::u16string errorDescription(std::int32_t number);

// Thrown by built-ins, classes and the engine. An empty description is filled in from the
// number; an empty source becomes kRuntimeErrorSource. line/column are 1-based, 0 when unknown.
class ScriptError : public std::exception {
public:
    ScriptError(std::int32_t number, std::u16string description = {}, std::u16string source = {});
    const char* what() const noexcept override;

    std::int32_t number;
    std::u16string description;
    std::u16string source;
    int line = 0;
    int column = 0;
    std::u16string sourceLine;  // text of the line that failed, for compile errors
    // Set while the error leaves a procedure so that the outermost statement's position wins.
    bool positioned = false;

private:
    std::string what_;
};

[[noreturn]] void raiseError(std::int32_t number);
[[noreturn]] void raiseError(std::int32_t number, std::u16string description,
                             std::u16string source = {});

}  // namespace kestrune::vbscript
