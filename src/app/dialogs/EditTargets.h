#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/text/Encoding.h"

// The narrow views the editors have of the session they edit. Each dialog sees only what it
// changes; SessionEditTargets adapts the core's session, rule collections, key bindings, terminal
// and script modules to them. Texts are the core's UTF-8 strings; commands hold
// CR LF between lines. A rejected pattern throws kestrune::Error 0x8004000A.

namespace kestrune {

struct RuleFields {
    std::string name;
    std::string pattern;
    std::string command;
    bool enabled = true;
    bool caseSensitive = false;
    bool simple = false;
};

// One rule collection through ICollection/ICollectionItem; positions count from 0.
class RuleEditTarget {
public:
    virtual ~RuleEditTarget() = default;
    // The collection's class name ("AliasCollection", ...), which names the dialog.
    virtual std::string ClassName() const = 0;
    virtual std::int32_t Count() const = 0;
    virtual RuleFields Item(std::int32_t position) const = 0;
    virtual void SetEnabled(std::int32_t position, bool value) = 0;
    virtual void SetCaseSensitive(std::int32_t position, bool value) = 0;
    virtual void SetPattern(std::int32_t position, const std::string& value) = 0;
    virtual void SetName(std::int32_t position, const std::string& value) = 0;
    virtual void SetSimple(std::int32_t position, bool value) = 0;
    virtual void SetCommand(std::int32_t position, const std::string& value) = 0;
    // Updates the rule of that name, or appends one; the pattern is written last.
    virtual void Add(const RuleFields& rule) = 0;
    virtual void Remove(std::int32_t position) = 0;
    virtual void Swap(std::int32_t position1, std::int32_t position2) = 0;
};

// A KeyBindingCollection, bindings addressed by position.
class KeyBindingEditTarget {
public:
    virtual ~KeyBindingEditTarget() = default;
    virtual std::int32_t Count() const = 0;
    virtual std::int16_t KeyCode(std::int32_t position) const = 0;
    virtual std::int16_t Shift(std::int32_t position) const = 0;
    virtual std::string Command(std::int32_t position) const = 0;
    virtual void Update(std::int32_t position, std::int16_t keyCode, std::int16_t shift,
                        const std::string& command) = 0;
    // Replaces the command of the binding with that key and shift state, or appends one.
    virtual void Add(std::int16_t keyCode, std::int16_t shift, const std::string& command) = 0;
    virtual void Remove(std::int32_t position) = 0;
    virtual std::string GetKeyCombination(std::int16_t keyCode, std::int16_t shift) const = 0;
};

// The display and input options of a session: its terminal, command box, jump flags and walk
// letters. Colours are 0x00BBGGRR.
class OptionsEditTarget {
public:
    virtual ~OptionsEditTarget() = default;
    virtual bool JumpOnKeyPressed() const = 0;
    virtual void SetJumpOnKeyPressed(bool value) = 0;
    virtual bool JumpOnOutput() const = 0;
    virtual void SetJumpOnOutput(bool value) = 0;
    virtual bool WalkLettersEnabled() const = 0;
    virtual void SetWalkLettersEnabled(bool value) = 0;
    virtual std::string WalkLetters() const = 0;
    virtual void SetWalkLetters(const std::string& value) = 0;
    virtual std::int32_t TabWidth() const = 0;
    virtual void SetTabWidth(std::int32_t value) = 0;
    // Lines of screen and history the terminal keeps.
    virtual std::int32_t ScrollbackLines() const = 0;
    virtual void SetScrollbackLines(std::int32_t value) = 0;
    virtual std::string FontName() const = 0;
    virtual std::int16_t FontSize() const = 0;
    virtual bool FontBold() const = 0;
    virtual void SetFont(const std::string& name, std::int16_t size, bool bold) = 0;
    virtual std::uint32_t Color(int index) const = 0;
    virtual void SetColor(int index, std::uint32_t color) = 0;
    virtual int DefaultColor() const = 0;
    virtual void SetDefaultColor(int index) = 0;
    virtual void ResetColors() = 0;
    virtual std::uint32_t CmdBoxForeColor() const = 0;
    virtual void SetCmdBoxForeColor(std::uint32_t color) = 0;
    virtual std::uint32_t CmdBoxBackColor() const = 0;
    virtual void SetCmdBoxBackColor(std::uint32_t color) = 0;
    // The bytes on the wire, and whether the server is told the session shows 16 colours.
    virtual text::Encoding Encoding() const { return text::Encoding::Auto; }
    virtual void SetEncoding(text::Encoding /*encoding*/) {}
    virtual bool Colors16() const { return false; }
    virtual void SetColors16(bool /*value*/) {}
    // The colour of echoed commands; unset, they look like the program's other text.
    virtual std::optional<std::uint32_t> EchoColor() const { return std::nullopt; }
    virtual void SetEchoColor(std::optional<std::uint32_t> /*color*/) {}
};

struct ScriptModuleFields {
    std::string name;
    std::string fileName;  // as stored, with its path tokens
    bool enabled = true;
};

// A session's script module list, its script host's reload and its path tokens.
class ScriptEditTarget {
public:
    virtual ~ScriptEditTarget() = default;
    virtual std::int32_t Count() const = 0;
    virtual ScriptModuleFields Module(std::int32_t position) const = 0;
    // Replaces a module of the same name (letter case ignored), then appends at the end.
    virtual void Add(const ScriptModuleFields& module) = 0;
    virtual void Remove(const std::string& name) = 0;
    virtual void Rename(const std::string& name, const std::string& newName) = 0;
    virtual void SetEnabled(const std::string& name, bool value) = 0;
    virtual void ApplyChanges() = 0;
    virtual std::string ExpandPath(const std::string& path) const = 0;
    virtual std::string CollapsePath(const std::string& path) const = 0;
};

}  // namespace kestrune
