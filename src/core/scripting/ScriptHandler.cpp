#include "core/scripting/ScriptHandler.h"

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "core/commands/CommandHandler.h"
#include "core/commands/ToolBox.h"
#include "core/media/MediaHandler.h"
#include "core/scripting/ApplicationPort.h"
#include "core/scripting/ObjectModel.h"
#include "core/scripting/ScriptValues.h"
#include "core/session/OpenSessionList.h"
#include "core/session/Session.h"
#include "core/util/PropertyBag.h"

#include <utility>

namespace kestrune {

namespace vbs = kestrune::vbscript;
using scripting::FromScript;
using scripting::ToScript;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kDefaultLanguage = "VBScript";

// The session's side of the host: the session and its file reader and writer hold this; the
// command handler owns the host itself.
class ScriptHostLink : public SessionScriptHost {
public:
    explicit ScriptHostLink(ScriptHandler& host) : host_(host) {}
    std::int32_t ModuleCount() const override { return host_.ModuleCount(); }
    ScriptModuleEntry Module(std::int32_t index) const override { return host_.Module(index); }
    void AddModule(const std::string& name, const std::string& fileName, bool enabled) override {
        host_.AddModule(name, fileName, enabled);
    }
    void ApplyChanges() override { host_.ApplyChanges(); }
    void RemoveModule(const std::string& name) override { host_.RemoveModule(name); }
    void RenameModule(const std::string& name, const std::string& newName) override {
        host_.RenameModule(name, newName);
    }
    void SetModuleEnabled(const std::string& name, bool enabled) override {
        host_.SetModuleEnabled(name, enabled);
    }

private:
    ScriptHandler& host_;
};

// The value getState handed over, written into the State block. It is never read back, so
// what a bag cannot hold (objects, arrays of values) is left out.
void WriteSavedState(PropertyBag& bag, const vbs::Variant& value) {
    const vbs::Variant& v = value.deref();
    switch (v.type()) {
        case vbs::VarType::Boolean:
            bag.WriteBoolean("State", v.asBool());
            return;
        case vbs::VarType::Byte:
        case vbs::VarType::Integer:
        case vbs::VarType::Long:
            bag.WriteInteger("State", vbs::toLong(v));
            return;
        case vbs::VarType::String:
        case vbs::VarType::Single:
        case vbs::VarType::Double:
        case vbs::VarType::Currency:
        case vbs::VarType::Date:
            bag.WriteString("State", scripting::TextOf(v));
            return;
        default:
            return;
    }
}

}  // namespace

// Counts the script code running on the host's behalf. A reload asked for from inside it (a
// script calling ApplyChanges or assigning State, a dialog's Reload during a MsgBox) would pull
// the code out from under the running statement, so it waits until the outermost call returns.
class RunGuard {
public:
    explicit RunGuard(ScriptHandler& host) : host_(host) { ++host_.running_; }
    ~RunGuard() { --host_.running_; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    ScriptHandler& host_;
};

ScriptHandler::ScriptHandler(ApplicationPort* application)
    : application_(application), link_(std::make_shared<scripting::SessionLink>()) {
    link_->host = this;
    link_->application = application;
    sc_.setErrorCallback([this](const vbs::ErrorInfo&) { ShowScriptError(); });
    if (application_) {
        sc_.host().msgBox = [this](const std::u16string& prompt, int buttons,
                                   const std::u16string& title) {
            return application_->MsgBox(FromScript(prompt), buttons, FromScript(title));
        };
        sc_.host().inputBox = [this](const std::u16string& prompt, const std::u16string& title,
                                     const std::u16string& deflt) -> std::optional<std::u16string> {
            const std::optional<std::string> answer =
                application_->InputBox(FromScript(prompt), FromScript(title), FromScript(deflt));
            if (!answer)
                return std::nullopt;
            return ToScript(*answer);
        };
    }
}

ScriptHandler::ScriptHandler(std::unique_ptr<ApplicationPort> application)
    : ScriptHandler(application.get()) {
    ownedApplication_ = std::move(application);
}

ScriptHandler::~ScriptHandler() {
    // Scripts of other sessions may still hold this session's objects: from here on their calls
    // fail with a script error. Our own code's Class_Terminate runs now, while the module list
    // still exists, and reports nothing into a terminal that is going away.
    link_->session = nullptr;
    link_->host = nullptr;
    link_->application = nullptr;
    sc_.setErrorCallback(nullptr);
    // No dialogs either: the main window may itself be half torn down by now.
    sc_.host().msgBox = nullptr;
    sc_.host().inputBox = nullptr;
    form_ = nullptr;
    sc_.reset();
    savedState_ = vbs::Variant();
}

void ScriptHandler::Init(CommandSession& session) {
    form_ = &session;
    session_ = dynamic_cast<Session*>(&session);
    link_->session = session_;
    sessionObject_ = scripting::MakeSessionObject(link_);
    applicationObject_ = scripting::MakeApplicationObject(link_);
    AddNamedObjects();
    if (session_)
        scripts_.Init(*session_);
}

void ScriptHandler::AddNamedObjects() {
    // Without merging: scripts always write "Session." or "Application." before a member.
    sc_.addObject(u"Session", sessionObject_, false);
    sc_.addObject(u"Application", applicationObject_, false);
}

bool ScriptHandler::HasProcedure(std::u16string_view Name) const {
    return sc_.hasProcedure(Name);
}

namespace {

std::optional<vbs::ProcedureInfo> FindProcedure(const vbs::Engine& engine,
                                                std::u16string_view name) {
    for (const vbs::ProcedureInfo& p : engine.procedures()) {
        if (vbs::namesEqual(p.name, name))
            return p;
    }
    return std::nullopt;
}

}  // namespace

bool ScriptHandler::RunStatement(std::u16string_view statement) {
    RunGuard guard(*this);
    return sc_.executeStatement(statement);
}

bool ScriptHandler::FetchState() {
    const std::optional<vbs::ProcedureInfo> getState = FindProcedure(sc_, u"getState");
    if (!getState)
        return true;
    if (getState->returnsValue) {
        std::optional<vbs::Variant> value;
        {
            RunGuard guard(*this);
            value = sc_.run(u"getState");
        }
        if (!value) {
            ShowScriptError();
            return false;
        }
        savedState_ = std::move(*value);
        return true;
    }
    if (!RunStatement(u"getState")) {
        ShowScriptError();
        return false;
    }
    savedState_ = vbs::Variant();
    return true;
}

void ScriptHandler::ApplyChanges() {
    if (Running()) {
        pendingReload_ = true;
        return;
    }
    Reload();
    RunPending();
}

void ScriptHandler::RunPending() {
    if (Running())
        return;
    // One round: what the reload's own code asks for waits for the next call from outside.
    std::optional<std::vector<std::uint8_t>> state = std::move(pendingState_);
    pendingState_.reset();
    const bool reload = std::exchange(pendingReload_, false);
    if (state)
        AssignState(*state);
    else if (reload)
        Reload();
}

void ScriptHandler::Reload() {
    // A failing getState is reported and SavedState keeps its last value, but the reload goes
    // on: stopping here would leave the broken getState loaded for good, so that no corrected
    // module could ever be loaded in this session.
    FetchState();
    sc_.reset();
    if (!scripting::SameText(Language, kDefaultLanguage)) {
        Write("Script language not supported: " + Language + std::string(kCrLf));
        return;
    }
    AddNamedObjects();
    // The module at the top of the list is added last, so its definitions win.
    for (std::int32_t i = scripts_.Count() - 1; i >= 0; --i) {
        // A module's top-level code may have shortened the list meanwhile.
        if (i >= scripts_.Count())
            continue;
        const std::string code = scripts_.LoadScript(i);
        if (code.empty() || !scripts_.ItemEnabled(i))
            continue;
        bool added = false;
        {
            RunGuard guard(*this);
            added = sc_.addCode(ToScript(code));
        }
        if (!added) {
            ShowScriptError();
            return;
        }
    }
    const std::optional<vbs::ProcedureInfo> letState = FindProcedure(sc_, u"letState");
    if (!letState)
        return;
    bool ok = false;
    if (letState->argCount == 1) {
        RunGuard guard(*this);
        ok = sc_.run(u"letState", {savedState_}).has_value();
    } else {
        ok = RunStatement(u"letState");
    }
    if (!ok)
        ShowScriptError();
}

std::string ScriptHandler::RunLine(std::string_view Text) {
    if (!Text.empty() && Text.front() == '=') {
        std::optional<vbs::Variant> value;
        {
            RunGuard guard(*this);
            value = sc_.evaluate(ToScript(Text.substr(1)));
        }
        if (!value) {
            ShowScriptError();
            return {};
        }
        try {
            RunGuard guard(*this);  // an object's default member may be script code
            return scripting::TextOf(*value);
        } catch (const vbs::ScriptError& e) {
            vbs::ErrorInfo info;
            info.number = e.number;
            info.description = e.description;
            info.source = e.source;
            ShowError(info);
            return {};
        }
    }
    if (!RunStatement(ToScript(Text)))
        ShowScriptError();
    return {};
}

std::string ScriptHandler::RunScriptText(std::string_view text) {
    return ToolBox::EscapeText(RunLine(ToolBox::Unescape(text)));
}

std::optional<std::string> ScriptHandler::Evaluate(const std::string& line,
                                                   const MatchCollection* /*matches*/) {
    std::optional<std::string> result = EvaluateLine(line);
    RunPending();
    return result;
}

void ScriptHandler::RunEvent(const std::string& procedure, const std::vector<std::string>& args) {
    const std::u16string name = ToScript(procedure);
    if (!HasProcedure(name))
        return;
    std::vector<vbs::Variant> values;
    values.reserve(args.size());
    for (const std::string& arg : args)
        values.emplace_back(ToScript(arg));
    {
        RunGuard guard(*this);
        sc_.run(name, std::move(values));  // an error is reported by the error callback
    }
    RunPending();
}

namespace {

// No script text begins with a digit, so a "#" before one is the game's own text: a dbref such as
// "#12" in "examine #12" or "@tel me=#12".
bool opensScript(std::string_view line, std::size_t at) {
    return line[at] == '#' && !(at + 1 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '9');
}

}  // namespace

std::optional<std::string> ScriptHandler::EvaluateLine(const std::string& line) {
    if (!line.empty() && opensScript(line, 0))
        return RunScriptText(std::string_view(line).substr(1));
    // Without a "#" the scan below copies the line unchanged: no result, and no copy made.
    if (line.find('#') == std::string::npos)
        return std::nullopt;

    std::string output;
    std::string segment;
    bool inSegment = false;
    bool inQuotes = false;
    bool escaped = false;
    int depth = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '\\')
            escaped = !escaped;
        if (inSegment) {
            switch (c) {
                case '#':
                    if (!segment.empty()) {
                        segment += c;
                    } else {
                        // "##": a literal "#", kept escaped for the command handler's final
                        // Unescape.
                        output += "\\#";
                        inSegment = false;
                    }
                    break;
                case ' ':
                    if (inQuotes || depth != 0 || escaped) {
                        segment += c;
                    } else {
                        output += RunScriptText(segment);
                        output += c;
                        segment.clear();
                        inSegment = false;
                        inQuotes = false;
                    }
                    break;
                case '"':
                    inQuotes = !inQuotes;
                    segment += c;
                    break;
                case '(':
                    if (!inQuotes)
                        ++depth;
                    segment += c;
                    break;
                case ')':
                    if (!inQuotes)
                        --depth;
                    segment += c;
                    break;
                default:
                    segment += c;
                    break;
            }
        } else if (!escaped && opensScript(line, at)) {
            inSegment = true;
        } else {
            output += c;
        }
        if (c != '\\')
            escaped = false;
    }
    // Only a segment that runs to the end of the line loses its parentheses.
    if (!segment.empty() && segment.front() == '(') {
        segment.erase(0, 1);
        if (!segment.empty() && segment.back() == ')')
            segment.pop_back();
    }
    if (!segment.empty())
        output += RunScriptText(segment);
    if (output == line)
        return std::nullopt;
    return output + std::string(kCrLf);
}

std::vector<std::uint8_t> ScriptHandler::State() {
    PropertyBag bag;
    if (Language != kDefaultLanguage)
        bag.WriteString("Language", Language);
    FetchState();
    WriteSavedState(bag, savedState_);
    bag.WriteBytes("Scripts", scripts_.State());
    std::vector<std::uint8_t> bytes = bag.Contents();
    // onSave's failure has no report of its own: the engine's notification already made one.
    if (HasProcedure(u"onSave"))
        RunStatement(u"onSave");
    RunPending();
    return bytes;
}

void ScriptHandler::SetState(const std::vector<std::uint8_t>& bytes) {
    const PropertyBag bag = PropertyBag::FromContents(bytes);
    // Proved before anything changes, so a malformed module list changes nothing.
    const std::vector<std::uint8_t> modules =
        bag.ReadBytes("Scripts").value_or(PropertyBag().Contents());
    ScriptCollection checked;
    checked.SetState(modules);
    if (Running()) {
        pendingState_ = bytes;
        return;
    }
    AssignState(bytes);
    RunPending();
}

void ScriptHandler::AssignState(const std::vector<std::uint8_t>& bytes) {
    const PropertyBag bag = PropertyBag::FromContents(bytes);
    const std::string language = bag.ReadString("Language").value_or(kDefaultLanguage);
    Language = language.empty() ? kDefaultLanguage : language;
    scripts_.SetState(bag.ReadBytes("Scripts").value_or(PropertyBag().Contents()));
    Reload();
    if (HasProcedure(u"onLoad") && !RunStatement(u"onLoad"))
        ShowScriptError();
}

void ScriptHandler::ShowScriptError() {
    const vbs::ErrorInfo error = sc_.error();
    sc_.clearError();
    ShowError(error);
}

// source [" at line: " L " column: " C] [CR LF source line] [CR LF description] CR LF
void ScriptHandler::ShowError(const vbs::ErrorInfo& error) {
    std::string report = FromScript(error.source);
    if (error.line > 0 && error.column > 0) {
        report +=
            " at line: " + std::to_string(error.line) + " column: " + std::to_string(error.column);
    }
    if (!error.sourceLine.empty())
        report += std::string(kCrLf) + FromScript(error.sourceLine);
    if (!error.description.empty())
        report += std::string(kCrLf) + FromScript(error.description);
    report += kCrLf;
    Write(report);
}

void ScriptHandler::Write(const std::string& text) {
    if (form_)
        form_->AddToAnsiBuffer(text);
}

// ---- The module list as the session sees it ------------------------------------------------

std::int32_t ScriptHandler::ModuleCount() const {
    return scripts_.Count();
}

ScriptModuleEntry ScriptHandler::Module(std::int32_t index) const {
    const vbs::Variant at(index);
    return {scripts_.ItemName(at), scripts_.ItemFileName(at), scripts_.ItemEnabled(at)};
}

void ScriptHandler::AddModule(const std::string& name, const std::string& fileName, bool enabled) {
    scripts_.Add(name, fileName, enabled);
}

void ScriptHandler::RemoveModule(const std::string& name) {
    scripts_.Remove(scripting::TextValue(name));
}

void ScriptHandler::RenameModule(const std::string& name, const std::string& newName) {
    const vbs::Variant at(scripts_.GetIndex(scripting::TextValue(name)));
    if (at.asLong() >= 0)
        scripts_.SetItemName(at, newName);
}

void ScriptHandler::SetModuleEnabled(const std::string& name, bool enabled) {
    const vbs::Variant at(scripts_.GetIndex(scripting::TextValue(name)));
    if (at.asLong() >= 0)
        scripts_.SetItemEnabled(at, enabled);
}

namespace {

ScriptHandler& Install(Session& session, std::unique_ptr<ScriptHandler> owned) {
    ScriptHandler& host = *owned;
    session.CmdHandler().SetScript(std::move(owned));
    session.SetScriptHost(std::make_unique<ScriptHostLink>(host));
    return host;
}

// The media service of a program without speakers or a desktop: sounds and music are accepted
// and play nothing, random files are found as usual, and nothing is opened or started, since a
// replayed or scripted session must not launch programs on the machine that checks it. What the
// service would show in a message box goes into the session's terminal.
class SilentMediaBackend : public MediaBackend {
public:
    void SetListener(MediaBackendListener*) override {}
    std::string URL() const override { return url_; }
    void SetURL(const std::string& url) override { url_ = url; }
    void SetVolume(int) override {}
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void SetPositionZero() override {}

private:
    std::string url_;
};

class HeadlessMedia : public SoundOutput,
                      public MediaBackendProvider,
                      public ShellServices,
                      public MessageReporter {
public:
    explicit HeadlessMedia(Session& session)
        : session_(session), media_(*this, *this, *this, *this) {}
    MediaHandler& Media() { return media_; }

    bool HasWaveDevice() const override { return false; }
    void PlayWaveFile(const std::string&) override {}
    void PlayWaveData(std::shared_ptr<const std::string>) override {}
    std::unique_ptr<MediaBackend> CreateMediaBackend(MediaRole) override {
        return std::make_unique<SilentMediaBackend>();
    }
    std::int32_t OpenDocument(const std::string&) override { return kShellFailed; }
    bool StartProgram(const std::string&, const std::vector<std::string>&, std::int32_t) override {
        return false;
    }
    void ShowMessage(const std::string& message, const std::string&) override {
        session_.AddToAnsiBuffer(message + std::string(kCrLf));
    }

private:
    Session& session_;
    MediaHandler media_;  // last: it asks the ports above for a wave device as it is built
};

class HeadlessApplication : public ApplicationPort {
public:
    explicit HeadlessApplication(Session& session) : media_(session) { sessions_.Add(&session); }
    OpenSessionList& Sessions() override { return sessions_; }
    MediaHandler* Media() override { return &media_.Media(); }
    void OpenFile(const std::string&) override { Refuse(); }
    void NewSession() override { Refuse(); }

private:
    [[noreturn]] static void Refuse() {
        throw Error(errors::kCannotPerform, "This program opens no other sessions", "Application");
    }
    OpenSessionList sessions_;
    HeadlessMedia media_;
};

}  // namespace

ScriptHandler& InstallScriptHost(Session& session, ApplicationPort* application) {
    return Install(session, std::make_unique<ScriptHandler>(application));
}

ScriptHandler& InstallScriptHost(Session& session, std::unique_ptr<ApplicationPort> application) {
    return Install(session, std::make_unique<ScriptHandler>(std::move(application)));
}

ScriptHandler& InstallHeadlessScriptHost(Session& session) {
    return Install(session,
                   std::make_unique<ScriptHandler>(std::make_unique<HeadlessApplication>(session)));
}

}  // namespace kestrune
