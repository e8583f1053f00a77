// The tab bar of a tab set in an offscreen widget: a click switches the page only when the switch takes
// place, and a refused one leaves the bar where it was.

#include "FormTestSupport.h"

#include "controls/ui/QtTabSetViewer.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(TabSetViewerTest, AClickMovesTheBarOnlyWhenTheSwitchTakesPlace) {
    InitFormEngineOnce();
    QWidget view;
    view.resize(300, 120);
    FormViewerFactory previous = SetFormViewerFactory(
        [&view](FormObj& object, const FormViewerRequest& request, bool*) -> std::unique_ptr<FormViewer> {
            auto viewer = std::make_unique<QtTabSetViewer>(&view, static_cast<FOTabSet*>(&object));
            viewer->setFrame(request.rect);
            return viewer;
        });
    int commands = 0;
    FormWord focusAnswer = 0;
    FormObjInit init;
    init.id = 9;
    init.rect = QRectF(10, 10, 280, 100);
    init.proc = [&](FormObj*, int16_t message, FormWord, FormWord, FormWord) -> FormWord {
        commands += message == 5;
        return message == 0 ? focusAnswer : 0;
    };
    auto tabs = FOTabSet::make(init, {});
    tabs->addTab(0, 0, QStringLiteral("General"), {}, {}, FOTabProcFn());
    tabs->addTab(1, 0, QStringLiteral("Memo"), {}, {}, FOTabProcFn());
    ASSERT_TRUE(tabs->setActiveTab(int16_t(0), true));
    auto* bar = dynamic_cast<VetoingTabBar*>(tabs->viewer());
    ASSERT_NE(bar, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(bar->currentIndex(), 0);
    // The bar was made before its tabs; it still shows them whole.
    EXPECT_GE(bar->height(), bar->sizeHint().height());

    focusAnswer = 1; // the form keeps the focus: nothing moves
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(tabs->activeTab(), 0);
    EXPECT_EQ(commands, 0);

    focusAnswer = 0;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(tabs->activeTab(), 1);
    EXPECT_EQ(commands, 1);
    tabs->close(); // as the form closes its objects before the window goes
    tabs.reset();
    SetFormViewerFactory(previous);
}

} // namespace
