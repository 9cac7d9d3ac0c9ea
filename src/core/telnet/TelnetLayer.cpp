#include "core/telnet/TelnetLayer.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include <nlohmann/json.hpp>

namespace kestrune {

using namespace telnet;

namespace {

constexpr std::string_view kClientName = "KESTRUNE";
#ifdef KESTRUNE_VERSION
constexpr std::string_view kClientVersion = KESTRUNE_VERSION;
#else
constexpr std::string_view kClientVersion = "0.0.0";
#endif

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

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

const TelnetLayer::Option* TelnetLayer::Row(std::uint8_t option) {
    // What this client does with each option. An option not listed is refused on both sides,
    // once. ECHO answers DO with WILL (the local echo stays on) as the terminal always has; SGA
    // is accepted both ways, as a client never sends GA. MXP (91) has no row: refused.
    using L = TelnetLayer;
    static constexpr Option kOptions[] = {
        {ECHO, true, true, false, &L::EchoChanged, &L::EchoOffered, nullptr},
        {SUPPRESS_GO_AHEAD, true, true, false, &L::SgaChanged, nullptr, nullptr},
        {STATUS, true, false, true, &L::StatusChanged, nullptr, &L::StatusSub},
        {TERMINAL_TYPE, true, false, true, nullptr, nullptr, &L::TerminalTypeSub},
        {NAWS, true, false, true, &L::NawsChanged, nullptr, &L::NawsSub},
        {TERMINAL_SPEED, true, false, true, nullptr, nullptr, &L::TerminalSpeedSub},
        {X_DISPLAY_LOCATION, true, false, true, nullptr, nullptr, &L::EmptyValueSub},
        {NEW_ENVIRON, true, false, true, nullptr, nullptr, &L::EnvironSub},
        {CHARSET, true, true, false, nullptr, nullptr, &L::CharsetSub},
        {END_OF_RECORD, false, true, false, nullptr, nullptr, nullptr},
        {MSDP, false, true, false, nullptr, &L::OptionOffered, &L::MsdpSub},
        {MSSP, false, true, false, nullptr, nullptr, &L::MsspSub},
        {MCCP2, false, true, false, nullptr, nullptr, &L::CompressSub},
        {GMCP, false, true, false, nullptr, &L::OptionOffered, &L::GmcpSub},
    };
    static const auto rows = [] {
        std::array<const Option*, 256> table{};
        for (const Option& row : kOptions) {
            table[row.option] = &row;
        }
        return table;
    }();
    return rows[option];
}

void TelnetLayer::Reset() {
    state_ = State::Data;
    sub_.clear();
    reply_.clear();
    localEcho_ = true;
    suppressGoAhead_ = false;
    utf8Agreed_ = false;
    terminalTypeAnswers_ = 0;
    inflater_.Reset();
    serverInfo_.clear();
    startCompression_ = false;
    inflating_ = false;
    us_.fill({});
    him_.fill({});
}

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
        if (Feed(byte) == Result::DataByte) {
            return std::string_view(&kDataByte, 1);
        }
        // The state is complete again before the reply leaves: a handler that writes to the
        // terminal from here finds the layer between commands.
        Flush();
        if (startCompression_) {
            startCompression_ = false;
            inflater_.Start();
            return {};
        }
    }
    return {};
}

std::string TelnetLayer::Receive(std::string_view bytes) {
    std::string data;
    Receive(bytes, [&](std::string_view piece) { data.append(piece); });
    return data;
}

TelnetLayer::Result TelnetLayer::Feed(std::uint8_t byte) {
    switch (state_) {
        case State::Data:  // not reached: NextData hands data over itself
        case State::Command:
            return Command(byte);
        case State::Negotiation:
            state_ = State::Data;
            Negotiate(verb_, byte);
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
                Subnegotiation();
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

TelnetLayer::Result TelnetLayer::Command(std::uint8_t byte) {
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
            Append(reply_, {IAC, NOP});
            return Result::Complete;
        case GA:
        case EOR_COMMAND:
            Prompt();
            return Result::Complete;
        default:
            // GA, NOP, EL, EC, AO, IP, BRK, DM need nothing from a client; any other byte
            // (a lone SE among them) is a two-byte command we do not know and ignore.
            return Result::Complete;
    }
}

void TelnetLayer::Negotiate(std::uint8_t verb, std::uint8_t option) {
    switch (verb) {
        case DO:
        case DONT:
            Received(us_[option], true, option, verb == DO);
            break;
        case WILL:
        case WONT:
            Received(him_[option], false, option, verb == WILL);
            break;
        default:
            break;
    }
}

// RFC 1143, section 7, for one side; `ours` picks the verbs (WILL/WONT answer DO/DONT, DO/DONT
// answer WILL/WONT) and the row's column.
void TelnetLayer::Received(Side& side, bool ours, std::uint8_t option, bool enable) {
    const Option* row = Row(option);
    const bool agree = row != nullptr && (ours ? row->weWill : row->heMay);
    const std::uint8_t yes = ours ? WILL : DO;
    const std::uint8_t no = ours ? WONT : DONT;
    if (enable) {
        switch (side.state) {
            case Q::No:
                if (agree) {
                    side.state = Q::Yes;
                    AppendVerb(yes, option);
                    Changed(ours, option, true);
                } else if (!side.refused) {
                    // Declined once; a peer asking again hears nothing more.
                    side.refused = true;
                    AppendVerb(no, option);
                }
                break;
            case Q::Yes:
                break;
            case Q::WantNo:
                // Without a queued request this answers our disable with an enable, which
                // RFC 1143 counts as an error and settles as off.
                side.state = side.opposite ? Q::Yes : Q::No;
                if (side.opposite) {
                    side.opposite = false;
                    Changed(ours, option, true);
                }
                break;
            case Q::WantYes:
                if (side.opposite) {
                    side.opposite = false;
                    side.state = Q::WantNo;
                    AppendVerb(no, option);
                } else {
                    side.state = Q::Yes;
                    Changed(ours, option, true);
                }
                break;
        }
        return;
    }
    switch (side.state) {
        case Q::No:
            // Nothing to answer; the option's off effect still applies (DONT ECHO turns the
            // local echo off, as it always has), and every off effect is idempotent.
            Changed(ours, option, false);
            break;
        case Q::Yes:
            side.state = Q::No;
            AppendVerb(no, option);
            Changed(ours, option, false);
            break;
        case Q::WantNo:
            if (side.opposite) {
                side.opposite = false;
                side.state = Q::WantYes;
                AppendVerb(yes, option);
            } else {
                side.state = Q::No;
                Changed(ours, option, false);
            }
            break;
        case Q::WantYes:
            side.state = Q::No;
            side.opposite = false;
            side.refused = true;  // our offer was declined: it is not made again
            Changed(ours, option, false);
            break;
    }
}

void TelnetLayer::Request(Side& side, bool ours, std::uint8_t option, bool enable) {
    const std::uint8_t verb = ours ? (enable ? WILL : WONT) : (enable ? DO : DONT);
    switch (side.state) {
        case Q::No:
            if (enable && !side.refused) {
                side.state = Q::WantYes;
                AppendVerb(verb, option);
            }
            break;
        case Q::Yes:
            if (!enable) {
                side.state = Q::WantNo;
                AppendVerb(verb, option);
                Changed(ours, option, false);
            }
            break;
        case Q::WantNo:
            side.opposite = enable;
            break;
        case Q::WantYes:
            side.opposite = !enable;
            break;
    }
}

void TelnetLayer::Changed(bool ours, std::uint8_t option, bool on) {
    const Option* row = Row(option);
    if (row == nullptr) {
        return;
    }
    const auto handler = ours ? row->usChanged : row->himChanged;
    if (handler != nullptr) {
        changing_ = option;
        (this->*handler)(on);
    }
}

void TelnetLayer::Subnegotiation() {
    if (sub_.empty()) {
        return;
    }
    const auto option = static_cast<std::uint8_t>(sub_[0]);
    const Option* row = Row(option);
    if (row == nullptr || row->subnegotiation == nullptr) {
        return;
    }
    if (!row->subBeforeAgreed && !UsEnabled(option) && !HimEnabled(option)) {
        return;
    }
    (this->*row->subnegotiation)(std::string_view(sub_).substr(1));
}

void TelnetLayer::Flush() {
    if (reply_.empty()) {
        return;
    }
    std::string bytes;
    bytes.swap(reply_);
    if (observer_ != nullptr) {
        observer_->TelnetSend(bytes);
    }
}

// ---- The table's handlers ---------------------------------------------------------------------

void TelnetLayer::EchoChanged(bool on) {
    localEcho_ = on;
}

void TelnetLayer::EchoOffered(bool on) {
    // The server echoes what we send: the local echo stops while it does (password prompts).
    localEcho_ = !on;
}

void TelnetLayer::SgaChanged(bool on) {
    suppressGoAhead_ = on;
}

void TelnetLayer::StatusChanged(bool on) {
    if (on) {
        AppendStatus();
    }
}

void TelnetLayer::NawsChanged(bool on) {
    if (on) {
        AppendWindowSize();
    }
}

void TelnetLayer::StatusSub(std::string_view data) {
    if (!data.empty() && static_cast<std::uint8_t>(data[0]) == SEND) {
        AppendStatus();
    }
}

void TelnetLayer::TerminalTypeSub(std::string_view data) {
    if (data.empty() || static_cast<std::uint8_t>(data[0]) != SEND) {
        return;
    }
    // MTTS: the client's name, then the terminal type, then "MTTS n" with the bits of what the
    // session supports; the repeated last answer tells the server the list is at its end.
    std::string value;
    switch (terminalTypeAnswers_) {
        case 0:
            value = kClientName;
            break;
        case 1:
            value = profile_.colors256 ? "XTERM-256COLOR" : "ANSI";
            break;
        default:
            value = "MTTS " + MttsValue();
            break;
    }
    terminalTypeAnswers_ = std::min(terminalTypeAnswers_ + 1, 2);
    AppendSubnegotiation(TERMINAL_TYPE, IS, value);
}

std::string TelnetLayer::MttsValue() const {
    unsigned bits = 1 | 2;  // ANSI, VT100
    if (profile_.utf8Encoding || utf8Agreed_) {
        bits |= 4;
    }
    if (profile_.colors256) {
        bits |= 8;
        if (profile_.trueColor) {
            bits |= 256;
        }
    }
    if (profile_.screenReader) {
        bits |= 64;
    }
    if (profile_.tls) {
        bits |= 2048;
    }
    return std::to_string(bits);
}

void TelnetLayer::TerminalSpeedSub(std::string_view data) {
    if (!data.empty() && static_cast<std::uint8_t>(data[0]) == SEND) {
        AppendSubnegotiation(TERMINAL_SPEED, IS, "28800,28800");
    }
}

void TelnetLayer::EmptyValueSub(std::string_view data) {
    if (!data.empty() && static_cast<std::uint8_t>(data[0]) == SEND) {
        AppendSubnegotiation(static_cast<std::uint8_t>(sub_[0]), IS, {});
    }
}

void TelnetLayer::EnvironSub(std::string_view data) {
    // RFC 1572 with the MNES variables: SEND lists VAR/USERVAR names (none: all of them); the
    // answer gives each known one a VALUE and an unknown one none.
    constexpr std::uint8_t kVar = 0, kValue = 1, kEsc = 2, kUserVar = 3;
    if (data.empty() || static_cast<std::uint8_t>(data[0]) != SEND) {
        return;
    }
    const bool utf8 = profile_.utf8Encoding || utf8Agreed_;
    const std::string mtts = MttsValue();
    const std::pair<std::string_view, std::string_view> variables[] = {
        {"CLIENT_NAME", kClientName},
        {"CLIENT_VERSION", kClientVersion},
        {"CHARSET", utf8 ? std::string_view("UTF-8") : std::string_view(profile_.charset)},
        {"MTTS", mtts},
        {"TERMINAL_TYPE", profile_.colors256 ? "XTERM-256COLOR" : "ANSI"},
    };
    std::string value;
    const auto appendEscaped = [&](std::string_view text) {
        for (char c : text) {
            if (static_cast<std::uint8_t>(c) <= kUserVar) {
                value.push_back(static_cast<char>(kEsc));
            }
            value.push_back(c);
        }
    };
    const auto answer = [&](std::uint8_t type, std::string_view name) {
        value.push_back(static_cast<char>(type));
        appendEscaped(name);
        for (const auto& [known, text] : variables) {
            if (type == kVar && known == name) {
                value.push_back(static_cast<char>(kValue));
                appendEscaped(text);
            }
        }
    };
    // The requested names, ESC undone.
    bool asked = false;
    std::size_t i = 1;
    while (i < data.size()) {
        const auto type = static_cast<std::uint8_t>(data[i++]);
        if (type != kVar && type != kUserVar) {
            continue;
        }
        std::string name;
        while (i < data.size()) {
            auto b = static_cast<std::uint8_t>(data[i]);
            if (b == kVar || b == kUserVar || b == kValue) {
                break;
            }
            if (b == kEsc && i + 1 < data.size()) {
                b = static_cast<std::uint8_t>(data[++i]);
            }
            name.push_back(static_cast<char>(b));
            ++i;
        }
        asked = true;
        if (name.empty() && type == kVar) {
            for (const auto& variable : variables) {
                answer(kVar, variable.first);
            }
        } else if (!name.empty()) {
            answer(type, name);
        }
    }
    if (!asked) {
        for (const auto& variable : variables) {
            answer(kVar, variable.first);
        }
    }
    AppendSubnegotiation(NEW_ENVIRON, IS, value);
}

void TelnetLayer::NawsSub(std::string_view data) {
    if (!data.empty() && data[0] == 1) {
        AppendWindowSize();
    }
}

void TelnetLayer::CharsetSub(std::string_view data) {
    // RFC 2066: REQUEST [TTABLE] sep name sep name ...; we take UTF-8 when the session may use
    // it and refuse everything else, translation tables included.
    constexpr std::uint8_t kRequest = 1, kAccepted = 2, kRejected = 3, kTtableIs = 4,
                           kTtableRejected = 5;
    if (data.empty()) {
        return;
    }
    const auto subcommand = static_cast<std::uint8_t>(data[0]);
    if (subcommand == kTtableIs) {
        AppendSubnegotiation(CHARSET, kTtableRejected, {});
        return;
    }
    if (subcommand != kRequest) {
        return;
    }
    std::string_view list = data.substr(1);
    constexpr std::string_view kTtable = "[TTABLE]";
    if (list.starts_with(kTtable)) {
        list.remove_prefix(std::min(list.size(), kTtable.size() + 1));  // and its version byte
    }
    if (list.empty()) {
        AppendSubnegotiation(CHARSET, kRejected, {});
        return;
    }
    const char separator = list[0];
    list.remove_prefix(1);
    const bool mayUseUtf8 = profile_.encodingAuto || profile_.utf8Encoding;
    while (mayUseUtf8) {
        const std::size_t end = list.find(separator);
        const std::string_view name = list.substr(0, end);
        if (EqualsNoCase(name, "UTF-8") || EqualsNoCase(name, "UTF8")) {
            utf8Agreed_ = true;
            AppendSubnegotiation(CHARSET, kAccepted, name);
            return;
        }
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
    AppendSubnegotiation(CHARSET, kRejected, {});
}

void TelnetLayer::CompressSub(std::string_view data) {
    // MCCP2's start marker is IAC SB 86 IAC SE with nothing between; a stream does not start
    // inside another.
    if (data.empty() && !inflater_.Active() && !inflating_) {
        startCompression_ = true;
    }
}

void TelnetLayer::Prompt() {
    if (observer_ != nullptr) {
        observer_->TelnetPrompt();
    }
}

void TelnetLayer::OptionOffered(bool on) {
    if (on && observer_ != nullptr) {
        // The agreement leaves first, so what the session sends in answer follows it.
        Flush();
        observer_->TelnetAgreed(changing_);
    }
}

void TelnetLayer::GmcpSub(std::string_view data) {
    const std::size_t space = data.find_first_of(" \t\r\n");
    std::string_view package = data.substr(0, space);
    std::string_view json =
        space == std::string_view::npos ? std::string_view() : data.substr(space + 1);
    while (!json.empty() && (json.front() == ' ' || json.front() == '\t')) {
        json.remove_prefix(1);
    }
    if (!package.empty() && observer_ != nullptr) {
        observer_->TelnetGmcp(package, json);
    }
}

namespace {

constexpr char kMsdpVar = 1, kMsdpVal = 2, kTableOpen = 3, kTableClose = 4, kArrayOpen = 5,
               kArrayClose = 6;

using Json = nlohmann::json;

// One MSDP value from the front of `data`: a plain text, a table or an array (nested to any
// depth the 8 KB bound allows).
Json MsdpValue(std::string_view& data, int depth);

std::string MsdpText(std::string_view& data) {
    std::size_t end = 0;
    while (end < data.size() && (data[end] < kMsdpVar || data[end] > kArrayClose)) {
        ++end;
    }
    std::string text(data.substr(0, end));
    data.remove_prefix(end);
    return text;
}

// The values after one VAR name: one gives itself, several an array.
Json MsdpValues(std::string_view& data, int depth) {
    Json values = Json::array();
    while (!data.empty() && data.front() == kMsdpVal) {
        data.remove_prefix(1);
        values.push_back(MsdpValue(data, depth));
    }
    if (values.size() == 1) {
        return values[0];
    }
    return values.empty() ? Json("") : values;
}

Json MsdpValue(std::string_view& data, int depth) {
    if (data.empty() || depth > 64) {
        return "";
    }
    if (data.front() == kTableOpen) {
        data.remove_prefix(1);
        Json table = Json::object();
        while (!data.empty() && data.front() != kTableClose) {
            if (data.front() != kMsdpVar) {
                data.remove_prefix(1);  // out of place: skipped
                continue;
            }
            data.remove_prefix(1);
            const std::string name = MsdpText(data);
            table[name] = MsdpValues(data, depth + 1);
        }
        if (!data.empty()) {
            data.remove_prefix(1);
        }
        return table;
    }
    if (data.front() == kArrayOpen) {
        data.remove_prefix(1);
        Json array = Json::array();
        while (!data.empty() && data.front() != kArrayClose) {
            if (data.front() != kMsdpVal) {
                data.remove_prefix(1);
                continue;
            }
            data.remove_prefix(1);
            array.push_back(MsdpValue(data, depth + 1));
        }
        if (!data.empty()) {
            data.remove_prefix(1);
        }
        return array;
    }
    return MsdpText(data);
}

std::string Dump(const Json& json) {
    // Bytes that are not UTF-8 are replaced rather than refused: a server's text is not ours to
    // reject.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendMsdp(std::string& out, const Json& value) {
    if (value.is_object()) {
        out.push_back(kTableOpen);
        for (const auto& [key, item] : value.items()) {
            out.push_back(kMsdpVar);
            out.append(key);
            out.push_back(kMsdpVal);
            AppendMsdp(out, item);
        }
        out.push_back(kTableClose);
    } else if (value.is_array()) {
        out.push_back(kArrayOpen);
        for (const Json& item : value) {
            out.push_back(kMsdpVal);
            AppendMsdp(out, item);
        }
        out.push_back(kArrayClose);
    } else if (value.is_string()) {
        out.append(value.get<std::string>());
    } else if (!value.is_null()) {
        out.append(value.dump());
    }
}

std::string SubnegotiationOf(std::uint8_t option, std::string_view body) {
    std::string out;
    Append(out, {IAC, SB, option});
    for (char c : body) {
        AppendSubnegotiationByte(out, static_cast<std::uint8_t>(c));
    }
    Append(out, {IAC, SE});
    return out;
}

}  // namespace

void TelnetLayer::MsdpSub(std::string_view data) {
    while (!data.empty()) {
        if (data.front() != kMsdpVar) {
            data.remove_prefix(1);
            continue;
        }
        data.remove_prefix(1);
        const std::string name = MsdpText(data);
        const Json value = MsdpValues(data, 0);
        if (!name.empty() && observer_ != nullptr) {
            observer_->TelnetMsdp(name, Dump(value));
        }
    }
}

void TelnetLayer::MsspSub(std::string_view data) {
    // MSSP: VAR name VAL value [VAL value ...], repeated; bytes 1 and 2 mark them.
    std::string* current = nullptr;
    bool first = true;
    while (!data.empty()) {
        const char mark = data.front();
        data.remove_prefix(1);
        if (mark != kMsdpVar && mark != kMsdpVal) {
            continue;
        }
        const std::string text = MsdpText(data);
        if (mark == kMsdpVar) {
            current = &serverInfo_[text];
            current->clear();
            first = true;
        } else if (current != nullptr) {
            if (!first) {
                current->append(", ");
            }
            current->append(text);
            first = false;
        }
    }
}

bool TelnetLayer::IsJson(std::string_view text) {
    return Json::accept(text);
}

std::string TelnetLayer::GmcpMessage(std::string_view package, std::string_view data) {
    std::string body(package);
    if (!data.empty()) {
        body.push_back(' ');
        body.append(data);
    }
    return SubnegotiationOf(GMCP, body);
}

std::string TelnetLayer::MsdpMessage(std::string_view name, std::string_view value) {
    std::string body;
    body.push_back(kMsdpVar);
    body.append(name);
    body.push_back(kMsdpVal);
    const Json json = Json::parse(value, nullptr, false);
    if (json.is_discarded() || json.is_number() || json.is_boolean()) {
        body.append(value);
    } else {
        AppendMsdp(body, json);
    }
    return SubnegotiationOf(MSDP, body);
}

// ---- Replies ------------------------------------------------------------------------------------

void TelnetLayer::AppendVerb(std::uint8_t verb, std::uint8_t option) {
    Append(reply_, {IAC, verb, option});
}

void TelnetLayer::AppendSubnegotiation(std::uint8_t option, std::uint8_t subcommand,
                                       std::string_view value) {
    Append(reply_, {IAC, SB, option, subcommand});
    for (char c : value) {
        AppendSubnegotiationByte(reply_, static_cast<std::uint8_t>(c));
    }
    Append(reply_, {IAC, SE});
}

void TelnetLayer::AppendWindowSize() {
    // RFC 1073: the real number of columns and rows, 16 bits each, high byte first.
    Append(reply_, {IAC, SB, NAWS});
    for (std::int32_t v : {columns_, rows_}) {
        AppendSubnegotiationByte(reply_, static_cast<std::uint8_t>((v >> 8) & 0xFF));
        AppendSubnegotiationByte(reply_, static_cast<std::uint8_t>(v & 0xFF));
    }
    Append(reply_, {IAC, SE});
}

void TelnetLayer::AppendStatus() {
    // RFC 859: what we know of the options, as WILL/WONT for ours and DO/DONT for the server's.
    Append(reply_, {IAC, SB, STATUS, IS, localEcho_ ? WILL : WONT, ECHO,
                    suppressGoAhead_ ? DO : DONT, SUPPRESS_GO_AHEAD, IAC, SE});
}

void TelnetLayer::SetWindowSize(std::int32_t columns, std::int32_t rows) {
    columns_ = columns;
    rows_ = rows;
}

void TelnetLayer::WindowSizeChanged(std::int32_t columns, std::int32_t rows) {
    SetWindowSize(columns, rows);
    if (NawsAgreed()) {
        AppendWindowSize();
    } else {
        Request(us_[NAWS], true, NAWS, true);
    }
    Flush();
}

void TelnetLayer::SendBreak() {
    Append(reply_, {IAC, BRK});
    Flush();
}

}  // namespace kestrune
