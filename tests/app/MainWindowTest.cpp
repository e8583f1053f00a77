#include "app/ui/TFMainWindow.h"

#include <gtest/gtest.h>

TEST(TFMainWindow, OpensEmptyWithTheProgramTitle) {
    TFMainWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tallyfold"));
    EXPECT_TRUE(w.isVisible());
    w.close();
}
