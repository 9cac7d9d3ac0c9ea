#include <QApplication>
#include <QStringList>

#include "app/shell/MainWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrune"));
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
