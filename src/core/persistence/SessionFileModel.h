#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/text/Encoding.h"

namespace kestrune {

inline constexpr std::int32_t kErrSessionFileRead = errorNumber(100);   // 0x80040064
inline constexpr std::int32_t kErrSessionFileParse = errorNumber(101);  // 0x80040065
inline constexpr std::int32_t kErrSessionFileWrite = errorNumber(102);  // 0x80040066
// The source of the reader's and writer's errors, as scripts and message boxes show it: the name
// the file's reader and writer had when they were one class.
inline constexpr const char* kSessionFileErrorSource = "clsUserSettings";

// The session as its file sees it. The writer reads a SessionFileSource and the reader fills a
// SessionFileTarget, so the file format depends on nothing but these two narrow views; the
// session model provides both (SessionFileBinding).

enum class RuleKind { Alias, Action, Substitute };

// The three rule lists of the file, in the order they are written: section and item elements.
inline constexpr std::string_view kRuleSections[] = {"aliases", "actions", "substitutes"};
inline constexpr std::string_view kRuleElements[] = {"alias", "action", "substitute"};
inline constexpr RuleKind kRuleKinds[] = {RuleKind::Alias, RuleKind::Action, RuleKind::Substitute};

struct SessionFileRule {
    std::string name;
    std::string pattern;
    std::string command;
    bool enabled = true;
    bool caseSensitive = false;
    bool simple = false;
};

struct SessionFileModule {
    std::string name;
    std::string fileName;  // as stored, path tokens included
    bool enabled = true;
};

// <log file="..." timestamps="yes" onconnect="yes" pattern="..."/> in <options>: the file last
// logged to, timestamps, and logging from every connect on to a file the pattern names.
struct SessionFileLog {
    std::string fileName;
    bool timestamps = false;
    bool onConnect = false;
    std::string pattern;

    bool IsSet() const { return !fileName.empty() || timestamps || onConnect || !pattern.empty(); }
    friend bool operator==(const SessionFileLog&, const SessionFileLog&) = default;
};

struct SessionFileKeyBinding {
    std::int32_t keyCode = 0;
    std::int32_t shift = 0;  // 1 Shift, 2 Ctrl, 4 Alt
    std::string command;
};

// <timers>, after <keybindings>: a command run every interval seconds, or once.
struct SessionFileTimer {
    std::string name;
    double interval = 1;  // seconds, 0.1 to 86400, tenths kept
    std::string command;
    bool enabled = true;
    bool repeat = true;
    bool offline = false;  // runs while disconnected too; the attribute only when set
};

inline constexpr int kPaletteSize = 16;

// <ScrollbackLines value="N"/>: lines of screen and history the terminal keeps, written only
// when not the default; a value out of range is brought into it.
inline constexpr std::int32_t kDefaultScrollbackLines = 8192;
inline constexpr std::int32_t kMaxScrollbackLines = 100000;

// Every member may throw; the writer turns any failure into its own error.
class SessionFileSource {
public:
    virtual ~SessionFileSource() = default;

    virtual std::vector<SessionFileRule> Rules(RuleKind kind) const = 0;
    virtual std::vector<SessionFileModule> Modules() const = 0;
    virtual std::vector<SessionFileKeyBinding> KeyBindings() const = 0;
    // None: no <timers> element at all, so files without timers are written as before.
    virtual std::vector<SessionFileTimer> Timers() const { return {}; }

    virtual std::int32_t DefaultColor() const = 0;
    virtual std::uint32_t Color(int index) const = 0;  // 0x00BBGGRR
    virtual std::string FontName() const = 0;
    virtual std::int32_t FontSize() const = 0;
    virtual bool FontBold() const = 0;
    virtual std::int32_t TabWidth() const = 0;

    virtual std::uint32_t CmdBoxBackColor() const = 0;
    virtual std::uint32_t CmdBoxForeColor() const = 0;
    virtual double CmdBoxHeight() const = 0;  // twips

    virtual bool JumpOnKeyPressed() const = 0;
    virtual bool JumpOnOutput() const = 0;
    virtual std::string SessionName() const = 0;
    virtual std::string Host() const = 0;
    virtual std::int32_t Port() const = 0;
    // <Connection tls="yes">, written only when set, and <gmcp supports="...">, only when
    // not empty, so files without them are written as before.
    virtual bool Tls() const { return false; }
    virtual std::string GmcpSupports() const { return {}; }
    // <Connection encoding="...">, written only when not `auto`; <Colors16 value="yes">, only
    // when the session tells the server it shows 16 colours.
    virtual text::Encoding Encoding() const { return text::Encoding::Auto; }
    virtual bool Colors16() const { return false; }
    virtual std::int32_t ScrollbackLines() const { return kDefaultScrollbackLines; }
    // <Connection login="..." nameprompt="..." passwordprompt="...">: the character name of a
    // stored login and the prompt patterns, each written only when not empty (a pattern is empty
    // while it is the default).
    virtual std::string Login() const { return {}; }
    virtual std::string NamePrompt() const { return {}; }
    virtual std::string PasswordPrompt() const { return {}; }
    // <EchoColor value="#RRGGBB">, only when the echo has a colour of its own (0x00BBGGRR).
    virtual std::optional<std::uint32_t> EchoColor() const { return std::nullopt; }
    // <Connection reconnect="yes"> and <log ...>, each written only when set.
    virtual bool Reconnect() const { return false; }
    virtual SessionFileLog Log() const { return {}; }
    virtual std::string WalkLetters() const = 0;
    virtual bool WalkLettersEnabled() const = 0;
};

// The reader only adds and sets; it never clears. A member that refuses a value throws.
class SessionFileTarget {
public:
    virtual ~SessionFileTarget() = default;

    virtual void AddRule(RuleKind kind, const SessionFileRule& rule) = 0;
    virtual void AddModule(const SessionFileModule& module) = 0;
    virtual void ApplyScriptChanges() = 0;
    // Replaces a binding with the same key and shift state.
    virtual void AddKeyBinding(const SessionFileKeyBinding& binding) = 0;
    // Replaces a timer of the same name.
    virtual void AddTimer(const SessionFileTimer& /*timer*/) {}

    virtual void SetWalkLetters(const std::string& letters) = 0;
    virtual void SetWalkLettersEnabled(bool enabled) = 0;
    virtual void SetJumpOnKeyPressed(bool value) = 0;
    virtual void SetJumpOnOutput(bool value) = 0;
    virtual void SetTabWidth(std::int32_t width) = 0;
    virtual void SetSessionName(const std::string& name) = 0;
    virtual void SetHost(const std::string& host) = 0;
    virtual void SetPort(std::int32_t port) = 0;
    virtual void SetTls(bool /*tls*/) {}
    virtual void SetGmcpSupports(const std::string& /*packages*/) {}
    virtual void SetEncoding(text::Encoding /*encoding*/) {}
    virtual void SetColors16(bool /*colors16*/) {}
    // A value the reader could not use and replaced by its default: said to the player, the
    // load goes on.
    virtual void LoadProblem(const std::string& /*message*/) {}
    virtual void SetScrollbackLines(std::int32_t /*lines*/) {}
    virtual void SetLogin(const std::string& /*name*/) {}
    // An empty pattern is the default one.
    virtual void SetNamePrompt(const std::string& /*pattern*/) {}
    virtual void SetPasswordPrompt(const std::string& /*pattern*/) {}
    virtual void SetEchoColor(std::uint32_t /*bgr*/) {}
    virtual void SetReconnect(bool /*reconnect*/) {}
    virtual void SetLog(const SessionFileLog& /*log*/) {}

    virtual void SetDefaultColor(std::int32_t index) = 0;
    virtual void SetColor(int index, std::uint32_t color) = 0;
    // An empty name keeps the terminal's current font name.
    virtual void SetFont(const std::string& name, std::int16_t size, bool bold) = 0;

    virtual void SetCmdBoxBackColor(std::uint32_t color) = 0;
    virtual void SetCmdBoxForeColor(std::uint32_t color) = 0;
    virtual void SetCmdBoxHeight(double twips) = 0;
    virtual void UpdateLayout() = 0;
};

}  // namespace kestrune
