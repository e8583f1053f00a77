#pragma once

// The names list: every customer, job, vendor, employee and other name of the company in one list of five
// views (all names, then one per kind). Jobs are customers with a parent. Employees are mirrored in the
// employees list. The list answers the engine's numbered messages for names: loading with the employees'
// one-time repair, quick add of typed names, pop-up rows and details, criteria choices, the opening balance
// of a new customer or vendor, deletion checks, undo of a deletion, merging and purging.

#include "core/base/AlertService.h"
#include "lists/engine/EdListNamed.h"
#include "lists/kinds/NEdit.h"
#include "records/AccountRecords.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct EdListCritType;
struct UndoInfo;

// Kinds of name (the record's type); the view of a kind is the kind + 1.
inline constexpr int16_t kNameCustomer = 0;
inline constexpr int16_t kNameVendor = 1;
inline constexpr int16_t kNameEmployee = 2;
inline constexpr int16_t kNameOther = 3;
// Vendors, employees and other names together (everybody but customers) in searches; view 6 in views.
inline constexpr int16_t kNameNotCustomer = 5;
inline constexpr int16_t kNameNotCustomerView = 6;

// Warnings (group 2000) of the names list.
inline constexpr int16_t kNameWarnJobNameEmpty = 8;
inline constexpr int16_t kNameWarnMoveKind = 77;
inline constexpr int16_t kNameWarnInUse = 80;
inline constexpr int16_t kNameWarnTooDeep = 155;
inline constexpr int16_t kNameWarnTaxAgency = 220;
inline constexpr int16_t kNameWarnMemTrans = 223;
inline constexpr int16_t kNameWarnMergeEstimate = 433;
inline constexpr int16_t kNameWarnMoveJobInfo = 440;
inline constexpr int16_t kNameWarnQuickAddJobInfo = 467;
inline constexpr int16_t kNameWarnPayItemVendor = 628;
inline constexpr int16_t kNameWarnEmployeeTooLong = 668;

// One slot of the custom-field map: its label and which kinds use it.
struct CustNameFieldEdit {
    QString label;
    uint8_t customers = 0;
    uint8_t vendors = 0;
    uint8_t employees = 0;
};
using CustNameFieldMap = std::array<CustNameFieldEdit, 15>;

class NamesEdList : public EdListNamedTemplate<Name, NEdit> {
public:
    NamesEdList();
    ~NamesEdList() override;

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    void LoadFromDatabase(const std::vector<EdListStoredRecord>& objects,
                          EdListConnection* connection) override;
    void FillListRecordPart2(int16_t recNum, const EdListItemHdrType& record,
                             EdListConnection* connection) override;
    bool MTransMasterUsesItem(EdListConnection* connection, int16_t recNum) override;
    bool MTransTargUsesItem(EdListConnection* connection, int16_t recNum) override;
    void MTransUpdateItemInMasters(EdListConnection* connection, int16_t from, int16_t to) override;
    void MTransUpdateItemInTargs(EdListConnection* connection, int16_t from, int16_t to) override;
    int16_t TryAddingItem(int16_t view, int16_t flag, const QString& text, QObject* window) override;
    int16_t SetUpItem(const QString& text, QObject* window, int16_t view, int32_t value) override;
    bool Purge(EdListConnection* connection, std::vector<EdListPurge>& purges, const DateType& date) override;
    bool ElementIsBeingEdited(int16_t view, int16_t recNum) override;
    void ResortMyIndexes(int16_t recNum, const EdListItemHdrType* oldRecord) override;

    int16_t GetCustomFieldTrueIndex(int16_t n, int16_t kind) const override;
    QString GetCustomFieldTitle(int16_t n, int16_t kind) const override;
    bool GetCustomFieldHidden(int16_t n, int16_t kind) const override;

    // Rebuilds the custom-field map from the list's labels and the views' slots.
    void ResetCustomFieldMapping();
    CustNameFieldMap& customFields() { return custFields_; }

    // Opens an entry's edit window (recNum 0: a new one of the view); 1 when one opened.
    int16_t EditItem(int16_t recNum, int16_t view, int32_t initial);

protected:
    int16_t ViewOfRecord(const Name& record) const override { return int16_t(record.type + 1); }
    void SetKeyView(Name& key, int16_t viewMinusOne) override { key.type = viewMinusOne; }
    bool TreeList() const override { return true; }

private:
    struct UndoBlock {
        std::unique_ptr<EdListItemHdrType> record;
        std::unique_ptr<TFPEmpType> payroll;
    };

    intptr_t quickAddChecks(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3);
    intptr_t prepareNewName(int16_t view, NEdit& edit, const QString& typed, intptr_t p3);
    intptr_t employeeInUse(int16_t view, const QString& typed, bool asInitials);
    intptr_t popupRow(int16_t view, intptr_t p1, intptr_t p2, intptr_t p3);
    QString entryDetails(int16_t recNum) const;
    intptr_t critChoiceName(int16_t view, int16_t choice, QString* out);
    intptr_t critAnd(EdListCritType* result, const EdListCritType* first, const EdListCritType* second);
    intptr_t openingBalance(const NEdit& edit, int32_t saved);
    intptr_t undo(int16_t message, UndoInfo* info, int16_t recNum, EdListConnection* connection);
    intptr_t markUses(EdListConnection* connection, std::vector<EdListPurge>& purges);

    CustNameFieldMap custFields_;
    std::unique_ptr<NotificationForwarder> customFieldForwarder_;
    // The payroll record of the employee being saved, between the record's conversion and its write.
    std::unique_ptr<TFPEmpType> pendingPayroll_;
    // What an undo of a deletion writes back, by the deleted entry's record number.
    std::map<int16_t, UndoBlock> undoBlocks_;
    QByteArray detailsBuffer_;
};

std::unique_ptr<EdListType> makeNameList();
NamesEdList* gpNameList();
// Registers the names and employees lists with the document's list table.
void EdListRegisterNameKinds();

// ---- Free functions of the names list ----

// The kind of the name; 0 for a record number below 1.
int16_t NameGet(int16_t recNum);
// With fromEdit: whether the view's edit buffer holds a job; otherwise whether the entry is one.
bool NameIsJob(EdListConnection* connection, EdListType* list, int16_t view, bool fromEdit, int16_t recNum);
bool DoNameTypesMatch(int16_t type, int16_t code);
// The job and sub-job names of a job joined by colons; empty for a name that is not a job.
QString JobToString(int16_t recNum);
// The names of the name's ancestors and the name, each followed by ":", outermost first.
QString BuildItemParentString(int16_t recNum);
// Another name with the text under the parent, tried again in the other name order; -1 when none.
int16_t FindDuplicateName(EdListType* list, const QString& text, int16_t parent, int16_t exclude);
// The kind the user chose for a new name (0..4), or -1.
int16_t NameAskForName(TFWindowRef window, int16_t view, int16_t defaultKind, bool flag);
// Whether the name is the tax agency of a sales-tax item or group.
bool NameIsUsedInTaxItem(EdListConnection* connection, int16_t recNum);
// Whether a customer (not a job) without jobs carries job information (a job status or an estimate).
bool NameHasJobInfoWithoutJobs(EdListConnection* connection, EdListType* list, int16_t recNum);
// Whether the entry has sub-entries.
bool NameHasJobs(EdListConnection* connection, EdListType* list, int16_t recNum);
