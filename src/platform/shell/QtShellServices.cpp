#include "platform/shell/QtShellServices.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "core/media/MediaPaths.h"

namespace kestrune::platform {
namespace {

QString FromCore(const std::string& text) {
    return QString::fromStdString(text);
}

// "https://...", "mailto:...", "file:///...": handed to the opener as they are. A single letter
// before the colon is a Windows drive, not a scheme.
bool IsAddress(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// xdg-open's exit codes: 1 bad arguments, 2 file does not exist, 3 a required tool is missing,
// 4 the action failed (on every desktop, what it reports when no program takes the type).
std::int32_t FromOpenerExit(int exitCode) {
    switch (exitCode) {
        case 0:
            return kShellOk;
        case 2:
            return kShellFileNotFound;
        case 3:
        case 4:
            return kShellNoAssociation;
        default:
            return kShellFailed;
    }
}

}  // namespace

QtShellServices::QtShellServices(QString opener, int verdictMs)
    : m_opener(std::move(opener)), m_verdictMs(verdictMs) {}

QtShellServices::~QtShellServices() = default;

std::int32_t QtShellServices::OpenDocument(const std::string& fileOrAddress) {
    QString target = FromCore(fileOrAddress);
    if (!IsAddress(target)) {
        target = QString::fromStdString(LocalPath(fileOrAddress));
        const QFileInfo info(target);
        if (!info.exists())
            return kShellFileNotFound;
        target = info.absoluteFilePath();  // the opener must not read it as an option or address
    }

    auto* opener = new QProcess(&m_running);
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start(m_opener, {target});
    if (!opener->waitForStarted()) {
        // No desktop opener at all: nothing is associated with anything.
        delete opener;
        return kShellNoAssociation;
    }
    if (!opener->waitForFinished(m_verdictMs)) {
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return kShellOk;
    }
    const std::int32_t result = opener->exitStatus() == QProcess::NormalExit
                                    ? FromOpenerExit(opener->exitCode())
                                    : kShellFailed;
    delete opener;
    return result;
}

// "xdg-open" and "/usr/bin/xdg-open" name the same opener; the registration written on a fresh
// install names it bare.
bool QtShellServices::IsDocumentOpener(const std::string& program) const {
    if (program.empty())
        return false;
    const QString name = QFileInfo(QString::fromStdString(LocalPath(program))).fileName();
    return name == QFileInfo(m_opener).fileName();
}

// X11 and Wayland let no launcher choose the first window state of another program, so of the
// window styles only "hidden" has an effect: the program's output goes nowhere.
bool QtShellServices::StartProgram(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   std::int32_t windowStyle) {
    if (program.empty())
        return false;
    QStringList list;
    for (const std::string& argument : arguments)
        list << FromCore(argument);
    QProcess process;
    process.setProgram(QString::fromStdString(LocalPath(program)));
    process.setArguments(list);
    if (windowStyle == static_cast<std::int32_t>(WindowStyle::Hidden)) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    return process.startDetached();
}

}  // namespace kestrune::platform
