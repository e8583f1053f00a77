#pragma once

// Assessing finance charges: for one receivables account, every customer (and job) with overdue open
// balances, the interest each owes from the finance-charge preferences, and the recording of one
// finance-charge invoice per ticked customer. The window (form 11800, FinChrgForm) shows the rows of this
// model and sends it the user's ticks and typed charges. Three live transaction lists keep the rows
// current while the window is open: the overdue lines, the finance-charge lines (each customer's last
// finance charge) and the unapplied payments and credits.
//
// The charge of one overdue line of balance B, aged from its due date (or transaction date) or from the
// customer's last finance charge when that is later, N days before the assessment date:
//   P1 = B x N, P2 = P1 x rate % (both rounded to cents), P3 = P2 / 365 (five decimals, half up),
//   charge = P3 rounded to cents half up.
// A negative N (an assessment dated before a recorded finance charge) gives no charge, and its row
// cannot be assessed.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TxList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class FormStyle;

inline constexpr int16_t kFinChrgForm = 11800;
inline constexpr int16_t kFinChrgLock = 267;
inline constexpr int16_t kFinChrgWindowKind = 20;
inline constexpr int16_t kFinChrgItemSpecial = 5;
inline constexpr int16_t kFinChrgTexts = 9550;

// The preferences a charge is computed from.
struct FinChrgTerms {
    BalType rate;    // annual, a percentage
    BalType minimum; // money
    uint16_t graceDays = 0;
    bool chargeOnCharges = false;
    bool ageFromTransaction = false;
    static FinChrgTerms fromPrefs();
};

// One overdue line's piece of the charge in cents; none when the day count is negative.
std::optional<int64_t> FinChrgPieceCents(int64_t balanceCents, int32_t days, const FinChrgTerms& terms);

struct FinChrgRow {
    bool assess = false;
    DateType lastCharge; // zero: none
    int16_t customer = 0;
    BalType overdue = DollarType(0, 0, true);
    BalType charge = DollarType(0, 0, true);  // computed
    BalType entered = DollarType(0, 0, true); // typed
    bool enteredByHand = false;
    bool noCharge = false; // a line aged after the assessment date
};

// One line of the overdue list with the values its row was charged with.
struct FinChrgOverdue {
    uint32_t targRecNum = 0;
    uint32_t master = 0;
    int16_t customer = 0;
    BalType open;
    DateType ageDate;
};

class FinChrgModel {
public:
    FinChrgModel(TFConnection& connection, int16_t account, DateType date);
    ~FinChrgModel();
    FinChrgModel(const FinChrgModel&) = delete;
    FinChrgModel& operator=(const FinChrgModel&) = delete;

    // Builds the rows from the store (at start, after a change of account or date, after preference and
    // list changes). False when a list could not be made; the rows are then empty.
    bool Build();
    // Drops the rows and the lists (a failed rebuild).
    void Clear();
    void SetAccount(int16_t account) { m_account = account; }
    void SetDate(DateType date) { m_date = date; }
    int16_t Account() const { return m_account; }
    DateType Date() const { return m_date; }
    bool print = false;

    const std::vector<FinChrgRow>& Rows() const { return m_rows; }
    const std::vector<FinChrgOverdue>& Overdue() const { return m_overdue; }
    // The row of the customer; none when it has none.
    std::optional<size_t> Row(int16_t customer) const;
    // What the row shows and would assess; empty when not assessed.
    BalType Shown(size_t row) const;
    // The customer text of a row: two spaces per sub-level, "*" for unapplied payments or credits, the name.
    QString Text(size_t row) const;
    int32_t Credits(int16_t customer) const;
    // Whether the rows still follow the names list's order (after a change of a name); the order is then
    // taken as it is now.
    bool RowsInNameOrder();

    // The grid's edits. A tick shows the computed (or minimum) charge again; an untick empties it. A typed
    // charge ticks the row and holds until the row is recomputed; an emptied one unticks it. A row that
    // cannot be charged stays unticked.
    void SetAssess(size_t row, bool on);
    void SetEnteredCharge(size_t row, std::optional<BalType> charge);
    void MarkAll(bool on);
    bool AnyAssessed() const;
    // Recomputes one row from its overdue lines (the typed charge is dropped).
    void RecalcCharge(size_t row);
    // The terms the rows were computed with; RecalcAll takes the current ones and recomputes every row.
    const FinChrgTerms& Terms() const { return m_terms; }
    void RecalcAll();

    // Records one finance-charge invoice per assessed row in one store transaction: all or nothing. On
    // failure nothing is stored, the finance-charge number is as before and `failedCustomer` names the
    // customer whose invoice failed (0 when the commit failed). Answers 0 when recorded (or nothing to
    // record), 3 on failure.
    int16_t Record(int16_t* failedCustomer = nullptr);

    // Told after a live list changed the rows; `rebuild` when a list asks to be built again (the owner
    // rebuilds later, outside the notice).
    std::function<void(bool rebuild)> rowsChanged;
    // Set while invoices are recorded: the lists' notices are ignored.
    bool busy = false;

    // The live lists' notices (42 added, 43 removed, 44 changed, 45 read while built, 41 build again).
    int32_t OverdueNotice(int16_t message, const TxUpdate* notice, int32_t recNum);
    int32_t ChargeDateNotice(int16_t message, const TxUpdate* notice);
    int32_t CreditNotice(int16_t message, const TxUpdate* notice);
    // The customer's latest finance charge on the account, the lines of `excludedMaster` not counted.
    DateType FindMostRecentFC(int16_t customer, uint32_t excludedMaster);
    // The overdue line's row: emptied rows go with their emptied parents, a row above its jobs stays.
    void RemoveParents(size_t row);

private:
    bool buildChargeDates();
    bool buildOverdue();
    bool buildCredits();
    size_t addCustomerRows(int16_t customer);
    size_t insertRow(int16_t customer, bool assess);
    void modCustCharge(FinChrgRow& row, BalType amount, DateType ageDate);
    bool recordCustomer(size_t row, const std::vector<const FinChrgOverdue*>& lines,
                        const std::shared_ptr<FormStyle>& style);
    std::optional<FinChrgOverdue> overdueLine(const Target& line, int32_t recNum) const;
    void enterOverdue(const FinChrgOverdue& line);
    void leaveOverdue(int32_t recNum);
    void countCredit(const Target* line, int32_t step);
    void changed(bool rebuild);
    // A change after the build that the rows follow (42 to 44 with their lines); 41 asks the owner to
    // build again.
    bool followsLive(int16_t message, const TxUpdate* notice);

    TFConnection& m_connection;
    int16_t m_account;
    DateType m_date;
    FinChrgTerms m_terms;
    std::vector<FinChrgRow> m_rows;
    std::vector<FinChrgOverdue> m_overdue;
    std::unordered_map<int16_t, DateType> m_lastCharges;
    std::unordered_map<int16_t, int32_t> m_credits;
    std::unordered_map<int16_t, int32_t> m_position; // display order of the names list
    std::unique_ptr<TxList> m_chargeList;
    std::unique_ptr<TxList> m_overdueList;
    std::unique_ptr<TxList> m_creditList;
    bool m_building = false;
    std::vector<FinChrgOverdue>* m_found = nullptr; // the overdue lines read while building
};

// The notify procedures of the three lists (their reference is the model).
int32_t FinChrgOverdueBalTxListProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value);
int32_t FinChrgFCDateTxListProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value);
int32_t FinChrgUnAppTxListProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value);

// The finance-charge item (special item 5); 0 when the company has none (finance charges are then not
// set up).
int16_t FinChrgItem();

// The finance-charge invoice's number: string 9550/1 and the next `finChrgDocNum`; and the step to the
// next number (65535 is followed by 1).
QString FinChrgNextDocText();
void FinChrgGetNextDoc(TEditType& edit);
void FinChrgIncDoc();

// The collections report of one customer asked from the window: the customer, the receivables account,
// the assessment date less the grace days, and whether finance charges count as overdue. The report
// engine fills the hook; until it has, the window's report button is off.
struct FinChrgReportAsk {
    int16_t customer = 0;
    int16_t account = 0;
    DateType through;
    bool chargeOnCharges = false;
};
struct FinChrgReportServices {
    std::function<bool()> available;
    std::function<void(const FinChrgReportAsk&)> show;
};
FinChrgReportServices& FinChrgReportHooks();
// What the report of the row's customer asks.
FinChrgReportAsk FinChrgReportRequest(const FinChrgModel& model, size_t row);

// Tests: records an invoice in place of the engine (answers as RecordTrans).
std::function<int32_t(TFConnection&, TEditType&)>& FinChrgRecordForTesting();

// Module start: the numbering hooks of the transaction engine.
void FinChrgInitMod();
