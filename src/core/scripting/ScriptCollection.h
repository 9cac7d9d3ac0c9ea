#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vbscript/Variant.h"

namespace kestrune {

class Session;

// The session's ordered list of script modules: a name, the file it is read from (path tokens
// kept as stored) and whether it is enabled. The script host loads them from the last position
// to the first.
class ScriptCollection {
public:
    struct Entry {
        std::string Name;
        std::string FileName;
        bool Enabled = true;
    };

    void Init(Session& session) { session_ = &session; }

    // Removes an entry of the same name (letter case ignored), then appends the new one.
    void Add(const std::string& name, const std::string& fileName, bool enabled);
    // An index that names no entry changes nothing.
    void Remove(const vbscript::Variant& index);

    // The item accessors raise "Subscript out of range" (9) for an index that names no entry.
    const std::string& ItemName(const vbscript::Variant& index) const;
    void SetItemName(const vbscript::Variant& index, const std::string& value);
    bool ItemEnabled(const vbscript::Variant& index) const;
    void SetItemEnabled(const vbscript::Variant& index, bool value);
    const std::string& ItemFileName(const vbscript::Variant& index) const;
    void SetItemFileName(const vbscript::Variant& index, const std::string& value);

    // A whole number (8-, 16- or 32-bit) is the position itself, unchecked; a text, or an object
    // whose default value is a text, names the first entry of that name (letter case ignored);
    // anything else, or no such entry, gives -1.
    std::int32_t GetIndex(const vbscript::Variant& index) const;

    // The module's code as UTF-8, or empty text; a file in Windows-1252 is converted. A module
    // whose file is missing or cannot be read is switched off here, so it stays off until the
    // player enables it again.
    std::string LoadScript(const vbscript::Variant& index);

    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }

    // The whole list as a property-bag block ("Count", "Name<i>", "FileName<i>", "Enabled<i>",
    // defaults left out). Assigning replaces the list; a malformed block throws kestrune::Error
    // and leaves the list as it was.
    std::vector<std::uint8_t> State() const;
    void SetState(const std::vector<std::uint8_t>& bytes);

private:
    Entry& entry(const vbscript::Variant& index);
    const Entry& entry(const vbscript::Variant& index) const;

    Session* session_ = nullptr;
    std::vector<Entry> entries_;
};

}  // namespace kestrune
