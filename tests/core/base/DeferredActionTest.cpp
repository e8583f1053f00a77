/*
 * Checks the queue of deferred actions: the order they run in, follow-up posts, modal runs and the
 * case with no company open. Each test posts actions that append their names to a shared list,
 * turns the loop by hand and compares the list with the expected names. The fixture keeps a
 * company document set, since the queue is dropped unrun without one, and empties the queue at the
 * end so that nothing reaches the next test.
 */
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/RunLoop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its name when it runs; optionally posts a follower from inside its run.
struct NamedAction : TFAction {
    // Keeps a reference to the list, so the list must outlive every queued action.
    NamedAction(std::vector<std::string>& log, std::string name, std::string follower = {})
        : log(log), name(std::move(name)), follower(std::move(follower)) {}
    void processMsg() override {
        TFAction::processMsg();
        log.push_back(name);
        if (!follower.empty())
            TFAction::post(std::make_unique<NamedAction>(log, follower));
    }
    std::vector<std::string>& log;
    std::string name;
    std::string follower;
};

struct OpenCompany : CompanyDocInfo {
    QString fileName() const override { return QStringLiteral("Company.tfw"); }
    bool isSampleData() const override { return false; }
};

class DeferredActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logs.isValid());
        DebugSetLogsFolder(logs.path());
        AppServices::setCurrentDocument(&company);
    }
    void TearDown() override {
        AppServices::setCurrentDocument(nullptr);
        // Must come before the fixture's members die, as a left-over action still refers to log.
        TFAction::processAllPending();
        DebugSetLogsFolder(QString());
    }
    void post(const std::string& name, const std::string& follower = {}) {
        TFAction::post(std::make_unique<NamedAction>(log, name, follower));
    }
    // One turn of the default run loop.
    static void turn() { RunLoop::drainDeferred(); }

    QTemporaryDir logs;
    OpenCompany company;
    std::vector<std::string> log;
};

using Names = std::vector<std::string>;

TEST_F(DeferredActionTest, RunOnePerTurnOldestFirst) {
    post("a");
    post("b", "d");
    post("c");
    EXPECT_TRUE(log.empty());
    turn();
    EXPECT_EQ(log, Names({"a"}));
    turn();
    EXPECT_EQ(log, Names({"a", "b"}));
    // An action posted by a running one goes to the end of the queue.
    turn();
    // The second turn posts d while c is already waiting, so c runs third and d fourth.
    turn();
    EXPECT_EQ(log, Names({"a", "b", "c", "d"}));
    EXPECT_EQ(TFAction::pendingCount(), 0u);
}

TEST_F(DeferredActionTest, ProcessAllPendingRunsEveryOneAndWhatTheyPost) {
    // c is posted while a runs and lands behind b, yet the same call still reaches it.
    post("a", "c");
    post("b");
    TFAction::processAllPending();
    EXPECT_EQ(log, Names({"a", "b", "c"}));
    EXPECT_EQ(TFAction::pendingCount(), 0u);
    post("d");
    post("e");
    // Runs just one action and returns that number, so e stays queued until TearDown.
    EXPECT_EQ(TFAction::processPending(false), 1u);
    EXPECT_EQ(log.back(), "d");
}

TEST_F(DeferredActionTest, PostedDuringAModalRunRunsAfterIt) {
    {
        RunLoop::ModalSession modal;
        post("a");
        // A nested loop turning inside the modal run must not run the action.
        QCoreApplication::processEvents();
        turn();
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(TFAction::pendingCount(), 1u);
    }
    // The limit of five turns makes a lost action fail the test instead of hanging it.
    for (int i = 0; i < 5 && log.empty(); ++i) {
        QCoreApplication::processEvents();
        turn();
    }
    EXPECT_EQ(log, Names({"a"}));
    EXPECT_EQ(TFAction::pendingCount(), 0u);
}

TEST_F(DeferredActionTest, WithNoCompanyOpenActionsAreDroppedUnrunWithALogLine) {
    AppServices::setCurrentDocument(nullptr);
    post("a");
    post("b");
    turn();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(TFAction::pendingCount(), 0u);
    // Opening a company later does not bring them back.
    AppServices::setCurrentDocument(&company);
    turn();
    EXPECT_TRUE(log.empty());
    QFile file(DebugLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both drops share one line that gives their total.
    EXPECT_TRUE(file.readAll().contains("Deferred actions dropped unrun, no company open: 2"));
}

} // namespace
