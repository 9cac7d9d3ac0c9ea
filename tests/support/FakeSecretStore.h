#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/SecretStore.h"

namespace kestrune::test {

// A keyring in memory that answers only when the test says so (Answer), as the real one answers
// later from the event loop. `requests` records each call without its secret.
class FakeSecretStore : public SecretStore {
public:
    using Key = std::pair<std::string, std::string>;  // session, name
    std::map<Key, std::string> secrets;
    bool available = true;
    std::string failure;  // not empty: every request fails with this message
    std::vector<std::string> requests;

    void Read(const std::string& session, const std::string& name, Callback done) override {
        requests.push_back("read " + session + " / " + name);
        Queue(std::move(done), [this, key = Key(session, name)] {
            SecretResult r;
            const auto it = secrets.find(key);
            r.status = it == secrets.end() ? SecretStatus::NotFound : SecretStatus::Ok;
            r.secret = it == secrets.end() ? std::string() : it->second;
            return r;
        });
    }
    void Write(const std::string& session, const std::string& name, const std::string& secret,
               Callback done) override {
        requests.push_back("write " + session + " / " + name);
        Queue(std::move(done), [this, key = Key(session, name), secret] {
            secrets[key] = secret;
            return SecretResult{SecretStatus::Ok, {}, {}};
        });
    }
    void Delete(const std::string& session, const std::string& name, Callback done) override {
        requests.push_back("delete " + session + " / " + name);
        Queue(std::move(done), [this, key = Key(session, name)] {
            return SecretResult{
                secrets.erase(key) ? SecretStatus::Ok : SecretStatus::NotFound, {}, {}};
        });
    }

    // Carries out the requests made so far, in order, and calls their callbacks.
    void Answer() {
        auto pending = std::exchange(pending_, {});
        for (auto& answer : pending) {
            answer();
        }
    }

private:
    void Queue(Callback done, std::function<SecretResult()> act) {
        pending_.push_back([this, done = std::move(done), act = std::move(act)] {
            SecretResult r;
            if (!available) {
                r.status = SecretStatus::NoKeyring;
                r.message = "no keyring";
            } else if (!failure.empty()) {
                r.status = SecretStatus::Failed;
                r.message = failure;
            } else {
                r = act();
            }
            if (done) {
                done(r);
            }
        });
    }
    std::vector<std::function<void()>> pending_;
};

}  // namespace kestrune::test
