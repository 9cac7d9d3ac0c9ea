#pragma once
// What the script objects of the core's collections (the rule collections, the timers) and their
// items have in common: the member-table object that turns core failures into script errors,
// properties of an item read and assigned through its accessor, the lookup that keeps an item
// object naming its own item, and the members every collection has.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scripting/ObjectModel.h"
#include "core/scripting/ScriptValues.h"
#include "core/session/Session.h"
#include "vbscript/Dispatch.h"

namespace kestrune::scripting {

// The engine's member-table object, with the core's failures (kestrune::Error and the rest)
// turned into script errors wherever a member runs.
template <class Self>
class TableObject : public vbscript::TableObject<Self> {
public:
    template <class F>
    static vbscript::Variant guard(F&& body) {
        return Guarded(std::forward<F>(body));
    }
};

[[noreturn]] inline void RaiseGone(std::u16string_view what) {
    vbscript::raiseError(vbscript::errors::kObjectRequired, std::u16string(what));
}

inline Session& LiveSession(const SessionLink& link) {
    if (!link.session)
        RaiseGone(u"The session of this object has been closed");
    return *link.session;
}

// A property of plain data: reads as `get()`, assigns through `set(value)`.
template <class Get, class Set>
vbscript::Variant Property(vbscript::InvokeKind kind, const vbscript::Args& a, Get get, Set set) {
    if (vbscript::assigning(kind)) {
        set(a.assigned());
        return {};
    }
    return get();
}

// Text and flag properties of the item an object's `item()` finds.
template <class Obj, auto Getter, auto Setter>
vbscript::Variant TextItemProperty(Obj& o, vbscript::InvokeKind k, vbscript::Args& a) {
    return Property(
        k, a, [&] { return TextValue((o.item().*Getter)()); },
        [&](const vbscript::Variant& v) { (o.item().*Setter)(TextOf(v)); });
}

template <class Obj, auto Getter, auto Setter>
vbscript::Variant FlagItemProperty(Obj& o, vbscript::InvokeKind k, vbscript::Args& a) {
    return Property(
        k, a, [&] { return vbscript::Variant((o.item().*Getter)()); },
        [&](const vbscript::Variant& v) { (o.item().*Setter)(vbscript::toBool(v)); });
}

// The item at `address` in `items`, found by identity so that an item object keeps naming the
// same item while others are added, removed or swapped. `alive` is whether the item's weak
// handle still lives: while it does, no newcomer can take the item's memory, so the address
// comparison cannot mistake another item for it. Raises `gone` once the item has been removed.
template <class Items, class Item>
auto& LiveItem(Items& items, const Item* address, bool alive, std::u16string_view gone) {
    if (alive) {
        for (std::int32_t i = 0; i < items.Count(); ++i) {
            auto& candidate = items.Item(i);
            if (&candidate == address)
                return candidate;
        }
    }
    RaiseGone(gone);
}

// A collection object: Self gives `items()` (the live collection) and `itemObject(index)` (the
// script object of one item); enumeration (For Each) and the default member come from here.
template <class Self>
class CollectionObject : public TableObject<Self> {
public:
    static constexpr std::u16string_view kDefault = u"Item";

    std::vector<vbscript::Variant> enumerate() override {
        return Guarded([&] {
            Self& self = static_cast<Self&>(*this);
            std::vector<vbscript::Variant> items;
            for (std::int32_t i = 0; i < self.items().Count(); ++i)
                items.push_back(self.itemObject(i));
            return items;
        });
    }
};

// A collection's member table: its own Add, then Remove, Item, GetIndex, Count and Swap.
template <class C>
std::array<vbscript::Member<C>, 6> CollectionMembers(vbscript::Member<C> add) {
    using vbscript::Access;
    using vbscript::Args;
    using vbscript::InvokeKind;
    using vbscript::Variant;
    return {{
        add,
        {u"Remove", Access::Method, 1, 1,
         [](C& c, InvokeKind, Args& a) {
             c.items().Remove(ToCollectionIndex(a[0]));
             return Variant();
         }},
        {u"Item", Access::ReadOnly, 1, 1,
         [](C& c, InvokeKind, Args& a) { return c.itemObject(ToCollectionIndex(a[0])); }},
        {u"GetIndex", Access::Method, 1, 1,
         [](C& c, InvokeKind, Args& a) {
             return Variant(c.items().GetIndex(ToCollectionIndex(a[0])));
         }},
        {u"Count", Access::ReadOnly, 0, 0,
         [](C& c, InvokeKind, Args&) { return Variant(c.items().Count()); }},
        {u"Swap", Access::Method, 2, 2,
         [](C& c, InvokeKind, Args& a) {
             c.items().Swap(ToCollectionIndex(a[0]), ToCollectionIndex(a[1]));
             return Variant();
         }},
    }};
}

}  // namespace kestrune::scripting
