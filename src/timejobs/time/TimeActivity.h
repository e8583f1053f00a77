#pragma once

// The editor behind the single time activity window: the activity being edited, a copy as it was read
// or last saved, and the request the window loads next (another activity, the previous or the next one in
// date order). It reads, writes and deletes through the activity records, checks before saving and follows
// changes of the activity made elsewhere. TimeActivityEdit opens the window.

#include "forms/FormTypes.h"
#include "records/SettingsRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FormObj;
class FormWinType;
class QObject;
class TFValidatedItem;
namespace store {
class TFCoreDataAccess;
}

// The editor's form of one activity; the window's fields bind to these members.
struct TimeActivityDataType {
    DateType date;
    int16_t job = 0;
    int16_t employee = 0;
    int16_t item = 0;
    int16_t pItem = 0;
    BalType duration;
    int16_t proj = 0;
    uint32_t bits = 0; // bits 1-2: the billing status as the editor last set it
    bool billable = false;
    bool billed = false;
    QString actNote;
};

// Every reference 0, an empty duration, today, billable (status 1), not billed, an empty note.
void TimeActivityInitializeData(TimeActivityDataType& data);
void TimeActivityFTimeActToTimeAct(const FTimeActivityFType& record, TimeActivityDataType& data);
// The status follows the check boxes: billable and billed 2, billable 1, else 0.
void TimeActToFTimeAct(const TimeActivityDataType& data, FTimeActivityFType& record);

// Object ids of the window.
enum TimeActivityObj : int16_t {
    kTActObjDate = 101,
    kTActObjWorker = 102,
    kTActObjJob = 103,
    kTActObjItem = 104,
    kTActObjPayItemLabel = 105,
    kTActObjPayItem = 106,
    kTActObjDuration = 109,
    kTActObjNote = 110,
    kTActObjBillable = 111,
    kTActObjClass = 112,
    kTActObjBilled = 113,
    kTActObjNotBilled = 114,
    kTActObjClassLabel = 115,
    kTActObjTimecard = 116,
    kTActObjDelete = 117,
    kTActObjNotes = 119,
};
inline constexpr int16_t kTimeActivityForm = 16100;
inline constexpr int16_t kTimeActivityPositions = 117;
inline constexpr int16_t kTimeActivityBatchKind = 24;

// Restart codes of the window.
inline constexpr int16_t kTActReload = -5;
inline constexpr int16_t kTActPrevious = -4;
inline constexpr int16_t kTActNext = -3;

// What the editor asks of areas above it; empty members answer 0.
struct TimeActivityServices {
    // The company's default wage payroll item, filled into new activities.
    std::function<int16_t()> defaultWagePayrollItem;
};
TimeActivityServices& TimeActivityHooks();

class TimeActivity {
public:
    explicit TimeActivity(std::shared_ptr<store::TFCoreDataAccess> connection);
    TimeActivity(const TimeActivity&) = delete;
    TimeActivity& operator=(const TimeActivity&) = delete;

    void Initialize(int32_t recNum, const TimeActivityDataType& data);
    void Initialize();
    void SetGetDataInfo(int32_t recNum, const TimeActivityDataType& data, bool read);
    void SetGetDataInfo(DateType date, int32_t recNum);
    void SetGetDataInfo(int16_t code);
    void GetData();
    bool Read(DateType date, int32_t recNum);
    bool Revert();
    bool Write();
    void Delete();
    bool IsDirty() const;
    bool Validate();
    bool ValidateField(int16_t objID, const BalType& value, bool report);
    void FldDataChanged(int16_t objID);
    FormWord ProcessButtonClick(int16_t objID);
    FormWord OkToCloseForm(int16_t action, bool flag) const;
    bool validateUserInterfaceItem(TFValidatedItem& item) const;
    void NotifyFTActWritten(const FTimeActivityFType& activity, int32_t recNum);
    void NotifyFTActDeleted(DateType date, int32_t recNum, bool fromAnotherUser);
    void WinRestart(int32_t recNum);
    void Restart(DateType date, int32_t recNum);
    // Opens the window (a separate one on the second position set); false when it could not open.
    bool Edit(bool separateWindow);
    // Runs the window modally over the parent and answers the button that ended it (0: it did not open).
    // The editor outlives its window: the caller reads what it stored, then frees it.
    int32_t EditModal(QObject* parent);
    bool isModal() const { return modal_; }

    TimeActivityDataType& current() { return current_; }
    const TimeActivityDataType& saved() const { return saved_; }
    int32_t recNum() const { return recNum_; }
    bool pending() const { return pending_.active; }
    const std::shared_ptr<store::TFCoreDataAccess>& connection() const { return connection_; }
    void setConnection(std::shared_ptr<store::TFCoreDataAccess> connection);
    FormWinType* window() const { return window_; }
    void setWindow(FormWinType* window) { window_ = window; }
    // Hides and shows the class, payroll item and billed objects as the preferences and activity say.
    void AdjustFieldAppearances();
    bool workerIsVendor() const;

private:
    void GetPrevDataInfo();
    void GetNextDataInfo();
    void refresh(int16_t objID);
    TimeActivityDataType newPendingData(DateType date) const;

    TimeActivityDataType current_;
    TimeActivityDataType saved_;
    std::shared_ptr<store::TFCoreDataAccess> connection_;
    int32_t recNum_ = 0;
    FormWinType* window_ = nullptr;
    bool modal_ = false;
    BalType maxDuration_;
    struct Pending {
        bool active = false;
        bool readSavedCopy = false;
        int32_t recNum = 0;
        TimeActivityDataType data;
    } pending_;
};

// Opens a window on the activity (or brings the open one forward and, with load, loads the activity in
// it). connection nullptr: a new edit connection. read: the activity is read from the store by data's
// date and recNum; otherwise data is shown (as unsaved changes of a stored activity when recNum is set).
// With modalOver a new window runs modally over that one: closingButton gets the button that ended it
// and recNumOut the record number of what it stored last.
bool TimeActivityEdit(std::shared_ptr<store::TFCoreDataAccess> connection, int32_t recNum,
                      const TimeActivityDataType* data, bool load, bool read, bool newWindow,
                      int16_t* closingButton, int32_t* recNumOut, QObject* modalOver = nullptr);
// A new activity whose worker is the name.
bool TimeActivityEdit(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t name, bool load);
// The stored activity (recNum 0: a new one on the date).
bool TimeActivityEdit(std::shared_ptr<store::TFCoreDataAccess> connection, DateType date, int32_t recNum,
                      bool load);

// The open windows' editors, most recently opened last.
const std::vector<TimeActivity*>& TimeActivityEditors();

// The window's form procedure.
FormWord TimeActFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                         FormWord d2, FormWord d3);

// Registers the saved-desktop handler of the window (kind 24).
void TimeActivityInitMod();
// Whether the open windows' shared pictures and fonts are made (none while no window is open).
bool TimeActivityDecorationsMade();
