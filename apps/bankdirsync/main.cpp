// Refreshes the institution directory in the main program's Downloads folder once and ends: status 0
// when both directory files were replaced, 255 otherwise. Usage: Bankdirsync [address [folder]]; the
// address is the main program's setting unless given (https, or http to a loopback host); the second
// argument, which the main program passes, is not used.

#include "helpers/DirectoryUpdater.h"
#include "platform/HelpOption.h"
#include "platform/ProgramFolders.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, "usage: Bankdirsync [address [folder]]\n"))
        return 0;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Bankdirsync"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tallyfold"));
    const QUrl address = helpers::DirectoryAddress(QCoreApplication::arguments().mid(1));
    return helpers::RunDirectoryUpdate(address, MainProgramDataFolder()) == 0 ? 0 : 255;
}
