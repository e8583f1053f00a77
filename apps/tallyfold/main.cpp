#include "app/ui/TFMainWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fputs("Tallyfold needs a display: set DISPLAY (or QT_QPA_PLATFORM) and start it again.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyfold"));
    QApplication::setOrganizationName(QStringLiteral("Tallyfold"));

    TFMainWindow window;
    window.show();
    return QApplication::exec();
}
