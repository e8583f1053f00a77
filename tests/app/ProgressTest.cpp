/*
 * Runs the progress calls against a clock that a test moves by hand and a window that writes down
 * what it is told. The fixture installs both as hooks: the tick source reads `tick`, and the view
 * factory builds a RecordingView that writes into the fixture's `log`. A test opens a run with
 * DoWorking, moves `tick`, reports with Percent and closes the run with EndWorking, then compares
 * the log and the return values. The hooks and the level count are shared by the whole process, so
 * TearDown has to close open runs and remove the hooks before the fixture goes.
 */
#include "core/base/Progress.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"

#include "core/base/AppServices.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A progress window that records what the run does with it.
struct RecordingView : WorkingView {
    // Points into the fixture, not into the view, so the entries can still be read after the run
    // has closed its window.
    std::vector<std::string>* log;
    bool* stopped;
    explicit RecordingView(std::vector<std::string>* l, bool* s) : log(l), stopped(s) {}
    void put(std::string s) { log->push_back(std::move(s)); }
    void setShowCancelButton(bool show) override { put(show ? "cancelButton" : "noCancelButton"); }
    void setIndeterminate() override { put("indeterminate"); }
    void restoreFrame(const QString& name) override { put("frame:" + name.toStdString()); }
    void centre() override { put("centre"); }
    void setTitle(const QString& t) override { put("title:" + t.toStdString()); }
    void setProgressText(const QString& t) override { put("text:" + t.toStdString()); }
    void setBarText(const QString& t) override { put("barText:" + t.toStdString()); }
    void setBarPercent(int p) override { put("bar:" + std::to_string(p)); }
    void showWindow() override { put("show"); }
    bool runModalSessionOnce() override {
        QCoreApplication::sendPostedEvents(); // a modal run handles posted events too
        // False means that the modal session was stopped from outside. A cancellable run takes
        // that as a cancel, even if nobody pressed the button.
        return !*stopped;
    }
    void closeWindow() override { put("close"); }
};

class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        TFWorking::setTickSource([this] { return tick; });
        TFWorking::setViewFactory([this] {
            auto v = std::make_unique<RecordingView>(&log, &stopped);
            // Ownership passes to the caller with the returned pointer. The fixture keeps a plain
            // pointer for pressCancel, to be used while the run still holds its window.
            view = v.get();
            return v;
        });
    }
    void TearDown() override {
        // Runs nest, so one EndWorking may not be enough. Some tests end with a run still open on
        // purpose, and the global count would carry it into the next test.
        while (gIsWorking > 0)
            EndWorking();
        TFWorking::setViewFactory({});
        TFWorking::setTickSource({});
    }
    bool has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    // Searches from the newest entry back, so texts logged after the bar moved don't matter. Gives
    // an empty string if the bar was never set.
    std::string lastBar() const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->rfind("bar:", 0) == 0)
                return *it;
        return "";
    }
    void pressCancel() {
        ASSERT_TRUE(view);
        view->onCancel();
    }

    uint32_t tick = 1000;
    std::vector<std::string> log;
    bool stopped = false;
    RecordingView* view = nullptr;
};

TEST_F(Progress, ARunWithinTheStartDelayShowsNoWindow) {
    DoWorking(100, kWorkingOrdinary, QStringLiteral("Resorting"));
    EXPECT_TRUE(DoWorking_IsDisplayed());
    tick += 180; // not more than the delay
    SetProgressText(QStringLiteral("dropped"));
    EXPECT_TRUE(Percent(60, QStringLiteral("also dropped")));
    EXPECT_FALSE(UserAborted());
    EXPECT_EQ(EndWorking(), 0);
    // An empty log shows that no window method was called at all, so both texts above were dropped
    // and not kept for later.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(TFWorking::hasSharedInstance());
    EXPECT_FALSE(DoWorking_IsDisplayed());
}

TEST_F(Progress, WindowShownLateStartsFromTheCountSoFar) {
    DoWorking(200, 0x49, QStringLiteral("Verifying"));
    EXPECT_TRUE(Percent(50));
    tick += 181;
    EXPECT_TRUE(Percent(50, QStringLiteral("Accounts")));
    // The first 50 was counted while no window was up, so no "bar:25" appears. The second makes
    // 100 of 200, which is the single "bar:50". The vectors are compared whole, so the order of
    // the calls counts too.
    const std::vector<std::string> want = {"cancelButton", "frame:Working", "title:Verifying", "centre",
                                           "show",         "text:Accounts", "bar:50"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(RunLoop::modalDepth(), 1) << "the window's modal run holds deferred work back";
    EXPECT_EQ(EndWorking(), 0);
    EXPECT_EQ(log.back(), "close");
    EXPECT_EQ(RunLoop::modalDepth(), 0);
}

TEST_F(Progress, ShowAtOnceShowsDuringDoWorking) {
    DoWorking(0, 0x30, QString()); // a total of 0 counts as 1
    EXPECT_TRUE(has("show"));
    EXPECT_TRUE(has("indeterminate"));
    EXPECT_TRUE(has("noCancelButton"));
    EXPECT_EQ(lastBar(), "bar:0");
    // With the total taken as 1, one step is 1 of 1 and fills the bar.
    Percent(1);
    EXPECT_EQ(lastBar(), "bar:100");
}

TEST_F(Progress, BarPercentagesAddUpOrFollowAbsolutePositions) {
    const struct {
        int32_t flags;
        std::vector<qint64> increments;
        std::string bar;
    } cases[] = {
        {0x11, {30, 60}, "bar:90"},
        {0x91, {30, 60}, "bar:60"},
        {0x11, {120, 30}, "bar:150"}, // beyond the total: above 100
        {0x91, {250}, "bar:250"},
    };
    for (const auto& c : cases) {
        // Without this, lastBar could find an entry of the case before and pass by mistake.
        log.clear();
        DoWorking(100, c.flags, QStringLiteral("Run"));
        for (qint64 inc : c.increments)
            Percent(inc);
        EXPECT_EQ(lastBar(), c.bar) << "flags " << c.flags;
        EndWorking();
    }
}

TEST_F(Progress, InnerLevelsKeepTitleAndTotalAndDoNotMoveTheBar) {
    DoWorking(100, 0x19, QStringLiteral("Outer"));
    Percent(10);
    DoWorking(5, 0x01, QStringLiteral("Inner"));
    // Five of five would fill the inner run, yet the bar stays at the outer run's 10 of 100.
    EXPECT_TRUE(Percent(5));
    EXPECT_EQ(lastBar(), "bar:10");
    EXPECT_EQ(TFWorking::sharedInstance().percTot(), 100);
    EXPECT_EQ(TFWorking::sharedInstance().workingTitleStr(), QStringLiteral("Outer"));
    // Inner levels still poll for cancel.
    pressCancel();
    // More than 10 ticks must pass, or Percent would skip the poll and miss the cancel.
    tick += 11;
    EXPECT_FALSE(Percent(1));
    // EndWorking returns the number of levels still open: 1 after the inner run, 0 after the outer
    // one. The window closes with the last level.
    EXPECT_EQ(EndWorking(), 1);
    EXPECT_FALSE(has("close"));
    EXPECT_EQ(EndWorking(), 0);
    EXPECT_TRUE(has("close"));
}

TEST_F(Progress, IgnoreNestedCountLetsEveryLevelDriveTheBar) {
    // Set before the run starts. The inner Percent(40) then moves the bar to 40, where the test
    // above sees it stand still.
    TFWorking::sharedInstance().setIgnoreNestedCount(true);
    DoWorking(100, 0x11, QStringLiteral("Report"));
    DoWorking(100, 0x01, QString());
    Percent(40);
    EXPECT_EQ(lastBar(), "bar:40");
    EndWorking();
    EndWorking();
    // The setting held for that run only.
    EXPECT_FALSE(TFWorking::sharedInstance().ignoreNestedCount());
}

TEST_F(Progress, CancelCountsOnlyInACancellableRun) {
    // The same steps run twice, and just the 0x19 run may report the cancel.
    for (int32_t flags : {0x19, 0x11}) {
        DoWorking(100, flags, QStringLiteral("Run"));
        tick += 11;
        EXPECT_TRUE(Percent(1));
        pressCancel();
        // Polls run at most every 10 ticks unless the text changed.
        tick += 5;
        // Only 5 ticks after the last poll, so the press goes unnoticed and Percent still returns
        // true. The next call comes at the same tick, but its new text forces a poll, which finds
        // the cancel.
        EXPECT_TRUE(Percent(1));
        EXPECT_EQ(Percent(1, QStringLiteral("next")), flags != 0x19);
        EXPECT_EQ(UserAborted(), flags == 0x19);
        EndWorking();
    }
    // A stopped modal run counts as a cancel as well.
    DoWorking(100, 0x19, QStringLiteral("Run"));
    // Nobody presses the button here: the view's modal session now returns false instead.
    stopped = true;
    tick += 11;
    EXPECT_TRUE(UserAborted());
    EndWorking();
    // The next run starts afresh.
    stopped = false;
    // Stays open at the end of the test; TearDown closes it.
    DoWorking(100, 0x19, QStringLiteral("Run"));
    EXPECT_FALSE(UserAborted());
}

TEST_F(Progress, QueuedNoticesWaitUntilTheWindowCloses) {
    int delivered = 0;
    auto f = NotificationForwarder::newWithParms([&](const TFNotice&, void*) { ++delivered; },
                                                 NOTIFY_EDLISTRESORTED);
    DoWorking(10, 0x11, QStringLiteral("Sorting"));
    NotifyAll(false, NOTIFY_EDLISTRESORTED, kNotificationSourceLocal, 1);
    for (int i = 0; i < 3; ++i) {
        // Each step lets a poll run, and the view's modal session sends posted events. The count
        // must stay 0 all the same, so the notice is held back by the run and not by a lack of
        // event handling.
        tick += 11;
        Percent(1, QStringLiteral("step"));
    }
    EXPECT_EQ(delivered, 0);
    EndWorking();
    // Closing the window releases the notice but doesn't deliver it; the posted events have to be
    // handled once more.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, 1);
}

TEST_F(Progress, EndWorkingWithoutARun) {
    EXPECT_EQ(EndWorking(), -1);
    EXPECT_EQ(gIsWorking, 0);
    EXPECT_FALSE(DoWorking_IsDisplayed());
    // Asked a second time to show that the first call did not push the level count below zero.
    EXPECT_EQ(EndWorking(), -1);
}

TEST_F(Progress, ScriptCommandsPushTheWindowEightHoursAway) {
    TFScripting::Scope script;
    DoWorking(100, 0x01, QStringLiteral("Import"));
    // Eight hours are 28800 seconds, and at 60 ticks a second that makes 1728000. The delay must
    // be exceeded, so at exactly this count there is still no window, and one tick more brings it.
    tick += 1728000;
    Percent(1);
    EXPECT_FALSE(has("show"));
    tick += 1;
    Percent(1);
    EXPECT_TRUE(has("show"));
}

TEST_F(Progress, TextsReachOnlyAShownWindowAndTitlesOnlyNewOnes) {
    // Set before the run, which is then started with an empty title, so this one must be used when
    // the window appears.
    SetWorkingTitle(QStringLiteral("Emailing Statements"));
    DoWorking(10, 0x01, QString());
    UpdateWorkingBarText(QStringLiteral("dropped"));
    tick += 200;
    Percent(1);
    EXPECT_TRUE(has("title:Emailing Statements"));
    SetProgressText(QStringLiteral("Customer 1"));
    UpdateWorkingBarText(QStringLiteral("1 of 10"));
    // The window already has its title by now, so this one must not reach it.
    SetWorkingTitle(QStringLiteral("Later"));
    EXPECT_TRUE(has("text:Customer 1"));
    EXPECT_TRUE(has("barText:1 of 10"));
    EXPECT_FALSE(has("barText:dropped"));
    EXPECT_FALSE(has("title:Later"));
}

} // namespace
