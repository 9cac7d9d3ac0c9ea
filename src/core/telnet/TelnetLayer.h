#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/telnet/Inflater.h"

namespace kestrune {

// Telnet byte values (RFC 854) and the option numbers this client knows.
namespace telnet {
inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t GA = 249;
inline constexpr std::uint8_t EL = 248;
inline constexpr std::uint8_t EC = 247;
inline constexpr std::uint8_t AYT = 246;
inline constexpr std::uint8_t AO = 245;
inline constexpr std::uint8_t IP = 244;
inline constexpr std::uint8_t BRK = 243;
inline constexpr std::uint8_t DM = 242;
inline constexpr std::uint8_t NOP = 241;
inline constexpr std::uint8_t SE = 240;
inline constexpr std::uint8_t EOR_COMMAND = 239;  // RFC 885
inline constexpr std::uint8_t IS = 0;
inline constexpr std::uint8_t SEND = 1;

inline constexpr std::uint8_t ECHO = 1;
inline constexpr std::uint8_t SUPPRESS_GO_AHEAD = 3;
inline constexpr std::uint8_t STATUS = 5;
inline constexpr std::uint8_t TERMINAL_TYPE = 24;
inline constexpr std::uint8_t END_OF_RECORD = 25;
inline constexpr std::uint8_t NAWS = 31;
inline constexpr std::uint8_t TERMINAL_SPEED = 32;
inline constexpr std::uint8_t TOGGLE_FLOW_CONTROL = 33;
inline constexpr std::uint8_t X_DISPLAY_LOCATION = 35;
inline constexpr std::uint8_t NEW_ENVIRON = 39;
inline constexpr std::uint8_t CHARSET = 42;
inline constexpr std::uint8_t MSDP = 69;
inline constexpr std::uint8_t MSSP = 70;
inline constexpr std::uint8_t MCCP2 = 86;
inline constexpr std::uint8_t MXP = 91;
inline constexpr std::uint8_t GMCP = 201;
}  // namespace telnet

// Where the telnet layer's bytes for the server go: the replies to commands, window sizes and
// breaks.
class TelnetObserver {
public:
    virtual ~TelnetObserver() = default;
    // Raised synchronously, only with bytes to send, as soon as what asks for them is complete.
    virtual void TelnetSend(std::string_view bytes) = 0;
    // The events below come in stream order: the data before them has been handed on.
    // GA or EOR ended a prompt.
    virtual void TelnetPrompt() {}
    // The server's side of an option is now on (GMCP, MSDP, MCCP2 and so on).
    virtual void TelnetAgreed(std::uint8_t /*option*/) {}
    // One GMCP message (RFC-less, by the GMCP convention: "Package.Name" then its JSON text).
    virtual void TelnetGmcp(std::string_view /*package*/, std::string_view /*data*/) {}
    // One MSDP variable with its value as JSON text.
    virtual void TelnetMsdp(std::string_view /*name*/, std::string_view /*value*/) {}
};

// What the session tells the server about itself (TTYPE with MTTS, NEW-ENVIRON, CHARSET).
struct TelnetProfile {
    bool colors256 = true;  // false: the session is set to 16 colours
    bool trueColor = true;
    bool utf8Encoding = false;  // the session's encoding is UTF-8
    bool encodingAuto = true;   // the session's encoding is `auto`, so CHARSET may choose UTF-8
    // NEW-ENVIRON's CHARSET while the session does not send UTF-8: the code page it sends.
    std::string charset = "WINDOWS-1252";
    bool screenReader = false;
    bool tls = false;
};

// The telnet layer of the incoming stream (RFC 854): it takes received bytes, carries out the
// commands among them and hands on the data between them. It keeps the negotiated state and
// produces the replies, which leave through the observer; it writes nowhere else.
//
// Negotiation follows one table with a row per option (what we do, what we let the server do,
// what enabling or disabling does, how its subnegotiation is answered) and RFC 1143's Q method
// for both sides, so a request that changes nothing is never answered and no peer that reflects
// our requests can start a loop.
class TelnetLayer {
public:
    // A subnegotiation longer than this without IAC SE is dropped, so that a server that never
    // ends one cannot hold back the rest of its output for good.
    static constexpr std::size_t kMaxSubnegotiation = 8192;

    void SetObserver(TelnetObserver* observer) { observer_ = observer; }
    void SetProfile(const TelnetProfile& profile) { profile_ = profile; }
    const TelnetProfile& Profile() const { return profile_; }
    // A new connection: every option is off again and nothing is pending.
    void Reset();

    // Carries out the commands at the front of `bytes` and returns the data that follows them: a
    // run of plain bytes (a view into `bytes`) or the byte 255 that IAC IAC stands for. `bytes`
    // keeps what comes after. An empty result means `bytes` is used up, or that the server
    // started MCCP2 and what is left is compressed (Receive inflates it); a command cut off by
    // its end waits here for the next call. A command's reply leaves when the command is complete,
    // so a caller that handles each piece before asking for the next handles the data before a
    // command before its reply is sent (the reply's handler may write to the terminal again).
    std::string_view NextData(std::string_view& bytes) {
        // Between commands, the data up to the next IAC is the answer; this runs once or twice
        // for every chunk, so it stays inline.
        if (state_ == State::Data) {
            const std::size_t iac = FindIac(bytes);
            if (iac != 0) {
                const std::string_view data = bytes.substr(0, iac);
                bytes.remove_prefix(data.size());
                return data;
            }
        }
        return CommandsThenData(bytes);
    }
    // Hands every piece of data in `bytes` to `onData(std::string_view)`, in stream order and
    // each before the reply to the command after it, and inflates what the server compresses
    // (MCCP2): this is the incoming stream's front, socket bytes in, data out.
    template <typename OnData>
    void Receive(std::string_view bytes, OnData&& onData) {
        std::string inflated;
        while (!bytes.empty() && inflater_.Error().empty()) {
            if (!inflater_.Active()) {
                Pieces(bytes, onData);  // leaves the bytes after a compression start
                continue;
            }
            bool more = true;
            while (more && inflater_.Active()) {
                inflated.clear();
                more = inflater_.Inflate(bytes, inflated);
                std::string_view view = inflated;
                inflating_ = true;
                Pieces(view, onData);
                inflating_ = false;
            }
        }
    }
    // The data of `bytes` in one piece, every command in it carried out.
    std::string Receive(std::string_view bytes);
    // MCCP2: whether the server's output is being inflated, and zlib's description of a corrupt
    // stream (the connection cannot go on; the layer gives up the rest).
    bool Compressing() const { return inflater_.Active(); }
    const std::string& CompressionError() const { return inflater_.Error(); }

    // The screen size changed: before the server agreed to NAWS, offer it (IAC WILL NAWS, once
    // until the server answers); after it did, tell the new size at once.
    void WindowSizeChanged(std::int32_t columns, std::int32_t rows);
    // Records the size that NAWS reports, sending nothing.
    void SetWindowSize(std::int32_t columns, std::int32_t rows);
    void SendBreak();

    bool LocalEcho() const { return localEcho_; }
    bool SuppressGoAhead() const { return suppressGoAhead_; }
    bool NawsAgreed() const { return Enabled(us_[telnet::NAWS]); }
    // Whether an option is on for our side (we WILL) or for the server's (it WILL).
    bool UsEnabled(std::uint8_t option) const { return Enabled(us_[option]); }
    bool HimEnabled(std::uint8_t option) const { return Enabled(him_[option]); }
    // CHARSET (RFC 2066) agreed on UTF-8 for both directions.
    bool Utf8Agreed() const { return utf8Agreed_; }
    // What the server said about itself through MSSP, by variable name (several values of one
    // variable joined by ", ").
    const std::map<std::string, std::string>& ServerInfo() const { return serverInfo_; }

    // The bytes that send a GMCP message (IAC doubled); `data` may be empty.
    static std::string GmcpMessage(std::string_view package, std::string_view data);
    // The bytes that send an MSDP variable; `value` is JSON text (an object becomes a table, an
    // array an array), or any other text, which is sent as it is.
    static std::string MsdpMessage(std::string_view name, std::string_view value);
    // Whether a text is one JSON value.
    static bool IsJson(std::string_view text);

private:
    // One row of the option table. An option without a row is refused on both sides.
    struct Option {
        std::uint8_t option;
        bool weWill;  // we agree to DO
        bool heMay;   // we agree to the server's WILL
        // Subnegotiations of this option are answered even before it is agreed, as the
        // servers that predate RFC 1143 expect for the terminal's own descriptions.
        bool subBeforeAgreed;
        void (TelnetLayer::*usChanged)(bool on);
        void (TelnetLayer::*himChanged)(bool on);
        void (TelnetLayer::*subnegotiation)(std::string_view data);
    };
    // The row of an option, or null.
    static const Option* Row(std::uint8_t option);

    // Data: between commands. Command: after an IAC, waiting for the command byte.
    enum class State { Data, Command, Negotiation, Subnegotiation, SubnegotiationIac };
    enum class Result {
        Pending,   // more bytes are needed
        Complete,  // the command is consumed; any reply has been appended
        DataByte,  // IAC IAC: the command stands for the data byte 255
        Dropped,   // an over-long subnegotiation was given up; its bytes are consumed
    };
    // RFC 1143: the state of one side of one option, with its one-entry queue. `refused`
    // remembers that a request was declined, so a repeated one is not declined again.
    enum class Q : std::uint8_t { No, Yes, WantNo, WantYes };
    struct Side {
        Q state = Q::No;
        bool opposite = false;
        bool refused = false;
    };
    static bool Enabled(const Side& side) { return side.state == Q::Yes; }

    // The first IAC's index, or npos. Short chunks (a server writing a character at a time) are
    // scanned in line, as a library call costs more than the scan.
    static std::size_t FindIac(std::string_view bytes) {
        if (bytes.size() > 16) {
            return bytes.find(static_cast<char>(telnet::IAC));
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (static_cast<std::uint8_t>(bytes[i]) == telnet::IAC) {
                return i;
            }
        }
        return std::string_view::npos;
    }
    template <typename OnData>
    void Pieces(std::string_view& bytes, OnData& onData) {
        for (std::string_view piece = NextData(bytes); !piece.empty(); piece = NextData(bytes)) {
            onData(piece);
        }
    }
    // NextData from an IAC or from inside a command on.
    std::string_view CommandsThenData(std::string_view& bytes);
    // Takes the next byte of the command that follows an IAC; reply bytes, if the completed
    // command calls for any, are appended to reply_.
    Result Feed(std::uint8_t byte);
    Result Command(std::uint8_t byte);
    void Negotiate(std::uint8_t verb, std::uint8_t option);
    // The server's DO/DONT (our side) or WILL/WONT (its side) for one option.
    void Received(Side& side, bool ours, std::uint8_t option, bool enable);
    // We ask for an option of our side to be on or off (RFC 1143's "we want").
    void Request(Side& side, bool ours, std::uint8_t option, bool enable);
    void Changed(bool ours, std::uint8_t option, bool on);
    void Subnegotiation();
    void Flush();

    // The table's handlers.
    void EchoChanged(bool on);
    void EchoOffered(bool on);
    void SgaChanged(bool on);
    void StatusChanged(bool on);
    void NawsChanged(bool on);
    void StatusSub(std::string_view data);
    void TerminalTypeSub(std::string_view data);
    void TerminalSpeedSub(std::string_view data);
    void EmptyValueSub(std::string_view data);
    void EnvironSub(std::string_view data);
    void NawsSub(std::string_view data);
    void CharsetSub(std::string_view data);
    void CompressSub(std::string_view data);
    void OptionOffered(bool on);
    void GmcpSub(std::string_view data);
    void MsdpSub(std::string_view data);
    void MsspSub(std::string_view data);
    void Prompt();

    void AppendVerb(std::uint8_t verb, std::uint8_t option);
    void AppendSubnegotiation(std::uint8_t option, std::uint8_t subcommand, std::string_view value);
    void AppendWindowSize();
    void AppendStatus();
    std::string MttsValue() const;

    TelnetObserver* observer_ = nullptr;
    TelnetProfile profile_;
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::string sub_;    // SB data: option, subcommand, value (IAC IAC already undone)
    std::string reply_;  // what the command being carried out answers

    bool localEcho_ = true;
    bool suppressGoAhead_ = false;
    bool utf8Agreed_ = false;
    Inflater inflater_;
    std::map<std::string, std::string> serverInfo_;
    std::uint8_t changing_ = 0;      // the option whose change a handler is told of
    bool startCompression_ = false;  // the start marker is complete: the bytes after it inflate
    bool inflating_ = false;         // parsing inflated bytes, where no new stream may start
    int terminalTypeAnswers_ = 0;    // TTYPE SENDs answered on this connection
    std::int32_t columns_ = 80;
    std::int32_t rows_ = 25;
    std::array<Side, 256> us_{};
    std::array<Side, 256> him_{};
};

}  // namespace kestrune
