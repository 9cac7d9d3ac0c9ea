#include "base/Error.h"

#include "base/ErrorNumbers.h"

namespace kestrune {

Error::Error(std::int32_t number_, std::string description_, std::string source_)
    : std::runtime_error(description_),
      number(number_),
      description(std::move(description_)),
      source(std::move(source_)) {}

Error Error::Standard(std::int32_t number, std::string source) {
    return Error(number, std::string(errorText(number)), std::move(source));
}

}  // namespace kestrune
