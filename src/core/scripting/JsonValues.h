#pragma once

#include <string>
#include <string_view>

#include "vbscript/Variant.h"

namespace kestrune::scripting {

// Application.JsonParse: an object becomes a Scripting.Dictionary, an array a one-dimensional
// array from 0, strings, numbers, true/false and null their VBScript values. The text is a
// script string whose characters stand for the bytes the server sent (UTF-8 JSON). Invalid JSON
// raises 5 with the parser's description.
vbscript::Variant JsonParse(std::string_view bytes);
// Application.JsonText: the reverse, as UTF-8 bytes; Empty and Null are null. Another object
// than a Dictionary raises 13.
std::string JsonText(const vbscript::Variant& value);

}  // namespace kestrune::scripting
