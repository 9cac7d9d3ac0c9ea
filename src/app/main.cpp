#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <string_view>

#include "app/shell/MainWindow.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kestrune [FILE]\n"
    "       kestrune --help | --version\n"
    "\n"
    "Starts the Kestrune desktop client. FILE is a saved session (the whole rest of the command\n"
    "line is one file name, blanks included) or a .krs script module; without it the\n"
    "recent-sessions picker opens.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n";

// --help and --version answer before QApplication exists: they must work with no display, and
// must not be taken for a file name.
int answerInformationOption(std::string_view arg) {
    if (arg == "--help" || arg == "-h") {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return 0;
    }
    if (arg == "--version") {
        std::puts("kestrune " KESTRUNE_VERSION);
        return 0;
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2) {
        if (const int status = answerInformationOption(argv[1]); status >= 0) {
            return status;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUNE_VERSION));
    // The whole command line is one file name: the arguments joined by single blanks, so a path
    // with blanks needs no quotes (and quotes stay part of the name).
    QStringList args = QApplication::arguments();
    args.removeFirst();
    kestrune::MainWindow window;
    window.installMediaServices();
    window.show();
    window.startUp(args.join(QLatin1Char(' ')));
    return QApplication::exec();
}
