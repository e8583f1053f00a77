#pragma once

// Standard alerts and the message functions that take their texts from the string lists by group and index.
// Groups used here: 1500 button titles, 1600 stop texts, 2000 warnings, 4700 confirmations, 5100 information.

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"

#include <QString>

#include <cstdint>

// Number of standard alerts and modal sheets on screen.
extern int32_t gIsAlertShowing;

// A standard alert: kind, texts and up to three buttons, shown as a sheet on a window or application-modal.
// Built on the caller's stack for one DoDialog.
class TFStandardAlert {
public:
    enum Kind : int16_t { kStop = 0, kNote = 1, kCaution = 2 };

    // The answer of DoDialog while dialogs are suppressed for scripting.
    static int16_t gSuppressedAlertResult;

    TFStandardAlert(int16_t kind, const QString& message, const QString& explanation = QString(),
                    const QString& title = QString());
    virtual ~TFStandardAlert() = default;
    TFStandardAlert(const TFStandardAlert&) = delete;
    TFStandardAlert& operator=(const TFStandardAlert&) = delete;

    void SetDialogTitle(const QString& title) { dialogTitle_ = title; }
    void SetErrorString(const QString& message) { message_ = message; }
    void SetExplanationString(const QString& explanation) { explanation_ = explanation; }
    // The long lists of a message (every record, every balance) under its summary, scrolled.
    void SetDetailsString(const QString& details) { details_ = details; }
    void SetOKButtonString(const QString& title) { okTitle_ = title, hasOK_ = true; }
    void SetCancelButtonString(const QString& title) { cancelTitle_ = title, hasCancel_ = true; }
    void SetOtherButtonString(const QString& title) { otherTitle_ = title, hasOther_ = true; }
    void SetSheetParent(TFWindowRef window) { sheetParent_ = window; }
    void SetDefaultButton(int16_t button) { defaultButton_ = button; }
    void SetCancelButton(int16_t button) { cancelButton_ = button; }
    void MapEscapeKeyToOtherButton(bool on) { escapeChoosesOther_ = on; }
    void SetHasHelp(bool on, int32_t helpID) { hasHelp_ = on, helpID_ = helpID; }
    void SetSuppressionCheckBox(bool on) { showsSuppression_ = on; }
    bool IsCheckboxOn() const { return checkBoxOn_; }

    // Shows the alert and answers the button pressed: 1, 2 or 3 for the first, second and third button
    // shown, 0 for anything else. While dialogs are suppressed for scripting it answers 1 at once.
    virtual int16_t DoDialog();

    int16_t kind() const { return kind_; }
    int32_t defaultButton() const { return defaultButton_; }
    int32_t cancelButton() const { return cancelButton_; }
    bool hasHelp() const { return hasHelp_; }
    int32_t helpID() const { return helpID_; }

    // The request DoDialog hands to the presenter (texts swapped and defaults filled in).
    AlertRequest BuildRequest() const;

private:
    TFWindowRef sheetParent_ = nullptr;
    bool hasHelp_ = false;
    int32_t defaultButton_ = 0;
    int32_t cancelButton_ = 1;
    QString message_;
    QString explanation_;
    QString details_;
    QString dialogTitle_;
    QString okTitle_;
    QString cancelTitle_;
    QString otherTitle_;
    bool hasOK_ = true;
    bool hasCancel_ = false;
    bool hasOther_ = false;
    int32_t helpID_ = 0;
    int16_t kind_;
    bool showsSuppression_ = false;
    bool checkBoxOn_ = false;
    bool escapeChoosesOther_ = false;
};

class TFStandardStopAlert : public TFStandardAlert {
public:
    explicit TFStandardStopAlert(const QString& message, const QString& explanation = QString(),
                                 const QString& title = QString())
        : TFStandardAlert(kStop, message, explanation, title) {}
    int16_t DoDialog() override;
};

class TFStandardNoteAlert : public TFStandardAlert {
public:
    explicit TFStandardNoteAlert(const QString& message, const QString& explanation = QString(),
                                 const QString& title = QString())
        : TFStandardAlert(kNote, message, explanation, title) {}
    int16_t DoDialog() override;
};

class TFStandardCautionAlert : public TFStandardAlert {
public:
    explicit TFStandardCautionAlert(const QString& message, const QString& explanation = QString(),
                                    const QString& title = QString())
        : TFStandardAlert(kCaution, message, explanation, title) {}
    int16_t DoDialog() override;
};

// Whether an alert can be shown as a sheet on the window (given, visible, no sheet attached, not a sheet).
struct AlertHandler {
    static bool canBeSheeted(TFWindowRef window);
};

// Runs other windows modally under the alert rules.
class TFModalUI {
public:
    static TFModalUI& sharedModalUI();
    static bool isAlertShowing() { return gIsAlertShowing > 0; }
    // The sheet's modal response, or the default result while dialogs are suppressed. Counts as an alert.
    int runModalSheet(TFWindowRef sheet, TFWindowRef parent, int defaultResult);
    // The window's modal response, or the default result while dialogs are suppressed.
    int runModalDialog(TFWindowRef window, int defaultResult);
};

// Message functions. Groups and indexes are passed on as a signed 16-bit group and an unsigned 16-bit index.
// A missing text is an internal error (location code 250, continuable); the function then shows nothing and
// answers false, 2, or 1 (the error handler's answer) as noted.

// Yes / No (1500/1, 1500/2); true for Yes. Missing text: false.
bool YesNoMsg(const QString& title, const QString& message, const QString& explanation, bool defaultYes,
              TFWindowRef window = nullptr);
bool YesNoMsg(int32_t group, int32_t titleIndex, const QString& message, bool defaultYes,
              TFWindowRef window = nullptr);
bool YesNoMsg(int32_t group, const QString& title, int32_t messageIndex, bool defaultYes,
              TFWindowRef window = nullptr);
bool YesNoMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultYes,
              TFWindowRef window = nullptr);

// Yes / No / Cancel (1500/1, 1500/2, 1500/4): 1 Yes, 0 No, 2 otherwise. Missing text: 2.
int16_t YesNoCancelMsg(const QString& title, const QString& message, const QString& explanation,
                       bool defaultYes, TFWindowRef window = nullptr);
int16_t YesNoCancelMsg(int32_t group, int32_t titleIndex, const QString& message, bool defaultYes,
                       TFWindowRef window = nullptr);
int16_t YesNoCancelMsg(int32_t group, const QString& title, int32_t messageIndex, bool defaultYes,
                       TFWindowRef window = nullptr);
int16_t YesNoCancelMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultYes,
                       TFWindowRef window = nullptr);

// Save / Don't Save / Cancel (1500/13, 1500/14, 1500/4): 1 Save, 0 Don't Save, 2 otherwise. With no window
// the application's main window carries the sheet. Missing text: 2.
int16_t SaveDontSaveCancelMsg(const QString& title, const QString& message, const QString& explanation,
                              bool defaultSave, TFWindowRef window = nullptr);
int16_t SaveDontSaveCancelMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultSave,
                              TFWindowRef window = nullptr);

// Save (1500/13), then Don't Save (1500/14) as the other button: 1 Save, 0 Don't Save, 2 otherwise.
int16_t SaveDontSaveMsg(const QString& title, const QString& message, const QString& explanation,
                        bool defaultSave, TFWindowRef window = nullptr);
int16_t SaveDontSaveMsg(int32_t group, int32_t titleIndex, int32_t messageIndex, bool defaultSave,
                        TFWindowRef window = nullptr);

// OK / Cancel (1500/3, 1500/4) titled group/titleIndex with the text group/textIndex; true for OK.
bool ConfirmMsg(int32_t group, int32_t titleIndex, int32_t textIndex, TFWindowRef window = nullptr);
// ConfirmMsg with group 4700.
bool TFConfirmMsg(int32_t titleIndex, int32_t textIndex, TFWindowRef window = nullptr);

// A note titled 5100/1 with the text and an OK button; answers the alert's answer (the group is not used).
int16_t InfoMsg(int32_t group, const QString& text, TFWindowRef window = nullptr);
int16_t InfoMsg(int32_t group, int32_t index, TFWindowRef window = nullptr);
int16_t TFInfoMsg(int32_t index, TFWindowRef window = nullptr);
int16_t TFInfoMsg(const QString& text, TFWindowRef window = nullptr);

// A caution titled 2000/1 with the text (group/index; index 6 of the group when the index is 0) and OK.
int16_t WarnMsg(const QString& text, TFWindowRef window = nullptr);
int16_t WarnMsg(int32_t group, int32_t index, TFWindowRef window = nullptr);
int16_t WarnMsgWithHelp(int32_t group, int32_t index, int32_t helpID, TFWindowRef window = nullptr);
// As WarnMsg, with 2000/6 when the group or the index is 0.
int16_t WarnMsgNative(int32_t group, int32_t index, TFWindowRef window = nullptr);
// A stop alert without title; 1600/291 when the group or the index is 0.
int16_t StopMsgNative(int32_t group, int32_t index, TFWindowRef window = nullptr);
int16_t TFWarnMsg(int32_t index, TFWindowRef window = nullptr);
int16_t TFWarnMsg(const QString& text, TFWindowRef window = nullptr);

// A message whose lists are long (every record lost, every balance changed): the summary shown first, the
// whole text (`details`, the summary's every sentence with its lists) under it in the box's scrolled details
// area, and written to the debug log and the console, where it can be read again. A whole text of a few
// lines is shown as it is.
int16_t DetailedMsg(int16_t kind, const QString& message, const QString& summary, const QString& details,
                    TFWindowRef window = nullptr);
// The sentences that are not empty, one after another.
QString JoinedSentences(const QStringList& sentences);

// A warning shown on the next turn of the event loop, application-modal.
class DelayedWarnMsg : public TFAction {
public:
    DelayedWarnMsg(int16_t groupID, int16_t msgID) : groupID_(groupID), msgID_(msgID) {}
    // Makes one and queues it.
    static void post(int16_t groupID, int16_t msgID);

    int16_t groupID() const { return groupID_; }
    void setGroupID(int16_t g) { groupID_ = g; }
    int16_t msgID() const { return msgID_; }
    void setMsgID(int16_t m) { msgID_ = m; }

    void processMsg() override;

private:
    int16_t groupID_;
    int16_t msgID_;
};
