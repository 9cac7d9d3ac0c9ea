#pragma once
// The text-file part of Scripting.FileSystemObject and its TextStream. Files are Windows-1252
// bytes, or UTF-16LE with a byte-order mark when a script asks for Unicode (format -1); lines
// are written with CR LF and read up to LF or CR LF. Script paths may use "\" or
// "/" as separators (both mean the folder separator here).

#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "vbscript/Dispatch.h"

namespace kestrune::vbscript::lib {

class FileSystemObject : public TableObject<FileSystemObject> {
public:
    static constexpr std::u16string_view kTypeName = u"FileSystemObject";
    static constexpr std::u16string_view kDefault = u"";
    static std::span<const Member<FileSystemObject>> Members();
};

class TextStream : public TableObject<TextStream> {
public:
    static constexpr std::u16string_view kTypeName = u"TextStream";
    static constexpr std::u16string_view kDefault = u"";
    static std::span<const Member<TextStream>> Members();

    enum class Mode { Read = 1, Write = 2, Append = 8 };

    // Reading: the whole file's text. Writing: an open file.
    explicit TextStream(std::u16string text);
    TextStream(std::FILE* file, bool unicode);
    ~TextStream() override;

private:
    static const Member<TextStream> kMembers[];
    void requireReading() const;
    void requireWriting() const;
    void requireMore() const;  // 62 "Input past end of file" at the end
    void advance(std::u16string_view text);
    std::u16string take(std::size_t count);
    void write(std::u16string_view text);
    void close();
    std::u16string readLine();
    std::u16string read(const Variant& count);
    bool atEndOfLine() const;

    Mode mode_;
    bool closed_ = false;
    std::u16string text_;
    std::size_t pos_ = 0;
    std::FILE* file_ = nullptr;
    bool unicode_ = false;
    std::int32_t line_ = 1;
    std::int32_t column_ = 1;
};

}  // namespace kestrune::vbscript::lib
