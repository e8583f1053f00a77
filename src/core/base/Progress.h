#pragma once

#include "core/base/RunLoop.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Progress runs of long operations. An operation runs on the main thread and reports through DoWorking,
// Percent, UserAborted and EndWorking, which nest; only the outermost level drives the window, which
// appears after a start delay (or at once when asked) and is application-modal while it is up.

// Option bits of a run.
enum : int32_t {
    kWorkingOrdinary = 0x01,   // ordinary bar (no meaning of its own)
    kWorkingCanAbort = 0x08,   // Cancel button; cancel requests count
    kWorkingShowAtOnce = 0x10, // no start delay; the start already shows the window
    kWorkingIndeterminate = 0x20,
    kWorkingCentre = 0x40,
    kWorkingAbsolute = 0x80, // each increment is an absolute position
};

// The window of a run as the core drives it. The Qt interface registers the real window; without one, a
// run has no window at all (core-only programs, most tests).
class WorkingView {
public:
    virtual ~WorkingView() = default;
    // Set before the window is shown.
    virtual void setShowCancelButton(bool show) = 0;
    virtual void setIndeterminate() = 0;
    // Puts the window where the user last left a window of this name.
    virtual void restoreFrame(const QString& autosaveName) = 0;
    virtual void centre() = 0;

    virtual void setTitle(const QString& title) = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setBarText(const QString& text) = 0;
    // Whole-number percentage; may be above 100 (or negative) when the caller's increments exceed the total.
    virtual void setBarPercent(int percent) = 0;

    // Shows the window, application-modal.
    virtual void showWindow() = 0;
    // Handles the window's pending events once; false when the modal run was stopped.
    virtual bool runModalSessionOnce() = 0;
    // Saves the frame, orders the window out and closes it.
    virtual void closeWindow() = 0;

    // Called by the window when the user presses Cancel.
    std::function<void()> onCancel;
};

using WorkingViewFactory = std::function<std::unique_ptr<WorkingView>()>;

// The controller of a run's window: the bar's count and total and the percentage last shown.
class WorkingMsgController {
public:
    explicit WorkingMsgController(std::unique_ptr<WorkingView> view, bool showCancelButton);

    // The progress protocol.
    void setPercentageTotal(qint64 total);
    void setProgressWindowTitle(const QString& title);
    void setTheProgressText(const QString& text);
    void updateProgress(qint64 increment);
    void updateProgressBarText(const QString& text);

    void setIndeterminateTime();
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    bool getShowCancelButton() const { return showCancelButton_; }

    qint64 curValue() const { return curValue_; }
    void setCurValue(qint64 value) { curValue_ = value; }
    qint64 percTot() const { return percTot_; }
    int16_t oldPercent() const { return oldPercent_; }
    WorkingView& view() { return *view_; }

private:
    std::unique_ptr<WorkingView> view_;
    bool cancelled_ = false;
    bool showCancelButton_;
    qint64 curValue_ = 0;
    qint64 percTot_ = 1;
    int16_t oldPercent_ = -1;
};

// The one progress run of the process: made on first use, dropped when the outermost level ends.
class TFWorking {
public:
    static TFWorking& sharedInstance();
    static bool hasSharedInstance();

    // Registers the window factory (an empty function: no window). Answers the previous one.
    static WorkingViewFactory setViewFactory(WorkingViewFactory factory);
    // The tick counter (1/60 second) the run measures with; an empty function restores the system's.
    static void setTickSource(std::function<uint32_t()> ticks);
    static uint32_t currentTick();

    // Ticks before an ordinary run shows its window: 180, or 8 hours while a script command runs.
    static uint32_t WORKING_STARTDELAY();
    // A window title from a string list.
    static QString titleWithResGroup(int16_t group, int16_t index);

    void doWorkingWithTotalIn(qint64 total, int32_t flags, const QString& title);
    bool percentWithInc(qint64 increment, const QString& text);
    void endWorking();
    bool userAborted();
    void setUserAborted() { userAborted_ = true; }
    void resetUserAborted() { userAborted_ = false; }
    // The title of a window made later; a null text gives the default title.
    void setTitle(const QString& title);
    void setProgressText(const QString& text);
    void updateBarTextWithTitle(const QString& text);
    bool messageIsUp() const { return nestedCount_ != 0; }
    void createWorkingMessage();
    void showWindow();

    WorkingMsgController* workingMsgController() { return controller_.get(); }
    bool hasWindow() const { return controller_ != nullptr; }
    bool hasModalSession() const { return modalSession_.has_value(); }
    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    qint64 percTot() const { return percTot_; }
    qint64 curValue() const { return curValue_; }
    uint32_t startTime() const { return startTime_; }
    uint32_t lastPollTick() const { return lastPollTick_; }
    int16_t nestedCount() const { return nestedCount_; }
    bool ignoreNestedCount() const { return ignoreNestedCount_; }
    void setIgnoreNestedCount(bool on) { ignoreNestedCount_ = on; }
    bool canAbort() const { return canAbort_; }
    const QString& workingTitleStr() const { return workingTitleStr_; }
    bool dirty() const { return dirty_; }

private:
    TFWorking();
    friend std::default_delete<TFWorking>;
    ~TFWorking();

    std::unique_ptr<WorkingMsgController> controller_;
    std::optional<RunLoop::ModalSession> modalSession_;
    int32_t flags_ = 0;
    qint64 percTot_ = 1;
    qint64 curValue_ = 0;
    uint32_t startTime_ = 0;
    uint32_t lastPollTick_ = 0;
    int16_t nestedCount_ = 0;
    bool ignoreNestedCount_ = false;
    bool canAbort_ = false;
    QString workingTitleStr_;
    bool userAborted_ = false;
    bool dirty_ = false;
};

// Count of DoWorking calls not yet matched by EndWorking; never below 0.
extern int32_t gIsWorking;

// Starts a run or enters one more level of the open one. A null title keeps the stored title.
void DoWorking(qint64 total, int32_t flags, const QString& title = QString());
// Reports progress (a null text leaves the line unchanged); false when the user cancelled.
bool Percent(qint64 increment, const QString& text = QString());
// Leaves one level; answers gIsWorking after the decrement (-1 when no run was open).
int32_t EndWorking();
bool DoWorking_IsDisplayed();
// One level of a run for a scope: DoWorking when made with `on`, EndWorking when it ends.
class WorkingScope {
public:
    WorkingScope(bool on, qint64 total, int32_t flags, const QString& title) : on_(on) {
        if (on_)
            DoWorking(total, flags, title);
    }
    ~WorkingScope() {
        if (on_)
            EndWorking();
    }
    WorkingScope(const WorkingScope&) = delete;
    WorkingScope& operator=(const WorkingScope&) = delete;

private:
    bool on_;
};
void SetProgressText(const QString& text);
void SetWorkingTitle(const QString& title);
void UpdateWorkingBarText(const QString& text);
bool UserAborted();
