#include "app/dialogs/SessionEditTargets.h"

#include "core/commands/ActionCollection.h"
#include "core/commands/AliasCollection.h"
#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/commands/RuleInterfaces.h"
#include "core/commands/SubstituteCollection.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

// ---- Rule collections ----------------------------------------------------------------------

std::string CollectionRules::ClassName() const {
    if (dynamic_cast<const ActionCollection*>(&m_collection))
        return "ActionCollection";
    if (dynamic_cast<const SubstituteCollection*>(&m_collection))
        return "SubstituteCollection";
    if (dynamic_cast<const AliasCollection*>(&m_collection))
        return "AliasCollection";
    return {};
}

std::int32_t CollectionRules::Count() const {
    return m_collection.Count();
}

RuleFields CollectionRules::Item(std::int32_t position) const {
    ICollectionItem& item = m_collection.Item(position);
    RuleFields rule;
    rule.name = item.Name();
    rule.pattern = item.Pattern();
    rule.command = item.Command();
    rule.enabled = item.Enabled();
    rule.caseSensitive = item.CaseSensitive();
    rule.simple = item.Simple();
    return rule;
}

void CollectionRules::SetEnabled(std::int32_t position, bool value) {
    m_collection.Item(position).SetEnabled(value);
}

void CollectionRules::SetCaseSensitive(std::int32_t position, bool value) {
    m_collection.Item(position).SetCaseSensitive(value);
}

void CollectionRules::SetPattern(std::int32_t position, const std::string& value) {
    m_collection.Item(position).SetPattern(value);
}

void CollectionRules::SetName(std::int32_t position, const std::string& value) {
    m_collection.Item(position).SetName(value);
}

void CollectionRules::SetSimple(std::int32_t position, bool value) {
    m_collection.Item(position).SetSimple(value);
}

void CollectionRules::SetCommand(std::int32_t position, const std::string& value) {
    m_collection.Item(position).SetCommand(value);
}

void CollectionRules::Add(const RuleFields& rule) {
    m_collection.Add(rule.name, rule.pattern, rule.command, rule.caseSensitive, rule.enabled,
                     rule.simple);
}

void CollectionRules::Remove(std::int32_t position) {
    m_collection.Remove(position);
}

void CollectionRules::Swap(std::int32_t position1, std::int32_t position2) {
    m_collection.Swap(position1, position2);
}

// ---- Key bindings, addressed by position (shift -1) ----------------------------------------

namespace {
constexpr std::int16_t kByPosition = KeyBindingCollection::kByPosition;

std::int16_t at(std::int32_t position) {
    return static_cast<std::int16_t>(position);
}
}  // namespace

std::int32_t SessionKeyBindings::Count() const {
    return m_bindings.Count();
}

std::int16_t SessionKeyBindings::KeyCode(std::int32_t position) const {
    return m_bindings.ItemKeyCode(at(position), kByPosition);
}

std::int16_t SessionKeyBindings::Shift(std::int32_t position) const {
    return m_bindings.ItemShift(at(position), kByPosition);
}

std::string SessionKeyBindings::Command(std::int32_t position) const {
    return m_bindings.ItemCommand(at(position), kByPosition);
}

void SessionKeyBindings::Update(std::int32_t position, std::int16_t keyCode, std::int16_t shift,
                                const std::string& command) {
    m_bindings.SetItemKeyCode(at(position), kByPosition, keyCode);
    m_bindings.SetItemShift(at(position), kByPosition, shift);
    m_bindings.SetItemCommand(at(position), kByPosition, command);
}

void SessionKeyBindings::Add(std::int16_t keyCode, std::int16_t shift, const std::string& command) {
    m_bindings.Add(keyCode, shift, command);
}

void SessionKeyBindings::Remove(std::int32_t position) {
    m_bindings.Remove(at(position), kByPosition);
}

std::string SessionKeyBindings::GetKeyCombination(std::int16_t keyCode, std::int16_t shift) const {
    return KeyBindingCollection::GetKeyCombination(keyCode, shift);
}

// ---- Session options -----------------------------------------------------------------------

bool SessionOptions::JumpOnKeyPressed() const {
    return m_session.JumpOnKeyPressed;
}
void SessionOptions::SetJumpOnKeyPressed(bool value) {
    m_session.JumpOnKeyPressed = value;
}
std::optional<std::uint32_t> SessionOptions::EchoColor() const {
    return m_session.EchoColor;
}
void SessionOptions::SetEchoColor(std::optional<std::uint32_t> color) {
    m_session.EchoColor = color;
}
bool SessionOptions::JumpOnOutput() const {
    return m_session.JumpOnOutput;
}
void SessionOptions::SetJumpOnOutput(bool value) {
    m_session.JumpOnOutput = value;
}
bool SessionOptions::WalkLettersEnabled() const {
    return m_session.CmdHandler().WalkLettersEnabled;
}
void SessionOptions::SetWalkLettersEnabled(bool value) {
    m_session.CmdHandler().WalkLettersEnabled = value;
}
std::string SessionOptions::WalkLetters() const {
    return m_session.CmdHandler().WalkLetters;
}
void SessionOptions::SetWalkLetters(const std::string& value) {
    m_session.CmdHandler().WalkLetters = value;
}
std::int32_t SessionOptions::TabWidth() const {
    return m_session.Terminal().TabWidth;
}
void SessionOptions::SetTabWidth(std::int32_t value) {
    m_session.Terminal().TabWidth = value;
}
std::int32_t SessionOptions::ScrollbackLines() const {
    return m_session.Terminal().RingLines();
}
void SessionOptions::SetScrollbackLines(std::int32_t value) {
    m_session.Terminal().SetRingLines(value);
}
std::string SessionOptions::FontName() const {
    return m_session.Terminal().FontName();
}
std::int16_t SessionOptions::FontSize() const {
    return m_session.Terminal().FontSize();
}
bool SessionOptions::FontBold() const {
    return m_session.Terminal().FontBold();
}
void SessionOptions::SetFont(const std::string& name, std::int16_t size, bool bold) {
    m_session.Terminal().SetFont(name, size, bold);
}
std::uint32_t SessionOptions::Color(int index) const {
    return m_session.Terminal().Color(index);
}
void SessionOptions::SetColor(int index, std::uint32_t color) {
    m_session.Terminal().SetColor(index, color);
}
int SessionOptions::DefaultColor() const {
    return m_session.Terminal().DefaultColor;
}
void SessionOptions::SetDefaultColor(int index) {
    m_session.Terminal().DefaultColor = static_cast<std::uint8_t>(index);
}
void SessionOptions::ResetColors() {
    m_session.Terminal().ResetColors();
}
std::uint32_t SessionOptions::CmdBoxForeColor() const {
    return m_session.CmdBox().foreColor;
}
void SessionOptions::SetCmdBoxForeColor(std::uint32_t color) {
    m_session.SetCmdBoxForeColor(color);
}
std::uint32_t SessionOptions::CmdBoxBackColor() const {
    return m_session.CmdBox().backColor;
}
void SessionOptions::SetCmdBoxBackColor(std::uint32_t color) {
    m_session.SetCmdBoxBackColor(color);
}

// ---- Script modules ------------------------------------------------------------------------

std::int32_t SessionScripts::Count() const {
    return m_session.Script().ModuleCount();
}

ScriptModuleFields SessionScripts::Module(std::int32_t position) const {
    const ScriptModuleEntry entry = m_session.Script().Module(position);
    return {entry.name, entry.fileName, entry.enabled};
}

void SessionScripts::Add(const ScriptModuleFields& module) {
    m_session.Script().AddModule(module.name, module.fileName, module.enabled);
}

void SessionScripts::Remove(const std::string& name) {
    m_session.Script().RemoveModule(name);
}

void SessionScripts::Rename(const std::string& name, const std::string& newName) {
    m_session.Script().RenameModule(name, newName);
}

void SessionScripts::SetEnabled(const std::string& name, bool value) {
    m_session.Script().SetModuleEnabled(name, value);
}

void SessionScripts::ApplyChanges() {
    m_session.Script().ApplyChanges();
}

std::string SessionScripts::ExpandPath(const std::string& path) const {
    return m_session.ExpandPath(path);
}

std::string SessionScripts::CollapsePath(const std::string& path) const {
    return m_session.CollapsePath(path);
}

text::Encoding SessionOptions::Encoding() const {
    return m_session.Encoding;
}

void SessionOptions::SetEncoding(text::Encoding encoding) {
    m_session.Encoding = encoding;
}

bool SessionOptions::Colors16() const {
    return m_session.Colors16;
}

void SessionOptions::SetColors16(bool value) {
    m_session.Colors16 = value;
}

}  // namespace kestrune
