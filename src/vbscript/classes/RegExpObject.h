#pragma once
// The RegExp class and its Matches, Match and SubMatches objects, on the shared regular
// expression service (UTF-16 form, so offsets are in the script's own characters).

#include <memory>

#include "base/regex/RegexService.h"
#include "vbscript/Dispatch.h"

namespace kestrune::vbscript::lib {

class RegExpObject : public Dispatch {
public:
    DispId memberId(std::u16string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, Args& args) override;
    std::u16string typeName() const override { return u"IRegExp2"; }

private:
    regex::RegExp16 regex_;
};

class MatchObject : public Dispatch {
public:
    explicit MatchObject(regex::Match16 match) : match_(std::move(match)) {}
    DispId memberId(std::u16string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, Args& args) override;
    std::u16string typeName() const override { return u"IMatch2"; }

private:
    regex::Match16 match_;
};

// Matches and SubMatches: a fixed list with Count, a default Item and For Each.
class ItemList : public Dispatch {
public:
    ItemList(std::vector<Variant> items, std::u16string typeName)
        : items_(std::move(items)), typeName_(std::move(typeName)) {}
    DispId memberId(std::u16string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, Args& args) override;
    std::u16string typeName() const override { return typeName_; }
    std::vector<Variant> enumerate() override { return items_; }

private:
    std::vector<Variant> items_;
    std::u16string typeName_;
};

}  // namespace kestrune::vbscript::lib
