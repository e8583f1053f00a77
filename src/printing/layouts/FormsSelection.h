#pragma once

// The base of the windows that list queued forms of one kind with a check box each, a count and a total:
// by default the lines of the window's account and form kind that are marked to be printed, from a live
// transaction list. Subclasses choose the account and kind, replace the row source and print. The print
// confirmation lists the forms just printed; OK keeps the ticked ones queued and unmarks the others, in
// one store transaction. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

struct FormRow {
    bool mark = true;
    QString date;
    DateType dateValue; // for sorting by date
    QString num;
    QString name;
    QString templateName;
    QString amount; // money text
    QString type;   // the form kind's name (confirmation)
    int32_t index = 0;
    uint32_t targRecNum = 0;   // the line listed
    uint32_t masterRecNum = 0; // its transaction
};

class FormsSelection {
public:
    explicit FormsSelection(store::TFCoreDataAccess& connection,
                            QString formsString = QStringLiteral("forms"));
    virtual ~FormsSelection();

    void setAccount(int16_t account, int32_t view);
    int16_t formsAccount() const { return formsAccount_; }
    int32_t formsView() const { return formsView_; }
    const std::vector<FormRow>& rows() const { return rows_; }
    TxList* formsTxl() const { return formsTxl_.get(); }
    store::TFCoreDataAccess& connection() const { return connection_; }

    // Runs the steps in order: account, view, criteria, list, rows, document numbers.
    void prepare();

    // ---- Steps subclasses override
    virtual void setFormsAccount() { formsAccount_ = 0; }
    virtual void setFormsView() { formsView_ = 0; }
    virtual std::unique_ptr<TCritType> setupTCrit();
    virtual void setupFormsTxl();
    virtual void setupFormsTableData();
    virtual void setupDocNum() {}

    // ---- Editing
    void toggle(int32_t row);
    void selectAll();
    void selectNone();
    int32_t tickedCount() const;
    // "The 2 forms total $15.50." with two or more ticked, else empty.
    virtual QString countAndTotalText() const;
    // "1 of 3 selected".
    QString countText() const;
    // The print button: at least one ticked.
    virtual bool okEnabled() const { return tickedCount() > 0; }
    void deleteFormsTableData() { rows_.clear(); }
    // Orders the rows by a column of the window (0 mark, 1 date, 2 kind, 3 number, 4 name, 5 template,
    // 6 amount): dates and amounts by value, numbers with their digits as numbers; ties keep their order.
    void sortRows(int column, bool ascending);

    bool negateBalances = false;

protected:
    std::vector<FormRow> rows_;
    int16_t formsAccount_ = 0;
    int32_t formsView_ = 0;

private:
    store::TFCoreDataAccess& connection_;
    QString formsString_;
    std::unique_ptr<TCritType> formsTCrit_;
    std::unique_ptr<TxList> formsTxl_;
};

// The forms just printed, to be ticked for printing again.
class PrintConfirmation : public FormsSelection {
public:
    using FormsSelection::FormsSelection;

    // The source lines (their record numbers) of the printed forms, in print order.
    void setOrderedForms(std::vector<uint32_t> sourceLines) { ordered_ = std::move(sourceLines); }

    void setFormsAccount() override {}
    void setFormsView() override {}
    std::unique_ptr<TCritType> setupTCrit() override { return nullptr; }
    void setupFormsTableData() override;
    QString countAndTotalText() const override { return {}; }
    bool okEnabled() const override { return true; }

    // Marks the ticked forms to be printed and the others not, in one store transaction; false (with
    // nothing changed and the user told) when it could not be committed.
    bool reprintForms();

private:
    std::vector<uint32_t> ordered_;
};

// The name of a printed form's kind ("Invoice", "Credit Memo" ...); empty for other views.
QString PrintedFormKindName(int16_t view);
