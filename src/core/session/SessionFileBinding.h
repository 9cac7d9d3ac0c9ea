/*
 * Declares the adapter that lets the session file code work on a live session without knowing the
 * Session class. One object plays both roles: as a SessionFileSource it answers the writer's
 * questions, and as a SessionFileTarget it takes what the reader found. The two free functions at
 * the end are the short way in, for callers that have just a file name and a session.
 */
#pragma once

#include <string>

#include "core/persistence/SessionFileModel.h"

namespace kestrune {

// A forward declaration is enough because the binding stores only a reference, which keeps the
// session's own header out of the files that include this one.
class Session;
class ICollection;

// A session seen through its file: the writer reads it and the reader fills it through the
// session's own members (rule collections, module list, key bindings, terminal, command box).
class SessionFileBinding : public SessionFileSource, public SessionFileTarget {
public:
    // The session is neither copied nor owned, so it must outlive the binding.
    explicit SessionFileBinding(Session& session) : session_(session) {}

    // The four list getters return fresh vectors. Changing a returned vector leaves the session as
    // it was.
    std::vector<SessionFileRule> Rules(RuleKind kind) const override;
    std::vector<SessionFileModule> Modules() const override;
    std::vector<SessionFileKeyBinding> KeyBindings() const override;
    std::vector<SessionFileTimer> Timers() const override;
    std::int32_t DefaultColor() const override;
    std::uint32_t Color(int index) const override;
    std::string FontName() const override;
    std::int32_t FontSize() const override;
    bool FontBold() const override;
    std::int32_t TabWidth() const override;
    std::uint32_t CmdBoxBackColor() const override;
    std::uint32_t CmdBoxForeColor() const override;
    double CmdBoxHeight() const override;
    bool JumpOnKeyPressed() const override;
    bool JumpOnOutput() const override;
    std::optional<std::uint32_t> EchoColor() const override;
    void SetEchoColor(std::uint32_t bgr) override;
    std::string SessionName() const override;
    std::string Host() const override;
    std::int32_t Port() const override;
    bool Tls() const override;
    std::string GmcpSupports() const override;
    text::Encoding Encoding() const override;
    bool Colors16() const override;
    std::int32_t ScrollbackLines() const override;
    std::string Login() const override;
    // Empty means the built-in prompt pattern is in use, and the same goes for PasswordPrompt.
    std::string NamePrompt() const override;
    std::string PasswordPrompt() const override;
    bool Reconnect() const override;
    SessionFileLog Log() const override;
    std::string WalkLetters() const override;
    bool WalkLettersEnabled() const override;

    // The Add methods put one entry at a time into the session and do not clear what its
    // collection already holds.
    void AddRule(RuleKind kind, const SessionFileRule& rule) override;
    void AddModule(const SessionFileModule& module) override;
    void ApplyScriptChanges() override;
    void AddKeyBinding(const SessionFileKeyBinding& binding) override;
    void AddTimer(const SessionFileTimer& timer) override;
    void SetWalkLetters(const std::string& letters) override;
    void SetWalkLettersEnabled(bool enabled) override;
    void SetJumpOnKeyPressed(bool value) override;
    void SetJumpOnOutput(bool value) override;
    void SetTabWidth(std::int32_t width) override;
    void SetSessionName(const std::string& name) override;
    void SetHost(const std::string& host) override;
    void SetPort(std::int32_t port) override;
    void SetTls(bool tls) override;
    void SetGmcpSupports(const std::string& packages) override;
    void SetEncoding(text::Encoding encoding) override;
    void SetColors16(bool colors16) override;
    void LoadProblem(const std::string& message) override;
    void SetScrollbackLines(std::int32_t lines) override;
    void SetLogin(const std::string& name) override;
    void SetNamePrompt(const std::string& pattern) override;
    void SetPasswordPrompt(const std::string& pattern) override;
    void SetReconnect(bool reconnect) override;
    void SetLog(const SessionFileLog& log) override;
    void SetDefaultColor(std::int32_t index) override;
    void SetColor(int index, std::uint32_t color) override;
    void SetFont(const std::string& name, std::int16_t size, bool bold) override;
    void SetCmdBoxBackColor(std::uint32_t color) override;
    void SetCmdBoxForeColor(std::uint32_t color) override;
    void SetCmdBoxHeight(double twips) override;
    void UpdateLayout() override;

private:
    // Constness does not reach through a reference member, so the const getters can still call the
    // session's non-const accessors, as KeyBindings does.
    Session& session_;
};

// The session file reader and writer on a whole session, through its binding. They throw what
// SessionFileReader::Load and SessionFileWriter::Save throw.
bool SaveSessionFile(const std::string& fileName, Session& session);
// Values go straight into the live session as the reader hands them over, and the binding keeps no
// earlier state to return to.
bool LoadSessionFile(const std::string& fileName, Session& session);

}  // namespace kestrune
