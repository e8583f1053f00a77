/*
 * Builds standard alerts from string-list texts, has the presenter show them, and maps the button
 * pressed to the answer of the message function. An alert is configured on the stack, then show
 * runs DoDialog, which calls BuildRequest and the presenter. A null message is treated as a
 * missing list entry: it is reported and a fixed answer returned, while an empty one is still
 * shown. During scripting no alert appears and DoDialog answers at once. gIsAlertShowing counts
 * the open alerts and modal sheets.
 */
#include "core/base/Messages.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"

#include <optional>

int32_t gIsAlertShowing = 0;
// Used by the base class's DoDialog; the stop, note and caution alerts answer 1 during scripting
// whatever this holds.
int16_t TFStandardAlert::gSuppressedAlertResult = 1;

namespace {
constexpr int16_t kButtonGroup = 1500;
constexpr uint16_t kYes = 1, kNo = 2, kOK = 3, kCancel = 4, kSave = 13, kDontSave = 14;
constexpr int16_t kMissingTextCode = 250;

// The casts keep the low 16 bits, so index 65537 reads entry 1.
QString text(int32_t group, int32_t index) {
    return GetIndNSString(int16_t(group), uint16_t(index));
}
QString button(uint16_t index) {
    return GetIndNSString(kButtonGroup, index);
}

// A message function found no text: an internal error, and nothing is shown. Answers the function's answer.
void reportMissingText() {
    ErrorHandler(__FILE__, __LINE__, kMissingTextCode, 0, 1);
}
// Reports, then gives back the caller's own answer, so that both fit in one return or ?:
// expression.
template <typename T>
T missingText(T answer) {
    reportMissingText();
    return answer;
}

// Counts one open alert for as long as it lives, so the count drops again on every way out of the
// scope, an exception included. A copy would lower the count without having raised it, hence the
// deleted copying.
class AlertShowing {
public:
    AlertShowing() { ++gIsAlertShowing; }
    ~AlertShowing() { --gIsAlertShowing; }
    AlertShowing(const AlertShowing&) = delete;
    AlertShowing& operator=(const AlertShowing&) = delete;
};

// The numbers name the OK (1), cancel (2) and other (3) buttons, not places on screen. With
// defaultFirst the default stays 0, which BuildRequest turns into the first button.
void recordDefault(TFStandardAlert& alert, bool defaultFirst) {
    if (defaultFirst) {
        alert.SetCancelButton(2);
    } else {
        alert.SetDefaultButton(2);
        alert.SetCancelButton(1);
    }
}

int16_t show(TFStandardAlert& alert, TFWindowRef window) {
    alert.SetSheetParent(window);
    return alert.DoDialog();
}

// Yes / No / Cancel and Save / Don't Save / Cancel answers.
int16_t threeWay(int16_t answer) {
    // The input is a place among the shown buttons: Cancel in Yes / No / Cancel is 3 and comes out
    // as 2, as does 0, the answer when no shown button was pressed.
    return answer == 1 ? 1 : answer == 2 ? 0 : 2;
}

// A note with up to three buttons from list 1500 (0: not shown). Answers the button pressed, or none when
// the message is missing (after reporting it).
std::optional<int16_t> ask(const QString& title, const QString& message, const QString& explanation,
                           bool defaultFirst, TFWindowRef window, uint16_t ok, uint16_t cancel,
                           uint16_t other) {
    // Only a null message stops the alert. A null title is passed on, and the message then stays
    // the main text.
    if (message.isNull()) {
        reportMissingText();
        return std::nullopt;
    }
    TFStandardNoteAlert alert(message, explanation, title);
    alert.SetOKButtonString(button(ok));
    // Setting a title also makes the button appear, so a button that is not wanted must be left
    // untouched.
    if (cancel)
        alert.SetCancelButtonString(button(cancel));
    if (other)
        alert.SetOtherButtonString(button(other));
    recordDefault(alert, defaultFirst);
    return show(alert, window);
}

int16_t yesNoCancel(const QString& title, const QString& message, const QString& explanation, bool defaultYes,
                    TFWindowRef window) {
    const auto answer = ask(title, message, explanation, defaultYes, window, kYes, kNo, kCancel);
    // A missing text gives the same 2 as Cancel, so it can't pass for a Yes or a No.
    return answer ? threeWay(*answer) : 2;
}
} // namespace

// ---- The standard alert

TFStandardAlert::TFStandardAlert(int16_t kind, const QString& message, const QString& explanation,
                                 const QString& title)
    : message_(message), explanation_(explanation), dialogTitle_(title), kind_(kind) {}

AlertRequest TFStandardAlert::BuildRequest() const {
    AlertRequest r;
    r.kind = kind_;
    QString title = dialogTitle_, message = message_, explanation = explanation_;
    // A title without explanation reads better as the bold text over the message.
    if (explanation.isEmpty() && !title.isEmpty()) {
        // InfoMsg relies on this: its title from 5100/1 becomes the main text, its own text moves
        // below as the informative text, and the window title ends up empty.
        explanation = message;
        message = title;
        title.clear();
    }
    r.windowTitle = title;
    r.message = message;
    r.informativeText = explanation;
    // Null and empty differ here: an explanation that is empty but not null still counts as
    // informative text.
    r.hasInformativeText = !explanation.isNull();
    r.detailedText = details_;

    // Places on screen, counted from 1 in the order the buttons are added; 0 marks a button that
    // is not shown. With OK and other but no cancel, otherAt is 2.
    int okAt = 0, cancelAt = 0, otherAt = 0;
    if (hasOK_) {
        r.buttons << (okTitle_.isEmpty() ? QStringLiteral("OK") : okTitle_);
        okAt = int(r.buttons.size());
    }
    if (hasCancel_) {
        r.buttons << (cancelTitle_.isEmpty() ? QStringLiteral("Cancel") : cancelTitle_);
        cancelAt = int(r.buttons.size());
    }
    if (hasOther_) {
        // The fallback title also keeps other.at(0) valid below, where an empty string would have
        // no first character. "No" gives the key n.
        const QString other = otherTitle_.isEmpty() ? QStringLiteral("No") : otherTitle_;
        r.buttons << other;
        otherAt = int(r.buttons.size());
        r.otherButtonPosition = otherAt;
        r.otherKeyEquivalent = other.at(0).toLower();
    }

    // Stop and caution share a style. A kind outside the enum, which the constructor accepts as a
    // plain number, becomes Informational.
    r.style = kind_ == kStop || kind_ == kCaution ? AlertRequest::Style::Critical
              : kind_ == kNote                    ? AlertRequest::Style::Warning
                                                  : AlertRequest::Style::Informational;
    r.showsSuppressionCheckBox = showsSuppression_;

    // Return presses the button asked to be the default (the first one otherwise). Escape follows the
    // usual rule, a button titled Cancel, unless it was mapped to the third button.
    const int byNumber[] = {0, okAt, cancelAt, otherAt};
    // Turns the button's number into its place. For Yes / No / Cancel with No as default, number 2
    // gives place 2; an unset or out-of-range number gives 1.
    r.defaultButton =
        defaultButton_ >= 1 && defaultButton_ <= 3 && byNumber[defaultButton_] ? byNumber[defaultButton_] : 1;
    if (escapeChoosesOther_ && otherAt) {
        r.escapeButton = otherAt;
    } else {
        // Both the listed title and the English word are compared, because an untitled cancel
        // button gets the English one above. A single button takes Escape whatever its title; two
        // buttons without a match leave it unset.
        const QString cancelText = button(kCancel).isEmpty() ? QStringLiteral("Cancel") : button(kCancel);
        for (qsizetype i = 0; i < r.buttons.size(); ++i)
            if (r.buttons[i] == cancelText || r.buttons[i] == QLatin1String("Cancel"))
                r.escapeButton = int(i + 1);
        if (!r.escapeButton && r.buttons.size() == 1)
            r.escapeButton = 1;
    }
    // A window that can't carry a sheet is dropped here, so the presenter gets either a usable
    // parent or null.
    r.sheetParent = AlertHandler::canBeSheeted(sheetParent_) ? sheetParent_ : nullptr;
    return r;
}

// Scripting is tested before anything is counted or built, so the check box state also keeps its
// earlier value then.
int16_t TFStandardAlert::DoDialog() {
    if (TFScripting::isExecuting())
        return gSuppressedAlertResult;
    AlertShowing showing;
    const AlertRequest request = BuildRequest();
    const AlertResponse response = TFAlertPresenter().present(request);
    checkBoxOn_ = response.checkBoxOn;
    // A response outside the shown buttons becomes 0, which YesNoMsg reads as false and threeWay
    // as 2.
    return response.button >= 1 && response.button <= request.buttons.size() ? int16_t(response.button) : 0;
}

int16_t TFStandardStopAlert::DoDialog() {
    return TFScripting::isExecuting() ? 1 : TFStandardAlert::DoDialog();
}
// The yes/no, save and confirm questions are note alerts, so during scripting they come out as
// Yes, Save and OK.
int16_t TFStandardNoteAlert::DoDialog() {
    return TFScripting::isExecuting() ? 1 : TFStandardAlert::DoDialog();
}
int16_t TFStandardCautionAlert::DoDialog() {
    return TFScripting::isExecuting() ? 1 : TFStandardAlert::DoDialog();
}

// The null test comes first, so the presenter is asked about real windows only.
bool AlertHandler::canBeSheeted(TFWindowRef window) {
    return window && TFAlertPresenter().canBeSheeted(window);
}

// ---- Modal windows

TFModalUI& TFModalUI::sharedModalUI() {
    // Made on the first call and shared afterwards. It holds no state of its own; the alert count
    // is a global.
    static TFModalUI ui;
    return ui;
}

int TFModalUI::runModalSheet(TFWindowRef sheet, TFWindowRef parent, int defaultResult) {
    if (TFScripting::isExecuting())
        return defaultResult;
    AlertShowing showing;
    return TFAlertPresenter().runModal(sheet, parent, defaultResult);
}

// Unlike runModalSheet, this does not raise gIsAlertShowing, so isAlertShowing does not report a
// window run this way.
int TFModalUI::runModalDialog(TFWindowRef window, int defaultResult) {
    if (TFScripting::isExecuting())
        return defaultResult;
    return TFAlertPresenter().runModal(window, nullptr, defaultResult);
}

// ---- Message functions

bool YesNoMsg(const QString& title, const QString& message, const QString& explanation, bool defaultYes,
              TFWindowRef window) {
    const auto answer = ask(title, message, explanation, defaultYes, window, kYes, kNo, 0);
    // Whatever is not the first button counts as No, including an alert that ended without a
    // button.
    return answer && *answer == 1;
}

bool YesNoMsg(int32_t group, int32_t titleIndex, const QString& message, bool defaultYes,
              TFWindowRef window) {
    const QString title = text(group, titleIndex);
    // The title is tested here because ask checks the message alone. Returning at once also keeps
    // a call to a single report when both texts are missing.
    return title.isNull() ? missingText(false) : YesNoMsg(title, message, QString(), defaultYes, window);
}

bool YesNoMsg(int32_t group, const QString& title, int32_t messageIndex, bool defaultYes,
              TFWindowRef window) {
    // A missing message needs no test here: the null string reaches ask, which reports it.
    return YesNoMsg(title, text(group, messageIndex), QString(), defaultYes, window);
}

bool YesNoMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultYes, TFWindowRef window) {
    const QString title = text(group, titleIndex);
    return title.isNull() ? missingText(false)
                          : YesNoMsg(title, text(group, messageIndex), QString(), defaultYes, window);
}

int16_t YesNoCancelMsg(const QString& title, const QString& message, const QString& explanation,
                       bool defaultYes, TFWindowRef window) {
    return yesNoCancel(title, message, explanation, defaultYes, window);
}

int16_t YesNoCancelMsg(int32_t group, int32_t titleIndex, const QString& message, bool defaultYes,
                       TFWindowRef window) {
    const QString title = text(group, titleIndex);
    return title.isNull() ? missingText(int16_t(2))
                          : yesNoCancel(title, message, QString(), defaultYes, window);
}

int16_t YesNoCancelMsg(int32_t group, const QString& title, int32_t messageIndex, bool defaultYes,
                       TFWindowRef window) {
    return yesNoCancel(title, text(group, messageIndex), QString(), defaultYes, window);
}

int16_t YesNoCancelMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultYes,
                       TFWindowRef window) {
    const QString title = text(group, titleIndex);
    return title.isNull() ? missingText(int16_t(2))
                          : yesNoCancel(title, text(group, messageIndex), QString(), defaultYes, window);
}

int16_t SaveDontSaveCancelMsg(const QString& title, const QString& message, const QString& explanation,
                              bool defaultSave, TFWindowRef window) {
    // The main window is filled in here, so the index form gets it too by passing its null window
    // on.
    const auto answer = ask(title, message, explanation, defaultSave,
                            window ? window : TFAlertPresenter().mainWindow(), kSave, kDontSave, kCancel);
    return answer ? threeWay(*answer) : 2;
}

int16_t SaveDontSaveCancelMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultSave,
                              TFWindowRef window) {
    const QString title = text(group, titleIndex);
    return title.isNull()
               ? missingText(int16_t(2))
               : SaveDontSaveCancelMsg(title, text(group, messageIndex), QString(), defaultSave, window);
}

int16_t SaveDontSaveMsg(const QString& title, const QString& message, const QString& explanation,
                        bool defaultSave, TFWindowRef window) {
    // With 0 for cancel, Don't Save is the second button shown, and threeWay turns its 2 into 0.
    // An answer of 2 here means that no button was pressed or the message was missing.
    const auto answer = ask(title, message, explanation, defaultSave, window, kSave, 0, kDontSave);
    return answer ? threeWay(*answer) : 2;
}

int16_t SaveDontSaveMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultSave,
                        TFWindowRef window) {
    const QString title = text(group, titleIndex);
    return title.isNull() ? missingText(int16_t(2))
                          : SaveDontSaveMsg(title, text(group, messageIndex), QString(), defaultSave, window);
}

bool ConfirmMsg(int32_t group, int32_t titleIndex, int32_t textIndex, TFWindowRef window) {
    const QString title = text(group, titleIndex), message = text(group, textIndex);
    // Both texts are tested together, so two missing ones still make a single report.
    if (title.isNull() || message.isNull()) {
        reportMissingText();
        return false;
    }
    // No default is recorded, so BuildRequest makes OK the default button.
    TFStandardNoteAlert alert(message, QString(), title);
    alert.SetOKButtonString(button(kOK));
    alert.SetCancelButtonString(button(kCancel));
    return show(alert, window) == 1;
}

bool TFConfirmMsg(int32_t titleIndex, int32_t textIndex, TFWindowRef window) {
    return ConfirmMsg(4700, titleIndex, textIndex, window);
}

int16_t InfoMsg(int32_t, const QString& message, TFWindowRef window) {
    if (message.isNull())
        return missingText(int16_t(1));
    // A missing title is not reported: the message then stands alone as the main text.
    TFStandardNoteAlert alert(message, QString(), text(5100, 1));
    return show(alert, window);
}

int16_t InfoMsg(int32_t group, int32_t index, TFWindowRef window) {
    return InfoMsg(group, text(group, index), window);
}

int16_t TFInfoMsg(int32_t index, TFWindowRef window) {
    return InfoMsg(5100, index, window);
}
int16_t TFInfoMsg(const QString& message, TFWindowRef window) {
    return InfoMsg(5100, message, window);
}

namespace {
// The optional keeps "no help" apart from a help ID of 0, which still turns help on.
int16_t warn(const QString& message, std::optional<int32_t> helpID, TFWindowRef window) {
    if (message.isNull())
        return missingText(int16_t(1));
    TFStandardCautionAlert alert(message, QString(), text(2000, 1));
    if (helpID)
        alert.SetHasHelp(true, *helpID);
    return show(alert, window);
}
} // namespace

int16_t WarnMsg(const QString& message, TFWindowRef window) {
    return warn(message, std::nullopt, window);
}

int16_t WarnMsg(int32_t group, int32_t index, TFWindowRef window) {
    // Index 0 stays within the group: 1600/0 reads 1600/6, where WarnMsgNative would read 2000/6.
    return WarnMsg(text(group, index == 0 ? 6 : index), window);
}

int16_t WarnMsgWithHelp(int32_t group, int32_t index, int32_t helpID, TFWindowRef window) {
    return warn(text(group, index == 0 ? 6 : index), helpID, window);
}

int16_t WarnMsgNative(int32_t group, int32_t index, TFWindowRef window) {
    // A zero in either place replaces the whole pair, so a valid group is dropped along with a
    // zero index.
    if (group == 0 || index == 0)
        group = 2000, index = 6;
    return WarnMsg(text(group, index), window);
}

int16_t StopMsgNative(int32_t group, int32_t index, TFWindowRef window) {
    if (group == 0 || index == 0)
        group = 1600, index = 291;
    const QString message = text(group, index);
    // Answers 1 as the OK button would, so MemFailAbort goes on to end the program even when its
    // text is missing.
    if (message.isNull()) {
        reportMissingText();
        return 1;
    }
    TFStandardStopAlert alert(message);
    return show(alert, window);
}

int16_t TFWarnMsg(int32_t index, TFWindowRef window) {
    return WarnMsg(2000, index, window);
}
int16_t TFWarnMsg(const QString& message, TFWindowRef window) {
    return WarnMsg(message, window);
}

int16_t DetailedMsg(int16_t kind, const QString& message, const QString& summary, const QString& details,
                    TFWindowRef window) {
    // A whole text a few lines long is shown as it is: the summary is for the long ones.
    constexpr qsizetype kShortEnough = 600;
    // Counted in QChars: 600 are still shown directly, 601 go to the details area and the logs. A
    // short text replaces the summary, which is used here only when there are no details.
    if (details.isEmpty() || details.size() <= kShortEnough) {
        TFStandardAlert alert(kind, message, details.isEmpty() ? summary : details);
        return show(alert, window);
    }
    const QString whole = message + QLatin1Char('\n') + details;
    DebugOpen();
    // Written before the alert opens, so the whole text is on record while the alert waits, and
    // also during scripting, when nothing is shown.
    DebugPrint(whole + QLatin1Char('\n'));
    DebugClose();
    ConsoleLog(whole);
    TFStandardAlert alert(kind, message,
                          summary + QStringLiteral(" Show Details gives the whole of it, which the debug log "
                                                   "keeps too."));
    alert.SetDetailsString(details);
    return show(alert, window);
}

QString JoinedSentences(const QStringList& sentences) {
    QStringList said;
    // Empty entries are dropped before joining, so "A", "", "B" gives "A B" with one space, and a
    // list of empty ones gives an empty string.
    for (const QString& s : sentences)
        if (!s.isEmpty())
            said << s;
    return said.join(QLatin1Char(' '));
}

void DelayedWarnMsg::post(int16_t groupID, int16_t msgID) {
    // The queue takes ownership of the action. Only the two numbers are stored; the text is looked
    // up when the action runs.
    TFAction::post(std::make_unique<DelayedWarnMsg>(groupID, msgID));
}

void DelayedWarnMsg::processMsg() {
    // The base class's step runs first, because WarnMsg does not return until the alert is closed.
    TFAction::processMsg();
    WarnMsg(groupID_, msgID_, nullptr);
}
