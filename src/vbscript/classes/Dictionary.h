#pragma once
// Scripting.Dictionary: keys in insertion order with a hash index. Numbers are keys by value
// (1, 1.0 and CByte(1) are one key), strings by text (case-insensitively under vbTextCompare),
// objects by identity.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vbscript/Dispatch.h"

namespace kestrune::vbscript::lib {

class Dictionary : public TableObject<Dictionary> {
public:
    static constexpr std::u16string_view kTypeName = u"Dictionary";
    static constexpr std::u16string_view kDefault = u"Item";
    static std::span<const Member<Dictionary>> Members();
    std::vector<Variant> enumerate() override;

    std::size_t count() const { return live_; }

private:
    // A key as the index compares it.
    struct Key {
        enum class Kind : std::uint8_t { Empty, Null, Number, String, Object };
        Kind kind = Kind::Empty;
        double number = 0;
        std::u16string text;  // lower-cased under vbTextCompare
        const void* object = nullptr;
        std::size_t hash = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Variant key;
        Variant value;
        Key indexed;
        bool live = true;
    };
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    Key keyOf(const Variant& key) const;
    // The index slot that holds the key, kNotFound when it is absent.
    std::size_t slotOf(const Key& key) const;
    void index(std::size_t entry);
    void place(std::size_t entry, bool reuseRemoved);
    void reslot(std::size_t slotCount);
    void compact();
    Entry* find(const Variant& key);
    Entry& add(const Variant& key, Variant value);
    void remove(const Variant& key);
    void rename(const Variant& from, const Variant& to);
    void clear();
    Variant item(InvokeKind kind, Args& args);
    Variant listed(bool keys) const;

    static const Member<Dictionary> kMembers[];

    // Entries in insertion order; removed ones stay as holes until the next compaction.
    std::vector<Entry> entries_;
    // Open addressing with linear probing. `entry` is 0 for an empty slot, kRemovedSlot for a
    // removed key, else the entry's position + 1; `tag` holds the key's high hash bits so a
    // probe rarely has to look at an entry that does not match. The size is a power of two,
    // at most half used.
    struct Slot {
        std::uint32_t entry = 0;
        std::uint32_t tag = 0;
    };
    std::vector<Slot> slots_;
    std::size_t live_ = 0;
    std::size_t usedSlots_ = 0;  // live keys and removal marks
    int compareMode_ = 0;        // vbBinaryCompare
};

}  // namespace kestrune::vbscript::lib
