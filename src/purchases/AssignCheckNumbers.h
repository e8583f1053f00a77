#pragma once

// The assign-check-numbers sheet without its window: before bills paid by check are recorded without
// printing, one row per payment with its number, date, payee and amount. Either the program numbers the
// checks from the bank account's next hand-written number (shown, read-only) or the user types a number
// and a date for each; on OK the typed values go into the pay-bills rows, a number already used in the
// account asks once whether to keep it, and a date that cannot be read refuses OK.

#include "core/base/DateType.h"
#include "purchases/PayBill.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A date typed as M/d/yy (the year by WindowedFullYear) or M/d/yyyy; none when it is not a date the
// company file can hold.
std::optional<DateType> ParseSheetDate(const QString& text);
// A date as the sheet shows it and reads it back, whatever the system's date order: M/d/yyyy.
QString SheetDateText(DateType date);

struct AssignCheckRow {
    size_t index = 0; // the pay-bills row
    QString num;
    QString date;
    QString name;
    QString amount;
};

class AssignCheckNumbersModel {
public:
    // The rows of the payments; the user types the numbers at first (the state's flag set).
    explicit AssignCheckNumbersModel(PayBill& state);

    const std::vector<AssignCheckRow>& rows() const { return rows_; }
    QString accountName() const;
    // 0: the program numbers the checks; 1: the user types them.
    int whoAssigns() const { return state_.userAssignsNumbers ? 1 : 0; }
    bool editable() const { return whoAssigns() == 1; }
    void whoAssignsClicked(int tag);
    // Edits of the number and date columns (other edits are ignored; read-only rows too).
    void setNum(size_t row, const QString& text);
    void setDate(size_t row, const QString& text);
    bool okEnabled() const { return !rows_.empty(); }
    // Orders the rows by a column (0 number, 1 date, 2 payee, 3 amount); equal ones keep the payments'
    // order. Typed numbers and dates stay with their payments.
    void sortBy(int column, bool ascending);

    enum class Outcome { Done, BadDate, KeepEditing };
    // OK. `row` takes the row to edit again after BadDate or a duplicate the user did not keep.
    // `askKeepDuplicate` asks whether to keep a number already used in the account (once).
    Outcome ok(const std::function<bool(const QString& number)>& askKeepDuplicate, size_t* row = nullptr);
    bool acceptedDuplicate() const { return acceptedDuplicate_; }

private:
    void setupPaymentsTableData();

    PayBill& state_;
    std::vector<AssignCheckRow> rows_;
    bool acceptedDuplicate_ = false;
};

// The question asked for a number already used in the account (4900/23, 24).
bool AskKeepDuplicateCheckNumber(const QString& number);
