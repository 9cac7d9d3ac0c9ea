#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/CommandSession.h"
#include "core/scripting/ScriptCollection.h"
#include "core/session/SessionScriptHost.h"
#include "vbscript/Engine.h"

namespace kestrune {

class ApplicationPort;
class Session;

namespace scripting {
struct SessionLink;
}

// The session's script host: runs the script modules in the VBScript engine with the objects
// "Session" and "Application", turns the "#" forms of a typed line into script calls, carries
// the scripts' own state across reloads and writes every script error into the terminal.
// The command handler owns it; the session and its file reader and writer reach the module list
// through the SessionScriptHost side.
class ScriptHandler : public CommandScriptHost, public SessionScriptHost {
public:
    explicit ScriptHandler(ApplicationPort* application = nullptr);
    // A host that owns its "Application" (a headless program's).
    explicit ScriptHandler(std::unique_ptr<ApplicationPort> application);
    ~ScriptHandler() override;
    ScriptHandler(const ScriptHandler&) = delete;
    ScriptHandler& operator=(const ScriptHandler&) = delete;

    ScriptCollection& Scripts() { return scripts_; }
    std::string Language = "VBScript";
    vbscript::Engine& SC() { return sc_; }
    const vbscript::Variant& SavedState() const { return savedState_; }

    // The session must be a Session: scripts see it, and module paths expand through it.
    void Init(CommandSession& session) override;
    // Reloads the script namespace from the module list, the last module first. A module that
    // fails to load stops it (the modules above stay unloaded, letState is not called); every
    // failure is reported. Asked for while script code runs, it happens when the
    // outermost script call has returned.
    void ApplyChanges() override;
    // std::nullopt when the line holds nothing for the host, otherwise the text replacing it.
    std::optional<std::string> Evaluate(const std::string& line,
                                        const MatchCollection* matches) override;
    void RunEvent(const std::string& procedure, const std::vector<std::string>& args) override;

    // The host's settings and module list as a property-bag block; assigning reloads (later,
    // like ApplyChanges, when script code is running). A malformed block throws kestrune::Error
    // and changes nothing.
    std::vector<std::uint8_t> State();
    void SetState(const std::vector<std::uint8_t>& bytes);

    bool HasProcedure(std::u16string_view Name) const;
    // True while script code started by this host is running (a reload then waits).
    bool Running() const { return running_ > 0; }

    // The objects scripts see, kept for the host's life so that they compare equal across
    // reloads and other sessions' scripts can be handed them.
    const vbscript::Ref<vbscript::Dispatch>& SessionObject() const { return sessionObject_; }
    const vbscript::Ref<vbscript::Dispatch>& ApplicationObject() const {
        return applicationObject_;
    }

    // SessionScriptHost: the module list as the session file and the script manager use it.
    std::int32_t ModuleCount() const override;
    ScriptModuleEntry Module(std::int32_t index) const override;
    void AddModule(const std::string& name, const std::string& fileName, bool enabled) override;
    void RemoveModule(const std::string& name) override;
    void RenameModule(const std::string& name, const std::string& newName) override;
    void SetModuleEnabled(const std::string& name, bool enabled) override;

private:
    friend class RunGuard;

    void AddNamedObjects();
    void Reload();
    void AssignState(const std::vector<std::uint8_t>& bytes);
    void RunPending();
    std::optional<std::string> EvaluateLine(const std::string& line);
    bool FetchState();
    std::string RunLine(std::string_view Text);
    std::string RunScriptText(std::string_view text);
    bool RunStatement(std::u16string_view statement);
    void ShowScriptError();
    void ShowError(const vbscript::ErrorInfo& error);
    void Write(const std::string& text);

    ScriptCollection scripts_;
    vbscript::Engine sc_;
    vbscript::Variant savedState_;
    CommandSession* form_ = nullptr;  // where reports are written
    Session* session_ = nullptr;      // the same window, when it is a full session
    std::unique_ptr<ApplicationPort> ownedApplication_;
    ApplicationPort* application_ = nullptr;
    std::shared_ptr<scripting::SessionLink> link_;
    vbscript::Ref<vbscript::Dispatch> sessionObject_;
    vbscript::Ref<vbscript::Dispatch> applicationObject_;
    int running_ = 0;
    bool pendingReload_ = false;
    std::optional<std::vector<std::uint8_t>> pendingState_;
};

// Gives the session a real script host (owned by its command handler), carrying over the modules
// it already lists. `application` may be nullptr (no "Application" members then work).
ScriptHandler& InstallScriptHost(Session& session, ApplicationPort* application);
// With an "Application" of the session's own (an adapter onto the main window).
ScriptHandler& InstallScriptHost(Session& session, std::unique_ptr<ApplicationPort> application);
// The same for a program without a main window (kestrune-cli): "Application.Sessions" holds this
// one session, "Application.Media" plays nothing and opens or starts nothing, and no other session
// can be opened.
ScriptHandler& InstallHeadlessScriptHost(Session& session);

}  // namespace kestrune
