#include "core/AppIdentity.h"
#include "ui/shell/ShellApplication.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromUtf8(olbrix::kApplicationName));
    QApplication::setApplicationName(QString::fromUtf8(olbrix::kApplicationName));
    QApplication::setApplicationDisplayName(QString::fromUtf8(olbrix::kApplicationName));

    const std::unique_ptr<olbrix::ShellApplication> shell = olbrix::ShellApplication::start();
    if (!shell)
        return 0; // another instance runs and was asked to come forward
    return QApplication::exec();
}
