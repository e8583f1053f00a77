#pragma once

// The payment terms (list 6): standard terms (net days, discount days) and date-driven terms (due day of
// the month, discount day, days that move payment to the next month). The edit buffer keeps the fields of
// both kinds, so that switching the kind keeps what was typed for the other; only the saved kind's values
// reach the record.

#include "lists/kinds/EdListFlatKinds.h"

#include <utility>
#include <vector>

inline constexpr int16_t kTermsStandard = 0;
inline constexpr int16_t kTermsDateDriven = 1;

struct TermEdit : EdListViewEditBase {
    QString name;             // 31 characters
    int16_t dueDays = 0;      // standard: net due days
    int16_t stdDiscPerc = 0;  // standard: discount percentage
    int16_t discDays = 0;     // standard: discount days
    int16_t dueDay = 31;      // date-driven: due day of the month
    int16_t dateDiscPerc = 0; // date-driven: discount percentage
    int16_t discDay = 10;     // date-driven: discount day of the month
    int16_t minDays = 5;      // date-driven: days before the due date that move payment on a month
    int16_t delCount = 0;
    uint32_t timeStamp = 0;
    uint8_t termsType = kTermsStandard;
    uint8_t mIsHidden = 0;
    uint8_t lastShownTermsType = 255; // the kind whose fields the window last enabled
    bool operator==(const TermEdit& o) const {
        return name == o.name && dueDays == o.dueDays && stdDiscPerc == o.stdDiscPerc &&
               discDays == o.discDays && dueDay == o.dueDay && dateDiscPerc == o.dateDiscPerc &&
               discDay == o.discDay && minDays == o.minDays && delCount == o.delCount &&
               timeStamp == o.timeStamp && termsType == o.termsType && mIsHidden == o.mIsHidden;
    }
};

// Warnings (group 2000) of the terms list.
inline constexpr int16_t kTermsWarnInUse = 145;
inline constexpr int16_t kTermsWarnMemTrans = 228;
inline constexpr int16_t kTermsWarnPercent = 335;
inline constexpr int16_t kTermsWarnDayOfMonth = 12;
// Objects of the terms edit form.
inline constexpr int16_t kTermsObjName = 3801;
inline constexpr int16_t kTermsObjStandard = 3802;
inline constexpr int16_t kTermsObjDateDriven = 3803;
inline constexpr int16_t kTermsObjStdFirst = 3805;
inline constexpr int16_t kTermsObjStdPercent = 3808;
inline constexpr int16_t kTermsObjStdLast = 3811;
inline constexpr int16_t kTermsObjDueDay = 3814;
inline constexpr int16_t kTermsObjDatePercent = 3817;
inline constexpr int16_t kTermsObjDiscDay = 3820;
inline constexpr int16_t kTermsObjAfterGroup = 51;

class TermsEdList : public EdListFlatKind<Term, TermEdit> {
public:
    TermsEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    bool MTransMasterUsesItem(EdListConnection* connection, int16_t recNum) override;
    void MTransUpdateItemInMasters(EdListConnection* connection, int16_t from, int16_t to) override;

protected:
    Setup setup() const override;
    int16_t DeleteWarning(EdListConnection* connection, int16_t recNum) override;
    QString RowText(const Term& record) const override { return EdListCutText(record.name, 31); }
    void BufferFromRecord(TermEdit& edit, const Term& record) const override;
    void RecordFromBuffer(Term& record, const TermEdit& edit) const override;
};

// The objects the window enables (true) and disables (false) for a kind, in that order; none for another
// kind value.
std::vector<std::pair<int16_t, bool>> TermsEnabledFields(int16_t termsType);
// The field the cursor goes to when it leaves `object` with `key` (Tab, Return, arrows); 0: the form's own
// order.
int16_t TermsExitField(int16_t object, int32_t key);
// 0 when a typed value may stay in the field, else the warning that refuses it.
int16_t TermsFieldWarning(int16_t object, int16_t value);

std::unique_ptr<EdListType> makeTermList();
TermsEdList* gpTermList();
