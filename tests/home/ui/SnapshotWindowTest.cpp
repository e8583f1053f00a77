// The company snapshot as a user runs it: Company ▸ Company Snapshot shows the default layout for the
// user's role, Customize opens the drawer, an icon dragged onto the canvas with the mouse adds its widget,
// a widget moved over another swaps with it, a resize snaps to the edge, Auto Align packs them, and closing
// and reopening brings the same layout back. Users keep layouts and frames of their own; a widget the user
// may no longer see is dropped; the drawer's raise is undone before the frame is kept. The widget base:
// flips (Shift slows them), the date-range menu's custom entry, the info dictionary. Under the virtual
// display pictures of the snapshot with its drawer open and of a widget mid-flip are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "home/Animation.h"
#include "home/SceneClock.h"
#include "home/SnapshotLayout.h"
#include "home/SnapshotLayoutStore.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotDrawer.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "home/ui/SnapshotWindow.h"
#include "kit/WindowZoom.h"
#include "records/SettingsRecords.h"
#include "reports/ui/ReportsPrefsSheet.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <numbers>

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
        // Only the stand-ins: the program's own kinds are tested on their own.
        for (int type = 0; type < kWidgetTypeCount; ++type)
            RegisterSnapshotWidgetKind(type, {});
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
        while (!done() && waited.elapsed() < 60000) {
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

    // Customize opens the drawer below the window (raising the window's bottom edge near the area's).
    const QRect unraised = CompanyWindowArea::frame(w->widget());
    BottomControlStripView* strip = w->controlStrip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("drawerButton")));
    ASSERT_TRUE(waitUntil([&] { return w->drawerVisible() && !w->animating(); }));
    EXPECT_TRUE(strip->drawerButtonOpen());
    EXPECT_EQ(w->widgetDrawer()->geometry(), w->updateDrawerFrame(0));
    // Zooming leaves room for the open drawer.
    EXPECT_EQ(w->zoomedFrame().height(),
              StandardWindowFrame(w->widget()).height() - DSCSDrawerWindow::kHeight);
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

    // A press and release bring a widget to the front; a pointer moved 2 points starts no move, 3 do.
    CSWidgetView* moved = viewOf(w, 0);
    ASSERT_EQ(canvas->widgetSubviews().back(), added);
    QTest::mouseClick(moved, Qt::LeftButton, {}, headerPoint(moved));
    EXPECT_EQ(canvas->widgetSubviews().back(), moved);
    EXPECT_FALSE(moved->selected());
    QTest::mousePress(moved, Qt::LeftButton, {}, headerPoint(moved));
    EXPECT_TRUE(moved->selected());
    QTest::mouseMove(moved, headerPoint(moved) + QPoint(2, 0));
    EXPECT_FALSE(moved->ghosted());
    QTest::mouseMove(moved, headerPoint(moved) + QPoint(3, 0));
    EXPECT_TRUE(moved->ghosted());
    EXPECT_EQ(canvas->placeholder(), moved->startFrame());
    QTest::mouseRelease(moved, Qt::LeftButton, {}, headerPoint(moved) + QPoint(3, 0));
    programtest::turn();
    EXPECT_FALSE(moved->ghosted());

    // The reminders moved over the new widget: they swap, and the moved one lands where the other was.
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
    const QString frameKey = w->frameKey();
    close(w);
    // The frame kept is the one before the drawer raised the window.
    EXPECT_EQ(
        WinInfoSave::RectFromString(UserDefaults::standardUserDefaults().stringForKey(frameKey)).toRect(),
        unraised);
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

TEST_F(SnapshotWindowTest, UsersKeepTheirOwnLayoutsAndFramesAndLoseWidgetsTheyMayNotSee) {
    RegisterSnapshotWidgetKind(kBarGraphWidget,
                               [](QVariantMap* info) { return std::make_unique<PlainTestWidget>(info); });
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    const QString adminFrameKey = w->frameKey();
    const QRect adminFrame(30, 20, 700, 420);
    CompanyWindowArea::setFrame(w->widget(), adminFrame);
    close(w);

    // A second user of the file: accounts payable only, so no income and expense graph. Its stored layout
    // was edited by hand: one frame does not read, and an unknown key rides along.
    const std::shared_ptr<TFUserMO> admin = UsersMgr::sharedInstance().currentUser();
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("B0B0B0B0-0000-4000-8000-000000000001");
    clerk->roles = {TFRoleMO{QStringLiteral("ap"), QStringLiteral("Bills")}};
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QVariantMap reminders{{kWidgetIDKey, QStringLiteral("R")},
                                {kWidgetTypeKey, kRemindersWidget},
                                {kWidgetFrameKey, QStringLiteral("{{10, 10}, {nan, 5}}")},
                                {QStringLiteral("Kept"), QStringLiteral("as it was")}};
    const QVariantMap graph{{kWidgetIDKey, QStringLiteral("G")},
                            {kWidgetTypeKey, kBarGraphWidget},
                            {kWidgetFrameKey, QStringLiteral("{{300, 10}, {280, 220}}")}};
    defaults.setObject(SnapshotLayoutKey(clerk->userUUID),
                       QVariantMap{{QStringLiteral("R"), reminders}, {QStringLiteral("G"), graph}});
    defaults.setObject(SnapshotFrameKey(clerk->userUUID), QStringLiteral("{{1e999, 0}, {10, 10}}"));
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    struct Restore {
        std::shared_ptr<TFUserMO> user;
        ~Restore() { UsersMgr::sharedInstance().setCurrentUser(user); }
    } restore{admin};

    w = chooseSnapshot();
    ASSERT_TRUE(w);
    EXPECT_NE(w->frameKey(), adminFrameKey);
    ASSERT_EQ(w->widgetsInUse().size(), 1u);
    EXPECT_EQ(w->widgetsInUse()[0]->uuid(), QStringLiteral("R"));
    // The unreadable frame leaves the widget at its layout's place and size.
    EXPECT_EQ(viewOf(w, 0)->geometry(), QRect(QPoint(0, 0), viewOf(w, 0)->minSize().toSize()));
    // The unreadable window frame gives the default one: the default size within the area, centred.
    const QRect shown = CompanyWindowArea::frame(w->widget());
    EXPECT_NE(shown, adminFrame);
    EXPECT_GT(shown.width(), 0);
    // Its icons follow its rights.
    for (WidgetIconView* icon : w->widgetDrawer()->icons())
        EXPECT_EQ(icon->ignoreMouseEvent(), !UsersMgr::sharedInstance().userHasAccessToWidget(icon->type()))
            << icon->type();
    close(w);
    const QVariantMap kept = defaults.objectForKey(SnapshotLayoutKey(clerk->userUUID)).toMap();
    EXPECT_EQ(kept.keys(), QStringList{QStringLiteral("R")});
    EXPECT_EQ(kept.value(QStringLiteral("R")).toMap().value(QStringLiteral("Kept")),
              QStringLiteral("as it was"));
    EXPECT_TRUE(ReadWidgetFrame(kept.value(QStringLiteral("R")).toMap().value(kWidgetFrameKey)));
    // The administrator's frame is untouched.
    EXPECT_EQ(WinInfoSave::RectFromString(defaults.stringForKey(adminFrameKey)).toRect(), adminFrame);
}

TEST_F(SnapshotWindowTest, RestoreDefaultsAsksAndTheSavedDesktopReopensTheWindow) {
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    w->dropWidget(kToDoWidget, QPoint(200, 20));
    ASSERT_EQ(w->widgetsInUse().size(), 2u);
    BottomControlStripView* strip = w->controlStrip();
    alerts.answer(2); // Cancel
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("defaultsButton")));
    programtest::turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.back().message, QStringLiteral("Restore Defaults?"));
    EXPECT_EQ(alerts.shown.back().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(w->widgetsInUse().size(), 2u);
    // A double click (its first click, then the double click) acts once.
    alerts.answer(1);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("defaultsButton")));
    QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->centreOf(QStringLiteral("defaultsButton")));
    programtest::turn();
    EXPECT_EQ(alerts.shown.size(), 2);
    ASSERT_EQ(w->widgetsInUse().size(), 1u);
    EXPECT_EQ(storedLayout(w).size(), 5);

    ASSERT_TRUE(reopenWithDesktop());
    DSCSWindowController* again = DSCSWindowController::openWindow();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->widgetsInUse().size(), 1u);
}

TEST_F(SnapshotWindowTest, AFirstOpeningAsksForThePreferencesReportsNeed) {
    ASSERT_TRUE(testsupport::ConfirmReportPreferences(false)); // as a new company has them
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    programtest::turn();
    QDialog* sheet = ReportsPrefsSheet::openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), w->widget());
    sheet->reject();
    programtest::turn();
}

// ---- The widget base

class ExtendedRangeWidget : public RangeTestWidget {
public:
    using RangeTestWidget::RangeTestWidget;
    DateRangeList dateRanges() const override {
        return ExtendedDateRanges(info().value(kCustomDateSaveInfoKey).toMap());
    }
};

class SnapshotWidgetBaseTest : public SnapshotWindowTest {
protected:
    static void step(double seconds) {
        for (int i = 0; i < 4; ++i)
            SceneClock::shared().advance(seconds / 4);
    }
    template <typename W>
    static void show(W& widget) {
        widget.widgetView()->show();
        widget.layerHostingView()->setFollowsRealTime(false);
    }
};

TEST_F(SnapshotWidgetBaseTest, FlipsTurnBetweenTheFacesAndShiftSlowsThem) {
    PlainTestWidget widget(nullptr);
    show(widget);
    ASSERT_TRUE(widget.frontView()->isVisible());
    int willFlip = 0;
    QObject::connect(&widget, &FlipViewController::willFlip, [&] { ++willFlip; });

    QTest::mouseClick(widget.infoButton(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(widget.flipDuration(), 4.5);
    EXPECT_EQ(willFlip, 1);
    EXPECT_FALSE(widget.frontView()->isVisible());
    EXPECT_FALSE(widget.backView()->isVisible());
    EXPECT_TRUE(widget.layerHostingView()->isVisible());
    Animation* first = widget.layerA()->animationForKey(QStringLiteral("firstHalfFlip"));
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->animations()[0]->toValue().toDouble(), std::numbers::pi / 2, 1e-9);
    step(2.3);
    EXPECT_TRUE(widget.layerA()->isHidden());
    EXPECT_FALSE(widget.layerB()->isHidden());
    EXPECT_FALSE(widget.flipped());
    step(2.3);
    EXPECT_TRUE(widget.flipped());
    EXPECT_TRUE(widget.didFlip());
    EXPECT_TRUE(widget.backView()->isVisible());
    EXPECT_FALSE(widget.layerHostingView()->isVisible());

    // From the back it turns the other way, in 0.9 s, and ends on the front.
    QTest::mouseClick(widget.backView()->findChild<QPushButton*>(QStringLiteral("backDoneButton")),
                      Qt::LeftButton);
    EXPECT_EQ(widget.flipDuration(), 0.9);
    first = widget.layerA()->animationForKey(QStringLiteral("firstHalfFlip"));
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->animations()[0]->toValue().toDouble(), -std::numbers::pi / 2, 1e-9);
    step(1.0);
    EXPECT_FALSE(widget.flipped());
    EXPECT_TRUE(widget.frontView()->isVisible());
    EXPECT_FALSE(widget.layerHostingView()->isVisible());

    // A flip stopped halfway leaves no timer behind and the front comes back.
    const std::size_t calls = SceneClock::shared().pendingCalls();
    widget.flip();
    step(0.2);
    widget.removeObservers();
    EXPECT_EQ(SceneClock::shared().pendingCalls(), calls);
    EXPECT_TRUE(widget.frontView()->isVisible());
    EXPECT_FALSE(widget.layerHostingView()->isVisible());
    EXPECT_FALSE(widget.flipped());
}

TEST_F(SnapshotWidgetBaseTest, InfoKeepsUnknownKeysAndANewWidgetWritesOnlyItsOwn) {
    RangeTestWidget fresh(nullptr);
    show(fresh);
    const QVariantMap first = fresh.saveInfo();
    EXPECT_EQ(first.keys(),
              (QStringList{kWidgetFrameKey, kWidgetIDKey, kSavedSelectedIndexKey, kWidgetTypeKey}));
    EXPECT_EQ(first.value(kWidgetIDKey).toString().size(), 36);
    EXPECT_EQ(first.value(kSavedSelectedIndexKey).toInt(), kThisYearPosition);
    EXPECT_EQ(first.value(kWidgetTypeKey).toInt(), kNotesWidget);

    QVariantMap stored{{kWidgetTypeKey, kNotesWidget},
                       {kWidgetFrameKey, QStringLiteral("{{0, 0}, {320, 240}}")},
                       {kSavedSelectedIndexKey, 99},
                       {QStringLiteral("FutureKey"), QVariantList{1, 2}}};
    RangeTestWidget loaded(&stored);
    // The given info gets the new identity too.
    EXPECT_EQ(stored.value(kWidgetIDKey).toString(), loaded.uuid());
    show(loaded);
    EXPECT_EQ(loaded.selectedRange()->name(), QStringLiteral("This Year"));
    const QVariantMap saved = loaded.saveInfo();
    EXPECT_EQ(saved.value(QStringLiteral("FutureKey")), (QVariantList{1, 2}));
    EXPECT_EQ(saved.value(kSavedSelectedIndexKey).toInt(), kThisYearPosition);
}

TEST_F(SnapshotWidgetBaseTest, CustomRangeIsSetOnTheBackAndNamedByItsDates) {
    SetTodayOverride(DateFromQDate(QDate(2012, 3, 15)));
    ExtendedRangeWidget widget(nullptr);
    show(widget);
    ASSERT_EQ(widget.ranges().size(), 28u);
    widget.dateRangeMenu()->setCurrentIndex(3); // This Month refreshes
    EXPECT_EQ(widget.updates, 1);
    widget.dateRangeMenu()->setCurrentIndex(27); // Custom... flips and does not refresh
    EXPECT_EQ(widget.updates, 1);
    EXPECT_TRUE(widget.isFlipping());
    step(1.0);
    ASSERT_TRUE(widget.flipped());
    widget.customStartField()->setDate(QDate(2012, 1, 5));
    widget.customEndField()->setDate(QDate(2012, 3, 31));
    QTest::mouseClick(widget.doneButton(), Qt::LeftButton);
    EXPECT_EQ(widget.updates, 2);
    EXPECT_EQ(widget.selectedRange()->name(), QStringLiteral("Custom: 01/05/12 - 03/31/12"));
    EXPECT_EQ(widget.dateRangeMenu()->currentText(), QStringLiteral("Custom: 01/05/12 - 03/31/12"));
    EXPECT_EQ(widget.selectedRange()->stopDate(), QDate(2012, 4, 1));
    step(1.0);
    EXPECT_FALSE(widget.flipped());

    QVariantMap saved = widget.saveInfo();
    EXPECT_EQ(saved.value(kSavedSelectedIndexKey).toInt(), 27);
    ExtendedRangeWidget again(&saved);
    show(again);
    EXPECT_EQ(again.selectedIndex(), 27);
    EXPECT_EQ(again.selectedRange()->name(), QStringLiteral("Custom: 01/05/12 - 03/31/12"));
}

// In 2030 a custom range of the next year is set on the back and kept in the saved settings.
TEST_F(SnapshotWidgetBaseTest, ACustomRangeOf2031IsKeptInTheSavedSettings) {
    SetTodayOverride(DateFromQDate(QDate(2030, 6, 14)));
    ExtendedRangeWidget widget(nullptr);
    show(widget);
    widget.dateRangeMenu()->setCurrentIndex(27);
    step(1.0);
    ASSERT_TRUE(widget.flipped());
    widget.customStartField()->setDate(QDate(2031, 1, 1));
    widget.customEndField()->setDate(QDate(2031, 6, 30));
    EXPECT_EQ(widget.customEndField()->date(), QDate(2031, 6, 30));
    QTest::mouseClick(widget.doneButton(), Qt::LeftButton);
    EXPECT_EQ(widget.selectedRange()->name(), QStringLiteral("Custom: 01/01/31 - 06/30/31"));
    step(1.0);
    QVariantMap saved = widget.saveInfo();
    ExtendedRangeWidget again(&saved);
    show(again);
    EXPECT_EQ(again.selectedIndex(), 27);
    EXPECT_EQ(again.selectedRange()->name(), QStringLiteral("Custom: 01/01/31 - 06/30/31"));
    EXPECT_EQ(again.selectedRange()->stopDate(), QDate(2031, 7, 1));
}

TEST_F(SnapshotWidgetBaseTest, LinksCloseBoxAndAPictureMidFlip) {
    TFCSLinkButton link(QStringLiteral("Open"));
    int clicks = 0;
    QObject::connect(&link, &QPushButton::clicked, [&] { ++clicks; });
    link.show();
    link.setLinkEnabled(false);
    EXPECT_FALSE(link.tracksMouse());
    EXPECT_NE(link.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::blue));
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    link.setLinkEnabled(true);
    EXPECT_TRUE(link.tracksMouse());
    EXPECT_EQ(link.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::blue));
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    CSWidget* widget = w->widgetsInUse()[0].get();
    widget->layerHostingView()->setFollowsRealTime(false);
    CSWidgetCloser* closer = widget->widgetView()->closeButton();
    EXPECT_FALSE(closer->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget->header(), &enter);
    EXPECT_TRUE(closer->isVisible());
    widget->flip();
    EXPECT_FALSE(closer->isVisible());
    step(0.3);
    saveShot(&main(), "snapshot-widget-mid-flip.png");
    step(1.0);
    EXPECT_TRUE(widget->flipped());
    // The close box removes the widget.
    widget->flip();
    step(1.0);
    QApplication::sendEvent(widget->header(), &enter);
    QTest::mouseClick(closer, Qt::LeftButton);
    programtest::turn();
    EXPECT_TRUE(w->widgetsInUse().empty());
}

} // namespace
