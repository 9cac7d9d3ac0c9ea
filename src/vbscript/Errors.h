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

// COM failure codes a host object may raise, as the script's Err sees them: the engine's own
// facility (0x800A) carries the number in its low word, the common system codes have fixed
// equivalents, and any other code stays as it is.
struct HresultNumber {
    std::uint32_t hresult;
    std::int32_t number;
};
inline constexpr HresultNumber kHresultNumbers[] = {
    {0x80004001u, 445}, {0x80004002u, 430}, {0x80020001u, 438}, {0x80020003u, 438},
    {0x80020004u, 448}, {0x80020005u, 13},  {0x80020006u, 438}, {0x80020007u, 446},
    {0x80020008u, 458}, {0x8002000Au, 6},   {0x8002000Bu, 9},   {0x8002000Cu, 447},
    {0x8002000Du, 10},  {0x8002000Eu, 450}, {0x8002000Fu, 449}, {0x80020011u, 451},
    {0x8002802Fu, 453}, {0x80028CA0u, 13},  {0x80028CA1u, 9},   {0x80028CA2u, 57},
    {0x80028CA3u, 322}, {0x80030002u, 432}, {0x80030003u, 76},  {0x80030004u, 67},
    {0x80030005u, 70},  {0x80030008u, 7},   {0x80030012u, 67},  {0x80030013u, 70},
    {0x8003001Du, 57},  {0x8003001Eu, 57},  {0x80030020u, 75},  {0x80030021u, 70},
    {0x80030050u, 58},  {0x80030070u, 61},  {0x800300FCu, 53},  {0x80030100u, 70},
    {0x80030101u, 70},  {0x80030103u, 57},  {0x80040154u, 429}, {0x800401E3u, 429},
    {0x800401E6u, 432}, {0x800401EAu, 432}, {0x800401F3u, 429}, {0x800401F5u, 429},
    {0x800401FEu, 429}, {0x80070005u, 70},  {0x8007000Eu, 7},   {0x80070057u, 5},
    {0x800706BAu, 462}, {0x80080005u, 429},
};
constexpr std::int32_t scriptErrorNumber(std::int32_t number) {
    const auto code = static_cast<std::uint32_t>(number);
    if ((code & 0xFFFF0000u) == 0x800A0000u)
        return static_cast<std::int32_t>(code & 0xFFFFu);
    for (const HresultNumber& h : kHresultNumbers) {
        if (h.hresult == code)
            return h.number;
    }
    return number;
}

inline constexpr std::u16string_view kRuntimeErrorSource = u"Microsoft VBScript runtime error";
inline constexpr std::u16string_view kCompileErrorSource = u"Microsoft VBScript compilation error";

// errorText as the script sees it, "Unknown runtime error" for a number the engine does not
// know.
std::u16string errorDescription(std::int32_t number);

// Thrown by built-ins, classes and the engine. The number goes through scriptErrorNumber; an
// empty description is filled in from it; an empty source becomes kRuntimeErrorSource. line/column
// are 1-based, 0 when unknown.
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
    // Raised by Err.Raise, which set Err.HelpFile and Err.HelpContext itself; any other error
    // clears them.
    bool keepsHelp = false;

private:
    std::string what_;
};

[[noreturn]] void raiseError(std::int32_t number);
[[noreturn]] void raiseError(std::int32_t number, std::u16string description,
                             std::u16string source = {});

}  // namespace kestrune::vbscript
