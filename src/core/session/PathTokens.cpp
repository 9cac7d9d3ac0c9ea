#include "core/session/PathTokens.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace kestrune::pathtokens {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ReplaceIgnoringCase(std::string_view text, std::string_view find,
                                std::string_view with) {
    if (find.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + find.size() <= text.size() && SameIgnoringCase(text.substr(i, find.size()), find)) {
            out += with;
            i += find.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::string ExpandPath(std::string_view stored, std::string_view appFolder,
                       std::string_view sessionFolder) {
    std::string path = ReplaceIgnoringCase(stored, kAppPath, appFolder);
    path = ReplaceIgnoringCase(path, kSessionPath, sessionFolder);
    // "\\" is a legal character of a file name here, so it is kept when a file of the literal
    // name exists; otherwise it is the Windows folder separator of a session file made there.
    if (path.find('\\') != std::string::npos && ::access(path.c_str(), F_OK) != 0) {
        std::replace(path.begin(), path.end(), '\\', '/');
    }
    return path;
}

std::string CollapsePath(std::string_view fileName, std::string_view appFolder,
                         std::string_view sessionFolder) {
    if (appFolder.size() < sessionFolder.size()) {
        const std::string path = ReplaceIgnoringCase(fileName, sessionFolder, kSessionPath);
        return ReplaceIgnoringCase(path, appFolder, kAppPath);
    }
    const std::string path = ReplaceIgnoringCase(fileName, appFolder, kAppPath);
    return ReplaceIgnoringCase(path, sessionFolder, kSessionPath);
}

std::string FolderOf(std::string_view fileName) {
    const std::size_t last = fileName.find_last_of("/\\");
    return last == std::string_view::npos ? std::string() : std::string(fileName.substr(0, last));
}

std::string ExecutableFolder() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    return FolderOf(std::string_view(buffer, static_cast<std::size_t>(n)));
}

}  // namespace kestrune::pathtokens
