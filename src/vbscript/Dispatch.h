#pragma once
// Dispatch: the one interface through which scripts reach every object — host objects, the
// built-in classes (RegExp, Dictionary, ...) and instances of script classes alike.
//
// How to implement an object: one row per member in a table, looked up case-insensitively, with
// its access and argument counts checked in one place (TableObject, below):
//   class Counter : public TableObject<Counter> {
//   public:
//       static constexpr std::u16string_view kTypeName = u"Counter";  // what TypeName() says
//       static constexpr std::u16string_view kDefault = u"Value";      // u"" for none
//       static std::span<const Member<Counter>> Members();
//       std::int32_t value = 0;
//   };
//   const Member<Counter> kCounterMembers[] = {
//       {u"Value", Access::ReadWrite, 0, 0, [](Counter& c, InvokeKind kind, Args& a) {
//            if (!assigning(kind)) return Variant(c.value);
//            c.value = toLong(a.assigned());
//            return Variant();
//        }},
//       {u"Add", Access::Method, 1, 1, [](Counter& c, InvokeKind, Args& a) {
//            c.value += toLong(a[0]);
//            return Variant();
//        }},
//   };
//   std::span<const Member<Counter>> Counter::Members() { return kCounterMembers; }
//   Ref<Dispatch> obj = makeRef<Counter>();  Variant v = obj;
//
// An object that needs more (script class instances, GetRef's procedures) implements memberId
// and invoke itself.
//
// Ids are the object's own; the engine may cache an id for a call site and reuse it for the
// same object, so an id must stay valid for the object's lifetime. Id 0 is the default member
// (used for `x = obj`, `obj(1)`, `obj = 5`); an object without one raises 438 for it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vbscript/Errors.h"
#include "vbscript/Variant.h"

namespace kestrune::vbscript {

using DispId = std::int32_t;
inline constexpr DispId kDefaultMember = 0;
inline constexpr DispId kUnknownMember = -1;

enum class InvokeKind : std::uint8_t {
    Get,   // a value is wanted: property get, or a method call whose result is used
    Call,  // a statement call (`obj.Method a, b` or `Call obj.Method(a)`): the result is dropped
    Let,   // `obj.Prop(args) = value`: the value is args.assigned()
    Set,   // `Set obj.Prop(args) = object`: the value is args.assigned()
};

// The arguments of one call. Each item is either a value or a ByRef reference to the caller's
// variable: operator[] reads through the reference, ref() gives the variable to write back.
// Omitted arguments in the middle of a list (`MsgBox "x", , "title"`) are Variant::missing().
// For Let/Set the assigned value is an extra last item, not counted by size().
class Args {
public:
    Args() = default;
    Args(Variant* items, std::size_t count, bool hasAssigned = false) noexcept
        : items_(items),
          count_(hasAssigned && count > 0 ? count - 1 : count),
          assigned_(hasAssigned) {}

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // True when argument i was given and not omitted.
    bool has(std::size_t i) const noexcept { return i < count_ && !items_[i].deref().isMissing(); }
    const Variant& operator[](std::size_t i) const noexcept { return items_[i].deref(); }
    // The variable behind argument i (the caller's when passed ByRef, else the temporary).
    Variant& ref(std::size_t i) noexcept { return items_[i].deref(); }
    bool byRef(std::size_t i) const noexcept { return items_[i].isRef(); }
    const Variant& assigned() const noexcept { return items_[count_].deref(); }
    bool hasAssigned() const noexcept { return assigned_; }
    // The raw items (ByRef references included), e.g. to forward them to another call.
    Variant* data() const noexcept { return items_; }

private:
    Variant* items_ = nullptr;
    std::size_t count_ = 0;
    bool assigned_ = false;
};

// Raises 450 ("Wrong number of arguments or invalid property assignment") unless
// minArgs <= args.size() <= maxArgs.
void checkArgCount(const Args& args, std::size_t minArgs, std::size_t maxArgs);

class Dispatch : public RefCounted {
public:
    virtual DispId memberId(std::u16string_view name) = 0;
    virtual Variant invoke(DispId id, InvokeKind kind, Args& args) = 0;
    // TypeName() of the object (the class name, e.g. "Dictionary", "IRegExp2", "MyClass").
    virtual std::u16string typeName() const { return u"Object"; }
    // The items For Each visits, in order; the default raises 451 "Object not a collection".
    virtual std::vector<Variant> enumerate() { raiseError(errors::kNotACollection); }
};

// ---- Member tables ---------------------------------------------------------------------------

enum class Access : std::uint8_t {
    Method,    // called; assigning it is 450
    ReadOnly,  // a property that only reads; assigning it is 450
    ReadWrite  // Let (or Set) assigns it; the value is args.assigned()
};

inline bool assigning(InvokeKind kind) noexcept {
    return kind == InvokeKind::Let || kind == InvokeKind::Set;
}

// One member of Self: its script name, access and argument counts (index arguments for
// properties; the value of a Let is not counted), and the function that serves it.
template <class Self>
struct Member {
    std::u16string_view name;
    Access access;
    std::uint8_t minArgs;
    std::uint8_t maxArgs;
    Variant (*handler)(Self& self, InvokeKind kind, Args& args);
};

// The position of the row named `name` (letter case ignored), or -1.
template <class Self>
std::ptrdiff_t findRow(std::span<const Member<Self>> rows, std::u16string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (namesEqual(rows[i].name, name))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// A Dispatch served by Self's member table (Self::Members()). Member ids are row positions + 1;
// the default member (Self::kDefault, empty for none) runs through its own row.
template <class Self>
class TableObject : public Dispatch {
public:
    DispId memberId(std::u16string_view name) override { return idOf(name); }

    Variant invoke(DispId id, InvokeKind kind, Args& args) override {
        const std::span<const Member<Self>> rows = Self::Members();
        if (id == kDefaultMember)
            id = defaultId();
        if (id < 1 || static_cast<std::size_t>(id) > rows.size())
            raiseError(errors::kNoSuchMember);
        const Member<Self>& row = rows[static_cast<std::size_t>(id - 1)];
        if (assigning(kind) && row.access != Access::ReadWrite)
            raiseError(errors::kWrongArguments);
        Self& self = static_cast<Self&>(*this);
        // `Session.CmdHandler.Aliases(0)`, `m.SubMatches(1)`: arguments to a property that takes
        // none go to the default member of the object it returns, as automation objects do.
        if (row.access == Access::ReadOnly && row.maxArgs == 0 && !args.empty()) {
            Args none;
            const Variant value =
                Self::guard([&] { return row.handler(self, InvokeKind::Get, none); });
            if (!value.isObject() || value.isNothing())
                raiseError(errors::kWrongArguments);
            return value.asObject()->invoke(kDefaultMember, kind, args);
        }
        checkArgCount(args, row.minArgs, row.maxArgs);
        return Self::guard([&] { return row.handler(self, kind, args); });
    }

    std::u16string typeName() const override { return std::u16string(Self::kTypeName); }

    // Runs a handler. Self hides it (publicly) to turn failures of its own into script errors.
    template <class F>
    static Variant guard(F&& body) {
        return body();
    }

private:
    static DispId idOf(std::u16string_view name) {
        const std::ptrdiff_t row = findRow(Self::Members(), name);
        return row < 0 ? kUnknownMember : static_cast<DispId>(row + 1);
    }
    static DispId defaultId() {
        static const DispId id = Self::kDefault.empty() ? kUnknownMember : idOf(Self::kDefault);
        return id;
    }
};

// Convenience for hosts and built-ins: get, let or call a member by name on an object value
// (raises 424 when v is not an object, 91 for Nothing, 438 for an unknown member).
Variant getMember(const Variant& object, std::u16string_view name, std::vector<Variant> args = {});
void letMember(const Variant& object, std::u16string_view name, Variant value);
Variant callMember(const Variant& object, std::u16string_view name, std::vector<Variant> args = {});

}  // namespace kestrune::vbscript
