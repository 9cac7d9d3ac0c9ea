#pragma once

#include <cstdint>
#include <string>

#include "core/commands/CollectionIndex.h"

namespace kestrune {

// One text rule (alias, action or substitute) as the rule organizer and the session file see it.
class ICollectionItem {
public:
    virtual ~ICollectionItem() = default;

    virtual const std::string& Name() const = 0;
    virtual void SetName(const std::string& value) = 0;
    // The pattern as the player wrote it. Writing it proves the new pattern first; a rejected one
    // keeps the old pattern in force and throws kestrune::Error 0x8004000A.
    virtual const std::string& Pattern() const = 0;
    virtual void SetPattern(const std::string& value) = 0;
    // Lines separated by CR LF; writing normalizes the line breaks.
    virtual const std::string& Command() const = 0;
    virtual void SetCommand(const std::string& value) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual bool CaseSensitive() const = 0;
    virtual void SetCaseSensitive(bool value) = 0;
    // Like SetPattern, a rejected combination throws 0x8004000A and changes nothing.
    virtual bool Simple() const = 0;
    virtual void SetSimple(bool value) = 0;
};

// An ordered collection of rules; position 0 has the highest priority. An index that names no
// item makes Item, Remove and Swap throw kestrune::Error 9 ("Subscript out of range").
class ICollection {
public:
    virtual ~ICollection() = default;

    // Updates the item of that name in place (it keeps its priority) or appends a new one; the
    // pattern is written last, so a rejected pattern leaves the other values written.
    virtual void Add(const std::string& Name, const std::string& Pattern,
                     const std::string& Command, bool caseSensitive, bool enabled, bool simple) = 0;
    virtual void Remove(const CollectionIndex& Index) = 0;
    virtual ICollectionItem& Item(const CollectionIndex& Index) = 0;
    // A position below Count, or the first item whose Name equals the text exactly; else -1.
    virtual std::int32_t GetIndex(const CollectionIndex& Index) const = 0;
    virtual std::int32_t Count() const = 0;
    virtual void Swap(const CollectionIndex& Index1, const CollectionIndex& Index2) = 0;
};

}  // namespace kestrune
