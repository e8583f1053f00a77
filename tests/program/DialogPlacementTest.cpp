// Dialogs and tool windows stay with the main window: Help > Technical Support and File > Mail Merge
// open centred over it and belong to it (a window manager keeps them above it), and when the modal one
// closes the main window has the keyboard again.

#include "UserBooks.h"

#include "kit/CompanyWindowArea.h"

#include <QAction>
#include <QPointer>
#include <QWindow>

namespace {

using namespace usertest;

class DialogPlacementTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        showMain(1100, 760);
        main().move(120, 80);
        turn();
    }
    // The window's centre lies near the main window's (a window may grow after it opened).
    void expectOverMain(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), main().windowHandle());
        const QPoint offset = w->frameGeometry().center() - main().frameGeometry().center();
        EXPECT_LE(std::abs(offset.x()), 40) << offset.x();
        EXPECT_LE(std::abs(offset.y()), main().height() / 3) << offset.y();
    }
};

TEST_F(DialogPlacementTest, TechnicalSupportOpensOverTheMainWindow) {
    QAction* item = main().findChild<QAction*>(QStringLiteral("showTechSupport:"));
    ASSERT_TRUE(item);
    item->trigger();
    turn();
    QWidget* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("TFTechSupport") && w->isVisible())
            panel = w;
    expectOverMain(panel);
    panel->close();
    turn();
}

TEST_F(DialogPlacementTest, MailMergeOpensOverTheMainWindowAndGivesTheKeyboardBack) {
    QPointer<QWidget> dialog;
    const bool seen = withModalForm([] { DoMenuCommand(308, nullptr); },
                                    [&](FormWinType* form) {
                                        auto* view = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                        dialog = view ? view->window() : nullptr;
                                        if (dialog)
                                            expectOverMain(dialog);
                                        FormWinAbort(form);
                                    });
    ASSERT_TRUE(seen);
    turn();
    EXPECT_EQ(QApplication::activeWindow(), &main());
}

// A window of the area shows the program's own icon in its frame, not the toolkit's.
TEST_F(DialogPlacementTest, AFramedWindowShowsTheProgramsIcon) {
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    QWidget* frame = CompanyWindowArea::frameOf(check->widget());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_FALSE(main().windowIcon().isNull());
    closeBox(check);
}

} // namespace
