#include "core/media/MediaPaths.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace kestrune {
namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
        ++at;
    return at;
}

bool MatchFrom(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            // One character: all of its UTF-8.
            ++p;
            n = NextCharacter(name, n);
        } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Let the last star swallow one more character and retry from there.
            p = starP + 1;
            starN = NextCharacter(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

std::string LocalPath(std::string_view scriptPath) {
    std::string path(scriptPath);
    if (path.find('\\') == std::string::npos)
        return path;
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return path;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchFrom(pattern, name))
        return true;
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos &&
           MatchFrom(pattern.substr(0, pattern.size() - 2), name);
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> parts;
    std::string current;
    bool inPart = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == '"') {
            inPart = true;
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current.push_back('"');
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inPart)
                parts.push_back(std::move(current));
            current.clear();
            inPart = false;
        } else {
            current.push_back(c);
            inPart = true;
        }
    }
    if (inPart)
        parts.push_back(std::move(current));
    return parts;
}

}  // namespace kestrune
