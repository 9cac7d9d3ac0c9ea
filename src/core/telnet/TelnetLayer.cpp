#include "core/telnet/TelnetLayer.h"

namespace kestrune {

using namespace telnet;

namespace {

void Append(std::string& out, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        out.push_back(static_cast<char>(b));
    }
}

// Inside a subnegotiation a data byte 255 must be doubled, or the peer reads it as a command
// (RFC 855). A NAWS height of 255 rows, for one, has such a byte.
void AppendSubnegotiationByte(std::string& out, std::uint8_t b) {
    out.push_back(static_cast<char>(b));
    if (b == IAC) {
        out.push_back(static_cast<char>(IAC));
    }
}

}  // namespace

std::string_view TelnetLayer::CommandsThenData(std::string_view& bytes) {
    static constexpr char kDataByte = static_cast<char>(IAC);
    while (!bytes.empty()) {
        if (state_ == State::Data) {
            if (bytes.front() != kDataByte) {
                return NextData(bytes);  // data again after a command
            }
            state_ = State::Command;
            bytes.remove_prefix(1);
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        std::string reply;
        if (Feed(byte, reply) == Result::DataByte) {
            return std::string_view(&kDataByte, 1);
        }
        // The state is complete again before the reply leaves: a handler that writes to the
        // terminal from here finds the layer between commands.
        Send(reply);
    }
    return {};
}

std::string TelnetLayer::Receive(std::string_view bytes) {
    std::string data;
    for (std::string_view piece = NextData(bytes); !piece.empty(); piece = NextData(bytes)) {
        data.append(piece);
    }
    return data;
}

TelnetLayer::Result TelnetLayer::Feed(std::uint8_t byte, std::string& reply) {
    switch (state_) {
        case State::Data:  // not reached: NextData hands data over itself
        case State::Command:
            return Command(byte, reply);
        case State::Negotiation:
            state_ = State::Data;
            Negotiate(verb_, byte, reply);
            return Result::Complete;
        case State::Subnegotiation:
            if (byte == IAC) {
                state_ = State::SubnegotiationIac;
                return Result::Pending;
            }
            break;
        case State::SubnegotiationIac:
            if (byte == SE) {
                state_ = State::Data;
                Subnegotiation(reply);
                return Result::Complete;
            }
            // IAC IAC is a data byte 255; any other byte after IAC breaks RFC 855 and is kept as
            // data rather than guessed at.
            state_ = State::Subnegotiation;
            break;
    }
    sub_.push_back(static_cast<char>(byte));
    if (sub_.size() > kMaxSubnegotiation) {
        state_ = State::Data;
        sub_.clear();
        return Result::Dropped;
    }
    return Result::Pending;
}

TelnetLayer::Result TelnetLayer::Command(std::uint8_t byte, std::string& reply) {
    state_ = State::Data;
    switch (byte) {
        case IAC:
            return Result::DataByte;
        case WILL:
        case WONT:
        case DO:
        case DONT:
            verb_ = byte;
            state_ = State::Negotiation;
            return Result::Pending;
        case SB:
            sub_.clear();
            state_ = State::Subnegotiation;
            return Result::Pending;
        case AYT:
            Append(reply, {IAC, NOP});
            return Result::Complete;
        default:
            // GA, NOP, EL, EC, AO, IP, BRK, DM need nothing from a client; any other byte
            // (a lone SE among them) is a two-byte command we do not know and ignore.
            return Result::Complete;
    }
}

void TelnetLayer::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply) {
    switch (verb) {
        case DO:
            switch (option) {
                case ECHO:
                    localEcho_ = true;
                    Append(reply, {IAC, WILL, ECHO});
                    break;
                case SUPPRESS_GO_AHEAD:
                    suppressGoAhead_ = true;
                    break;
                case STATUS:
                    Append(reply, {IAC, WILL, STATUS});
                    AppendStatus(reply);
                    break;
                case TERMINAL_TYPE:
                case TERMINAL_SPEED:
                case X_DISPLAY_LOCATION:
                case NEW_ENVIRON:
                    Append(reply, {IAC, WILL, option});
                    break;
                case NAWS:
                    nawsAgreed_ = true;
                    Append(reply, {IAC, WILL, NAWS});
                    AppendWindowSize(reply);
                    break;
                default:  // TOGGLE-FLOW-CONTROL and everything unknown
                    Append(reply, {IAC, WONT, option});
                    break;
            }
            break;
        case DONT:
            switch (option) {
                case ECHO:
                    localEcho_ = false;
                    Append(reply, {IAC, WONT, ECHO});
                    break;
                case SUPPRESS_GO_AHEAD:
                    suppressGoAhead_ = false;
                    break;
                case NAWS:
                    nawsAgreed_ = false;
                    break;
                default:
                    break;
            }
            break;
        case WILL: {
            // RFC 854 wants every offer answered (a standard telnetd waits for the answers
            // before it sends anything), RFC 1143 wants no answer to what changes nothing.
            const bool changed = said_[option] != Said::Will;
            said_[option] = Said::Will;
            if (option == ECHO) {
                localEcho_ = false;
            }
            if (changed) {
                const bool accept = option == ECHO || option == SUPPRESS_GO_AHEAD;
                Append(reply, {IAC, accept ? DO : DONT, option});
            }
            break;
        }
        case WONT: {
            const bool changed = said_[option] != Said::Wont;
            said_[option] = Said::Wont;
            if (option == ECHO) {
                localEcho_ = true;
            }
            // Only options we would accept can have been on; a WONT for any other one is the
            // server acknowledging our DONT and must not be acknowledged again.
            if (changed && (option == ECHO || option == SUPPRESS_GO_AHEAD)) {
                Append(reply, {IAC, DONT, option});
            }
            break;
        }
        default:
            break;
    }
}

void TelnetLayer::Subnegotiation(std::string& reply) const {
    if (sub_.size() < 2) {
        return;
    }
    const auto option = static_cast<std::uint8_t>(sub_[0]);
    const auto subcommand = static_cast<std::uint8_t>(sub_[1]);
    if (option == NAWS && subcommand == 1) {
        AppendWindowSize(reply);
        return;
    }
    if (subcommand != SEND) {
        return;
    }
    std::string_view value;
    switch (option) {
        case TERMINAL_TYPE:
            value = "VT100";
            break;
        case TERMINAL_SPEED:
            value = "28800,28800";
            break;
        case X_DISPLAY_LOCATION:
        case NEW_ENVIRON:
            break;
        default:
            return;
    }
    Append(reply, {IAC, SB, option, IS});
    reply.append(value);
    Append(reply, {IAC, SE});
}

void TelnetLayer::AppendWindowSize(std::string& reply) const {
    // RFC 1073: the real number of columns and rows, 16 bits each, high byte first.
    Append(reply, {IAC, SB, NAWS});
    for (std::int32_t v : {columns_, rows_}) {
        AppendSubnegotiationByte(reply, static_cast<std::uint8_t>((v >> 8) & 0xFF));
        AppendSubnegotiationByte(reply, static_cast<std::uint8_t>(v & 0xFF));
    }
    Append(reply, {IAC, SE});
}

void TelnetLayer::AppendStatus(std::string& reply) const {
    // RFC 859: what we know of the options, as WILL/WONT for ours and DO/DONT for the server's.
    Append(reply, {IAC, SB, STATUS, IS, localEcho_ ? WILL : WONT, ECHO,
                   suppressGoAhead_ ? DO : DONT, SUPPRESS_GO_AHEAD, IAC, SE});
}

void TelnetLayer::SetWindowSize(std::int32_t columns, std::int32_t rows) {
    columns_ = columns;
    rows_ = rows;
}

void TelnetLayer::WindowSizeChanged(std::int32_t columns, std::int32_t rows) {
    SetWindowSize(columns, rows);
    std::string reply;
    if (nawsAgreed_) {
        AppendWindowSize(reply);
    } else {
        Append(reply, {IAC, WILL, NAWS});
    }
    Send(reply);
}

void TelnetLayer::SendBreak() {
    std::string reply;
    Append(reply, {IAC, BRK});
    Send(reply);
}

void TelnetLayer::Send(const std::string& bytes) {
    if (!bytes.empty() && observer_ != nullptr) {
        observer_->TelnetSend(bytes);
    }
}

}  // namespace kestrune
