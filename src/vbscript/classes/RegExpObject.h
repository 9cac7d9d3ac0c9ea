#pragma once
// The RegExp class and its Matches, Match and SubMatches objects, on the shared regular
// expression service (UTF-16 form, so offsets are in the script's own characters).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/regex/RegexService.h"
#include "vbscript/Dispatch.h"

namespace kestrune::vbscript::lib {

class RegExpObject : public TableObject<RegExpObject> {
public:
    static constexpr std::u16string_view kTypeName = u"IRegExp2";
    static constexpr std::u16string_view kDefault = u"";
    static std::span<const Member<RegExpObject>> Members();
    // A pattern the service rejects is VBScript's 5017, whichever member meets it.
    template <class F>
    static Variant guard(F&& body) {
        try {
            return body();
        } catch (const regex::RegexError&) {
            raiseError(errors::kRegexSyntax);
        }
    }

private:
    static const Member<RegExpObject> kMembers[];
    regex::RegExp16 regex_;
};

class MatchObject : public TableObject<MatchObject> {
public:
    static constexpr std::u16string_view kTypeName = u"IMatch2";
    static constexpr std::u16string_view kDefault = u"Value";
    static std::span<const Member<MatchObject>> Members();
    explicit MatchObject(regex::Match16 match) : match_(std::move(match)) {}

private:
    static const Member<MatchObject> kMembers[];
    regex::Match16 match_;
};

// Matches and SubMatches: a fixed list with Count, a default Item and For Each.
enum class ListKind : std::uint8_t { Matches, SubMatches };

template <ListKind Kind>
class ItemList : public TableObject<ItemList<Kind>> {
public:
    static constexpr std::u16string_view kTypeName =
        Kind == ListKind::Matches ? u"IMatchCollection2" : u"ISubMatches";
    static constexpr std::u16string_view kDefault = u"Item";
    static std::span<const Member<ItemList>> Members();
    explicit ItemList(std::vector<Variant> items) : items_(std::move(items)) {}
    std::vector<Variant> enumerate() override { return items_; }
    const std::vector<Variant>& items() const { return items_; }

private:
    std::vector<Variant> items_;
};

using MatchList = ItemList<ListKind::Matches>;
using SubMatchList = ItemList<ListKind::SubMatches>;

}  // namespace kestrune::vbscript::lib
