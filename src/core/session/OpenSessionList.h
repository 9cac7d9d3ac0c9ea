#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune {

class Session;

// The open sessions in the order they were created: the main window's `Sessions`, which scripts
// reach as Application.Sessions (TypeName "SessionCollection", error source
// "SessionCollection.Item" and "SessionCollection.Remove"). It refers to the sessions without
// owning them; a session window removes itself when it closes.
class OpenSessionList {
public:
    void Add(Session* session);
    // Each resolves its index through GetIndex; one that resolves to -1 changes nothing.
    void Remove(std::int32_t index);
    void Remove(std::string_view sessionName) { Remove(GetIndex(sessionName)); }
    void Remove(const Session* session) { Remove(GetIndex(session)); }

    // Raise "Subscript out of range" (9) for a position outside 0..Count-1.
    Session* Item(std::int32_t index) const;
    void SetItem(std::int32_t index, Session* session);

    std::int32_t GetIndex(std::int32_t index) const { return index; }
    // The first session whose SessionName equals the text, letter case ignored; -1 if none.
    std::int32_t GetIndex(std::string_view sessionName) const;
    std::int32_t GetIndex(const Session* session) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

private:
    std::size_t checked(std::int32_t index, const char* source) const;

    std::vector<Session*> items_;
};

}  // namespace kestrune
