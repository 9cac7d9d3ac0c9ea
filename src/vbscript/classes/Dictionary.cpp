#include "vbscript/classes/Dictionary.h"

#include <algorithm>
#include <functional>

#include "vbscript/builtins/LetterCase.h"
#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {
namespace {

[[noreturn]] void elementNotFound() {
    raiseError(errors::kElementNotFound);
}

constexpr std::uint32_t kRemovedSlot = 0xFFFFFFFFu;
constexpr std::size_t kFirstSlotCount = 16;

std::uint32_t tagOf(std::size_t hash) noexcept {
    return static_cast<std::uint32_t>(hash >> 32);
}

// Spreads pointer and small-number hashes over the low bits the probe uses.
std::size_t mix(std::size_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

Dictionary::Key Dictionary::keyOf(const Variant& v) const {
    Key key;
    switch (v.type()) {
        case VarType::Empty:
            break;
        case VarType::Null:
            key.kind = Key::Kind::Null;
            break;
        case VarType::String:
            key.kind = Key::Kind::String;
            key.text = compareMode_ == 0 ? v.asString() : lowerCase(v.asString());
            break;
        case VarType::Object:
            key.kind = Key::Kind::Object;
            key.object = v.asObject();
            break;
        case VarType::Array:
            raiseError(errors::kTypeMismatch);
        default:
            key.kind = Key::Kind::Number;
            key.number = toDouble(v) + 0.0;  // -0.0 and 0.0 are one key
            break;
    }
    switch (key.kind) {
        case Key::Kind::Number:
            key.hash = mix(std::hash<double>()(key.number));
            break;
        case Key::Kind::String:
            key.hash = std::hash<std::u16string>()(key.text);
            break;
        case Key::Kind::Object:
            key.hash = mix(std::hash<const void*>()(key.object));
            break;
        default:
            key.hash = static_cast<std::size_t>(key.kind);
            break;
    }
    return key;
}

std::size_t Dictionary::slotOf(const Key& key) const {
    if (slots_.empty())
        return kNotFound;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(key.hash);
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0)
            return kNotFound;
        if (slot.tag == tag && slot.entry != kRemovedSlot &&
            entries_[slot.entry - 1].indexed == key)
            return i;
    }
}

// Puts an entry whose key is not yet indexed into the first free slot of its probe. Entries
// never move here, so a caller's position stays valid.
void Dictionary::index(std::size_t entry) {
    if ((usedSlots_ + 1) * 2 > slots_.size()) {
        std::size_t count = std::max(kFirstSlotCount, slots_.size());
        while ((live_ + 1) * 4 > count) {
            count *= 2;
        }
        reslot(count);
    }
    place(entry, true);
}

// The first slot of the entry's probe that is empty (or, with reuseRemoved, a removal mark).
void Dictionary::place(std::size_t entry, bool reuseRemoved) {
    const std::size_t hash = entries_[entry].indexed.hash;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].entry != 0 && !(reuseRemoved && slots_[i].entry == kRemovedSlot)) {
        i = (i + 1) & mask;
    }
    if (slots_[i].entry == 0)
        ++usedSlots_;
    slots_[i] = {static_cast<std::uint32_t>(entry + 1), tagOf(hash)};
}

// Indexes the live entries afresh in `slotCount` slots, dropping removal marks. The entry
// being indexed by the caller (live, not yet in a slot) is left to the caller.
void Dictionary::reslot(std::size_t slotCount) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slotCount, Slot{});
    usedSlots_ = 0;
    for (const Slot& slot : old) {
        if (slot.entry != 0 && slot.entry != kRemovedSlot)
            place(slot.entry - 1, false);
    }
}

// Drops the holes removed entries leave, so the order vector stays proportional to the keys.
void Dictionary::compact() {
    std::vector<Entry> kept;
    kept.reserve(live_);
    for (Entry& e : entries_) {
        if (e.live)
            kept.push_back(std::move(e));
    }
    entries_ = std::move(kept);
    slots_.assign(slots_.size(), Slot{});
    usedSlots_ = 0;
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        place(n, false);
    }
}

Dictionary::Entry* Dictionary::find(const Variant& key) {
    std::size_t slot = slotOf(keyOf(key));
    return slot == kNotFound ? nullptr : &entries_[slots_[slot].entry - 1];
}

Dictionary::Entry& Dictionary::add(const Variant& key, Variant value) {
    Key k = keyOf(key);
    if (slotOf(k) != kNotFound)
        raiseError(errors::kKeyExists);
    entries_.push_back({key, std::move(value), std::move(k)});
    ++live_;
    index(entries_.size() - 1);
    return entries_.back();
}

void Dictionary::remove(const Variant& key) {
    std::size_t slot = slotOf(keyOf(key));
    if (slot == kNotFound)
        elementNotFound();
    Entry& entry = entries_[slots_[slot].entry - 1];
    entry = Entry{{}, {}, {}, false};
    slots_[slot].entry = kRemovedSlot;
    --live_;
    if (entries_.size() > 2 * live_ + 16)
        compact();
}

// Key(old) = new renames an entry in place, keeping its position in the order.
void Dictionary::rename(const Variant& from, const Variant& to) {
    std::size_t slot = slotOf(keyOf(from));
    if (slot == kNotFound)
        elementNotFound();
    Key renamed = keyOf(to);
    if (slotOf(renamed) != kNotFound)
        raiseError(errors::kKeyExists);
    std::size_t at = slots_[slot].entry - 1;
    slots_[slot].entry = kRemovedSlot;
    entries_[at].key = to;
    entries_[at].indexed = std::move(renamed);
    index(at);
}

void Dictionary::clear() {
    entries_.clear();
    slots_.clear();
    live_ = 0;
    usedSlots_ = 0;
}

std::vector<Variant> Dictionary::enumerate() {
    std::vector<Variant> keys;
    keys.reserve(live_);
    for (const Entry& e : entries_) {
        if (e.live)
            keys.push_back(e.key);
    }
    return keys;
}

// Item reads and writes both add a missing key: reading gives Empty and keeps the new key.
Variant Dictionary::item(InvokeKind kind, Args& args) {
    const Variant& key = args[0];
    Entry* entry = find(key);
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
        Variant value = kind == InvokeKind::Let ? toValue(args.assigned()) : args.assigned();
        if (entry) {
            entry->value = std::move(value);
        } else {
            add(key, std::move(value));
        }
        return {};
    }
    if (!entry)
        entry = &add(key, Variant());
    return entry->value;
}

Variant Dictionary::listed(bool keys) const {
    std::vector<Variant> out;
    out.reserve(live_);
    for (const Entry& e : entries_) {
        if (e.live)
            out.push_back(keys ? e.key : e.value);
    }
    return makeArray(std::move(out));
}

const Member<Dictionary> Dictionary::kMembers[] = {
    {u"Item", Access::ReadWrite, 1, 1,
     [](Dictionary& d, InvokeKind kind, Args& a) { return d.item(kind, a); }},
    {u"Add", Access::Method, 2, 2,
     [](Dictionary& d, InvokeKind, Args& a) {
         d.add(a[0], a[1]);
         return Variant();
     }},
    {u"Exists", Access::Method, 1, 1,
     [](Dictionary& d, InvokeKind, Args& a) { return Variant(d.find(a[0]) != nullptr); }},
    {u"Items", Access::ReadOnly, 0, 0,
     [](Dictionary& d, InvokeKind, Args&) { return d.listed(false); }},
    {u"Keys", Access::ReadOnly, 0, 0,
     [](Dictionary& d, InvokeKind, Args&) { return d.listed(true); }},
    {u"Remove", Access::Method, 1, 1,
     [](Dictionary& d, InvokeKind, Args& a) {
         d.remove(a[0]);
         return Variant();
     }},
    {u"RemoveAll", Access::Method, 0, 0,
     [](Dictionary& d, InvokeKind, Args&) {
         d.clear();
         return Variant();
     }},
    {u"Count", Access::ReadOnly, 0, 0,
     [](Dictionary& d, InvokeKind, Args&) { return Variant(static_cast<std::int32_t>(d.live_)); }},
    // Key(old) = new only assigns.
    {u"Key", Access::ReadWrite, 1, 1,
     [](Dictionary& d, InvokeKind kind, Args& a) {
         if (kind != InvokeKind::Let)
             raiseError(errors::kWrongArguments);
         d.rename(a[0], toValue(a.assigned()));
         return Variant();
     }},
    {u"CompareMode", Access::ReadWrite, 0, 0,
     [](Dictionary& d, InvokeKind kind, Args& a) {
         if (kind != InvokeKind::Let)
             return Variant(static_cast<std::int32_t>(d.compareMode_));
         const std::int32_t mode = toLong(a.assigned());
         // The mode decides how existing keys were indexed: only an empty dictionary may
         // change it.
         if (mode < 0 || d.live_ != 0)
             raiseError(errors::kInvalidCall);
         d.compareMode_ = mode;
         return Variant();
     }},
};

std::span<const Member<Dictionary>> Dictionary::Members() {
    return kMembers;
}

}  // namespace kestrune::vbscript::lib
