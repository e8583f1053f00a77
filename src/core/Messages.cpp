/*
 * Shows the program's standard alerts and question boxes and turns the pressed button into a small
 * answer code. A message function looks up its texts, fills an alert object and passes it to show,
 * whose DoDialog has BuildRequest describe the window and TFAlertPresenter display it. Missing
 * text is reported as an internal error and yields the function's fallback answer with no window.
 * While a script is executing, alerts and modal windows are skipped and a preset answer comes
 * back. gIsAlertShowing is raised while an alert or modal sheet is up.
 */
#include "core/Messages.h"

#include "core/CarbonResourceMgr.h"
#include "core/ErrorHandler.h"

// A depth count rather than a yes/no flag, so an alert opened from within another leaves it above
// zero until both are gone.
int32_t gIsAlertShowing = 0;
// Answer of the base class's DoDialog during a script; the stop, note and caution versions below
// return 1 without consulting it.
int16_t TFStandardAlert::gSuppressedAlertResult = 1;

namespace {
constexpr int16_t kButtonGroup = 1500;
constexpr uint16_t kYes = 1, kNo = 2, kOK = 3, kCancel = 4, kSave = 13, kDontSave = 14;
constexpr int16_t kMissingTextCode = 250;

// Both numbers are narrowed to 16 bits here, so callers must stay within that range. Callers test
// the result with isNull, which means an empty but non-null text still counts as found.
QString text(int32_t group, int32_t index) {
    return GetIndNSString(int16_t(group), uint16_t(index));
}
QString button(uint16_t index) {
    return GetIndNSString(kButtonGroup, index);
}

// A message function found no text: an internal error, and nothing is shown.
void reportMissingText() {
    ErrorHandler(__FILE__, __LINE__, kMissingTextCode, 0, 1);
}

// Ties the count to a scope, so it drops again on every way out, exceptions included. Copying is
// deleted because a copy would lower the count without having raised it.
class AlertShowing {
public:
    AlertShowing() { ++gIsAlertShowing; }
    ~AlertShowing() { --gIsAlertShowing; }
    AlertShowing(const AlertShowing&) = delete;
    AlertShowing& operator=(const AlertShowing&) = delete;
};

// The numbers name button slots (1 OK, 2 Cancel, 3 Other), whatever titles those slots carry.
// BuildRequest later turns the default slot into a position on screen.
void recordDefault(TFStandardAlert& alert, bool defaultFirst) {
    if (defaultFirst) {
        alert.SetCancelButton(2);
    } else {
        alert.SetDefaultButton(2);
        alert.SetCancelButton(1);
    }
}

// A null window is allowed; BuildRequest also drops a parent that cannot take a sheet.
int16_t show(TFStandardAlert& alert, TFWindowRef window) {
    alert.SetSheetParent(window);
    return alert.DoDialog();
}

// Yes / No / Cancel and Save / Don't Save / Cancel answers.
int16_t threeWay(int16_t answer) {
    // Button 3 and the 0 that DoDialog gives when no valid button came back both end as 2, so a
    // dialog without an answer counts as Cancel.
    return answer == 1 ? 1 : answer == 2 ? 0 : 2;
}

int16_t yesNoCancel(const QString& title, const QString& message, const QString& explanation, bool defaultYes,
                    TFWindowRef window) {
    if (message.isNull()) {
        reportMissingText();
        // Cancel is the answer here because neither Yes nor No was chosen by the user.
        return 2;
    }
    TFStandardNoteAlert alert(message, explanation, title);
    // No sits in the Cancel slot and Cancel in the Other slot. BuildRequest adds slots in the
    // order OK, Cancel, Other, which gives the positions 1 Yes, 2 No, 3 Cancel that threeWay
    // expects.
    alert.SetOKButtonString(button(kYes));
    alert.SetCancelButtonString(button(kNo));
    alert.SetOtherButtonString(button(kCancel));
    recordDefault(alert, defaultYes);
    return threeWay(show(alert, window));
}
} // namespace

// ---- The standard alert

TFStandardAlert::TFStandardAlert(int16_t kind, const QString& message, const QString& explanation,
                                 const QString& title)
    : message_(message), explanation_(explanation), dialogTitle_(title), kind_(kind) {}

// Works on copies of the texts and changes no member, so building twice gives the same request.
AlertRequest TFStandardAlert::BuildRequest() const {
    AlertRequest r;
    r.kind = kind_;
    QString title = dialogTitle_, message = message_, explanation = explanation_;
    // A title without explanation reads better as the bold text over the message.
    if (explanation.isEmpty() && !title.isEmpty()) {
        // The message must move down before the title overwrites it. Title "A" with message "B"
        // becomes bold "A" over "B", with no window title.
        explanation = message;
        message = title;
        title.clear();
    }
    r.windowTitle = title;
    r.message = message;
    r.informativeText = explanation;
    // Tests for null, not for empty, so an empty but non-null explanation is still passed on as
    // present.
    r.hasInformativeText = !explanation.isNull();

    // Positions count from 1 in the order the buttons are appended; 0 marks a slot that isn't
    // shown.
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
        // The fallback title also guarantees a first character for the key equivalent below: "No"
        // gives "n".
        const QString other = otherTitle_.isEmpty() ? QStringLiteral("No") : otherTitle_;
        r.buttons << other;
        otherAt = int(r.buttons.size());
        r.otherButtonPosition = otherAt;
        r.otherKeyEquivalent = other.at(0).toLower();
    }

    // Stop and caution share the critical look, a note gets the warning look, and other kinds are
    // informational.
    r.style = kind_ == kStop || kind_ == kCaution ? AlertRequest::Style::Critical
              : kind_ == kNote                    ? AlertRequest::Style::Warning
                                                  : AlertRequest::Style::Informational;
    r.showsSuppressionCheckBox = showsSuppression_;

    // Return presses the button asked to be the default (the first one otherwise). Escape follows the
    // usual rule, a button titled Cancel, unless it was mapped to the third button.
    const int byNumber[] = {0, okAt, cancelAt, otherAt};
    // Slot and position can differ: with no OK button, slot 2 is at position 1. A slot that is out
    // of range or not shown falls back to position 1.
    r.defaultButton =
        defaultButton_ >= 1 && defaultButton_ <= 3 && byNumber[defaultButton_] ? byNumber[defaultButton_] : 1;
    if (escapeChoosesOther_ && otherAt) {
        r.escapeButton = otherAt;
    } else {
        // Both the title from the string resources and the English word are accepted, since a
        // button left untitled above gets the literal "Cancel".
        const QString cancelText = button(kCancel).isEmpty() ? QStringLiteral("Cancel") : button(kCancel);
        for (qsizetype i = 0; i < r.buttons.size(); ++i)
            if (r.buttons[i] == cancelText || r.buttons[i] == QLatin1String("Cancel"))
                r.escapeButton = int(i + 1);
        // A lone button also answers to Escape, whatever its title, so a plain notice can be
        // dismissed from the keyboard.
        if (!r.escapeButton && r.buttons.size() == 1)
            r.escapeButton = 1;
    }
    // With the parent cleared, the request no longer asks for a sheet.
    r.sheetParent = AlertHandler::canBeSheeted(sheetParent_) ? sheetParent_ : nullptr;
    return r;
}

// The script test comes before the counter, so a suppressed alert never shows up in
// gIsAlertShowing and leaves checkBoxOn_ as it was.
int16_t TFStandardAlert::DoDialog() {
    if (TFScripting::isExecuting())
        return gSuppressedAlertResult;
    AlertShowing showing;
    const AlertRequest request = BuildRequest();
    const AlertResponse response = TFAlertPresenter().present(request);
    checkBoxOn_ = response.checkBoxOn;
    // An answer outside the buttons offered becomes 0; with two buttons, 1 and 2 pass and 3 does
    // not.
    return response.button >= 1 && response.button <= request.buttons.size() ? int16_t(response.button) : 0;
}

int16_t TFStandardStopAlert::DoDialog() {
    return TFScripting::isExecuting() ? 1 : TFStandardAlert::DoDialog();
}
int16_t TFStandardNoteAlert::DoDialog() {
    return TFScripting::isExecuting() ? 1 : TFStandardAlert::DoDialog();
}
int16_t TFStandardCautionAlert::DoDialog() {
    return TFScripting::isExecuting() ? 1 : TFStandardAlert::DoDialog();
}

// The null test comes first, so the presenter is asked only about a real window.
bool AlertHandler::canBeSheeted(TFWindowRef window) {
    return window && TFAlertPresenter().canBeSheeted(window);
}

// ---- Modal windows

TFModalUI& TFModalUI::sharedModalUI() {
    static TFModalUI ui;
    return ui;
}

// defaultResult is the answer during a script and is also handed to the presenter, so choose a
// value that is harmless when nobody has answered.
int TFModalUI::runModalSheet(TFWindowRef sheet, TFWindowRef parent, int defaultResult) {
    if (TFScripting::isExecuting())
        return defaultResult;
    AlertShowing showing;
    return TFAlertPresenter().runModal(sheet, parent, defaultResult);
}

// Unlike the sheet, this runs without a parent and leaves gIsAlertShowing unchanged.
int TFModalUI::runModalDialog(TFWindowRef window, int defaultResult) {
    if (TFScripting::isExecuting())
        return defaultResult;
    return TFAlertPresenter().runModal(window, nullptr, defaultResult);
}

// ---- Message functions

bool YesNoMsg(const QString& title, const QString& message, const QString& explanation, bool defaultYes,
              TFWindowRef window) {
    // Only the message is required. A null title is accepted, which is why the overloads that look
    // up a title check it themselves.
    if (message.isNull()) {
        reportMissingText();
        return false;
    }
    TFStandardNoteAlert alert(message, explanation, title);
    alert.SetOKButtonString(button(kYes));
    alert.SetCancelButtonString(button(kNo));
    recordDefault(alert, defaultYes);
    // Only the first button counts as yes; No and a dialog without an answer both give false.
    return show(alert, window) == 1;
}

bool YesNoMsg(int32_t group, int32_t titleIndex, const QString& message, bool defaultYes,
              TFWindowRef window) {
    const QString title = text(group, titleIndex);
    if (title.isNull()) {
        reportMissingText();
        return false;
    }
    return YesNoMsg(title, message, QString(), defaultYes, window);
}

bool YesNoMsg(int32_t group, const QString& title, int32_t messageIndex, bool defaultYes,
              TFWindowRef window) {
    // No check is needed here, because a message that isn't found arrives as null and is reported
    // by the overload called.
    return YesNoMsg(title, text(group, messageIndex), QString(), defaultYes, window);
}

bool YesNoMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultYes, TFWindowRef window) {
    const QString title = text(group, titleIndex);
    if (title.isNull()) {
        reportMissingText();
        return false;
    }
    return YesNoMsg(title, text(group, messageIndex), QString(), defaultYes, window);
}

int16_t YesNoCancelMsg(const QString& title, const QString& message, const QString& explanation,
                       bool defaultYes, TFWindowRef window) {
    return yesNoCancel(title, message, explanation, defaultYes, window);
}

int16_t YesNoCancelMsg(int32_t group, int32_t titleIndex, const QString& message, bool defaultYes,
                       TFWindowRef window) {
    const QString title = text(group, titleIndex);
    // Checked before any window is built, and answered with 2, the same code as Cancel.
    if (title.isNull()) {
        reportMissingText();
        return 2;
    }
    return yesNoCancel(title, message, QString(), defaultYes, window);
}

int16_t YesNoCancelMsg(int32_t group, const QString& title, int32_t messageIndex, bool defaultYes,
                       TFWindowRef window) {
    return yesNoCancel(title, text(group, messageIndex), QString(), defaultYes, window);
}

int16_t YesNoCancelMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultYes,
                       TFWindowRef window) {
    const QString title = text(group, titleIndex);
    if (title.isNull()) {
        reportMissingText();
        return 2;
    }
    return yesNoCancel(title, text(group, messageIndex), QString(), defaultYes, window);
}

int16_t SaveDontSaveCancelMsg(const QString& title, const QString& message, const QString& explanation,
                              bool defaultSave, TFWindowRef window) {
    if (message.isNull()) {
        reportMissingText();
        return 2;
    }
    TFStandardNoteAlert alert(message, explanation, title);
    alert.SetOKButtonString(button(kSave));
    alert.SetCancelButtonString(button(kDontSave));
    alert.SetOtherButtonString(button(kCancel));
    recordDefault(alert, defaultSave);
    // Without a window of its own the question is attached to the main window, a fallback the
    // other message functions don't have.
    return threeWay(show(alert, window ? window : TFAlertPresenter().mainWindow()));
}

int16_t SaveDontSaveCancelMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultSave,
                              TFWindowRef window) {
    const QString title = text(group, titleIndex);
    if (title.isNull()) {
        reportMissingText();
        return 2;
    }
    return SaveDontSaveCancelMsg(title, text(group, messageIndex), QString(), defaultSave, window);
}

int16_t SaveDontSaveMsg(const QString& title, const QString& message, const QString& explanation,
                        bool defaultSave, TFWindowRef window) {
    if (message.isNull()) {
        reportMissingText();
        return 2;
    }
    TFStandardNoteAlert alert(message, explanation, title);
    alert.SetOKButtonString(button(kSave));
    alert.SetOtherButtonString(button(kDontSave));
    recordDefault(alert, defaultSave);
    return threeWay(show(alert, window));
}

int16_t SaveDontSaveMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultSave,
                        TFWindowRef window) {
    // The title is checked here and the message in the overload called, so either one missing
    // gives 2.
    const QString title = text(group, titleIndex);
    if (title.isNull()) {
        reportMissingText();
        return 2;
    }
    return SaveDontSaveMsg(title, text(group, messageIndex), QString(), defaultSave, window);
}

bool ConfirmMsg(int32_t group, int32_t titleIndex, int32_t textIndex, TFWindowRef window) {
    const QString title = text(group, titleIndex), message = text(group, textIndex);
    // Title and message are both required here, and a missing one counts as not confirmed.
    if (title.isNull() || message.isNull()) {
        reportMissingText();
        return false;
    }
    TFStandardNoteAlert alert(message, QString(), title);
    alert.SetOKButtonString(button(kOK));
    alert.SetCancelButtonString(button(kCancel));
    return show(alert, window) == 1;
}

bool TFConfirmMsg(int32_t titleIndex, int32_t textIndex, TFWindowRef window) {
    // Both indices refer to string group 4700.
    return ConfirmMsg(4700, titleIndex, textIndex, window);
}

// The group parameter is ignored: the title is always text 1 of group 5100. Missing text returns
// 1, the same value as pressing the first button, so callers can't tell the two apart.
int16_t InfoMsg(int32_t, const QString& message, TFWindowRef window) {
    if (message.isNull()) {
        reportMissingText();
        return 1;
    }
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

int16_t WarnMsg(const QString& message, TFWindowRef window) {
    if (message.isNull()) {
        reportMissingText();
        return 1;
    }
    // If the title isn't found the warning still appears, with the message alone.
    TFStandardCautionAlert alert(message, QString(), text(2000, 1));
    return show(alert, window);
}

int16_t WarnMsg(int32_t group, int32_t index, TFWindowRef window) {
    // Index 0 selects text 6 of the same group, so group 1600 with index 0 reads 1600/6.
    return WarnMsg(text(group, index == 0 ? 6 : index), window);
}

int16_t WarnMsgWithHelp(int32_t group, int32_t index, int32_t helpID, TFWindowRef window) {
    const QString message = text(group, index == 0 ? 6 : index);
    if (message.isNull()) {
        reportMissingText();
        return 1;
    }
    TFStandardCautionAlert alert(message, QString(), text(2000, 1));
    // The help topic has to be set on the alert before it is shown, so the alert is built here
    // rather than through WarnMsg.
    alert.SetHasHelp(true, helpID);
    return show(alert, window);
}

int16_t WarnMsgNative(int32_t group, int32_t index, TFWindowRef window) {
    // A zero in either number replaces both, so group 1600 with index 0 reads 2000/6, unlike
    // WarnMsg, which keeps the group.
    if (group == 0 || index == 0)
        group = 2000, index = 6;
    return WarnMsg(text(group, index), window);
}

int16_t StopMsgNative(int32_t group, int32_t index, TFWindowRef window) {
    // As in WarnMsgNative, one zero replaces the pair, here with 1600/291.
    if (group == 0 || index == 0)
        group = 1600, index = 291;
    const QString message = text(group, index);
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

// Only the two numbers are kept; the text is looked up when the action is processed, not when it
// is posted.
void DelayedWarnMsg::post(int16_t groupID, int16_t msgID) {
    TFAction::post(std::make_unique<DelayedWarnMsg>(groupID, msgID));
}

void DelayedWarnMsg::processMsg() {
    TFAction::processMsg();
    // Shown without a parent window. A msgID of 0 selects text 6, as in WarnMsg.
    WarnMsg(groupID_, msgID_, nullptr);
}
