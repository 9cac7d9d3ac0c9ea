#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/Encoding.h"
#include "core/commands/CommandSession.h"
#include "core/ports/Scheduler.h"
#include "core/ports/SecretStore.h"
#include "core/ports/Socket.h"
#include "core/session/SessionLog.h"
#include "core/session/SessionScriptHost.h"
#include "core/session/StoredLogin.h"
#include "core/telnet/TelnetLayer.h"
#include "core/terminal/TerminalObserver.h"

namespace kestrune {

class Terminal;
class KeyBindingCollection;

// The command box's looks, which the session file carries and the window applies. Colours are
// 0x00BBGGRR; the height is in twips (15 per pixel).
struct CmdBoxAppearance {
    std::uint32_t backColor = 0xFFFFFF;
    std::uint32_t foreColor = 0x000000;
    double height = 1095;
};

// What the window (or kestrune-cli) reacts to. Every member has a do-nothing default.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // Whatever the session handed to its terminal (incoming data, status lines, local echo),
    // given as the plain text the terminal returned for it.
    virtual void TerminalWritten(std::string_view /*plainText*/) {}
    virtual void CaptionChanged(const std::string& /*caption*/) {}
    virtual void CmdBoxAppearanceChanged(const CmdBoxAppearance& /*appearance*/) {}
    virtual void ConnectionStateChanged(SocketState /*state*/) {}
    // A TLS certificate failed the check and the attempt ended (the status line says so); the
    // desktop asks whether to trust it.
    virtual void CertificateRefused(const std::string& /*fingerprint*/,
                                    const std::string& /*problem*/) {}
    // The fingerprint the player trusts for a TLS host and port, empty for none; asked when a
    // TLS connection starts without an AcceptedFingerprint.
    virtual std::string TrustedFingerprint(const std::string& /*host*/, std::int32_t /*port*/) {
        return {};
    }
    // UpdateLayout was asked for (after a file set the command box height, for instance).
    virtual void LayoutRequested() {}
    // A status line is about to be written (TerminalWritten follows with it); and the server
    // ended a prompt (GA, EOR, or a line left open until the input went quiet). Screen-reader
    // mode says both at once.
    virtual void StatusLineWriting(const std::string& /*line*/) {}
    virtual void PromptEnded() {}
    // The edit commands of the window, asked for by a script. Without a window they do nothing.
    virtual void CopyRequested() {}
    virtual void CutRequested() {}
    virtual void PasteRequested() {}
    // An option page (already checked to be 0-6) was asked for: the window opens its dialog,
    // modally, from inside whatever code asked.
    virtual void OptionsRequested(std::int32_t /*page*/) {}
    // The save dialog. Returns the chosen name, an empty text to save nothing, or nullopt when
    // the user cancelled. Without a window there is no dialog: nothing is saved.
    virtual std::optional<std::string> ChooseSaveFileName(const std::string& /*title*/,
                                                          const std::string& /*fileName*/) {
        return std::nullopt;
    }
};

// Where Save records the file it wrote (the recent-sessions list).
class RecentSessionsSink {
public:
    virtual ~RecentSessionsSink() = default;
    virtual void Add(const std::string& fileName, const std::string& sessionName) = 0;
};

// One game connection without its widgets: socket, terminal, rules, key bindings, connection
// data, status lines and the incoming and outgoing paths of data. The desktop window wraps it,
// kestrune-cli drives it headless, and scripts see it as "Session".
class Session : public CommandSession,
                private SocketListener,
                private TelnetObserver,
                private TerminalObserver {
public:
    // The most bytes that may wait to be sent: a server that stops reading cannot make the
    // session hold its commands without limit.
    static constexpr std::size_t kMaxWaitingToSend = 1024 * 1024;
    // The bytes of a long run of received text that pass the stages at a time when nothing
    // needs the chunk whole (ShowsInSlices): the strings between the stages stay this small
    // and in the cache, however large the chunk.
    static constexpr std::size_t kReceiveSlice = 32 * 1024;

    // The session owns its socket; without one (replay, tests) it never counts as connected
    // unless SetConnectedWithoutSocket is used.
    explicit Session(std::unique_ptr<Socket> socket = nullptr);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::string Host;
    std::int32_t Port = 23;
    // Connect over TLS (the session file's tls="yes"), never falling back to plain.
    bool Tls = false;
    // The SHA-256 fingerprint of a certificate the player trusts for this host and port
    // although it fails the check (the desktop's stored pin, the cli's --accept-fingerprint).
    std::string AcceptedFingerprint;
    // The bytes on the wire (the session file's encoding="...", kestrune-cli --encoding).
    text::Encoding Encoding = text::Encoding::Auto;
    // Tell the server the session shows 16 colours: TTYPE says ANSI, MTTS leaves out 256 colours
    // and true colour (the session file's <Colors16 value="yes">).
    bool Colors16 = false;
    std::string FileName;  // full path of the session file; empty until saved or loaded
    // The GMCP packages announced with Core.Supports.Set once GMCP is agreed, as the session
    // file's <gmcp supports="..."> holds them: "Char 1, Room 1".
    std::string GmcpSupports;
    bool JumpOnOutput = false;
    bool JumpOnKeyPressed = false;
    // The colour echoed commands are shown in (0x00BBGGRR); unset, they take the colour of the
    // program's own text.
    std::optional<std::uint32_t> EchoColor;
    // Connect again after the server closed or lost the connection (the session file's
    // reconnect="yes"), waiting 2, 4, 8 ... at most 60 seconds between tries.
    bool AutoReconnect = false;
    // What Session > Log... keeps in the session file.
    LogSettings LogChoices;

    const std::string& SessionName() const { return sessionName_; }
    // Also the window's caption.
    void SetSessionName(const std::string& name);

    CommandHandler& CmdHandler() override;
    KeyBindingCollection& KeyBindings();
    kestrune::Terminal& Terminal();
    // Replaces the terminal by a blank one of that size (31..512 columns, 2..8192 rows) with the
    // cursor at the top left: for headless use, before anything is written or loaded.
    void RecreateTerminal(std::int32_t columns, std::int32_t rows);
    SessionScriptHost& Script();
    // The scripting subsystem installs the real host here; the modules already listed move over.
    void SetScriptHost(std::unique_ptr<SessionScriptHost> host);

    void Connect();
    // The player's close: the connection, and any wait to reconnect, end; nothing reopens it.
    void Disconnect();
    // Closes the connection if there is one (as the player's close) and connects again.
    void Reconnect();
    // A reconnect is waiting for its time (AutoReconnect after the server closed or lost it).
    bool ReconnectPending() const { return reconnectTimer_ != Scheduler::kNoTimer; }

    // Starts writing what the session shows to fileName (HTML when it ends in ".html"), ending
    // a log already running first; a status line tells how it went. Returns whether it started.
    bool StartLog(const std::string& fileName, bool timestamps);
    // Ends the log, if one runs, with a status line.
    void StopLog();
    bool IsLogging() const { return log_ != nullptr; }
    std::string LogFileName() const { return log_ ? log_->FileName() : std::string(); }
    // The file a pattern names now: its tokens (SessionLog's, then %AppPath% and %SessionPath%)
    // replaced; a name without a folder goes beside the session file, or in the home folder
    // when the session has none.
    std::string LogFileFromPattern(const std::string& pattern) const;
    // The wall clock of log timestamps and pattern dates (tests fix it).
    void SetLogClock(SessionLog::LocalTime clock) { logClock_ = std::move(clock); }
    // Evaluates a command as typed (aliases, speedwalk, repeat, scripts), echoes it when local
    // echo is on and sends it when connected.
    void EvaluateCommand(const std::string& command,
                         const MatchCollection* matches = nullptr) override;
    // Writes to the terminal (shown, never sent or matched), as status lines and script errors.
    void AddToAnsiBuffer(const std::string& text) override;
    // Writes the session file (asking the observer for a name when there is none or saveAs)
    // and records it in the recent list. Returns false when nothing was written because the
    // dialog was cancelled or gave no name; a failed write throws kestrune::Error 0x80040066.
    bool Save(bool saveAs);
    std::string ExpandPath(const std::string& path) const;
    std::string CollapsePath(const std::string& path) const;
    void UpdateLayout();
    // The window's edit commands; nothing happens without a window.
    void Copy();
    void Cut();
    void Paste();
    // 0 connection dialog, 1 aliases, 2 actions, 3 substitutes, 4 script manager, 5 key
    // bindings, 6 options. Any other page raises error 5, with or without a window.
    void ShowOptions(std::int32_t page);

    // A character typed while the terminal has the focus: bypasses every rule.
    void TerminalKeyPressed(int keyAscii);
    // A key pressed anywhere in the window (shift 1 Shift, 2 Ctrl, 4 Alt), before the focused
    // control sees it. Runs a matching key binding; returns whether there was one. The key is
    // never swallowed.
    bool KeyDown(int keyCode, int shift);

    const CmdBoxAppearance& CmdBox() const { return cmdBox_; }
    void SetCmdBoxBackColor(std::uint32_t color);
    void SetCmdBoxForeColor(std::uint32_t color);
    void SetCmdBoxHeight(double twips);

    SocketState State() const;
    bool IsConnected() const { return State() == SocketState::Connected; }

    // The program's folder, the %AppPath% of stored file names (the executable's folder unless
    // set otherwise).
    const std::string& ApplicationFolder() const { return appFolder_; }
    void SetApplicationFolder(std::string folder) { appFolder_ = std::move(folder); }
    // FileName up to its last separator; empty without one.
    std::string SessionFolder() const;

    void SetObserver(SessionObserver* observer) { observer_ = observer; }
    void SetRecentSessions(RecentSessionsSink* recent) { recent_ = recent; }
    // The clock timers and reconnect waits run on; the caller keeps it alive. Without one
    // (replay) nothing waits: what would be scheduled does not happen.
    void SetScheduler(Scheduler* scheduler);
    Scheduler* GetScheduler() const { return scheduler_; }

    // The incoming pipeline for one chunk: telnet layer, substitutes, terminal, GotoBottom,
    // actions. The socket's data arrival calls it; kestrune-cli replay hands it recorded chunks.
    // Returns the plain text the terminal returned, which the actions saw.
    std::string ReceiveData(std::string_view data);
    // The same, appending that text to `shown` when it is given (nothing is gathered without).
    void ReceiveData(std::string_view data, std::string* shown);
    // One chunk too large to hold at once (a replayed file), handed over in parts: each call of
    // `nextPart` gives the bytes that follow, an empty view the chunk's end. The outcome is that
    // of the parts joined in one ReceiveData.
    void ReceiveDataInParts(const std::function<std::string_view()>& nextPart, std::string* shown);
    // Out-of-band data, once the server agreed to it: GMCP (package and JSON text, which may
    // be empty) and MSDP (name and a JSON value). Without the agreement nothing is sent.
    void SendGMCP(const std::string& package, const std::string& data);
    void SendMSDP(const std::string& name, const std::string& value);
    // A value the server gave through MSSP; empty when it gave none.
    std::string ServerInfo(const std::string& name) const;
    const TelnetLayer& Telnet() const { return telnet_; }
    // Tells the server a screen reader is in use (the MTTS bit), from the next negotiation on.
    void SetScreenReader(bool on);

    // No data for a while: a line the server left open without GA or EOR is offered to the
    // modules' OnPrompt, once; the screen is left as the bytes made it.
    void InputQuiet();

    // With no socket: count as connected and record what would be sent (kestrune-cli replay).
    void SetConnectedWithoutSocket(std::function<void(std::string_view)> send);

    // The stored login: the character name (the session file's login), the prompt patterns and
    // the password, which comes from the keyring when a connection opens.
    kestrune::StoredLogin& Login() { return login_; }
    // The keyring that holds the password; none (kestrune-cli) keeps no password.
    void SetSecretStore(SecretStore* store) { secrets_ = store; }
    SecretStore* Secrets() const { return secrets_; }
    // Where the password is filed in the keyring: this session (its name, host and port), so two
    // sessions never share one; the name within it is the character name.
    std::string SecretSession() const;
    // The password the dialog was given: used from now on, and written to the keyring (an empty
    // one deleted) under the current key; `previousSession`/`previousName` name an entry of an
    // older key that is deleted. A failure of the keyring becomes a status line.
    void StoreLoginPassword(const std::string& password, const std::string& previousSession = {},
                            const std::string& previousName = {});

private:
    void OnSocketConnect() override;
    void OnSocketClose() override;
    void OnSocketDataArrival() override;
    void OnSocketError(const std::string& description) override;
    void OnSocketCertificate(const std::string& fingerprint, const std::string& problem) override;
    void OnSocketQuiet() override;

    // TelnetObserver: negotiation answers leave at once, from inside the telnet layer.
    void TelnetSend(std::string_view bytes) override;
    void TelnetPrompt() override;
    void TelnetAgreed(std::uint8_t option) override;
    void TelnetGmcp(std::string_view package, std::string_view data) override;
    void TelnetMsdp(std::string_view name, std::string_view value) override;
    // Takes the data the telnet layer handed on so far through substitutes, terminal and
    // actions.
    void ShowIncoming(bool evenEmpty = false);
    // Whether a long run of a chunk's text may pass the stages in slices as it is decoded, with
    // the same outcome as in one piece: no substitute or action searches it, no stored login
    // waits for its prompt, and nothing outside (observer, log) sees the pieces.
    bool ShowsInSlices();
    // TerminalObserver.
    void KeyPressed(std::int16_t key) override;
    void ScreenSizeChanged(std::int32_t columns, std::int32_t rows) override;
    void BreakRequested() override;
    void LineEnded(std::int32_t ringLine) override;

    // Logging and reconnecting (SessionLogging.cpp, SessionReconnect.cpp).
    void FlushLog();
    void ReportLogFailure();
    void CloseLog();
    void StartLogOnConnect();
    void ConnectionMade();
    void ConnectionLost();
    void AnnounceReconnect();
    bool StopReconnecting();

    void HookTerminal();
    // What the telnet layer tells the server follows Encoding, Colors16 and Tls.
    void UpdateTelnetProfile();
    void NotifyState();
    void WriteStatus(const std::string& text);
    void EvaluateActions(std::string_view text);
    std::string WriteTerminal(std::string_view text);
    void Send(std::string_view bytes);
    // Asks the keyring for the login's password when it is not known for the current key.
    void ReadLoginPassword();
    // The two edges of the stream's text, in the session's Encoding: the data the telnet layer
    // hands on becomes the core's UTF-8 here (a character split over two reads is held until it
    // is whole; a prompt end and the close give up what is held), and text leaves here as the
    // bytes for the wire with IAC doubled (RFC 854). A text with a character the encoding cannot
    // hold is refused whole: a status line names the character and nothing is sent (nullopt).
    void DecodeIncoming(std::string_view bytes, std::string& text);
    std::optional<std::string> EncodeOutgoing(std::string_view text);
    void SendLoginLine(std::string_view line);

    std::unique_ptr<Socket> socket_;
    TelnetLayer telnet_;  // before the terminal, which points to it
    text::SessionDecoder decoder_;
    std::unique_ptr<kestrune::Terminal> terminal_;
    std::unique_ptr<CommandHandler> cmdHandler_;
    std::unique_ptr<KeyBindingCollection> keyBindings_;
    std::unique_ptr<SessionScriptHost> script_;
    std::string sessionName_;
    std::string appFolder_;
    CmdBoxAppearance cmdBox_;
    SessionObserver* observer_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    RecentSessionsSink* recent_ = nullptr;
    bool statusEndedOutput_ = false;  // the last thing shown was a whole status line
    std::function<void(std::string_view)> socketlessSend_;
    std::string incoming_;          // data of the chunk being received (UTF-8), not shown yet
    std::string pendingKey_;        // the start of a typed character that has more bytes to come
    std::string* shown_ = nullptr;  // where the chunk's returned text goes, if anywhere
    std::string promptLine_;        // the server's text since its last line feed
    bool afterPrompt_ = false;      // the server's next text starts on a new line
    bool badGmcpLogged_ = false;
    int shownPieces_ = 0;
    std::unique_ptr<SessionLog> log_;
    SessionLog::LocalTime logClock_;
    bool logFailed_ = false;       // the log refused a line inside a write; said after it
    bool reconnectArmed_ = false;  // a connection was made and the player has not closed it
    std::chrono::seconds reconnectWait_{2};
    // When the current connection was made (the scheduler's clock), while it lasts.
    std::optional<std::chrono::milliseconds> connectedAt_;
    std::chrono::milliseconds reconnectDue_{0};
    Scheduler::TimerId reconnectTimer_ = Scheduler::kNoTimer;
    std::string trustedFingerprint_;  // what the current TLS attempt accepts  // pieces of the
                                      // current chunk that went through the stages
    kestrune::StoredLogin login_;
    SecretStore* secrets_ = nullptr;
    std::string passwordKey_;  // the keyring key the login's known password belongs to
    // Keyring answers that arrive after the session is gone find this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune
