#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrune {

// The system's own error numbers are the platform's base for object-defined errors plus a code.
inline constexpr std::int32_t kErrorBase = static_cast<std::int32_t>(0x80040000u);
constexpr std::int32_t errorNumber(std::int32_t code) {
    return kErrorBase + code;
}

// Every failure that carries a number, a description and a source. Callers test the number.
class Error : public std::runtime_error {
public:
    Error(std::int32_t number, std::string description, std::string source = {});
    // An error of the shared list (base/ErrorNumbers.h) with its standard English text.
    static Error Standard(std::int32_t number, std::string source = {});

    std::int32_t number;
    std::string description;
    std::string source;
};

}  // namespace kestrune
