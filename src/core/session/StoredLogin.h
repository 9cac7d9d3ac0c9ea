#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/regex/RegexService.h"

namespace kestrune {

// The stored login of a session: a character name sent at the server's first name prompt and a
// password sent at its password prompt, each at most once per connection. Prompts are found by
// two regular expressions (letter case ignored) tried on every line of the server's text, whole
// lines and the line it leaves open alike, so a prompt ended by GA or EOR or by nothing at all is
// found too. What is sent goes out through `send` alone: it is never echoed, recorded or shown.
class StoredLogin {
public:
    // What MUD servers commonly ask.
    static constexpr std::string_view kDefaultNamePrompt =
        R"(by what name|what is your name|what's your name|enter your (character |account )?name|)"
        R"(^\s*(your )?(user ?name|account( name)?|character( name)?|login|name)\s*[:?>])";
    static constexpr std::string_view kDefaultPasswordPrompt =
        R"(^\s*(your )?pass(word|phrase)?\s*[:?>]|enter your password|password\s*[:?]\s*$)";

    // `send` gets one line with its CR LF; `report` a status line's text for a prompt pattern
    // that cannot be used.
    StoredLogin(std::function<void(std::string_view)> send,
                std::function<void(const std::string&)> report);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // An empty pattern stands for the default.
    const std::string& NamePrompt() const { return namePrompt_.Pattern(); }
    void SetNamePrompt(std::string pattern);
    const std::string& PasswordPrompt() const { return passwordPrompt_.Pattern(); }
    void SetPasswordPrompt(std::string pattern);

    // The password for this and later connections; nullopt while it is not known. A password
    // prompt already seen on this connection is answered as soon as the password arrives.
    void SetPassword(std::optional<std::string> password);
    bool HasPassword() const { return password_.has_value(); }
    // While the keyring is still being asked, the password prompt is remembered.
    void SetPasswordPending(bool pending) { passwordPending_ = pending; }

    // A connection opened: the name and password may be sent once each. End: nothing more is.
    void Begin();
    void End();
    // Whether anything is still to be sent on this connection (Scan can be skipped otherwise).
    bool Active() const;
    // The server's text as the terminal returned it, `openLine` being the text it had left open
    // on the line before (that line is tried again with its rest).
    void Scan(std::string_view openLine, std::string_view text);

private:
    enum class Prompt { None, Name, Password };
    Prompt Recognize(std::string_view line);
    bool Matches(const regex::RegExp& pattern, bool& broken, std::string_view what,
                 std::string_view line);

    std::function<void(std::string_view)> send_;
    std::function<void(const std::string&)> report_;
    std::string name_;
    regex::RegExp namePrompt_;
    regex::RegExp passwordPrompt_;
    std::optional<std::string> password_;
    bool passwordPending_ = false;
    bool connected_ = false;
    bool nameSent_ = false;
    bool passwordSent_ = false;
    bool passwordAsked_ = false;  // the prompt came before the password did
    bool nameBroken_ = false;     // the pattern was refused on this connection (said once)
    bool passwordBroken_ = false;
};

}  // namespace kestrune
