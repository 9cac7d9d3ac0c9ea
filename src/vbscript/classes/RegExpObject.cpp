#include "vbscript/classes/RegExpObject.h"

namespace kestrune::vbscript::lib {
namespace {

Variant matchesOf(const regex::MatchCollection16& matches) {
    std::vector<Variant> items;
    items.reserve(matches.Count());
    for (const regex::Match16& m : matches) {
        items.emplace_back(Ref<Dispatch>(makeRef<MatchObject>(m)));
    }
    return Variant(Ref<Dispatch>(makeRef<MatchList>(std::move(items))));
}

// A flag property of the expression: reads as `get`, assigns through `set`.
template <bool (regex::RegExp16::*Get)() const, void (regex::RegExp16::*Set)(bool)>
Variant flag(regex::RegExp16& regex, InvokeKind kind, const Args& args) {
    if (!assigning(kind))
        return Variant((regex.*Get)());
    (regex.*Set)(toBool(args.assigned()));
    return {};
}

template <ListKind Kind>
const Member<ItemList<Kind>> kListMembers[] = {
    {u"Item", Access::ReadOnly, 1, 1,
     [](ItemList<Kind>& list, InvokeKind, Args& a) {
         const std::int32_t index = toLong(a[0]);
         if (index < 0 || static_cast<std::size_t>(index) >= list.items().size())
             raiseError(errors::kInvalidCall);
         return list.items()[static_cast<std::size_t>(index)];
     }},
    {u"Count", Access::ReadOnly, 0, 0,
     [](ItemList<Kind>& list, InvokeKind, Args&) {
         return Variant(static_cast<std::int32_t>(list.items().size()));
     }},
};

}  // namespace

const Member<RegExpObject> RegExpObject::kMembers[] = {
    {u"Pattern", Access::ReadWrite, 0, 0,
     [](RegExpObject& r, InvokeKind kind, Args& a) {
         if (!assigning(kind))
             return Variant(r.regex_.Pattern());
         r.regex_.SetPattern(toString(a.assigned()));
         return Variant();
     }},
    {u"IgnoreCase", Access::ReadWrite, 0, 0,
     [](RegExpObject& r, InvokeKind kind, Args& a) {
         return flag<&regex::RegExp16::IgnoreCase, &regex::RegExp16::SetIgnoreCase>(r.regex_, kind,
                                                                                    a);
     }},
    {u"Global", Access::ReadWrite, 0, 0,
     [](RegExpObject& r, InvokeKind kind, Args& a) {
         return flag<&regex::RegExp16::Global, &regex::RegExp16::SetGlobal>(r.regex_, kind, a);
     }},
    {u"Multiline", Access::ReadWrite, 0, 0,
     [](RegExpObject& r, InvokeKind kind, Args& a) {
         return flag<&regex::RegExp16::Multiline, &regex::RegExp16::SetMultiline>(r.regex_, kind,
                                                                                  a);
     }},
    {u"Execute", Access::Method, 1, 1,
     [](RegExpObject& r, InvokeKind, Args& a) {
         return matchesOf(r.regex_.Execute(toString(a[0])));
     }},
    {u"Test", Access::Method, 1, 1,
     [](RegExpObject& r, InvokeKind, Args& a) { return Variant(r.regex_.Test(toString(a[0]))); }},
    {u"Replace", Access::Method, 2, 2,
     [](RegExpObject& r, InvokeKind, Args& a) {
         // The replacement converts as a number would: True inserts "-1".
         const Variant& with = a[1];
         const std::u16string text = with.type() == VarType::Boolean
                                         ? std::u16string(with.asBool() ? u"-1" : u"0")
                                         : toString(with);
         return Variant(r.regex_.Replace(toString(a[0]), text));
     }},
};

std::span<const Member<RegExpObject>> RegExpObject::Members() {
    return kMembers;
}

const Member<MatchObject> MatchObject::kMembers[] = {
    {u"Value", Access::ReadOnly, 0, 0,
     [](MatchObject& m, InvokeKind, Args&) { return Variant(m.match_.Value); }},
    {u"FirstIndex", Access::ReadOnly, 0, 0,
     [](MatchObject& m, InvokeKind, Args&) {
         return Variant(static_cast<std::int32_t>(m.match_.FirstIndex));
     }},
    {u"Length", Access::ReadOnly, 0, 0,
     [](MatchObject& m, InvokeKind, Args&) {
         return Variant(static_cast<std::int32_t>(m.match_.Length));
     }},
    // A group that took no part in the match is Empty, unlike one that matched "".
    {u"SubMatches", Access::ReadOnly, 0, 0,
     [](MatchObject& m, InvokeKind, Args&) {
         std::vector<Variant> items;
         for (const auto& group : m.match_.SubMatches) {
             items.push_back(group ? Variant(*group) : Variant());
         }
         return Variant(Ref<Dispatch>(makeRef<SubMatchList>(std::move(items))));
     }},
};

std::span<const Member<MatchObject>> MatchObject::Members() {
    return kMembers;
}

template <ListKind Kind>
std::span<const Member<ItemList<Kind>>> ItemList<Kind>::Members() {
    return kListMembers<Kind>;
}

template class ItemList<ListKind::Matches>;
template class ItemList<ListKind::SubMatches>;

}  // namespace kestrune::vbscript::lib
