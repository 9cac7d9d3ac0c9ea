#pragma once

// The small text functions that the rules, the command handler, the script host and the session
// file share. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

class MatchCollection;

namespace ToolBox {

// Every CR removed, then every LF written as CR LF.
std::string NormalizeLineBreaks(std::string_view text);
// True when the text, trimmed of spaces and upper-cased, is "YES".
bool IsYes(std::string_view text);
std::string YesNo(bool value);
// The pair backslash "a" becomes an expression for one ANSI escape sequence; every other
// backslash pair, and a single backslash at the end, stays as it is.
std::string TranslatePattern(std::string_view pattern);
// Parameter references ("$", "%" or "£" and digits) replaced by the quoted values of the match.
std::string InsertParameters(std::string_view text, const MatchCollection* matches);
// Parameter n: 0 the matched text, 1.. the groups; empty text for anything else.
std::string MatchParameter(const MatchCollection* matches, std::int64_t n);
// "$": a VBScript string expression; "%": CR and LF as \r and \n; kPoundMarker ("£"): as "%" and
// "#" as \#. Backslashes are doubled for every marker.
std::string QuoteParameter(char marker, std::string_view value);
std::string EscapeText(std::string_view text);
// Backslash escapes: \n \r \t \v \f, and a backslash before any other character gives that
// character. A single backslash at the very end stays.
std::string Unescape(std::string_view text);
// Unescape appended to `out`.
void AppendUnescaped(std::string& out, std::string_view text);
// The text before the last backslash; empty when there is none.
std::string ParentFolder(std::string_view path);

// The marker "£" (U+00A3, two bytes of UTF-8) as QuoteParameter takes it: its Latin-1 value,
// which as a single byte is never a character of UTF-8 text.
inline constexpr char kPoundMarker = '\xA3';
inline constexpr std::string_view kPound = "\u00A3";

}  // namespace ToolBox
}  // namespace kestrune
