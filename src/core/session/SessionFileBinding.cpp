/*
 * Adapts a live session to the interfaces the session file reader and writer use. For a save, the
 * getters copy rules, modules, key bindings and timers into plain records and pass single settings
 * on from the session, its terminal, command box, command handler and login. For a load, the
 * setters and Add methods push the same values back through those owners. The binding holds no
 * values itself, so a getter shows the session as it is at that moment and a setter takes effect
 * on it at once. SaveSessionFile and LoadSessionFile at the end wrap one binding around a session
 * for one run.
 */
#include "core/session/SessionFileBinding.h"

#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/persistence/SessionFileReader.h"
#include "core/persistence/SessionFileWriter.h"
#include "core/session/RulesOfKind.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

// Copies one kind's collection in index order. RulesOfKind chooses the collection here and in
// AddRule, so a kind is read from and added to the same place.
std::vector<SessionFileRule> SessionFileBinding::Rules(RuleKind kind) const {
    ICollection& collection = RulesOfKind(session_, kind);
    std::vector<SessionFileRule> rules;
    rules.reserve(static_cast<std::size_t>(collection.Count()));
    for (std::int32_t i = 0; i < collection.Count(); ++i) {
        const ICollectionItem& item = collection.Item(i);
        // The record is filled by position, with enabled before caseSensitive. The Add call in
        // AddRule takes those two the other way round, and since both are bool the compiler would
        // not notice a swap.
        rules.push_back({item.Name(), item.Pattern(), item.Command(), item.Enabled(),
                         item.CaseSensitive(), item.Simple()});
    }
    return rules;
}

std::vector<SessionFileModule> SessionFileBinding::Modules() const {
    const SessionScriptHost& host = session_.Script();
    std::vector<SessionFileModule> modules;
    for (std::int32_t i = 0; i < host.ModuleCount(); ++i) {
        const ScriptModuleEntry entry = host.Module(i);
        modules.push_back({entry.name, entry.fileName, entry.enabled});
    }
    return modules;
}

// The three lookups for one entry use the same position, so key code, shift and command belong
// together. An empty collection gives an empty vector.
std::vector<SessionFileKeyBinding> SessionFileBinding::KeyBindings() const {
    KeyBindingCollection& bindings = session_.KeyBindings();
    std::vector<SessionFileKeyBinding> result;
    // A shift argument of -1 makes the first argument a position in the list; the collection
    // addresses its positions with 16 bits.
    for (std::int32_t i = 0; i < bindings.Count(); ++i) {
        const auto position = static_cast<std::int16_t>(i);
        result.push_back({bindings.ItemKeyCode(position, -1), bindings.ItemShift(position, -1),
                          bindings.ItemCommand(position, -1)});
    }
    return result;
}

std::vector<SessionFileTimer> SessionFileBinding::Timers() const {
    const TimerCollection& timers = session_.CmdHandler().Timers();
    std::vector<SessionFileTimer> result;
    for (std::int32_t i = 0; i < timers.Count(); ++i) {
        const Timer& t = timers.Item(i);
        // Filled by position too: enabled, repeat and the offline choice are adjacent values of
        // the record, so their order must follow the fields of SessionFileTimer.
        result.push_back(
            {t.Name(), t.Interval(), t.Command(), t.Enabled(), t.Repeat(), t.RunOffline()});
    }
    return result;
}

std::int32_t SessionFileBinding::DefaultColor() const {
    return session_.Terminal().DefaultColor;
}
std::uint32_t SessionFileBinding::Color(int index) const {
    return session_.Terminal().Color(index);
}
std::string SessionFileBinding::FontName() const {
    return session_.Terminal().FontName();
}
std::int32_t SessionFileBinding::FontSize() const {
    return session_.Terminal().FontSize();
}
bool SessionFileBinding::FontBold() const {
    return session_.Terminal().FontBold();
}
std::int32_t SessionFileBinding::TabWidth() const {
    return session_.Terminal().TabWidth;
}
std::uint32_t SessionFileBinding::CmdBoxBackColor() const {
    return session_.CmdBox().backColor;
}
std::uint32_t SessionFileBinding::CmdBoxForeColor() const {
    return session_.CmdBox().foreColor;
}
double SessionFileBinding::CmdBoxHeight() const {
    return session_.CmdBox().height;
}
bool SessionFileBinding::JumpOnKeyPressed() const {
    return session_.JumpOnKeyPressed;
}
// Empty when the session has no echo colour of its own set. SetEchoColor takes a plain value, so
// through this binding a colour can be set but not taken away again.
std::optional<std::uint32_t> SessionFileBinding::EchoColor() const {
    return session_.EchoColor;
}
void SessionFileBinding::SetEchoColor(std::uint32_t bgr) {
    session_.EchoColor = bgr;
}
bool SessionFileBinding::JumpOnOutput() const {
    return session_.JumpOnOutput;
}
std::string SessionFileBinding::SessionName() const {
    return session_.SessionName();
}
std::string SessionFileBinding::Host() const {
    return session_.Host;
}
std::int32_t SessionFileBinding::Port() const {
    return session_.Port;
}

bool SessionFileBinding::Tls() const {
    return session_.Tls;
}

std::string SessionFileBinding::GmcpSupports() const {
    return session_.GmcpSupports;
}

bool SessionFileBinding::Reconnect() const {
    return session_.AutoReconnect;
}

// The log choices travel as one whole record in both directions, so a field added to
// SessionFileLog needs no change here.
SessionFileLog SessionFileBinding::Log() const {
    return session_.LogChoices;
}
std::string SessionFileBinding::WalkLetters() const {
    return session_.CmdHandler().WalkLetters;
}
bool SessionFileBinding::WalkLettersEnabled() const {
    return session_.CmdHandler().WalkLettersEnabled;
}

void SessionFileBinding::AddRule(RuleKind kind, const SessionFileRule& rule) {
    RulesOfKind(session_, kind)
        .Add(rule.name, rule.pattern, rule.command, rule.caseSensitive, rule.enabled, rule.simple);
}
void SessionFileBinding::AddModule(const SessionFileModule& module) {
    session_.Script().AddModule(module.name, module.fileName, module.enabled);
}
// A step of its own, so that a caller can add several modules with AddModule and have the script
// host apply them in one call.
void SessionFileBinding::ApplyScriptChanges() {
    session_.Script().ApplyChanges();
}
void SessionFileBinding::AddKeyBinding(const SessionFileKeyBinding& binding) {
    // The collection takes 16-bit numbers while the record's fields are converted here, so only
    // key codes and shift values that fit std::int16_t arrive unchanged.
    session_.KeyBindings().Add(static_cast<std::int16_t>(binding.keyCode),
                               static_cast<std::int16_t>(binding.shift), binding.command);
}
void SessionFileBinding::AddTimer(const SessionFileTimer& timer) {
    TimerCollection& timers = session_.CmdHandler().Timers();
    // Add has no parameters for the offline and enabled choices, so the timer is fetched again by
    // its name and given both. Enabling comes last, when the interval, command, repeat and offline
    // choices are already in place.
    timers.Add(timer.name, timer.interval, timer.command, timer.repeat);
    Timer& added = timers.Item(timer.name);
    added.SetRunOffline(timer.offline);
    added.SetEnabled(timer.enabled);
}
void SessionFileBinding::SetWalkLetters(const std::string& letters) {
    session_.CmdHandler().WalkLetters = letters;
}
void SessionFileBinding::SetWalkLettersEnabled(bool enabled) {
    session_.CmdHandler().WalkLettersEnabled = enabled;
}
void SessionFileBinding::SetJumpOnKeyPressed(bool value) {
    session_.JumpOnKeyPressed = value;
}
void SessionFileBinding::SetJumpOnOutput(bool value) {
    session_.JumpOnOutput = value;
}
void SessionFileBinding::SetTabWidth(std::int32_t width) {
    session_.Terminal().TabWidth = width;
}
void SessionFileBinding::SetSessionName(const std::string& name) {
    session_.SetSessionName(name);
}
void SessionFileBinding::SetHost(const std::string& host) {
    session_.Host = host;
}
void SessionFileBinding::SetPort(std::int32_t port) {
    session_.Port = port;
}

std::string SessionFileBinding::Login() const {
    return session_.Login().Name();
}

// An empty result stands for the built-in prompt: a session that still uses kDefaultNamePrompt
// reports no pattern, and only a differing one is returned as text. A pattern typed in that equals
// the default is therefore reported as empty too.
std::string SessionFileBinding::NamePrompt() const {
    const std::string& pattern = session_.Login().NamePrompt();
    return pattern == StoredLogin::kDefaultNamePrompt ? std::string() : pattern;
}

// Follows the same rule as NamePrompt, against the default password pattern.
std::string SessionFileBinding::PasswordPrompt() const {
    const std::string& pattern = session_.Login().PasswordPrompt();
    return pattern == StoredLogin::kDefaultPasswordPrompt ? std::string() : pattern;
}

void SessionFileBinding::SetLogin(const std::string& name) {
    session_.Login().SetName(name);
}

void SessionFileBinding::SetNamePrompt(const std::string& pattern) {
    session_.Login().SetNamePrompt(pattern);
}

void SessionFileBinding::SetPasswordPrompt(const std::string& pattern) {
    session_.Login().SetPasswordPrompt(pattern);
}

void SessionFileBinding::SetTls(bool tls) {
    session_.Tls = tls;
}

text::Encoding SessionFileBinding::Encoding() const {
    return session_.Encoding;
}

bool SessionFileBinding::Colors16() const {
    return session_.Colors16;
}

void SessionFileBinding::SetEncoding(text::Encoding encoding) {
    session_.Encoding = encoding;
}

void SessionFileBinding::SetColors16(bool colors16) {
    session_.Colors16 = colors16;
}

// Shows the problem in the session's own output instead of failing the load: the message "bad
// rule" becomes the line "#bad rule", ended by carriage return and line feed.
void SessionFileBinding::LoadProblem(const std::string& message) {
    session_.AddToAnsiBuffer("#" + message + "\r\n");
}

void SessionFileBinding::SetGmcpSupports(const std::string& packages) {
    session_.GmcpSupports = packages;
}

void SessionFileBinding::SetReconnect(bool reconnect) {
    session_.AutoReconnect = reconnect;
}

void SessionFileBinding::SetLog(const SessionFileLog& log) {
    session_.LogChoices = log;
}

// The file model and the terminal each define the default and the largest scrollback. Changing one
// side alone stops the build here, before file and terminal can disagree on the limits.
static_assert(kDefaultScrollbackLines == Terminal::kRingLines &&
              kMaxScrollbackLines == Terminal::kMaxRingLines);

std::int32_t SessionFileBinding::ScrollbackLines() const {
    return session_.Terminal().RingLines();
}

void SessionFileBinding::SetScrollbackLines(std::int32_t lines) {
    session_.Terminal().SetRingLines(lines);
}
void SessionFileBinding::SetDefaultColor(std::int32_t index) {
    // The terminal keeps this value in eight bits, so 0 to 255 pass through unchanged.
    session_.Terminal().DefaultColor = static_cast<std::uint8_t>(index);
}
void SessionFileBinding::SetColor(int index, std::uint32_t color) {
    session_.Terminal().SetColor(index, color);
}
void SessionFileBinding::SetFont(const std::string& name, std::int16_t size, bool bold) {
    session_.Terminal().SetFont(name, size, bold);
}
void SessionFileBinding::SetCmdBoxBackColor(std::uint32_t color) {
    // Goes through the session's setter, although CmdBoxBackColor reads the box's field directly.
    // The foreground colour and the height below are set in the same way.
    session_.SetCmdBoxBackColor(color);
}
void SessionFileBinding::SetCmdBoxForeColor(std::uint32_t color) {
    session_.SetCmdBoxForeColor(color);
}
// The height is passed on without conversion. A twip is a twentieth of a point, so 300 twips are
// 15 points.
void SessionFileBinding::SetCmdBoxHeight(double twips) {
    session_.SetCmdBoxHeight(twips);
}
void SessionFileBinding::UpdateLayout() {
    session_.UpdateLayout();
}

// The binding is a temporary that lives until Save returns, which is long enough because the
// result is a plain bool.
bool SaveSessionFile(const std::string& fileName, Session& session) {
    return SessionFileWriter().Save(fileName, SessionFileBinding(session));
}

// Load fills the session through the binding, so it gets a named object it can change, where Save
// is content with a temporary.
bool LoadSessionFile(const std::string& fileName, Session& session) {
    SessionFileBinding binding(session);
    return SessionFileReader().Load(fileName, binding);
}

}  // namespace kestrune
