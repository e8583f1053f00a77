/*
 * Ties one timecard form to its rows of data. The object is both the target of the form's
 * procedures and commands and, through TimecardDataOwner, the owner that the data calls back to
 * have rows, fields and totals redrawn. Form, connection and data sit together as public members,
 * so procedures outside the class can reach the same state the methods use. The display flag is
 * shared too: DisplaySuppressed hands it to the data side as it stands.
 */
#pragma once

// The timecard window's object, shared by the window's procedures and its commands.

#include "forms/FODataBinder.h"
#include "forms/FormTypes.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimecardData.h"

#include <QSizeF>

#include <memory>

class FormWinType;
// A bare declaration is enough for types used here by pointer or reference. The file that defines
// the destructor needs the full NotificationForwarder, because the unique_ptr member deletes it
// there.
class PeloraTable;
class NotificationForwarder;
class Prefs;
struct FormNotify;
struct FormMenuItem;

class TimecardWindow final : public TimecardDataOwner {
public:
    TimecardWindow();
    ~TimecardWindow() override;

    TimecardData formHeader;
    // A plain pointer: destroying this object does not by itself destroy the form. It is null
    // until someone sets it.
    FormWinType* form = nullptr;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    // Members are destroyed in reverse order of declaration, so the forwarder goes first, then
    // this data, then the connection reference above it. Keep that in mind when moving fields.
    CTimecardData data;
    BalType dayLimit;
    std::unique_ptr<NotificationForwarder> forwarder;
    int16_t pendingPerson = 0;
    DateType pendingEnd;
    bool suppressed = false;
    bool closed = false;
    // A default QSizeF is invalid (-1 by -1), so it differs from any real size before the first
    // layout.
    QSizeF laidOut;
    uint16_t labelFont = 0; // the heading's font; 0 none

    // ---- What the data asks of its owner
    store::TFCoreDataAccess* Connection() override;
    void UpdateNumRows(int32_t count) override;
    void DrawTableRow(int32_t row) override;
    // Rows are 32-bit while columns and days are 16-bit, so passing a row number where a column is
    // expected narrows it.
    void UpdateTableField(int32_t row, int16_t column) override;
    void UpdateTableFtrField(int16_t day) override;
    void UpdateTableFromRowDown(int32_t row) override;
    void UpdateFormTotals() override;
    void SyncDataWithForm(bool toData) override;
    bool DisplaySuppressed() const override { return suppressed; }
    void ChangeTableData(BalType hours, int32_t row, int16_t day) override;

    // ---- The window
    PeloraTable* grid() const;
    TimecardTableData* openRow() const;
    int32_t openRowIndex() const;
    void SetSuppressTALUpdateDisplay(bool flag);
    void GetNewTableData();
    void Read();
    void SetNewHdrData(int16_t person, DateType periodEnd);
    void SetColumnVisibility();
    // The preferences changed from one set to the other.
    void PrefUpdate(const Prefs* one, const Prefs* other);
    FormWord HandleNotify(FormWord number, const FormNotify* n);
    FormWord tableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
    FormWord formProc(FormWinType* win, int16_t message, int16_t id, FormWord d1, FormWord d2);
    // The size comes by non-const reference, so the method can change the caller's value as well
    // as return a result.
    FormWord Resize(QSizeF& asked);
    // The heading's font and the bold label; false when the heading's font cannot be made.
    bool CreateResources();
    void ReleaseResources();

    // ---- Commands, saving and the person
    FormWord ButtonClick(int16_t object);
    bool ButtonSetDate();
    bool ButtonEditEvent();
    bool RecallLastTimeCard();
    bool ReadLast(int style);
    bool DoMenuCommand(int32_t command);
    bool validateUserInterfaceItem(const FormMenuItem& item);
    void Delete();
    void ModifyTableEntry(const FTimeActivityFType& activity);
    void ButtonNewSheet();
    bool Validate();
    store::Error Save();
    void EmployeeChanged();
    bool Restart(int16_t person, DateType periodEnd);
    int16_t TimeEmployeeChangeMessage(int16_t oldPerson, int16_t newPerson);
    FormWord OkToCloseForm(int16_t reason, bool ask);

    // ---- Grid entry and checks
    FormWord ValidateTableEntry(PeloraTable* table, int16_t column, const FormFieldValue* value,
                                bool interactive);
    FormWord ValidateTimeEntry(PeloraTable* table, int day, BalType hours, bool interactive);
    FormWord ValidateNonTimeEntry(PeloraTable* table, int16_t column, const FormFieldValue* value,
                                  bool interactive);
    bool ValidateBillingStatusToggle(PeloraTable* table, bool interactive);
    void TableDataChanged(PeloraTable* table, int16_t column);
    bool ChangePayrollItem(int32_t row, int16_t payrollItem);
    bool InsertRows(int32_t row, int32_t count);
    bool DeleteRows(int32_t row, int32_t count);

private:
    void redrawFooter();
    void writeHeading();
    void gridFollowsPerson();
    void layOut();
    void restart(int16_t value);
    void listNotice(int16_t listId, int16_t recNum, int16_t into, int kind);
    void markRow(int32_t row);
    QSizeF laidOutSize();
};
