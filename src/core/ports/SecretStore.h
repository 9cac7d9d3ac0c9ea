#pragma once

#include <functional>
#include <string>

namespace kestrune {

// How a keyring request ended.
enum class SecretStatus {
    Ok,
    NotFound,   // the keyring works but holds no such secret (a read), or had none (a delete)
    NoKeyring,  // no keyring is available on this desktop: nothing can be stored
    Failed,     // the keyring refused or failed; the message says why
};

struct SecretResult {
    SecretStatus status = SecretStatus::Failed;
    std::string secret;   // the secret read; empty for writes and deletes
    std::string message;  // the keyring's own description of a failure, never the secret
};

// The desktop keyring. A secret is found by the session it belongs to and a name within that
// session. Keyrings answer over D-Bus and may ask the user to unlock them first, so every request
// is asynchronous: it returns at once and the callback runs later on the UI thread (never from
// inside the call). A caller that may be gone by then guards its callback itself.
class SecretStore {
public:
    using Callback = std::function<void(const SecretResult&)>;

    virtual ~SecretStore() = default;

    virtual void Read(const std::string& session, const std::string& name, Callback done) = 0;
    virtual void Write(const std::string& session, const std::string& name,
                       const std::string& secret, Callback done) = 0;
    virtual void Delete(const std::string& session, const std::string& name, Callback done) = 0;
};

}  // namespace kestrune
