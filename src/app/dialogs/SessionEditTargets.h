#pragma once

#include "app/dialogs/EditTargets.h"

namespace kestrune {

class ICollection;
class KeyBindingCollection;
class Session;

// The editors' views over the core objects of one session.

class CollectionRules : public RuleEditTarget {
public:
    explicit CollectionRules(ICollection& collection) : m_collection(collection) {}
    std::string ClassName() const override;
    std::int32_t Count() const override;
    RuleFields Item(std::int32_t position) const override;
    void SetEnabled(std::int32_t position, bool value) override;
    void SetCaseSensitive(std::int32_t position, bool value) override;
    void SetPattern(std::int32_t position, const std::string& value) override;
    void SetName(std::int32_t position, const std::string& value) override;
    void SetSimple(std::int32_t position, bool value) override;
    void SetCommand(std::int32_t position, const std::string& value) override;
    void Add(const RuleFields& rule) override;
    void Remove(std::int32_t position) override;
    void Swap(std::int32_t position1, std::int32_t position2) override;

private:
    ICollection& m_collection;
};

class SessionKeyBindings : public KeyBindingEditTarget {
public:
    explicit SessionKeyBindings(KeyBindingCollection& bindings) : m_bindings(bindings) {}
    std::int32_t Count() const override;
    std::int16_t KeyCode(std::int32_t position) const override;
    std::int16_t Shift(std::int32_t position) const override;
    std::string Command(std::int32_t position) const override;
    void Update(std::int32_t position, std::int16_t keyCode, std::int16_t shift,
                const std::string& command) override;
    void Add(std::int16_t keyCode, std::int16_t shift, const std::string& command) override;
    void Remove(std::int32_t position) override;
    std::string GetKeyCombination(std::int16_t keyCode, std::int16_t shift) const override;

private:
    KeyBindingCollection& m_bindings;
};

class SessionOptions : public OptionsEditTarget {
public:
    explicit SessionOptions(Session& session) : m_session(session) {}
    bool JumpOnKeyPressed() const override;
    void SetJumpOnKeyPressed(bool value) override;
    bool JumpOnOutput() const override;
    void SetJumpOnOutput(bool value) override;
    bool WalkLettersEnabled() const override;
    void SetWalkLettersEnabled(bool value) override;
    std::string WalkLetters() const override;
    void SetWalkLetters(const std::string& value) override;
    std::int32_t TabWidth() const override;
    void SetTabWidth(std::int32_t value) override;
    std::int32_t ScrollbackLines() const override;
    void SetScrollbackLines(std::int32_t value) override;
    std::string FontName() const override;
    std::int16_t FontSize() const override;
    bool FontBold() const override;
    void SetFont(const std::string& name, std::int16_t size, bool bold) override;
    std::uint32_t Color(int index) const override;
    void SetColor(int index, std::uint32_t color) override;
    int DefaultColor() const override;
    void SetDefaultColor(int index) override;
    void ResetColors() override;
    std::uint32_t CmdBoxForeColor() const override;
    void SetCmdBoxForeColor(std::uint32_t color) override;
    std::optional<std::uint32_t> EchoColor() const override;
    void SetEchoColor(std::optional<std::uint32_t> color) override;
    std::uint32_t CmdBoxBackColor() const override;
    void SetCmdBoxBackColor(std::uint32_t color) override;
    text::Encoding Encoding() const override;
    void SetEncoding(text::Encoding encoding) override;
    bool Colors16() const override;
    void SetColors16(bool value) override;

private:
    Session& m_session;
};

class SessionScripts : public ScriptEditTarget {
public:
    explicit SessionScripts(Session& session) : m_session(session) {}
    std::int32_t Count() const override;
    ScriptModuleFields Module(std::int32_t position) const override;
    void Add(const ScriptModuleFields& module) override;
    void Remove(const std::string& name) override;
    void Rename(const std::string& name, const std::string& newName) override;
    void SetEnabled(const std::string& name, bool value) override;
    void ApplyChanges() override;
    std::string ExpandPath(const std::string& path) const override;
    std::string CollapsePath(const std::string& path) const override;

private:
    Session& m_session;
};

}  // namespace kestrune
