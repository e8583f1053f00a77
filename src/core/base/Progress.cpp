/*
 * Runs one shared progress display for nested long operations. The free functions forward to a
 * single TFWorking, which counts levels and progress and makes a WorkingMsgController with its
 * view only once the start delay has passed. Each progress report ends in userAborted(), which
 * also handles the window's events at intervals, so an operation that stops reporting leaves the
 * window unattended. The outermost EndWorking closes the window and destroys the shared object, so
 * no reference to it may be kept across that call.
 */
#include "core/base/Progress.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"

#include <QElapsedTimer>

int32_t gIsWorking = 0;

namespace {

// At 60 ticks a second this is 3 seconds.
constexpr uint32_t kStartDelayTicks = 180;
constexpr uint32_t kScriptStartDelayTicks = 1728000; // 8 hours
// Events are handled about every sixth of a second, so frequent reports stay cheap.
constexpr uint32_t kPollIntervalTicks = 10;
// A total with this value keeps the stored total and count; on a fresh object these are 1 and 0.
constexpr qint64 kTotalUnchanged = 4294967295LL;

// The static lives inside the function, so it exists by the first call, whatever the order in
// which other files' globals are set up. The two accessors below work alike.
std::unique_ptr<TFWorking>& sharedSlot() {
    static std::unique_ptr<TFWorking> shared;
    return shared;
}

WorkingViewFactory& viewFactory() {
    static WorkingViewFactory factory;
    return factory;
}

std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}

// Counts from the first call: 500 ms give 500 * 60 / 1000 = 30 ticks. Callers subtract ticks as
// uint32_t, which stays right across a wrap.
uint32_t systemTicks() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uint32_t(timer.elapsed() * 60 / 1000);
}

} // namespace

// ---- WorkingMsgController

WorkingMsgController::WorkingMsgController(std::unique_ptr<WorkingView> view, bool showCancelButton)
    : view_(std::move(view)), showCancelButton_(showCancelButton) {
    view_->setShowCancelButton(showCancelButton);
    // The callback holds this controller's address, so the controller must not be moved while its
    // view lives.
    view_->onCancel = [this] { cancel(); };
}

// updateProgress divides by the total, so 0 is replaced by 1.
void WorkingMsgController::setPercentageTotal(qint64 total) {
    percTot_ = total == 0 ? 1 : total;
}

void WorkingMsgController::setProgressWindowTitle(const QString& title) {
    view_->setTitle(title);
}

void WorkingMsgController::setTheProgressText(const QString& text) {
    view_->setProgressText(text);
}

// The view hears only of changed percentages: with a total of 1000, steps of 1 move the bar at
// every tenth call. oldPercent_ starts at -1, so a first report of 0 percent gets through.
void WorkingMsgController::updateProgress(qint64 increment) {
    curValue_ += increment;
    // Percentages beyond 100 are shown as they come; 16 bits, as the bar has always been driven.
    const auto percent = int16_t(curValue_ * 100 / percTot_);
    if (percent != oldPercent_) {
        oldPercent_ = percent;
        view_->setBarPercent(percent);
    }
}

void WorkingMsgController::updateProgressBarText(const QString& text) {
    view_->setBarText(text);
}

void WorkingMsgController::setIndeterminateTime() {
    view_->setIndeterminate();
}

// ---- TFWorking

TFWorking::TFWorking() = default;
TFWorking::~TFWorking() = default;

TFWorking& TFWorking::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot)
        slot.reset(new TFWorking);
    return *slot;
}

// Lets callers ask for a run without creating one, as sharedInstance() would.
bool TFWorking::hasSharedInstance() {
    return sharedSlot() != nullptr;
}

WorkingViewFactory TFWorking::setViewFactory(WorkingViewFactory factory) {
    WorkingViewFactory previous = std::move(viewFactory());
    viewFactory() = std::move(factory);
    return previous;
}

void TFWorking::setTickSource(std::function<uint32_t()> ticks) {
    tickSource() = std::move(ticks);
}

uint32_t TFWorking::currentTick() {
    return tickSource() ? tickSource()() : systemTicks();
}

uint32_t TFWorking::WORKING_STARTDELAY() {
    return TFScripting::isExecuting() ? kScriptStartDelayTicks : kStartDelayTicks;
}

QString TFWorking::titleWithResGroup(int16_t group, int16_t index) {
    return GetIndNSString(group, uint16_t(index));
}

// Only the outermost call sets total, flags, title and start time; inner calls just raise the
// count, and their arguments are ignored.
void TFWorking::doWorkingWithTotalIn(qint64 total, int32_t flags, const QString& title) {
    if (nestedCount_ == 0) {
        if (total == 0)
            total = 1;
        if (total != kTotalUnchanged) {
            percTot_ = total;
            curValue_ = 0;
        }
        startTime_ = currentTick();
        if (!title.isNull())
            setTitle(title);
        flags_ = flags;
        canAbort_ = (flags & kWorkingCanAbort) != 0;
        userAborted_ = false;
    }
    // Raised before the report below, because percentWithInc drives the window only at level 1
    // unless nesting is ignored.
    ++nestedCount_;
    if (flags_ & kWorkingShowAtOnce)
        percentWithInc(0, QString());
}

bool TFWorking::percentWithInc(qint64 increment, const QString& text) {
    // Reports from inner levels leave the bar alone but still reach the abort poll at the end.
    if (ignoreNestedCount_ || nestedCount_ == 1) {
        if (!controller_) {
            // Until the delay is over, increments gather in curValue_, which createWorkingMessage
            // hands to the controller. With a total of 200 and 50 gathered, a report of 10 that
            // opens the window shows 60 * 100 / 200 = 30 percent.
            if ((flags_ & kWorkingShowAtOnce) || uint32_t(currentTick() - startTime_) > WORKING_STARTDELAY())
                showWindow();
            else
                curValue_ += increment;
        }
        if (controller_) {
            controller_->setPercentageTotal(percTot_);
            if (!text.isNull())
                controller_->setTheProgressText(text);
            // With the count set back to 0, adding the increment makes it the position itself.
            if (flags_ & kWorkingAbsolute)
                controller_->setCurValue(0);
            controller_->updateProgress(increment);
            // Makes the poll below run at once instead of waiting for its interval, so the window
            // can take in the new text.
            if (!text.isNull())
                dirty_ = true;
        }
    }
    return !userAborted();
}

// Between polls this answers the last known state; a poll handles the window's events and then
// looks for a cancel request.
bool TFWorking::userAborted() {
    const uint32_t now = currentTick();
    if (!dirty_ && uint32_t(now - lastPollTick_) <= kPollIntervalTicks)
        return userAborted_;
    dirty_ = false;
    bool goesOn = true;
    if (modalSession_ && controller_)
        goesOn = controller_->view().runModalSessionOnce();
    // A stopped modal run counts as an abort only when the run may be aborted.
    if (!goesOn) {
        if (canAbort_)
            userAborted_ = true;
    } else if (canAbort_ && controller_) {
        // The abort sticks once set, including one made through setUserAborted().
        userAborted_ = userAborted_ || controller_->isCancelled();
    }
    lastPollTick_ = now;
    return userAborted_;
}

void TFWorking::endWorking() {
    // Inner levels end here; an unmatched call goes below 0 and is put back to 0 next.
    if (--nestedCount_ > 0)
        return;
    nestedCount_ = 0;
    if (controller_) {
        percentWithInc(100, QString());
        // The controller owns the view, so the window has to be closed before the controller goes.
        controller_->view().closeWindow();
        modalSession_.reset();
        controller_.reset();
    }
    lastPollTick_ = 0;
    canAbort_ = false;
    // The next outermost run starts from a fresh object. Nothing may touch this object after the reset.
    if (sharedSlot().get() == this)
        sharedSlot().reset();
}

void TFWorking::setTitle(const QString& title) {
    if (title.isNull()) {
        // The default title; a key without a text gives no title.
        const QString text = AppServices::localizedString(QStringLiteral("WS_TITLE"));
        workingTitleStr_ = text == QStringLiteral("WS_TITLE") ? QString() : text;
    } else {
        workingTitleStr_ = title;
    }
}

// Without a window the text is dropped, not kept for one shown later.
void TFWorking::setProgressText(const QString& text) {
    if (nestedCount_ > 0 && controller_) {
        controller_->setTheProgressText(text);
        dirty_ = true;
    }
}

void TFWorking::updateBarTextWithTitle(const QString& text) {
    if (nestedCount_ > 0 && controller_)
        controller_->updateProgressBarText(text);
}

// With no factory, or one that yields no view, controller_ stays empty and the run goes on without
// a window.
void TFWorking::createWorkingMessage() {
    if (controller_ || !viewFactory())
        return;
    std::unique_ptr<WorkingView> view = viewFactory()();
    if (!view)
        return;
    controller_ = std::make_unique<WorkingMsgController>(std::move(view), (flags_ & kWorkingCanAbort) != 0);
    WorkingView& v = controller_->view();
    v.restoreFrame(QStringLiteral("Working"));
    controller_->setProgressWindowTitle(workingTitleStr_);
    if (flags_ & kWorkingIndeterminate)
        controller_->setIndeterminateTime();
    // A window shown late starts from what the run has counted so far, so the bar does not under-report.
    if (!(flags_ & kWorkingAbsolute))
        controller_->setCurValue(curValue_);
}

void TFWorking::showWindow() {
    if (!controller_)
        createWorkingMessage();
    if (!controller_)
        return;
    // Runs after restoreFrame, so centring overrides the remembered place.
    if (flags_ & kWorkingCentre)
        controller_->view().centre();
    // The session first: showing the window already handles events.
    if (!modalSession_)
        modalSession_.emplace();
    controller_->view().showWindow();
}

// ---- The functions

void DoWorking(qint64 total, int32_t flags, const QString& title) {
    TFWorking::sharedInstance().doWorkingWithTotalIn(total, flags, title);
    ++gIsWorking;
}

// Without a run the answer is true, meaning carry on.
bool Percent(qint64 increment, const QString& text) {
    if (!TFWorking::hasSharedInstance())
        return true;
    return TFWorking::sharedInstance().percentWithInc(increment, text);
}

int32_t EndWorking() {
    TFWorking::sharedInstance().endWorking();
    const int32_t after = --gIsWorking;
    if (gIsWorking < 0)
        gIsWorking = 0;
    return after;
}

bool DoWorking_IsDisplayed() {
    if (gIsWorking < 0)
        gIsWorking = 0;
    return gIsWorking > 0;
}

void SetProgressText(const QString& text) {
    if (TFWorking::hasSharedInstance())
        TFWorking::sharedInstance().setProgressText(text);
}

// Creates the shared object if needed, so a title given before DoWorking waits for a run started
// with a null title.
void SetWorkingTitle(const QString& title) {
    TFWorking::sharedInstance().setTitle(title);
}

void UpdateWorkingBarText(const QString& text) {
    if (TFWorking::hasSharedInstance())
        TFWorking::sharedInstance().updateBarTextWithTitle(text);
}

bool UserAborted() {
    return TFWorking::hasSharedInstance() && TFWorking::sharedInstance().userAborted();
}
