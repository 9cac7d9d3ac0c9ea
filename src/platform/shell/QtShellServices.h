#pragma once

#include <QObject>
#include <QString>

#include "core/ports/ShellServices.h"

namespace kestrune::platform {

// Opens documents through the desktop's opener (xdg-open) and starts programs with QProcess.
// Neither goes through a shell: the program and every argument are passed as a list.
class QtShellServices : public ShellServices {
public:
    // How long OpenDocument waits for the opener's verdict. xdg-open returns as soon as it has
    // handed the document over on most desktops, but waits for the program on a bare one; an
    // opener still running after this counts as success and finishes in the background.
    static constexpr int kOpenerVerdictMs = 2000;

    explicit QtShellServices(QString opener = QStringLiteral("xdg-open"),
                             int verdictMs = kOpenerVerdictMs);
    ~QtShellServices() override;

    std::int32_t OpenDocument(const std::string& fileOrAddress) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::int32_t windowStyle) override;
    bool IsDocumentOpener(const std::string& program) const override;

private:
    QString m_opener;
    int m_verdictMs;
    QObject m_running;  // parent of openers still busy after the verdict time
};

}  // namespace kestrune::platform
