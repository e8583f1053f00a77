#include "../printing/PinnedFont.h"
#include "printing/engine/DrawingObjects.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Report fonts are measured: a GUI application, no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (!PinDejaVuSans()) {
        std::fputs("DejaVu Sans is not installed: run scripts/setup (fonts-dejavu-core).\n", stderr);
        return 1;
    }
    CQ_Init(); // the stock drawing objects and colours, before any report builds its fonts
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
