#include "core/session/Session.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "base/text/Convert.h"
#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"
#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/session/PathTokens.h"
#include "core/session/SessionFileBinding.h"
#include "core/terminal/SplitScroll.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

std::string Describe(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) {
        return error->description;
    }
    return e.what();
}

// Telnet escaping, after encoding (RFC 854): a data byte 255 goes out twice.
std::string DoubledIac(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        out.push_back(c);
        if (static_cast<unsigned char>(c) == telnet::IAC) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

Session::Session(std::unique_ptr<Socket> socket)
    : socket_(std::move(socket)),
      terminal_(std::make_unique<kestrune::Terminal>()),
      script_(std::make_unique<ScriptModuleList>()),
      appFolder_(pathtokens::ExecutableFolder()),
      login_(
          [this](std::string_view line) {
              if (IsConnected()) {
                  SendLoginLine(line);
              }
          },
          [this](const std::string& problem) { WriteStatus("\r\n#" + problem); }) {
    if (socket_) {
        socket_->SetListener(this);
    }
    telnet_.SetObserver(this);
    HookTerminal();
}

void Session::HookTerminal() {
    terminal_->TabWidth = 8;
    terminal_->AddObserver(this);
    terminal_->SetTelnetLayer(&telnet_);
    telnet_.SetWindowSize(terminal_->Columns(), terminal_->Rows());
}

void Session::RecreateTerminal(std::int32_t columns, std::int32_t rows) {
    terminal_ = std::make_unique<kestrune::Terminal>(columns, rows);
    HookTerminal();
}

Session::~Session() {
    StopReconnecting();
    CloseLog();
    if (socket_) {
        socket_->SetListener(nullptr);
    }
}

void Session::SetSessionName(const std::string& name) {
    sessionName_ = name;
    if (observer_) {
        observer_->CaptionChanged(name);
    }
}

CommandHandler& Session::CmdHandler() {
    if (!cmdHandler_) {
        cmdHandler_ = std::make_unique<CommandHandler>();
        cmdHandler_->Init(*this);
    }
    return *cmdHandler_;
}

KeyBindingCollection& Session::KeyBindings() {
    if (!keyBindings_) {
        keyBindings_ = std::make_unique<KeyBindingCollection>();
    }
    return *keyBindings_;
}

Terminal& Session::Terminal() {
    return *terminal_;
}

SessionScriptHost& Session::Script() {
    return *script_;
}

void Session::SetScriptHost(std::unique_ptr<SessionScriptHost> host) {
    if (!host) {
        return;
    }
    for (std::int32_t i = 0; i < script_->ModuleCount(); ++i) {
        const ScriptModuleEntry module = script_->Module(i);
        host->AddModule(module.name, module.fileName, module.enabled);
    }
    script_ = std::move(host);
}

// ---- Connection and status lines ----------------------------------------------------------

void Session::Connect() {
    const std::string where = Host + " port " + std::to_string(Port);
    if (ReconnectPending()) {
        scheduler_->Cancel(std::exchange(reconnectTimer_, Scheduler::kNoTimer));
    }
    try {
        WriteStatus("\r\n#Connecting to " + where + ".");
        if (!socket_) {
            throw Error(kErrorBase, "No network connection is available.", "Session");
        }
        UpdateTelnetProfile();
        if (Tls) {
            // A fingerprint given for this session wins; otherwise the one the player trusted
            // before for this host and port (the desktop's stored pin).
            trustedFingerprint_ = AcceptedFingerprint;
            if (trustedFingerprint_.empty() && observer_) {
                trustedFingerprint_ = observer_->TrustedFingerprint(Host, Port);
            }
            socket_->ConnectTls(Host, Port, trustedFingerprint_);
        } else {
            socket_->Connect(Host, Port);
        }
    } catch (const std::exception& e) {
        WriteStatus("\r\n#Error connecting to " + where + ".\r\n#" + Describe(e));
    }
    NotifyState();
}

void Session::Disconnect() {
    if (StopReconnecting() && State() == SocketState::Closed) {
        WriteStatus("\r\n#Reconnecting stopped.");
        NotifyState();
        return;
    }
    try {
        if (socket_) {
            socket_->Close();
        }
        socketlessSend_ = nullptr;
        OnSocketClose();
    } catch (const std::exception& e) {
        WriteStatus("\r\n#Error disconnecting.\r\n#" + Describe(e));
    }
}

void Session::OnSocketConnect() {
    telnet_.Reset();  // a new connection negotiates from the start
    decoder_.Reset();
    UpdateTelnetProfile();
    incoming_.clear();
    promptLine_.clear();
    afterPrompt_ = false;
    badGmcpLogged_ = false;
    login_.Begin();
    ReadLoginPassword();
    ConnectionMade();
    WriteStatus("\r\n#Connected to " + socket_->RemoteHost() + " port " +
                std::to_string(socket_->RemotePort()) + ".");
    NotifyState();
}

void Session::OnSocketClose() {
    // A character the server left unfinished shows as cut short before the closing line.
    decoder_.Flush(incoming_);
    ShowIncoming();
    login_.End();
    WriteStatus("\r\n#Connection closed.");
    if (socket_) {
        socket_->Close();
    }
    NotifyState();
    ConnectionLost();
}

void Session::OnSocketError(const std::string& description) {
    login_.End();
    WriteStatus("\r\n#Error: " + description + ".");
    if (socket_) {
        socket_->Close();
    }
    NotifyState();
    ConnectionLost();
}

void Session::OnSocketCertificate(const std::string& fingerprint, const std::string& problem) {
    WriteStatus("\r\n#The certificate of " + Host + " port " + std::to_string(Port) +
                " failed the check: " + problem + ".\r\n#Its SHA-256 fingerprint is " +
                fingerprint + "." +
                (trustedFingerprint_.empty()
                     ? std::string()
                     : "\r\n#Warning: this is not the certificate trusted before (" +
                           trustedFingerprint_ + ")."));
    StopReconnecting();  // only the player can decide about the certificate
    if (socket_) {
        socket_->Close();
    }
    NotifyState();
    if (observer_) {
        observer_->CertificateRefused(fingerprint, problem);
    }
}

void Session::OnSocketQuiet() {
    InputQuiet();
}

void Session::InputQuiet() {
    if (!promptLine_.empty()) {
        if (observer_) {
            observer_->PromptEnded();
        }
        CmdHandler().Script().RunEvent("OnPrompt", {std::exchange(promptLine_, {})});
    }
}

void Session::OnSocketDataArrival() {
    ReceiveData(socket_->GetData(), nullptr);
}

SocketState Session::State() const {
    if (socket_) {
        return socket_->State();
    }
    return socketlessSend_ ? SocketState::Connected : SocketState::Closed;
}

void Session::SetConnectedWithoutSocket(std::function<void(std::string_view)> send) {
    socketlessSend_ = std::move(send);
    CmdHandler().Timers().SetOnline(IsConnected());
    UpdateTelnetProfile();
}

void Session::SetScheduler(Scheduler* scheduler) {
    scheduler_ = scheduler;
    CmdHandler().Timers().SetScheduler(scheduler);
}

void Session::UpdateTelnetProfile() {
    TelnetProfile profile = telnet_.Profile();
    profile.tls = Tls;
    profile.colors256 = !Colors16;
    profile.trueColor = !Colors16;
    profile.encodingAuto = Encoding == text::Encoding::Auto;
    // `auto` sends UTF-8 until the server shows it speaks another code page.
    profile.utf8Encoding = Encoding == text::Encoding::Utf8 ||
                           (Encoding == text::Encoding::Auto && !decoder_.SawNonUtf8());
    profile.charset = Encoding == text::Encoding::Iso88591 ? "ISO-8859-1"
                      : Encoding == text::Encoding::Cp437  ? "CP437"
                                                           : "WINDOWS-1252";
    telnet_.SetProfile(profile);
}

void Session::NotifyState() {
    // Every change of the connection passes here: timers that need the server follow it.
    CmdHandler().Timers().SetOnline(IsConnected());
    if (observer_) {
        observer_->ConnectionStateChanged(State());
    }
}

// Status lines are shown but never matched by actions and never sent, so the terminal's returned
// text goes only to the observer. Each ends its line, so the server's next text starts on a line
// of its own instead of running on after the full stop; and a status line right after another
// leaves out its opening line break, which would otherwise part the two by an empty line.
void Session::WriteStatus(const std::string& text) {
    std::string_view line = text;
    if (statusEndedOutput_ && line.starts_with("\r\n")) {
        line.remove_prefix(2);
    }
    if (observer_) {
        observer_->StatusLineWriting(std::string(line));
    }
    WriteTerminal(std::string(line) + "\r\n");
    statusEndedOutput_ = true;
}

void Session::SetScreenReader(bool on) {
    TelnetProfile profile = telnet_.Profile();
    profile.screenReader = on;
    telnet_.SetProfile(profile);
}

void Session::AddToAnsiBuffer(const std::string& text) {
    WriteTerminal(text);
}

std::string Session::WriteTerminal(std::string_view text) {
    statusEndedOutput_ = false;
    std::string plain = terminal_->AddToAnsiBuffer(text);
    if (observer_) {
        observer_->TerminalWritten(plain);
    }
    if (log_ || logFailed_) {
        FlushLog();
    }
    return plain;
}

void Session::DecodeIncoming(std::string_view bytes, std::string& text) {
    if (decoder_.GetEncoding() != Encoding) {
        decoder_.SetEncoding(Encoding, text);  // chosen in the options while connected
    }
    decoder_.SetUtf8Agreed(telnet_.Utf8Agreed());
    const bool sawNonUtf8 = decoder_.SawNonUtf8();
    decoder_.Decode(bytes, text);
    if (decoder_.SawNonUtf8() != sawNonUtf8) {
        UpdateTelnetProfile();  // `auto` sends Windows-1252 from now on, and says so
    }
}

std::optional<std::string> Session::EncodeOutgoing(std::string_view text) {
    const text::Encoding encoding =
        text::SendEncoding(Encoding, decoder_.SawNonUtf8(), telnet_.Utf8Agreed());
    const text::EncodeResult encoded = text::EncodeText(text, encoding);
    if (encoded.unencodable) {
        std::string character;
        text::AppendUtf8(character, *encoded.unencodable);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*encoded.unencodable));
        WriteStatus("\r\n#The character " + character + " (" + code + ") cannot be sent in " +
                    std::string(text::EncodingName(encoding)) + "; nothing was sent.");
        return std::nullopt;
    }
    return DoubledIac(encoded.bytes);
}

// The stored login leaves in the session's encoding like typed text, but a character it cannot
// carry is never named: it may be one of the password's.
void Session::SendLoginLine(std::string_view line) {
    const text::Encoding encoding =
        text::SendEncoding(Encoding, decoder_.SawNonUtf8(), telnet_.Utf8Agreed());
    const text::EncodeResult encoded = text::EncodeText(line, encoding);
    if (encoded.unencodable) {
        WriteStatus("\r\n#The stored login cannot be sent in " +
                    std::string(text::EncodingName(encoding)) + "; nothing was sent.");
        return;
    }
    Send(DoubledIac(encoded.bytes));
}

void Session::Send(std::string_view bytes) {
    if (socket_) {
        if (socket_->BytesWaiting() + bytes.size() > kMaxWaitingToSend) {
            // Shown before the close: what the terminal showed stays, and the commands stay in
            // the command box's history.
            WriteStatus("\r\n#The server stopped reading; the connection was closed.");
            socket_->Close();
            NotifyState();
            return;
        }
        socket_->SendData(bytes);
    } else if (socketlessSend_) {
        socketlessSend_(bytes);
    }
}

// ---- Data paths ---------------------------------------------------------------------------

std::string Session::ReceiveData(std::string_view data) {
    std::string shown;
    ReceiveData(data, &shown);
    return shown;
}

void Session::ReceiveData(std::string_view data, std::string* shown) {
    bool given = false;
    ReceiveDataInParts(
        [&]() -> std::string_view {
            return std::exchange(given, true) ? std::string_view() : data;
        },
        shown);
}

void Session::ReceiveDataInParts(const std::function<std::string_view()>& nextPart,
                                 std::string* shown) {
    // The telnet layer comes first: substitutes see the chunk's data with its escape sequences,
    // but no telnet commands, and the terminal gets what they leave. A prompt end or a GMCP or
    // MSDP message shows what came before it first, so they are handled in stream order.
    std::string* const outerShown = std::exchange(shown_, shown);
    try {
        shownPieces_ = 0;
        // The telnet layer and the decoder carry a command or a character cut by the end of a
        // part over to the next, as they do between the socket's reads.
        for (std::string_view part = nextPart(); !part.empty(); part = nextPart()) {
            telnet_.Receive(part, [&](std::string_view piece) {
                // Every stage that may see a slice keeps its state from one write to the next, as
                // it must for the socket's reads: the decoder holds a character cut at the slice's
                // end, the terminal a cut escape sequence, the action buffer its last characters.
                while (piece.size() > kReceiveSlice && ShowsInSlices()) {
                    DecodeIncoming(piece.substr(0, kReceiveSlice), incoming_);
                    piece.remove_prefix(kReceiveSlice);
                    ShowIncoming();
                }
                DecodeIncoming(piece, incoming_);
            });
        }
        // A chunk of telnet commands alone still passes the stages once, as an empty text.
        ShowIncoming(shownPieces_ == 0);
    } catch (...) {
        shown_ = outerShown;  // nothing shown later may land in the caller's string
        throw;
    }
    shown_ = outerShown;
    if (!telnet_.CompressionError().empty() && IsConnected()) {
        // What the stream held before the fault is on the screen already; nothing after it can
        // be read, so the connection ends here.
        WriteStatus("\r\n#The server's compressed data is corrupt (" + telnet_.CompressionError() +
                    "); the connection was closed.");
        if (socket_) {
            socket_->Close();
        }
        socketlessSend_ = nullptr;
        NotifyState();
    }
}

bool Session::ShowsInSlices() {
    return observer_ == nullptr && !log_ && !logFailed_ && !login_.Active() &&
           !CmdHandler().Substitutes().AnyEnabledPattern() &&
           !CmdHandler().Actions().AnyEnabledPattern();
}

void Session::ShowIncoming(bool evenEmpty) {
    if (incoming_.empty() && !evenEmpty) {
        return;
    }
    ++shownPieces_;
    std::string received;
    received.swap(incoming_);
    if (afterPrompt_ && !received.empty()) {
        afterPrompt_ = false;
        // After a prompt the server's next text starts on a line of its own, unless the echo of
        // a command already ended the prompt's line or the text begins with its own line end.
        if (terminal_->Cursor().column != 0 && received.front() != '\r' &&
            received.front() != '\n') {
            WriteTerminal("\r\n");
        }
    }
    CmdHandler().Substitutes().Evaluate(received);
    if (!received.empty()) {
        statusEndedOutput_ = false;
    }
    const std::string text = terminal_->Write(received);
    // The buffer goes back for the next slice, unless something written meanwhile took its
    // place or it grew with a large chunk whose size should not stay.
    if (incoming_.empty() && received.capacity() <= 4 * kReceiveSlice) {
        received.clear();
        incoming_.swap(received);
    }
    if (observer_) {
        observer_->TerminalWritten(text);
    }
    if (log_ || logFailed_) {
        FlushLog();
    }
    // Split, the lower part is live already and the upper stays where the player reads.
    if (JumpOnOutput && !SplitScroll::Shown(*terminal_)) {
        terminal_->GotoBottom();
    }
    if (login_.Active()) {
        login_.Scan(promptLine_, text);
    }
    const std::size_t lineEnd = text.rfind('\n');
    if (lineEnd == std::string::npos) {
        promptLine_ += text;
    } else {
        promptLine_.assign(text, lineEnd + 1);
    }
    if (shown_ != nullptr) {
        shown_->append(text);
    }
    EvaluateActions(text);
}

void Session::TelnetPrompt() {
    decoder_.Flush(incoming_);  // the prompt's text is complete: nothing waits past GA or EOR
    ShowIncoming();
    afterPrompt_ = true;
    if (observer_) {
        observer_->PromptEnded();
    }
    CmdHandler().Script().RunEvent("OnPrompt", {std::exchange(promptLine_, {})});
}

void Session::TelnetAgreed(std::uint8_t option) {
    if (option != telnet::GMCP) {
        return;
    }
    SendGMCP("Core.Hello",
             R"({"client":"Kestrune","version":")" + std::string(KESTRUNE_VERSION) + "\"}");
    // "Char 1, Room 1" -> ["Char 1","Room 1"]
    std::string list;
    std::size_t start = 0;
    while (start < GmcpSupports.size()) {
        std::size_t end = GmcpSupports.find(',', start);
        if (end == std::string::npos) {
            end = GmcpSupports.size();
        }
        std::string item = GmcpSupports.substr(start, end - start);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty() && item.find_first_of("\"\\") == std::string::npos) {
            list += (list.empty() ? "\"" : ",\"") + item + "\"";
        }
        start = end + 1;
    }
    if (!list.empty()) {
        SendGMCP("Core.Supports.Set", "[" + list + "]");
    }
}

void Session::TelnetGmcp(std::string_view package, std::string_view data) {
    ShowIncoming();
    if (!data.empty() && !TelnetLayer::IsJson(data) && !badGmcpLogged_) {
        // Passed on as it came; said once per connection so a chatty server does not flood.
        badGmcpLogged_ = true;
        WriteStatus("\r\n#The server sent GMCP data that is not JSON (" + std::string(package) +
                    "); it is passed on as text.");
    }
    CmdHandler().Script().RunEvent("OnGMCP", {std::string(package), std::string(data)});
}

void Session::TelnetMsdp(std::string_view name, std::string_view value) {
    ShowIncoming();
    CmdHandler().Script().RunEvent("OnMSDP", {std::string(name), std::string(value)});
}

void Session::SendGMCP(const std::string& package, const std::string& data) {
    if (telnet_.HimEnabled(telnet::GMCP) && IsConnected()) {
        Send(TelnetLayer::GmcpMessage(package, data));
    }
}

void Session::SendMSDP(const std::string& name, const std::string& value) {
    if (telnet_.HimEnabled(telnet::MSDP) && IsConnected()) {
        Send(TelnetLayer::MsdpMessage(name, value));
    }
}

std::string Session::ServerInfo(const std::string& name) const {
    const auto& info = telnet_.ServerInfo();
    const auto it = info.find(name);
    return it == info.end() ? std::string() : it->second;
}

// A read can hand over far more than the actions' buffer holds, and they search only what is in
// it. A long chunk therefore goes to them in pieces of half the buffer: the unsearched rest
// after each action's last match is still there when the next piece arrives, so every character
// is searched and a match across a piece boundary is found. A short chunk goes as it is.
void Session::EvaluateActions(std::string_view text) {
    ActionCollection& actions = CmdHandler().Actions();
    if (!actions.AnyEnabledPattern()) {
        // Nothing searches the buffer: it only keeps the text's last characters, which it takes
        // from the whole text as well as from its pieces.
        actions.Evaluate(text);
        return;
    }
    constexpr auto kPiece = static_cast<std::size_t>(ActionCollection::kBufferSize / 2);
    // Characters, not bytes: a piece is at most kPiece characters and never ends inside one.
    std::string_view rest = text;
    do {
        const std::size_t length =
            rest.size() <= kPiece ? rest.size() : text::Utf8Offset(rest, kPiece);
        actions.Evaluate(rest.substr(0, length));
        rest.remove_prefix(length);
    } while (!rest.empty());
}

namespace {

// The echo in a 24-bit foreground of its own (SGR 38;2), the default foreground after it.
std::string ColoredEcho(const std::string& text, std::uint32_t bgr) {
    return "\x1b[38;2;" + std::to_string(bgr & 0xFF) + ";" + std::to_string((bgr >> 8) & 0xFF) +
           ";" + std::to_string((bgr >> 16) & 0xFF) + "m" + text + "\x1b[39m";
}

}  // namespace

void Session::EvaluateCommand(const std::string& command, const MatchCollection* matches) {
    const std::string text = CmdHandler().EvaluateAlias(command, true, matches);
    // A line the encoding cannot carry is refused before it is echoed as if it had gone.
    std::optional<std::string> bytes;
    if (IsConnected() && !text.empty()) {
        bytes = EncodeOutgoing(text);
        if (!bytes) {
            return;
        }
    }
    if (telnet_.LocalEcho()) {
        WriteTerminal(EchoColor ? ColoredEcho(text, *EchoColor) : text);
    }
    // Nothing is queued while disconnected: the echo is shown, nothing is sent.
    if (bytes) {
        Send(*bytes);
    }
}

void Session::TerminalKeyPressed(int keyAscii) {
    terminal_->PressKey(static_cast<std::int16_t>(keyAscii));
}

void Session::KeyPressed(std::int16_t key) {
    // Character at a time, no line editing and no rules; Enter goes out as a line feed.
    if (key == 13) {
        key = 10;
    }
    // The view hands a character over as its UTF-8 bytes, one key at a time: it is echoed and
    // sent once it is whole.
    pendingKey_ += static_cast<char>(key);
    const auto* first = reinterpret_cast<const unsigned char*>(pendingKey_.data());
    const text::Utf8Step step = text::DecodeUtf8Step(first, first + pendingKey_.size());
    if (step.incomplete) {
        return;
    }
    const std::string character = text::ValidUtf8(std::exchange(pendingKey_, {}));
    std::optional<std::string> bytes;
    if (IsConnected()) {
        bytes = EncodeOutgoing(character);
        if (!bytes) {
            return;
        }
    }
    if (telnet_.LocalEcho()) {
        WriteTerminal(character);
    }
    if (bytes) {
        Send(*bytes);
    }
    if (JumpOnKeyPressed) {
        terminal_->GotoBottom();
    }
}

void Session::TelnetSend(std::string_view bytes) {
    // Without a connection the answers have nowhere to go and are dropped.
    if (IsConnected() && !bytes.empty()) {
        Send(bytes);
    }
}

void Session::ScreenSizeChanged(std::int32_t columns, std::int32_t rows) {
    telnet_.WindowSizeChanged(columns, rows);
}

void Session::BreakRequested() {
    telnet_.SendBreak();
}

bool Session::KeyDown(int keyCode, int shift) {
    KeyBindingCollection& bindings = KeyBindings();
    // Key codes and the shift mask are small (virtual-key codes below 256, mask 0-7).
    const std::int32_t index =
        bindings.GetIndex(static_cast<std::int16_t>(keyCode), static_cast<std::int16_t>(shift));
    if (index == -1) {
        return false;
    }
    EvaluateCommand(bindings.ItemCommand(static_cast<std::int16_t>(index), -1), nullptr);
    return true;
}

// ---- Stored login ------------------------------------------------------------------------

std::string Session::SecretSession() const {
    return sessionName_ + " (" + Host + " port " + std::to_string(Port) + ")";
}

void Session::ReadLoginPassword() {
    const std::string key = SecretSession() + '\n' + login_.Name();
    if (login_.Name().empty() || (login_.HasPassword() && key == passwordKey_)) {
        return;
    }
    login_.SetPassword(std::nullopt);
    if (secrets_ == nullptr) {
        return;
    }
    login_.SetPasswordPending(true);
    std::weak_ptr<bool> alive = alive_;
    secrets_->Read(SecretSession(), login_.Name(), [this, alive, key](const SecretResult& result) {
        if (alive.expired()) {
            return;
        }
        if (result.status == SecretStatus::Ok) {
            passwordKey_ = key;
            login_.SetPassword(result.secret);
            return;
        }
        login_.SetPasswordPending(false);
        if (result.status == SecretStatus::Failed) {
            WriteStatus("\r\n#The password could not be read from the keyring: " + result.message +
                        ".");
        }
    });
}

void Session::StoreLoginPassword(const std::string& password, const std::string& previousSession,
                                 const std::string& previousName) {
    const std::string session = SecretSession();
    const std::string& name = login_.Name();
    passwordKey_ = session + '\n' + name;
    login_.SetPassword(password);
    if (secrets_ == nullptr) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    auto reportFailure = [this, alive](const char* what) {
        return [this, alive, what](const SecretResult& result) {
            if (!alive.expired() && result.status == SecretStatus::Failed) {
                WriteStatus(std::string("\r\n#The password could not be ") + what +
                            " the keyring: " + result.message + ".");
            }
        };
    };
    if ((!previousSession.empty() || !previousName.empty()) &&
        (previousSession != session || previousName != name)) {
        secrets_->Delete(previousSession, previousName, reportFailure("deleted from"));
    }
    if (name.empty()) {
        return;
    }
    if (password.empty()) {
        secrets_->Delete(session, name, reportFailure("deleted from"));
    } else {
        secrets_->Write(session, name, password, reportFailure("stored in"));
    }
}

// ---- Command box, layout, saving and paths ------------------------------------------------

void Session::SetCmdBoxBackColor(std::uint32_t color) {
    cmdBox_.backColor = color;
    if (observer_) {
        observer_->CmdBoxAppearanceChanged(cmdBox_);
    }
}

void Session::SetCmdBoxForeColor(std::uint32_t color) {
    cmdBox_.foreColor = color;
    if (observer_) {
        observer_->CmdBoxAppearanceChanged(cmdBox_);
    }
}

void Session::SetCmdBoxHeight(double twips) {
    cmdBox_.height = twips;
    if (observer_) {
        observer_->CmdBoxAppearanceChanged(cmdBox_);
    }
}

void Session::UpdateLayout() {
    if (observer_) {
        observer_->LayoutRequested();
    }
}

void Session::Copy() {
    if (observer_) {
        observer_->CopyRequested();
    }
}

void Session::Cut() {
    if (observer_) {
        observer_->CutRequested();
    }
}

void Session::Paste() {
    if (observer_) {
        observer_->PasteRequested();
    }
}

void Session::ShowOptions(std::int32_t page) {
    // Checked before the window is asked, so a script hears of a bad page also headless.
    if (page < 0 || page > 6) {
        throw Error::Standard(errors::kInvalidCall, "frmSession.ShowOptions");
    }
    if (observer_) {
        observer_->OptionsRequested(page);
    }
}

bool Session::Save(bool saveAs) {
    if (FileName.empty() || saveAs) {
        const std::optional<std::string> chosen =
            observer_
                ? observer_->ChooseSaveFileName("Save '" + sessionName_ + "' As ...", FileName)
                : std::nullopt;
        if (!chosen || chosen->empty()) {
            return false;
        }
        FileName = *chosen;
    }
    SaveSessionFile(FileName, *this);
    if (recent_) {
        recent_->Add(FileName, sessionName_);
    }
    return true;
}

std::string Session::SessionFolder() const {
    return pathtokens::FolderOf(FileName);
}

std::string Session::ExpandPath(const std::string& path) const {
    return pathtokens::ExpandPath(path, appFolder_, SessionFolder());
}

std::string Session::CollapsePath(const std::string& path) const {
    return pathtokens::CollapsePath(path, appFolder_, SessionFolder());
}

}  // namespace kestrune
