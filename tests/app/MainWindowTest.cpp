/*
 * Shows a main window and checks its title and visibility, then checks that the quit handler is
 * asked at each close and that its answer decides whether the window goes.
 */
#include "app/ui/TFMainWindow.h"

#include <gtest/gtest.h>

TEST(TFMainWindow, OpensEmptyWithTheProgramTitle) {
    TFMainWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tallyfold"));
    EXPECT_TRUE(w.isVisible());
    w.close();
}

TEST(TFMainWindow, ClosingAsksTheQuitHandler) {
    TFMainWindow w;
    bool allow = false;
    int asked = 0;
    w.setQuitHandler([&] {
        ++asked;
        return allow;
    });
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    allow = true;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(asked, 2);
}
