#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
inline constexpr std::uint8_t IS = 0;
inline constexpr std::uint8_t SEND = 1;

inline constexpr std::uint8_t ECHO = 1;
inline constexpr std::uint8_t SUPPRESS_GO_AHEAD = 3;
inline constexpr std::uint8_t STATUS = 5;
inline constexpr std::uint8_t TERMINAL_TYPE = 24;
inline constexpr std::uint8_t NAWS = 31;
inline constexpr std::uint8_t TERMINAL_SPEED = 32;
inline constexpr std::uint8_t TOGGLE_FLOW_CONTROL = 33;
inline constexpr std::uint8_t X_DISPLAY_LOCATION = 35;
inline constexpr std::uint8_t NEW_ENVIRON = 39;
}  // namespace telnet

// Where the telnet layer's bytes for the server go: the replies to commands, window sizes and
// breaks.
class TelnetObserver {
public:
    virtual ~TelnetObserver() = default;
    // Raised synchronously, only with bytes to send, as soon as what asks for them is complete.
    virtual void TelnetSend(std::string_view bytes) = 0;
};

// The telnet layer of the incoming stream (RFC 854): it takes received bytes, carries out the
// commands among them and hands on the data between them. It keeps the negotiated state and
// produces the replies, which leave through the observer; it writes nowhere else.
class TelnetLayer {
public:
    // A subnegotiation longer than this without IAC SE is dropped, so that a server that never
    // ends one cannot hold back the rest of its output for good.
    static constexpr std::size_t kMaxSubnegotiation = 8192;

    void SetObserver(TelnetObserver* observer) { observer_ = observer; }

    // Carries out the commands at the front of `bytes` and returns the data that follows them: a
    // run of plain bytes (a view into `bytes`) or the byte 255 that IAC IAC stands for. `bytes`
    // keeps what comes after. An empty result means `bytes` is used up; a command cut off by its
    // end waits here for the next call. A command's reply leaves when the command is complete,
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
    // The data of `bytes` in one piece, every command in it carried out.
    std::string Receive(std::string_view bytes);

    // The screen size changed: before the server agreed to NAWS, offer it (IAC WILL NAWS); after
    // it sent DO NAWS, tell the new size at once (a RFC 1143 server ignores a repeated WILL).
    void WindowSizeChanged(std::int32_t columns, std::int32_t rows);
    // Records the size that NAWS reports, sending nothing.
    void SetWindowSize(std::int32_t columns, std::int32_t rows);
    void SendBreak();

    bool LocalEcho() const { return localEcho_; }
    bool SuppressGoAhead() const { return suppressGoAhead_; }
    bool NawsAgreed() const { return nawsAgreed_; }

private:
    // Data: between commands. Command: after an IAC, waiting for the command byte.
    enum class State { Data, Command, Negotiation, Subnegotiation, SubnegotiationIac };
    // What the server last said about an option of its own side (WILL or WONT), so that only a
    // change is answered and negotiation cannot loop (RFC 1143).
    enum class Said : std::uint8_t { Nothing, Will, Wont };
    enum class Result {
        Pending,   // more bytes are needed
        Complete,  // the command is consumed; any reply has been appended
        DataByte,  // IAC IAC: the command stands for the data byte 255
        Dropped,   // an over-long subnegotiation was given up; its bytes are consumed
    };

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
    // NextData from an IAC or from inside a command on.
    std::string_view CommandsThenData(std::string_view& bytes);
    // Takes the next byte of the command that follows an IAC; reply bytes, if the completed
    // command calls for any, are appended to `reply`.
    Result Feed(std::uint8_t byte, std::string& reply);
    Result Command(std::uint8_t byte, std::string& reply);
    void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply);
    void Subnegotiation(std::string& reply) const;
    void AppendWindowSize(std::string& reply) const;
    void AppendStatus(std::string& reply) const;
    void Send(const std::string& bytes);

    TelnetObserver* observer_ = nullptr;
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::string sub_;  // SB data: option, subcommand, value (IAC IAC already undone)

    bool localEcho_ = true;
    bool suppressGoAhead_ = false;
    bool nawsAgreed_ = false;
    std::int32_t columns_ = 80;
    std::int32_t rows_ = 25;
    std::array<Said, 256> said_{};
};

}  // namespace kestrune
