/*
 * Runs only when given a link: the arguments are checked first, then the display, and only then is
 * Qt set up and the token read from standard input. The program object gets both, and the event
 * loop runs only if its start succeeds.
 */
#include "helpers/ui/TFMobileMeBackupProgram.h"
#include "platform/HelpOption.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

constexpr char kUsage[] =
    "usage: TFMobileMeBackup --link SOCKET\n"
    "       (Tallyfold starts it with its link and gives the token on standard input)\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    // Started by Tallyfold: "--link <socket>", the token as one line on standard input.
    int at = -1;
    // Stopping at i + 1 < argc means a match has a value after it: with argc 3, only index 1 is
    // tested. If --link is repeated, the last match wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--link")
            at = i;
    // Tested before the display, so a start without a link returns 2 even where no display exists;
    // status 1 means no display or a failed start.
    if (at < 0) {
        std::fputs("TFMobileMeBackup is started by Tallyfold (File > Back Up Online… and File > Restore from "
                   "Online Backup…); it does nothing on its own.\n",
                   stderr);
        return 2;
    }
    if (!haveDisplay()) {
        std::fputs("TFMobileMeBackup needs a display: set DISPLAY (or QT_QPA_PLATFORM).\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TFMobileMeBackup"));
    QApplication::setOrganizationName(QStringLiteral("Tallyfold"));
    // Closing the last window does not end the event loop; it runs until quit or exit is called.
    QApplication::setQuitOnLastWindowClosed(false);
    std::string hex;
    std::getline(std::cin, hex);
    QByteArray token = QByteArray::fromHex(QByteArray::fromStdString(hex));
    std::fill(hex.begin(), hex.end(), '\0');
    helpers::TFMobileMeBackupProgram program;
    if (!program.start(QString::fromLocal8Bit(argv[at + 1]), token))
        return 1;
    token.fill('\0');
    return QApplication::exec();
}
