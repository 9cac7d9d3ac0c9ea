#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

// Commands bound to a key and modifier state (1 Shift, 2 Ctrl, 4 Alt, added together), with the
// platform's virtual-key codes. Every operation that names a binding takes KeyCode and Shift:
// normally the pair itself, but with Shift -1 KeyCode is the binding's position. A pair that names
// no binding makes the item operations throw kestrune::Error 9 ("Subscript out of range").
class KeyBindingCollection {
public:
    static constexpr std::int16_t kByPosition = -1;

    // Updates the binding the pair names, or appends one.
    void Add(std::int16_t KeyCode, std::int16_t Shift, const std::string& Command);
    void Remove(std::int16_t KeyCode, std::int16_t Shift);

    std::string ItemCommand(std::int16_t KeyCode, std::int16_t Shift) const;
    void SetItemCommand(std::int16_t KeyCode, std::int16_t Shift, const std::string& value);
    std::int16_t ItemKeyCode(std::int16_t KeyCode, std::int16_t Shift) const;
    void SetItemKeyCode(std::int16_t KeyCode, std::int16_t Shift, std::int16_t value);
    std::int16_t ItemShift(std::int16_t KeyCode, std::int16_t Shift) const;
    void SetItemShift(std::int16_t KeyCode, std::int16_t Shift, std::int16_t value);

    // "Ctrl+A", "Shift+F12", "Numpad 1", "[13]": the display name; needs no binding.
    static std::string GetKeyCombination(std::int16_t KeyCode, std::int16_t Shift);
    std::string ItemKeyCombination(std::int16_t KeyCode, std::int16_t Shift) const;

    // KeyCode itself when Shift is -1; else the first binding with that key and shift, or -1.
    std::int32_t GetIndex(std::int16_t KeyCode, std::int16_t Shift) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(bindings_.size()); }

    // All bindings as one property-bag block ("Count", "KeyCode<i>", "Shift<i>", "Cmd<i>").
    std::vector<std::uint8_t> State() const;
    // Replaces every binding by those of the block; a malformed block throws kestrune::Error and
    // leaves the bindings as they were.
    void SetState(const std::vector<std::uint8_t>& Buf);

    bool operator==(const KeyBindingCollection&) const = default;

private:
    struct Binding {
        std::int16_t keyCode = 0;
        std::int16_t shift = 0;
        std::string command;
        bool operator==(const Binding&) const = default;
    };
    std::size_t position(std::int16_t KeyCode, std::int16_t Shift) const;

    std::vector<Binding> bindings_;
};

}  // namespace kestrune
