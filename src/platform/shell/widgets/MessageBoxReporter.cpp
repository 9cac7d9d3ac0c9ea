#include "platform/shell/widgets/MessageBoxReporter.h"

#include <QMessageBox>

namespace kestrune::platform {

void MessageBoxReporter::ShowMessage(const std::string& message, const std::string& title) {
    // Its one caller reports a program that could not be started, a warning by the program's
    // convention for failures it shows in a box.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title),
                    QString::fromStdString(message), QMessageBox::Ok, m_parent);
    box.exec();
}

}  // namespace kestrune::platform
