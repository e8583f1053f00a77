/*
 * Answers a help request, refuses to run without a display, then sets up Qt and passes the link
 * and token to FormwrightProgram before entering the event loop. Without a link the program still
 * starts, with both values empty.
 */
#include "designer/ui/FormwrightStartUp.h"
#include "platform/HelpOption.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Checked before QApplication is built, because Qt aborts the process when it cannot load a
// platform plugin. A variable set to an empty string counts as unset.
bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

constexpr char kUsage[] =
    "usage: Formwright [--link SOCKET]\n"
    "       (Tallyfold starts it with its link and gives the token on standard input)\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    if (!haveDisplay()) {
        std::fputs("Formwright needs a display: set DISPLAY (or QT_QPA_PLATFORM) and start it again.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Formwright"));
    QApplication::setOrganizationName(QStringLiteral("Tallyfold"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Started by Tallyfold: "--link <socket>", the token as one line on standard input.
    QString link;
    QByteArray token;
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--link"));
    // A trailing --link without a value is ignored, and standard input is then left unread, so a
    // start by hand does not wait for a line.
    if (at >= 0 && at + 1 < args.size()) {
        link = args[at + 1];
        std::string hex;
        std::getline(std::cin, hex);
        token = QByteArray::fromHex(QByteArray::fromStdString(hex));
    }
    designer::FormwrightProgram program;
    program.start(link, token);
    return QApplication::exec();
}
