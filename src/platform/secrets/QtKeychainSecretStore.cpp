#include "platform/secrets/QtKeychainSecretStore.h"

#include <qt6keychain/keychain.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QString>
#include <QTimer>

#include <utility>

#include "base/text/Convert.h"

namespace kestrune {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdU16String(text::Windows1252ToUtf16(text));
}

SecretResult ResultOf(const QKeychain::Job& job) {
    SecretResult result;
    switch (job.error()) {
        case QKeychain::NoError:
            result.status = SecretStatus::Ok;
            return result;
        case QKeychain::EntryNotFound:
            result.status = SecretStatus::NotFound;
            return result;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            result.status = SecretStatus::NoKeyring;
            break;
        default:
            result.status = SecretStatus::Failed;
            break;
    }
    result.message = text::Utf16ToWindows1252(job.errorString().toStdU16String());
    if (result.message.empty()) {
        result.message = "error " + std::to_string(static_cast<int>(job.error()));
    }
    return result;
}

// Whether a keyring can answer at all: without a session bus, or with no Secret Service (nor
// KWallet) on it or to be started by it, libsecret fails only after trying to launch a bus of
// its own, with a message that does not say "no keyring".
bool KeyringReachable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const char* service :
         {"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"}) {
        const QString name = QString::fromLatin1(service);
        if (bus.interface()->isServiceRegistered(name).value() || activatable.contains(name)) {
            return true;
        }
    }
    return false;
}

// Starts a job and hands its outcome to `done` once, from the event loop. The job deletes
// itself after its finished signal.
template <class Job, class Fill>
void Run(Job* job, const std::string& session, const std::string& name, Fill fill,
         SecretStore::Callback done) {
    if (!KeyringReachable()) {
        delete job;
        QTimer::singleShot(0, [done = std::move(done)] {
            if (done) {
                done({SecretStatus::NoKeyring, {}, "no keyring on the session bus"});
            }
        });
        return;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(ToQt(QtKeychainSecretStore::Key(session, name)));
    QObject::connect(
        job, &QKeychain::Job::finished, job,
        [job, fill = std::move(fill), done = std::move(done)](QKeychain::Job*) {
            SecretResult result = ResultOf(*job);
            if (result.status == SecretStatus::Ok) {
                fill(*job, result);
            }
            if (done) {
                done(result);
            }
        },
        Qt::QueuedConnection);
    job->start();
}

}  // namespace

void QtKeychainSecretStore::Read(const std::string& session, const std::string& name,
                                 Callback done) {
    Run(
        new QKeychain::ReadPasswordJob(QString::fromLatin1(kService)), session, name,
        [](QKeychain::ReadPasswordJob& job, SecretResult& result) {
            const QByteArray bytes = job.binaryData();
            result.secret.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        },
        std::move(done));
}

void QtKeychainSecretStore::Write(const std::string& session, const std::string& name,
                                  const std::string& secret, Callback done) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
    // The core's bytes as they are: the keyring gives back exactly what it was given.
    job->setBinaryData(QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
    Run(
        job, session, name, [](QKeychain::WritePasswordJob&, SecretResult&) {}, std::move(done));
}

void QtKeychainSecretStore::Delete(const std::string& session, const std::string& name,
                                   Callback done) {
    Run(
        new QKeychain::DeletePasswordJob(QString::fromLatin1(kService)), session, name,
        [](QKeychain::DeletePasswordJob&, SecretResult&) {}, std::move(done));
}

}  // namespace kestrune
