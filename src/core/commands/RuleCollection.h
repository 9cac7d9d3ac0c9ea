#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "core/commands/RuleInterfaces.h"
#include "core/commands/RuleItems.h"

namespace kestrune {

class CommandSession;

// "Subscript out of range", for an index that names no entry.
inline constexpr std::int32_t kSubscriptOutOfRange = errors::kSubscriptOutOfRange;

// The ordered collection all three rule kinds share. Items are held by shared pointers so that an
// item stays alive while its own command runs, even if that command removes it.
//
// Lookup by name goes through an index of names to positions, so that loading a file of
// thousands of rules (each Add looks its name up first) is not quadratic. Names are not unique:
// writing an item's name may give two items the same one, and then the first position counts.
// Every change of names or positions keeps the index in step: Add, Remove, Swap here, and name
// writes through the items, which report to their collection.
template <class ItemT>
class RuleCollection : public ICollection, private RuleNameObserver {
public:
    RuleCollection() = default;
    // The items point back at their collection.
    RuleCollection(const RuleCollection&) = delete;
    RuleCollection& operator=(const RuleCollection&) = delete;
    ~RuleCollection() override {
        for (const auto& item : items_)
            item->SetNameObserver(nullptr);
    }

    void Add(const std::string& Name, const std::string& Pattern, const std::string& Command,
             bool caseSensitive, bool enabled, bool simple) override {
        std::int32_t at = findName(Name);
        if (at < 0) {
            at = Count();
            items_.push_back(std::make_shared<ItemT>());
            names_[items_.back()->Name()].push_back(at);
            items_.back()->SetNameObserver(this);
            RuleItem::NoteRulesChanged();
        }
        std::shared_ptr<ItemT> item = items_[static_cast<std::size_t>(at)];
        item->SetEnabled(enabled);
        item->SetCaseSensitive(caseSensitive);
        item->SetName(Name);
        // The simple flag is proved with the old pattern; should that combination be rejected,
        // the flag is tried again with the new pattern below, so only the pattern can fail. An
        // unchanged flag would only prove the expression in force again, which the command
        // written next makes irrelevant (it too marks the rule edited).
        if (item->Simple() != simple) {
            try {
                item->SetSimple(simple);
            } catch (const Error&) {
            }
        }
        item->SetCommand(Command);
        item->SetPattern(Pattern);
        if (item->Simple() != simple)
            item->SetSimple(simple);
    }

    void Remove(const CollectionIndex& Index) override {
        const auto at = static_cast<std::int32_t>(position(Index));
        const std::shared_ptr<ItemT> item = items_[static_cast<std::size_t>(at)];
        unindex(item->Name(), at);
        item->SetNameObserver(nullptr);
        items_.erase(items_.begin() + at);
        for (auto& entry : names_)
            for (std::int32_t& p : entry.second)
                if (p > at)
                    --p;
        RuleItem::NoteRulesChanged();
    }

    ItemT& Item(const CollectionIndex& Index) override { return *items_[position(Index)]; }
    const ItemT& Item(const CollectionIndex& Index) const { return *items_[position(Index)]; }

    std::int32_t GetIndex(const CollectionIndex& Index) const override {
        if (Index.IsPosition()) {
            std::int32_t n = Index.Position();
            return n >= 0 && n < Count() ? n : -1;
        }
        if (Index.IsName())
            return findName(Index.Name());
        return -1;
    }

    std::int32_t Count() const override { return static_cast<std::int32_t>(items_.size()); }
    // Whether an enabled item has a pattern, so that text passing the collection is searched.
    bool AnyEnabledPattern() const {
        return std::any_of(items_.begin(), items_.end(), [](const std::shared_ptr<ItemT>& item) {
            return item->Enabled() && !item->Pattern().empty();
        });
    }

    void Swap(const CollectionIndex& Index1, const CollectionIndex& Index2) override {
        const auto a = static_cast<std::int32_t>(position(Index1));
        const auto b = static_cast<std::int32_t>(position(Index2));
        const std::string& nameA = items_[static_cast<std::size_t>(a)]->Name();
        const std::string& nameB = items_[static_cast<std::size_t>(b)]->Name();
        // Two items of the same name share one entry, which holds both positions either way.
        if (nameA != nameB) {
            replacePosition(nameA, a, b);
            replacePosition(nameB, b, a);
        }
        std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
        RuleItem::NoteRulesChanged();
    }

    void Init(CommandSession& CommandSession) { session_ = &CommandSession; }

protected:
    virtual const char* ClassName() const = 0;

    std::size_t position(const CollectionIndex& Index) const {
        std::int32_t at = GetIndex(Index);
        if (at < 0)
            throw Error::Standard(kSubscriptOutOfRange, ClassName());
        return static_cast<std::size_t>(at);
    }

    CommandSession* session_ = nullptr;
    std::vector<std::shared_ptr<ItemT>> items_;

private:
    std::int32_t findName(const std::string& name) const {
        auto it = names_.find(name);
        if (it == names_.end())
            return -1;
        return *std::min_element(it->second.begin(), it->second.end());
    }

    void unindex(const std::string& name, std::int32_t at) {
        auto it = names_.find(name);
        if (it == names_.end())
            return;
        std::vector<std::int32_t>& positions = it->second;
        positions.erase(std::remove(positions.begin(), positions.end(), at), positions.end());
        if (positions.empty())
            names_.erase(it);
    }

    void replacePosition(const std::string& name, std::int32_t from, std::int32_t to) {
        auto it = names_.find(name);
        if (it != names_.end())
            std::replace(it->second.begin(), it->second.end(), from, to);
    }

    void NameChanged(const RuleItem& item, const std::string& oldName) override {
        auto it = names_.find(oldName);
        if (it == names_.end())
            return;
        for (std::int32_t p : it->second) {
            if (items_[static_cast<std::size_t>(p)].get() == &item) {
                unindex(oldName, p);
                names_[item.Name()].push_back(p);
                return;
            }
        }
    }

    // Name to the positions of the items that carry it; one position unless names were written
    // to be the same.
    std::unordered_map<std::string, std::vector<std::int32_t>> names_;
};

}  // namespace kestrune
