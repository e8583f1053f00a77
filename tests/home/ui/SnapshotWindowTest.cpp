// The company snapshot as a user runs it: Company ▸ Company Snapshot shows the default layout for the
// user's role, Customize opens the drawer, an icon dragged onto the canvas with the mouse adds its widget,
// a widget moved over another swaps with it, a resize snaps to the edge, Auto Align packs them, and closing
// and reopening brings the same layout back. Users keep layouts and frames of their own; a widget the user
// may no longer see is dropped; the drawer's raise is undone before the frame is kept. The widget base:
// flips (Shift slows them), the date-range menu's custom entry, the info dictionary. Under the virtual
// display pictures of the snapshot with its drawer open and of a widget mid-flip are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "home/SceneClock.h"
#include "home/SnapshotLayout.h"
#include "home/SnapshotLayoutStore.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotDrawer.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "home/ui/SnapshotWindow.h"
#include "records/SettingsRecords.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using namespace home;
using namespace home::ui;

namespace {

// The widget kinds stand-ins: a plain widget and one with a date-range menu.
class PlainTestWidget : public CSWidget {
public:
    explicit PlainTestWidget(QVariantMap* info) : CSWidget(kRemindersWidget, info, QStringLiteral("Plain")) {}
    int updates = 0;
    void update(bool) override { ++updates; }
};

class RangeTestWidget : public CSDateRangeBasedWidget {
public:
    explicit RangeTestWidget(QVariantMap* info)
        : CSDateRangeBasedWidget(kNotesWidget, info, QStringLiteral("Ranges")) {}
    int updates = 0;
    void update(bool) override { ++updates; }

protected:
    QSize layoutSize() const override { return QSize(300, 200); }
};

class SnapshotWindowTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        DSCSMainView::glides() = false;
        for (int type : {kRemindersWidget, kToDoWidget})
            RegisterSnapshotWidgetKind(
                type, [](QVariantMap* info) { return std::make_unique<PlainTestWidget>(info); });
        RegisterSnapshotWidgetKind(kNotesWidget,
                                   [](QVariantMap* info) { return std::make_unique<RangeTestWidget>(info); });
    }
    void TearDown() override {
        for (int type = 0; type < kWidgetTypeCount; ++type)
            RegisterSnapshotWidgetKind(type, {});
        DSCSMainView::glides() = true;
        SetTodayOverride(std::nullopt);
        ProgramCompany::TearDown();
    }
    template <typename Done>
    static bool waitUntil(Done done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QTest::qWait(10);
            programtest::turn();
        }
        return done();
    }
    // Company ▸ Company Snapshot, as the menu runs it.
    DSCSWindowController* chooseSnapshot() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("companySnapshot:"));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        if (auto* menu = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT menu->aboutToShow();
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        programtest::turn();
        return DSCSWindowController::openWindow();
    }
    static void close(DSCSWindowController* w) {
        w->performClose();
        programtest::turn();
    }
    static QVariantMap storedLayout(const DSCSWindowController* w) {
        const QVariant v = UserDefaults::standardUserDefaults().objectForKey(w->layoutKey());
        if (v.typeId() == QMetaType::QVariantMap)
            return v.toMap();
        QVariantMap byID;
        for (const QVariant& e : v.toList())
            byID.insert(e.toMap().value(kWidgetIDKey).toString(), e);
        return byID;
    }
    static CSWidgetView* viewOf(const DSCSWindowController* w, int i) {
        return w->widgetsInUse()[i]->widgetView();
    }
    // A point of the widget's header clear of its controls.
    static QPoint headerPoint(CSWidgetView* v) { return QPoint(v->width() / 2 - 20, 12); }
    // A press on the source and the pointer moved along the canvas's points: the source holds the mouse
    // until the release, as the window system's grab gives it the events.
    static void drag(QWidget* source, const QPoint& press, const QWidget* canvas,
                     const std::vector<QPoint>& path) {
        QTest::mousePress(source, Qt::LeftButton, {}, press);
        auto at = [&](const QPoint& p) { return source->mapFromGlobal(canvas->mapToGlobal(p)); };
        for (const QPoint& p : path)
            QTest::mouseMove(source, at(p));
        QTest::mouseRelease(source, Qt::LeftButton, {}, at(path.back()));
        programtest::turn();
    }
    static void saveShot(QWidget* w, const char* name) {
        if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, QString::fromLocal8Bit(dir) + "/" + name, true));
        }
    }
};

TEST_F(SnapshotWindowTest, CustomizeDragMoveSwapResizeAlignAndReopen) {
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    ASSERT_TRUE(CompanyWindowArea::subWindowOf(w->widget()));
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Company Snapshot"));
    // The administrator's default layout: of its kinds only the reminders are made here; the others are
    // kept. It is the user's layout at once.
    ASSERT_EQ(w->widgetsInUse().size(), 1u);
    EXPECT_EQ(w->widgetsInUse()[0]->type(), kRemindersWidget);
    EXPECT_EQ(w->carriedEntries().size(), 4);
    EXPECT_EQ(storedLayout(w).size(), 5);
    // A second Company ▸ Company Snapshot shows the same window.
    EXPECT_EQ(chooseSnapshot(), w);

    // Customize opens the drawer below the window.
    BottomControlStripView* strip = w->controlStrip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("drawerButton")));
    ASSERT_TRUE(waitUntil([&] { return w->drawerVisible() && !w->animating(); }));
    EXPECT_TRUE(strip->drawerButtonOpen());
    EXPECT_EQ(w->widgetDrawer()->geometry(), w->updateDrawerFrame(0));
    saveShot(&main(), "snapshot-drawer-open.png");

    // An icon dragged onto the canvas makes its widget with the drop point at the middle of its top edge.
    DSCSMainView* canvas = w->mainView();
    WidgetIconView* icon = nullptr;
    for (WidgetIconView* i : w->widgetDrawer()->icons())
        if (i->type() == kToDoWidget)
            icon = i;
    ASSERT_TRUE(icon);
    ASSERT_FALSE(icon->ignoreMouseEvent());
    const QPoint drop(200, 40);
    // Scrolled to the icon's page.
    auto* right = w->widgetDrawer()->findChild<QToolButton*>(QStringLiteral("scrollRight"));
    ASSERT_TRUE(right);
    WidgetClipView* clip = w->widgetDrawer()->clipView();
    for (int i = 0; i < 3 && !clip->rect().contains(icon->mapTo(clip, icon->rect().center())); ++i) {
        QTest::mouseClick(right, Qt::LeftButton);
        programtest::turn();
    }
    ASSERT_TRUE(clip->rect().contains(icon->mapTo(clip, icon->rect().center())));
    const QPoint iconInCanvas = canvas->mapFromGlobal(icon->mapToGlobal(icon->rect().center()));
    drag(icon, icon->rect().center(), canvas,
         {iconInCanvas + QPoint(0, -2), iconInCanvas + QPoint(0, -40), drop + QPoint(5, 5), drop});
    ASSERT_EQ(w->widgetsInUse().size(), 2u);
    CSWidgetView* added = viewOf(w, 1);
    EXPECT_EQ(added->geometry().topLeft(), QPoint(drop.x() - added->width() / 2, drop.y()));

    // The reminders moved over the new widget: they swap, and the moved one lands where the other was.
    CSWidgetView* moved = viewOf(w, 0);
    const QRectF movedStart = moved->frameUp();
    const QRectF addedStart = added->frameUp();
    const QPoint grab = headerPoint(moved);
    // The moved one's origin (its bottom-left corner) over the other's.
    const QPoint target = QPoint(added->x(), added->geometry().bottom() + 1 - moved->height()) + grab;
    drag(moved, grab, canvas, {moved->mapTo(canvas, grab) + QPoint(4, 0), target});
    EXPECT_EQ(added->frameUp(), movedStart);
    EXPECT_EQ(moved->frameUp(), addedStart);
    EXPECT_TRUE(canvas->placeholder().isEmpty());
    EXPECT_FALSE(moved->ghosted());

    // Its resize handle dragged to 10 points from the inner frame's right edge: it snaps to the edge.
    CSWidgetResizer* handle = moved->resizeHandle();
    const QPoint handleAt = handle->rect().center();
    const int innerRight = canvas->width() - 8;
    const QPoint to(innerRight - 10 - 8, handle->mapTo(canvas, handleAt).y());
    drag(handle, handleAt, canvas, {to});
    EXPECT_EQ(moved->geometry().right() + 1, innerRight);
    EXPECT_GE(moved->width(), moved->minSize().width());

    // Auto Align: with the drawer's raise there is no room for both, the sheet says so and nothing moves;
    // with the drawer closed again they are packed, the larger first, at the top left of the inner frame.
    const QRect before = moved->geometry();
    const int shown = int(alerts.shown.size());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("autoAlignButton")));
    programtest::turn();
    ASSERT_EQ(int(alerts.shown.size()), shown + 1);
    EXPECT_EQ(alerts.shown.back().message, QStringLiteral("Cannot lay out widgets."));
    EXPECT_EQ(moved->geometry(), before);
    const QRect raised = CompanyWindowArea::frame(w->widget());
    ASSERT_TRUE(w->raisedUp());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("drawerButton")));
    ASSERT_TRUE(waitUntil([&] { return !w->drawerVisible() && !w->animating(); }));
    EXPECT_EQ(CompanyWindowArea::frame(w->widget()).height(), raised.height() + DSCSDrawerWindow::kHeight);
    EXPECT_FALSE(strip->drawerButtonOpen());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("autoAlignButton")));
    programtest::turn();
    EXPECT_EQ(int(alerts.shown.size()), shown + 1);
    EXPECT_EQ(moved->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(moved->geometry().size(), before.size());
    EXPECT_FALSE(layout::Overlaps(moved->frameUp(), added->frameUp()));
    // The drawer open again for the close.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("drawerButton")));
    ASSERT_TRUE(waitUntil([&] { return w->drawerVisible() && !w->animating(); }));

    // Closed (with the drawer open) and opened again: the same layout.
    const QString addedID = w->widgetsInUse()[1]->uuid();
    const QRect addedFrame = added->geometry();
    const QRect movedFrame = moved->geometry();
    const QString key = w->layoutKey();
    close(w);
    EXPECT_FALSE(DSCSWindowController::openWindow());
    const QVariantMap stored = UserDefaults::standardUserDefaults().objectForKey(key).toMap();
    ASSERT_EQ(stored.size(), 6);
    const QVariantMap addedInfo = stored.value(addedID).toMap();
    EXPECT_EQ(addedInfo.value(kWidgetTypeKey).toInt(), kToDoWidget);
    const QVariant addedFrameText = addedInfo.value(kWidgetFrameKey);

    w = chooseSnapshot();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->widgetsInUse().size(), 2u);
    EXPECT_FALSE(w->drawerVisible());
    for (const auto& widget : w->widgetsInUse()) {
        if (widget->uuid() == addedID) {
            EXPECT_EQ(widget->widgetView()->geometry(), addedFrame);
            EXPECT_EQ(ReadWidgetFrame(addedFrameText), widget->widgetView()->frameUp());
        } else
            EXPECT_EQ(widget->widgetView()->geometry(), movedFrame);
    }
}

} // namespace
