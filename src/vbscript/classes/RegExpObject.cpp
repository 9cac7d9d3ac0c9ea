#include "vbscript/classes/RegExpObject.h"

#include "vbscript/classes/Members.h"

namespace kestrune::vbscript::lib {
namespace {

enum RegExpMember : DispId {
    kPattern = 1,
    kIgnoreCase,
    kGlobal,
    kMultiline,
    kExecute,
    kTest,
    kReplace
};

constexpr MemberRow kRegExpMembers[] = {
    {u"Pattern", kPattern},     {u"IgnoreCase", kIgnoreCase}, {u"Global", kGlobal},
    {u"Multiline", kMultiline}, {u"Execute", kExecute},       {u"Test", kTest},
    {u"Replace", kReplace},
};

enum MatchMember : DispId { kValue = kDefaultMember, kFirstIndex, kLength, kSubMatches };

constexpr MemberRow kMatchMembers[] = {
    {u"Value", kValue},
    {u"FirstIndex", kFirstIndex},
    {u"Length", kLength},
    {u"SubMatches", kSubMatches},
};

enum ListMember : DispId { kItem = kDefaultMember, kCount };

constexpr MemberRow kListMembers[] = {{u"Item", kItem}, {u"Count", kCount}};

[[noreturn]] void rejectedPattern() {
    raiseError(errors::kRegexSyntax);
}

bool isSetter(InvokeKind kind) {
    return kind == InvokeKind::Let || kind == InvokeKind::Set;
}

Variant matchesOf(const regex::MatchCollection16& matches) {
    std::vector<Variant> items;
    items.reserve(matches.Count());
    for (const regex::Match16& m : matches) {
        items.emplace_back(Ref<Dispatch>(makeRef<MatchObject>(m)));
    }
    return Variant(Ref<Dispatch>(makeRef<ItemList>(std::move(items), u"IMatchCollection2")));
}

}  // namespace

DispId RegExpObject::memberId(std::u16string_view name) {
    return findMember(kRegExpMembers, name);
}

Variant RegExpObject::invoke(DispId id, InvokeKind kind, Args& args) {
    auto flag = [&](bool current, void (regex::RegExp16::*set)(bool)) -> Variant {
        checkArgCount(args, 0, 0);
        if (!isSetter(kind))
            return Variant(current);
        (regex_.*set)(toBool(args.assigned()));
        return {};
    };
    try {
        switch (id) {
            case kPattern:
                checkArgCount(args, 0, 0);
                if (!isSetter(kind))
                    return Variant(regex_.Pattern());
                regex_.SetPattern(toString(args.assigned()));
                return {};
            case kIgnoreCase:
                return flag(regex_.IgnoreCase(), &regex::RegExp16::SetIgnoreCase);
            case kGlobal:
                return flag(regex_.Global(), &regex::RegExp16::SetGlobal);
            case kMultiline:
                return flag(regex_.Multiline(), &regex::RegExp16::SetMultiline);
            case kExecute:
                checkArgCount(args, 1, 1);
                return matchesOf(regex_.Execute(toString(args[0])));
            case kTest:
                checkArgCount(args, 1, 1);
                return Variant(regex_.Test(toString(args[0])));
            case kReplace:
                checkArgCount(args, 2, 2);
                return Variant(regex_.Replace(toString(args[0]), toString(args[1])));
            default:
                raiseError(errors::kNoSuchMember);
        }
    } catch (const regex::RegexError&) {
        rejectedPattern();
    }
}

DispId MatchObject::memberId(std::u16string_view name) {
    return findMember(kMatchMembers, name);
}

Variant MatchObject::invoke(DispId id, InvokeKind kind, Args& args) {
    readOnly(kind);
    // `m.SubMatches(1)` passes its index to the collection's default member, Item.
    if (id != kSubMatches)
        checkArgCount(args, 0, 0);
    switch (id) {
        case kValue:
            return Variant(match_.Value);
        case kFirstIndex:
            return Variant(static_cast<std::int32_t>(match_.FirstIndex));
        case kLength:
            return Variant(static_cast<std::int32_t>(match_.Length));
        case kSubMatches: {
            // A group that took no part in the match is Empty, unlike one that matched "".
            std::vector<Variant> items;
            for (const auto& group : match_.SubMatches) {
                items.push_back(group ? Variant(*group) : Variant());
            }
            Ref<ItemList> list = makeRef<ItemList>(std::move(items), u"ISubMatches");
            if (args.empty())
                return Variant(Ref<Dispatch>(list));
            return list->invoke(kDefaultMember, kind, args);
        }
        default:
            raiseError(errors::kNoSuchMember);
    }
}

DispId ItemList::memberId(std::u16string_view name) {
    return findMember(kListMembers, name);
}

Variant ItemList::invoke(DispId id, InvokeKind kind, Args& args) {
    readOnly(kind);
    switch (id) {
        case kItem: {
            checkArgCount(args, 1, 1);
            std::int32_t index = toLong(args[0]);
            if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
                raiseError(errors::kInvalidCall);
            }
            return items_[static_cast<std::size_t>(index)];
        }
        case kCount:
            checkArgCount(args, 0, 0);
            return Variant(static_cast<std::int32_t>(items_.size()));
        default:
            raiseError(errors::kNoSuchMember);
    }
}

}  // namespace kestrune::vbscript::lib
