#pragma once

#include <string>

#include "core/ports/SecretStore.h"

namespace kestrune {

// SecretStore on QtKeychain. Every secret is filed under the service "Kestrune" with the key
// "SESSION: NAME". QtKeychain's insecure fallback (a plain settings file) is never used: without
// a keyring a request ends with NoKeyring. Callbacks run from the event loop when the job ends.
class QtKeychainSecretStore : public SecretStore {
public:
    static constexpr const char* kService = "Kestrune";

    void Read(const std::string& session, const std::string& name, Callback done) override;
    void Write(const std::string& session, const std::string& name, const std::string& secret,
               Callback done) override;
    void Delete(const std::string& session, const std::string& name, Callback done) override;

    static std::string Key(const std::string& session, const std::string& name) {
        return session + ": " + name;
    }
};

}  // namespace kestrune
