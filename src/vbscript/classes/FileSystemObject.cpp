#include "vbscript/classes/FileSystemObject.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/text/Convert.h"

namespace kestrune::vbscript::lib {
namespace {

namespace fs = std::filesystem;

// Largest file a TextStream reads into memory; beyond it the read fails with "Out of memory"
// rather than exhausting the process.
constexpr std::uintmax_t kMaxTextFile = std::uintmax_t{256} << 20;

bool isSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

fs::path nativePath(std::u16string_view scriptPath) {
    std::string utf8 = text::Utf16ToUtf8(scriptPath);
    for (char& c : utf8) {
        if (c == '\\')
            c = '/';
    }
    return fs::path(utf8);
}

// The path without separators at its end, unless it is only a root.
std::u16string_view withoutTrailingSeparators(std::u16string_view path) {
    while (path.size() > 1 && isSeparator(path.back())) {
        path.remove_suffix(1);
    }
    return path;
}

std::u16string fileName(std::u16string_view path) {
    path = withoutTrailingSeparators(path);
    if (path.size() == 1 && isSeparator(path[0]))
        return {};
    std::size_t sep = path.find_last_of(u"\\/:");
    return std::u16string(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

std::u16string parentFolderName(std::u16string_view path) {
    path = withoutTrailingSeparators(path);
    std::size_t sep = path.find_last_of(u"\\/");
    if (sep == std::u16string_view::npos || path.size() == 1)
        return {};
    std::u16string_view parent = path.substr(0, sep);
    while (!parent.empty() && isSeparator(parent.back())) {
        parent.remove_suffix(1);
    }
    // The root ("/", "C:\") keeps its separator.
    if (parent.empty() || parent.back() == u':')
        return std::u16string(path.substr(0, sep + 1));
    return std::u16string(parent);
}

// BuildPath joins with the separator the path already uses ("/" unless it only has "\").
std::u16string buildPath(std::u16string_view path, std::u16string_view name) {
    if (path.empty())
        return std::u16string(name);
    if (isSeparator(path.back()) || (!name.empty() && isSeparator(name.front()))) {
        return std::u16string(path) + std::u16string(name);
    }
    bool backslash = path.find(u'\\') != std::u16string_view::npos &&
                     path.find(u'/') == std::u16string_view::npos;
    return std::u16string(path) + (backslash ? u"\\" : u"/") + std::u16string(name);
}

[[noreturn]] void raiseForErrno(int error) {
    switch (error) {
        case ENOENT:
            raiseError(errors::kPathNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
            raiseError(errors::kPermissionDenied);
        case ENOSPC:
            raiseError(errors::kDiskFull);
        case EISDIR:
            raiseError(errors::kPermissionDenied);
        case EMFILE:
        case ENFILE:
            raiseError(errors::kTooManyFiles);
        default:
            raiseError(errors::kPathFileAccess);
    }
}

// Format argument: -1 (TristateTrue) is Unicode; 0 and -2 (the system default) are ANSI.
bool unicodeFormat(const Args& args, std::size_t i) {
    return args.has(i) && toLong(args[i]) == -1;
}

std::u16string decodeUtf16(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        bytes.remove_prefix(2);
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
}

std::string encodeUtf16(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

Ref<Dispatch> openForReading(const fs::path& path, bool unicode) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        raiseError(errors::kFileNotFound);
    if (fs::file_size(path, ec) > kMaxTextFile)
        raiseError(errors::kOutOfMemory);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        raiseForErrno(errno);
    std::string bytes;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > kMaxTextFile) {
            std::fclose(file);
            raiseError(errors::kOutOfMemory);
        }
    }
    std::fclose(file);
    return makeRef<TextStream>(unicode ? decodeUtf16(bytes) : text::Windows1252ToUtf16(bytes));
}

Ref<Dispatch> openForWriting(const fs::path& path, bool append, bool unicode) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        raiseError(errors::kPermissionDenied);
    std::FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (file == nullptr)
        raiseForErrno(errno);
    // A new Unicode file starts with its byte-order mark; appending continues without one.
    std::fseek(file, 0, SEEK_END);
    if (unicode && std::ftell(file) == 0 && std::fwrite("\xFF\xFE", 1, 2, file) != 2) {
        std::fclose(file);
        raiseError(errors::kDeviceIo);
    }
    return makeRef<TextStream>(file, unicode);
}

// OpenTextFile(filename[, iomode[, create[, format]]])
Variant openTextFile(Args& args) {
    fs::path path = nativePath(toString(args[0]));
    std::int32_t mode = args.has(1) ? toLong(args[1]) : 1;
    bool create = args.has(2) && toBool(args[2]);
    if (mode != 1 && mode != 2 && mode != 8)
        raiseError(errors::kInvalidCall);
    bool unicode = unicodeFormat(args, 3);
    if (mode == 1)
        return Variant(openForReading(path, unicode));
    std::error_code ec;
    if (!create && !fs::exists(path, ec))
        raiseError(errors::kFileNotFound);
    return Variant(openForWriting(path, mode == 8, unicode));
}

// CreateTextFile(filename[, overwrite = True[, unicode]])
Variant createTextFile(Args& args) {
    fs::path path = nativePath(toString(args[0]));
    bool overwrite = !args.has(1) || toBool(args[1]);
    std::error_code ec;
    if (!overwrite && fs::exists(path, ec))
        raiseError(errors::kFileExists);
    bool unicode = args.has(2) && toBool(args[2]);
    return Variant(openForWriting(path, false, unicode));
}

Variant createFolder(Args& args) {
    fs::path path = nativePath(toString(args[0]));
    std::error_code ec;
    if (fs::exists(path, ec))
        raiseError(errors::kFileExists);
    if (!fs::create_directory(path, ec))
        raiseForErrno(ec.value());
    return {};
}

Variant deleteFile(Args& args) {
    fs::path path = nativePath(toString(args[0]));
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        raiseError(errors::kFileNotFound);
    if (!fs::remove(path, ec))
        raiseForErrno(ec.value());
    return {};
}

// The file name's part before or after its last dot.
std::u16string namePart(const Args& args, bool extension) {
    const std::u16string name = fileName(toString(args[0]));
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return extension ? std::u16string() : name;
    return extension ? name.substr(dot + 1) : name.substr(0, dot);
}

bool isFile(const Args& args) {
    std::error_code ec;
    return fs::is_regular_file(nativePath(toString(args[0])), ec);
}

bool isFolder(const Args& args) {
    std::error_code ec;
    return fs::is_directory(nativePath(toString(args[0])), ec);
}

constexpr Member<FileSystemObject> kFsoMembers[] = {
    {u"FileExists", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) { return Variant(isFile(a)); }},
    {u"FolderExists", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) { return Variant(isFolder(a)); }},
    {u"CreateFolder", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) { return createFolder(a); }},
    {u"OpenTextFile", Access::Method, 1, 4,
     [](FileSystemObject&, InvokeKind, Args& a) { return openTextFile(a); }},
    {u"CreateTextFile", Access::Method, 1, 3,
     [](FileSystemObject&, InvokeKind, Args& a) { return createTextFile(a); }},
    {u"DeleteFile", Access::Method, 1, 2,
     [](FileSystemObject&, InvokeKind, Args& a) { return deleteFile(a); }},
    {u"GetFileName", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) { return Variant(fileName(toString(a[0]))); }},
    {u"GetParentFolderName", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) {
         return Variant(parentFolderName(toString(a[0])));
     }},
    {u"BuildPath", Access::Method, 2, 2,
     [](FileSystemObject&, InvokeKind, Args& a) {
         return Variant(buildPath(toString(a[0]), toString(a[1])));
     }},
    {u"GetBaseName", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) { return Variant(namePart(a, false)); }},
    {u"GetExtensionName", Access::Method, 1, 1,
     [](FileSystemObject&, InvokeKind, Args& a) { return Variant(namePart(a, true)); }},
};

}  // namespace

std::span<const Member<FileSystemObject>> FileSystemObject::Members() {
    return kFsoMembers;
}

TextStream::TextStream(std::u16string text) : mode_(Mode::Read), text_(std::move(text)) {}

TextStream::TextStream(std::FILE* file, bool unicode)
    : mode_(Mode::Write), file_(file), unicode_(unicode) {}

TextStream::~TextStream() {
    if (file_ != nullptr)
        std::fclose(file_);
}

void TextStream::requireReading() const {
    if (closed_ || mode_ != Mode::Read)
        raiseError(errors::kBadFileMode);
}

void TextStream::requireWriting() const {
    if (closed_ || mode_ == Mode::Read)
        raiseError(errors::kBadFileMode);
}

void TextStream::requireMore() const {
    if (pos_ >= text_.size())
        raiseError(errors::kInputPastEnd);
}

// Line and Column follow every character read or written: a line feed starts the next line.
void TextStream::advance(std::u16string_view text) {
    for (char16_t c : text) {
        if (c == u'\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
}

// The next `count` characters, keeping Line and Column up to date.
std::u16string TextStream::take(std::size_t count) {
    std::u16string out = text_.substr(pos_, count);
    advance(out);
    pos_ += out.size();
    return out;
}

void TextStream::write(std::u16string_view text) {
    std::string bytes = unicode_ ? encodeUtf16(text) : text::Utf16ToWindows1252(text);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        raiseForErrno(errno);
    }
    advance(text);
}

void TextStream::close() {
    if (file_ != nullptr) {
        bool failed = std::fclose(file_) != 0;
        file_ = nullptr;
        closed_ = true;
        if (failed)
            raiseError(errors::kDeviceIo);
    }
    closed_ = true;
}

std::u16string TextStream::readLine() {
    requireReading();
    requireMore();
    const std::size_t end = text_.find(u'\n', pos_);
    std::u16string line = take(end == std::u16string::npos ? end : end - pos_ + 1);
    if (!line.empty() && line.back() == u'\n')
        line.pop_back();
    if (!line.empty() && line.back() == u'\r')
        line.pop_back();
    return line;
}

std::u16string TextStream::read(const Variant& count) {
    requireReading();
    const std::int32_t n = toLong(count);
    if (n < 0)
        raiseError(errors::kInvalidCall);
    requireMore();
    return take(static_cast<std::size_t>(n));
}

bool TextStream::atEndOfLine() const {
    requireReading();
    return pos_ >= text_.size() || text_[pos_] == u'\n' ||
           (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n');
}

// AtEndOfStream and AtEndOfLine are rows of kind Method: like the methods they take no
// arguments, and an argument is refused before the stream's mode is looked at.
const Member<TextStream> TextStream::kMembers[] = {
    {u"ReadLine", Access::Method, 0, 0,
     [](TextStream& t, InvokeKind, Args&) { return Variant(t.readLine()); }},
    {u"ReadAll", Access::Method, 0, 0,
     [](TextStream& t, InvokeKind, Args&) {
         t.requireReading();
         t.requireMore();
         return Variant(t.take(std::u16string::npos));
     }},
    {u"Read", Access::Method, 1, 1,
     [](TextStream& t, InvokeKind, Args& a) { return Variant(t.read(a[0])); }},
    {u"Write", Access::Method, 1, 1,
     [](TextStream& t, InvokeKind, Args& a) {
         t.requireWriting();
         t.write(toString(a[0]));
         return Variant();
     }},
    {u"WriteLine", Access::Method, 0, 1,
     [](TextStream& t, InvokeKind, Args& a) {
         t.requireWriting();
         t.write((a.has(0) ? toString(a[0]) : std::u16string()) + u"\r\n");
         return Variant();
     }},
    {u"WriteBlankLines", Access::Method, 1, 1,
     [](TextStream& t, InvokeKind, Args& a) {
         t.requireWriting();
         const std::int32_t count = toLong(a[0]);
         if (count < 0)
             raiseError(errors::kInvalidCall);
         std::u16string lines;
         for (std::int32_t i = 0; i < count; ++i)
             lines += u"\r\n";
         t.write(lines);
         return Variant();
     }},
    {u"SkipLine", Access::Method, 0, 0,
     [](TextStream& t, InvokeKind, Args&) {
         t.readLine();
         return Variant();
     }},
    {u"Skip", Access::Method, 1, 1,
     [](TextStream& t, InvokeKind, Args& a) {
         t.read(a[0]);
         return Variant();
     }},
    {u"AtEndOfStream", Access::Method, 0, 0,
     [](TextStream& t, InvokeKind, Args&) {
         t.requireReading();
         return Variant(t.pos_ >= t.text_.size());
     }},
    {u"AtEndOfLine", Access::Method, 0, 0,
     [](TextStream& t, InvokeKind, Args&) { return Variant(t.atEndOfLine()); }},
    {u"Line", Access::ReadOnly, 0, 0,
     [](TextStream& t, InvokeKind, Args&) { return Variant(t.line_); }},
    {u"Column", Access::ReadOnly, 0, 0,
     [](TextStream& t, InvokeKind, Args&) { return Variant(t.column_); }},
    {u"Close", Access::Method, 0, 0,
     [](TextStream& t, InvokeKind, Args&) {
         t.close();
         return Variant();
     }},
};

std::span<const Member<TextStream>> TextStream::Members() {
    return kMembers;
}

}  // namespace kestrune::vbscript::lib
