#pragma once

// The queue of sales and purchase forms waiting to be printed or e-mailed (invoices, sales receipts,
// credit memos, purchase orders, estimates): the source lines marked `toPrint` (or `toEmail`), narrowed
// to one kind by a named filter, the user's choice, the count and total, removal from the queue, the
// names for mailing labels, and the two runs over the chosen forms: one print job (mode 16) with a page
// map from job pages to forms, and one e-mail per form. The forms themselves are drawn by the sales area
// through MultiFormHooks. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;
using TFConnection = store::TFCoreDataAccess;

enum class FormQueue { Print, Email };

// A kind of the pop-up: its name and the transaction view it keeps (0: every kind).
struct FormKindFilter {
    const char* name;
    int16_t view;
};
const std::array<FormKindFilter, 6>& FormKindFilters();
// The pop-up entry of a view (0 for any other view) and the view of an entry.
int FormKindFilterIndex(int16_t view);
int16_t FormKindFilterView(int index);
// The kind shown in the list ("Invoice" ... "Unknown").
QString ViewNameForPrinting(int16_t view);

// What the sales area does for the runs.
struct MultiFormHooks {
    // Loads the transaction and prints its form into the running job (a counting pass or one page);
    // false when it did not print.
    std::function<bool(const std::shared_ptr<TFConnection>& connection, uint32_t master)> printForm;
    // Makes the transaction's form its own e-mail PDF and hands it to the mail program with the print
    // manager's e-mail fields; false when it was not handed on.
    std::function<bool(const std::shared_ptr<TFConnection>& connection, uint32_t master)> emailForm;
};
MultiFormHooks& multiFormHooks();

struct QueuedForm {
    uint32_t recNum = 0; // the source line
    uint32_t master = 0;
    int16_t view = 0;
    int16_t name = 0;
    DateType date;
    QString document;
    BalType amount = DollarType();
    bool selected = true;
};

// One page of the job: the row drawn on it.
struct FormPage {
    uint16_t index = 0; // row of the list
    int32_t pageno = 0; // page of the whole job, from 1
};

class MultipleForms {
public:
    MultipleForms(std::shared_ptr<TFConnection> connection, FormQueue queue, int16_t view);
    ~MultipleForms();

    TFConnection& connection() const { return *connection_; }
    FormQueue queue() const { return queue_; }
    // The kind: selects its pop-up entry and every row.
    void setFormTypeView(int16_t view);
    void setFilterIndex(int index);
    int filterIndex() const { return filter_; }

    const std::vector<QueuedForm>& rows() const { return rows_; }
    void setSelected(size_t row, bool on);
    void selectAll();
    void selectNone();
    int32_t selectedCount() const;
    // "The 3 selected forms total: 1,250.00" with two or more selected (credit memos by their absolute
    // value), else empty.
    QString totalText() const;
    bool okEnabled() const { return selectedCount() > 0; }
    // Reads the queue again, keeping the choice of the rows still listed.
    void refetch();

    // Removes the selected forms from the queue in one store transaction; false when that could not be
    // stored (nothing changed).
    bool removeSelected();
    // A save of the company file: merged; the list is read again when it only updated source lines.
    // Another user's replayed commit and the window's own running job are left alone.
    bool contextDidSave(const store::SaveNotice& notice);

    // The names of the selected forms, each once, ascending.
    std::vector<int16_t> selectedNames() const;

    // ---- Printing (mode 16) ---------------------------------------------------------------------------
    // Prints the selected forms in one job; after a job that went to a printer runs the confirmation.
    // A cancelled, failed, previewed or saved job commits nothing done during it.
    bool printForms(QObject* window = nullptr);
    // One pass of the job: the counting pass makes the page map; a drawing pass draws only the form of
    // the current page.
    void printSelectedForms();
    const std::vector<FormPage>& pageTable() const { return mFormPageTable; }
    void setPageTable(std::vector<FormPage> table) { mFormPageTable = std::move(table); }
    // Whether the row is drawn on job page `page` (from 0); sets the page within its form.
    bool getPageNumberForForm(size_t row, int32_t page) const;
    bool printing() const { return transactionOpen_; }

    // ---- E-mail -------------------------------------------------------------------------------------------
    // The address a form goes to: the one-time address of its name, else the name's stored one.
    QString emailAddress(int16_t name) const;
    QString storedEmailAddress(int16_t name) const;
    void setOneTimeEmailAddress(int16_t name, const QString& address);
    // Stores the address with the name (and drops its one-time address); false when not stored.
    bool storeEmailAddress(int16_t name, const QString& address);
    bool blankEmailAddresses() const;

    struct EmailOutcome {
        int32_t sent = 0;
        bool cancelled = false;
        QStringList failed; // "Invoice 1002: why"
    };
    // Hands each selected form to the mail program, one mail per form; each form that went out leaves
    // the queue at once (committed); a form that failed stays queued; `cancelled` is asked before each
    // form and stops the run.
    EmailOutcome sendForms(const std::function<bool(int32_t done, int32_t total)>& progress = {});

private:
    void restart();

    std::shared_ptr<TFConnection> connection_;
    FormQueue queue_;
    int filter_ = 0;
    std::vector<QueuedForm> rows_;
    std::vector<FormPage> mFormPageTable;
    std::map<int16_t, QString> oneTime_;
    mutable std::map<int16_t, QString> stored_;
    bool transactionOpen_ = false;
};

// The print confirmation of a mode-16 job (the program shows the window); it marks the forms.
class PrintConfirmation;
using MultiFormConfirmationRunner = std::function<void(PrintConfirmation& confirmation)>;
MultiFormConfirmationRunner& MultiFormConfirmationHook();
