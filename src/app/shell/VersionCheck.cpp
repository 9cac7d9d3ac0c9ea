/*
 * Compares the running version with the one published on the project site and offers the download
 * when the site has a newer one. checkVersion() fetches an XML page while the interface waits,
 * turns both version texts into single numbers and compares those. A failed fetch, unreadable XML
 * or an unusable version ends in the same "check again later" message. The site address is worked
 * out in one place, which the online documentation uses too.
 */
#include "app/shell/VersionCheck.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "app/dialogs/DialogServices.h"

#ifndef KESTRUNE_SITE_ADDRESS
#define KESTRUNE_SITE_ADDRESS "http://www.kestrune.org"
#endif

namespace kestrune {

namespace {

const QString kCannotCheck =
    QStringLiteral("Couldn't check version at this time... Check again later.");

// Trims spaces and tabs at both ends, then requires strtod to use up everything left: " 12 " gives
// 12, while "1 2", "12b" and a blank part give nothing.
std::optional<double> parseDecimal(const std::string& part) {
    const auto first = part.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = part.find_last_not_of(" \t");
    const std::string text = part.substr(first, last - first + 1);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod reports a number out of range only through errno and does not clear it on success, so
    // an older value has to be reset first.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // Decimal numbers only: strtod would also take hexadecimal, "inf" and "nan".
    if (errno != 0 || end != begin + text.size() ||
        text.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return std::nullopt;
    return value;
}

// The information page, fetched synchronously: the nested loop takes no user input, so the
// interface waits as a blocking load would, while sockets and timers keep running.
std::optional<QByteArray> fetch(const QUrl& url, int timeoutMs) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Declared after the manager and so destroyed before it; the manager is the reply's parent and
    // would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    // Limits the whole fetch. The request's own transfer timeout watches for stalled data, so a
    // slow but steady reply could go on past it.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // A reply that has already finished will not signal again, so entering the loop would only
    // wait for the timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished()) {
        reply->abort();
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return reply->readAll();
}

}  // namespace

QString projectSiteAddress() {
    // A non-empty environment variable wins over the address compiled in.
    const QString configured = qEnvironmentVariable("KESTRUNE_SITE_ADDRESS");
    QString address = configured.isEmpty() ? QStringLiteral(KESTRUNE_SITE_ADDRESS) : configured;
    // Callers append paths that begin with a slash, so trailing ones are removed.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Packs a version into one comparable number: 2.5.12 becomes 20000 + 5 + 0.012 = 20005.012. The
// order holds while the minor part stays below 10000 and the revision below 1000.
double versionValue(double major, double minor, double revision) {
    return major * 10000 + minor + revision / 1000;
}

std::optional<double> parseVersionValue(const std::string& text) {
    std::string parts[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string::npos && i < 2)
            return std::nullopt;
        parts[i] = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        start = dot + 1;
    }
    const auto a = parseDecimal(parts[0]);
    const auto b = parseDecimal(parts[1]);
    const auto c = parseDecimal(parts[2]);
    if (!a || !b || !c)
        return std::nullopt;
    return versionValue(*a, *b, *c);
}

double runningVersionValue() {
    const auto value = parseVersionValue(KESTRUNE_VERSION);
    // An unreadable built-in version counts as 0, so any positive published version is then newer.
    return value ? *value : 0;
}

void checkVersion(QWidget* parent, int timeoutMs) {
    const QString site = projectSiteAddress();
    const auto page = fetch(QUrl(site + QStringLiteral("/kestrune/infopage.asp")), timeoutMs);
    pugi::xml_document doc;
    if (!page || !doc.load_buffer(page->constData(), static_cast<std::size_t>(page->size()))) {
        showMessage(parent, QMessageBox::Warning, kCannotCheck);
        return;
    }
    const pugi::xml_node version = doc.select_node("krinfo/version").node();
    const std::string versionText = version ? version.text().get() : "";
    const auto remote = version ? parseVersionValue(versionText) : std::nullopt;
    if (!remote) {
        showMessage(parent, QMessageBox::Warning, kCannotCheck);
        return;
    }
    // Equal versions go through the same arithmetic and compare equal; a running version ahead of
    // the site's also counts as current.
    if (*remote <= runningVersionValue()) {
        showMessage(parent, QMessageBox::Information,
                    QStringLiteral("You have the most current version of Kestrune available."));
        return;
    }
    // Looked up only once a newer version is known, so a page without a download entry can still
    // confirm that the program is current.
    const pugi::xml_node download = doc.select_node("krinfo/download").node();
    if (!download) {
        showMessage(parent, QMessageBox::Warning, kCannotCheck);
        return;
    }
    const QString text = QStringLiteral("There is a newer version of Kestrune available. (") +
                         QString::fromUtf8(versionText.c_str()) +
                         QStringLiteral(")\r\nWould you like to download it?");
    if (showMessage(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes) {
        // pugixml hands out UTF-8, as the shell service takes it.
        dialogServices().shellOpen(
            (site + QStringLiteral("/kestrune/") + QString::fromUtf8(download.text().get()))
                .toStdString());
    }
}

void openOnlineDocumentation() {
    dialogServices().shellOpen((projectSiteAddress() + "/kestrune/helplibrary.asp").toStdString());
}

}  // namespace kestrune
