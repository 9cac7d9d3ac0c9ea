#include "core/commands/KeyBindingCollection.h"

#include <array>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "core/commands/RuleCollection.h"
#include "core/commands/ToolBox.h"
#include "core/util/PropertyBag.h"

namespace kestrune {

namespace {

struct NamedKey {
    std::int16_t code;
    const char* name;
};

constexpr std::array<NamedKey, 17> kNamedKeys = {{
    {145, "Scroll Lock"},
    {19, "Pause"},
    {27, "Escape"},
    {38, "Up"},
    {40, "Down"},
    {37, "Left"},
    {39, "Right"},
    {45, "Insert"},
    {46, "Delete"},
    {36, "Home"},
    {35, "End"},
    {33, "PageUp"},
    {34, "PageDown"},
    {107, "[+]"},
    {109, "[-]"},
    {106, "[*]"},
    {111, "[/]"},
}};

// Indexed by the shift mask 0..7 (1 Shift, 2 Ctrl, 4 Alt).
constexpr std::array<const char*, 8> kShiftPrefixes = {
    "", "Shift+", "Ctrl+", "Shift+Ctrl+", "Alt+", "Shift+Alt+", "Alt+Ctrl+", "Shift+Alt+Ctrl+",
};

std::string keyName(std::int16_t code) {
    if ((code >= 65 && code <= 90) || (code >= 48 && code <= 57) || code == 44)
        return std::string(1, static_cast<char>(code));
    // Built with append: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string.
    std::string name;
    if (code >= 96 && code <= 105) {
        name.append("Numpad ").append(std::to_string(code - 96));
    } else if (code >= 112 && code <= 123) {
        name.append("F").append(std::to_string(code - 111));
    } else {
        for (const auto& key : kNamedKeys)
            if (key.code == code)
                return key.name;
        name.append("[").append(std::to_string(code)).append("]");
    }
    return name;
}

std::int16_t toInt16(std::int64_t v) {
    if (v < INT16_MIN || v > INT16_MAX)
        throw Error(errors::kInvalidCall, "Invalid key bindings state: value out of range",
                    "KeyBindingCollection");
    return static_cast<std::int16_t>(v);
}

}  // namespace

std::string KeyBindingCollection::GetKeyCombination(std::int16_t KeyCode, std::int16_t Shift) {
    std::string prefix = Shift >= 0 && Shift < static_cast<std::int16_t>(kShiftPrefixes.size())
                             ? kShiftPrefixes[static_cast<std::size_t>(Shift)]
                             : "????+";
    prefix += keyName(KeyCode);
    return prefix;
}

std::int32_t KeyBindingCollection::GetIndex(std::int16_t KeyCode, std::int16_t Shift) const {
    if (Shift == kByPosition)
        return KeyCode;
    for (std::size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].shift == Shift && bindings_[i].keyCode == KeyCode)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::size_t KeyBindingCollection::position(std::int16_t KeyCode, std::int16_t Shift) const {
    std::int32_t at = GetIndex(KeyCode, Shift);
    if (at < 0 || at >= Count())
        throw Error::Standard(kSubscriptOutOfRange, "KeyBindingCollection");
    return static_cast<std::size_t>(at);
}

void KeyBindingCollection::Add(std::int16_t KeyCode, std::int16_t Shift,
                               const std::string& Command) {
    std::int32_t at = GetIndex(KeyCode, Shift);
    Binding* binding;
    const bool existing = at >= 0 && at < Count();
    if (existing) {
        binding = &bindings_[static_cast<std::size_t>(at)];
    } else {
        bindings_.emplace_back();
        binding = &bindings_.back();
    }
    // Addressed by position (Shift -1) the pair is no key: an existing binding keeps its key.
    if (!existing || Shift != kByPosition) {
        binding->keyCode = KeyCode;
        binding->shift = Shift;
    }
    binding->command = ToolBox::NormalizeLineBreaks(Command);
}

void KeyBindingCollection::Remove(std::int16_t KeyCode, std::int16_t Shift) {
    bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(position(KeyCode, Shift)));
}

std::string KeyBindingCollection::ItemCommand(std::int16_t KeyCode, std::int16_t Shift) const {
    return bindings_[position(KeyCode, Shift)].command;
}

void KeyBindingCollection::SetItemCommand(std::int16_t KeyCode, std::int16_t Shift,
                                          const std::string& value) {
    bindings_[position(KeyCode, Shift)].command = ToolBox::NormalizeLineBreaks(value);
}

std::int16_t KeyBindingCollection::ItemKeyCode(std::int16_t KeyCode, std::int16_t Shift) const {
    return bindings_[position(KeyCode, Shift)].keyCode;
}

void KeyBindingCollection::SetItemKeyCode(std::int16_t KeyCode, std::int16_t Shift,
                                          std::int16_t value) {
    bindings_[position(KeyCode, Shift)].keyCode = value;
}

std::int16_t KeyBindingCollection::ItemShift(std::int16_t KeyCode, std::int16_t Shift) const {
    return bindings_[position(KeyCode, Shift)].shift;
}

void KeyBindingCollection::SetItemShift(std::int16_t KeyCode, std::int16_t Shift,
                                        std::int16_t value) {
    bindings_[position(KeyCode, Shift)].shift = value;
}

std::string KeyBindingCollection::ItemKeyCombination(std::int16_t KeyCode,
                                                     std::int16_t Shift) const {
    const Binding& b = bindings_[position(KeyCode, Shift)];
    return GetKeyCombination(b.keyCode, b.shift);
}

std::vector<std::uint8_t> KeyBindingCollection::State() const {
    PropertyBag bag;
    bag.WriteInteger("Count", Count());
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const std::string n = std::to_string(i);
        bag.WriteInteger("KeyCode" + n, bindings_[i].keyCode);
        bag.WriteInteger("Shift" + n, bindings_[i].shift);
        bag.WriteString("Cmd" + n, bindings_[i].command);
    }
    return bag.Contents();
}

void KeyBindingCollection::SetState(const std::vector<std::uint8_t>& Buf) {
    PropertyBag bag = PropertyBag::FromContents(Buf);
    auto missing = [](const std::string& name) {
        return Error(errors::kInvalidCall, "Invalid key bindings state: no " + name,
                     "KeyBindingCollection");
    };
    auto count = bag.ReadInteger("Count");
    // Every binding takes three entries, so a count beyond the bag's size is a lie.
    if (!count || *count < 0 || static_cast<std::uint64_t>(*count) > bag.Count())
        throw missing("valid Count");
    std::vector<Binding> bindings;
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::string n = std::to_string(i);
        auto key = bag.ReadInteger("KeyCode" + n);
        auto shift = bag.ReadInteger("Shift" + n);
        auto cmd = bag.ReadString("Cmd" + n);
        if (!key)
            throw missing("KeyCode" + n);
        if (!shift)
            throw missing("Shift" + n);
        if (!cmd)
            throw missing("Cmd" + n);
        bindings.push_back({toInt16(*key), toInt16(*shift), ToolBox::NormalizeLineBreaks(*cmd)});
    }
    bindings_ = std::move(bindings);
}

}  // namespace kestrune
