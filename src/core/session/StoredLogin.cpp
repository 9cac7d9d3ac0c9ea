#include "core/session/StoredLogin.h"

#include <utility>

namespace kestrune {

StoredLogin::StoredLogin(std::function<void(std::string_view)> send,
                         std::function<void(const std::string&)> report)
    : send_(std::move(send)), report_(std::move(report)) {
    namePrompt_.SetIgnoreCase(true);
    passwordPrompt_.SetIgnoreCase(true);
    SetNamePrompt({});
    SetPasswordPrompt({});
}

void StoredLogin::SetNamePrompt(std::string pattern) {
    namePrompt_.SetPattern(pattern.empty() ? std::string(kDefaultNamePrompt) : std::move(pattern));
    nameBroken_ = false;
}

void StoredLogin::SetPasswordPrompt(std::string pattern) {
    passwordPrompt_.SetPattern(pattern.empty() ? std::string(kDefaultPasswordPrompt)
                                               : std::move(pattern));
    passwordBroken_ = false;
}

void StoredLogin::SetPassword(std::optional<std::string> password) {
    password_ = std::move(password);
    passwordPending_ = false;
    if (connected_ && passwordAsked_ && !passwordSent_ && password_ && !password_->empty()) {
        passwordSent_ = true;
        send_(*password_ + "\r\n");
    }
}

void StoredLogin::Begin() {
    connected_ = true;
    nameSent_ = false;
    passwordSent_ = false;
    passwordAsked_ = false;
    nameBroken_ = false;
    passwordBroken_ = false;
}

void StoredLogin::End() {
    connected_ = false;
}

bool StoredLogin::Active() const {
    if (!connected_) {
        return false;
    }
    const bool nameLeft = !nameSent_ && !name_.empty() && !nameBroken_;
    const bool passwordLeft = !passwordSent_ && !passwordAsked_ && !passwordBroken_ &&
                              ((password_ && !password_->empty()) || passwordPending_);
    return nameLeft || passwordLeft;
}

bool StoredLogin::Matches(const regex::RegExp& pattern, bool& broken, std::string_view what,
                          std::string_view line) {
    if (broken) {
        return false;
    }
    try {
        return pattern.Test(line);
    } catch (const regex::RegexError& e) {
        broken = true;
        report_("The " + std::string(what) + " prompt pattern cannot be used (" + e.what() +
                "); the " + std::string(what) + " is not sent.");
        return false;
    }
}

StoredLogin::Prompt StoredLogin::Recognize(std::string_view line) {
    if (!nameSent_ && !name_.empty() && Matches(namePrompt_, nameBroken_, "name", line)) {
        return Prompt::Name;
    }
    if (!passwordSent_ && !passwordAsked_ && (password_ || passwordPending_) &&
        Matches(passwordPrompt_, passwordBroken_, "password", line)) {
        return Prompt::Password;
    }
    return Prompt::None;
}

void StoredLogin::Scan(std::string_view openLine, std::string_view text) {
    if (!Active()) {
        return;
    }
    std::string joined;
    joined.reserve(openLine.size() + text.size());
    joined.append(openLine).append(text);
    std::string_view rest = joined;
    while (Active()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        switch (Recognize(line)) {
            case Prompt::Name:
                nameSent_ = true;
                send_(name_ + "\r\n");
                break;
            case Prompt::Password:
                passwordAsked_ = true;
                if (password_ && !password_->empty()) {
                    passwordSent_ = true;
                    send_(*password_ + "\r\n");
                }
                break;
            case Prompt::None:
                break;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
}

}  // namespace kestrune
