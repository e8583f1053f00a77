#pragma once

// Customer statements: which customers (or jobs) get one, the lines before and inside the period found
// in one search of the receivables account, the balance forward, the aging of the open balances with the
// credits applied oldest first, the filters that suppress a statement, and the statement's table of lines
// (balance forward, job headings, one line per transaction, the closing amount due). The statement style
// is the form style of kind 4; its print and e-mail runs are in StatementRun.h. Main thread only.

#include "sales/statements/Statements.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/TransIO.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TEditType;
class TFBitMap;

struct AgeDates {
    std::array<DateType, 5> d{};
};
// Balance forward, unapplied credits, amount due, then current, 1-30, 31-60, 61-90 and over 90.
inline constexpr DollarType kStmtZero(0, 0, true);
struct AgeBals {
    BalType balFwd = kStmtZero;
    BalType credits = kStmtZero;
    BalType amountDue = kStmtZero;
    std::array<BalType, 5> period{kStmtZero, kStmtZero, kStmtZero, kStmtZero, kStmtZero};
};

// One found receivables line: only the fields the statements read of it (a whole line is some ninety
// fields, and a run holds every line of the account). Its texts are read with its transaction, for the
// statements that print.
struct StmtLine {
    StmtLine() = default;
    StmtLine(uint32_t number, const Target& found);
    // The fields the dated open balance reads, on a line that starts from `base`.
    Target openBalanceLine(const Target& base) const;

    uint32_t recNum = 0;
    int32_t master = 0;
    int16_t name = 0;
    int16_t view = 0;
    DateType date;
    DateType dueDate;
    DateType latestLinkDate;
    // The line's aging date from its due date, and from its date (the company's aging preference).
    DateType agingByDue;
    DateType agingByDate;
    BalType amount = DollarType();
    BalType openBalance;
    bool paid = false;
    bool isDiscount = false;
    bool isSource = false;
};
using StmtLineList = std::vector<StmtLine>;

struct TxLists {
    // None for open-transaction statements.
    std::optional<StmtLineList> oldList;
    StmtLineList newList;
    bool sorted = false;
};

// One statement's working record, reused for every customer of a run.
struct StmtPrintInfo {
    bool fixedLayout = false;
    uint16_t printJob = 0xFFFF;
    int32_t done = 0;
    DateType statementDate;
    DateType dayBefore;
    int16_t customer = 0;
    AgeDates ageDates;
    const StmtLineList* oldList = nullptr;
    const StmtLineList* newList = nullptr;
    AgeBals bals;
    BalType runningBalance = kStmtZero;
    bool noZeroBalance = false;
    bool showDetails = false;
    bool openTransactions = false;
    bool printDueDates = false;
};

// The names that qualify, in list order or by postal code (equal codes keep list order).
class StatementCustJobIter {
public:
    explicit StatementCustJobIter(const StmtEdit& edit);
    bool First(int16_t* recNum);
    bool Next(int16_t* recNum);
    // Qualifying names; the position does not move.
    int32_t GetItemCount() const;
    const std::vector<int16_t>& names() const { return m_custRecNumArray; }

private:
    bool qualifies(int16_t recNum) const;
    StmtEdit m_edit;
    std::shared_ptr<TFBitMap> m_hBitMap;
    std::vector<int16_t> m_custRecNumArray;
    size_t m_curIndex = 0;
};

class OldAndNewTxLists {
public:
    explicit OldAndNewTxLists(DateType lowDate) : m_lowDate(lowDate) {}
    TxLists* find(int16_t name);
    TxLists& add(int16_t name, bool withOld);
    // Keeps a found line for its name's lists and, unless exact, each ancestor's.
    void distribute(uint32_t recNum, const Target& line, bool exactName);
    // Moves the kept lines into their lists, each list's in the order they were found: once the search
    // has ended (a search hands on its lines one customer after another in no order, and a list's end
    // that waited for a thousand others is out of the cache).
    void settle();
    void close() {
        m_TxListsMap.clear();
        m_byName.clear();
        m_slots.clear();
        m_counts.clear();
    }
    DateType lowDate() const { return m_lowDate; }

private:
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    struct Entry {
        TxLists lists;
        // Where the list of old lines and that of new lines stand in m_slots.
        uint32_t oldSlot = kNoSlot;
        uint32_t newSlot = kNoSlot;
    };
    Entry* entry(int16_t name);
    int16_t parent(int16_t name);
    std::unordered_map<int16_t, Entry> m_TxListsMap;
    // The same lists by name record number (every line asks for its name's and its ancestors').
    std::vector<Entry*> m_byName;
    // Every list, and how many kept lines go to each.
    std::vector<StmtLineList*> m_slots;
    std::vector<uint32_t> m_counts;
    // The lines found, and per list a line goes to (in the order found) the list's slot and the line.
    std::deque<StmtLine> m_found;
    std::vector<std::pair<uint32_t, uint32_t>> m_places;
    // Each name's parent, learnt once (-1 not yet).
    std::vector<int16_t> m_parents;
    DateType m_lowDate;
};

// ---- Aging
void InitAgeDates(DateType base, AgeDates* dates);
int DateToAgePeriod(DateType date, const AgeDates& dates);
void ClearAgeBals(AgeBals* bals);
void AddTxToAgeBals(DateType agingDate, BalType amount, AgeBals* bals, const AgeDates& dates);
void ApplyCredits(AgeBals* bals);

// One line of a statement's table.
struct StatementRow {
    int kind = 3; // 0 balance forward, 1 blank before a job, 2 job heading, 3 transaction, 4 amount due
    QString date, description, item, quantity, rate, amount, balance;
};

// The widths of a table's columns from their weights and largest widths: each its share of the table
// (equal shares when the weights sum to zero) up to its largest width, then what is left handed out from
// the first column on.
std::vector<int32_t> StatementColumnWidths(const std::vector<int32_t>& weights,
                                           const std::vector<int32_t>& largest, int32_t table);

// A string of at most `bytes` bytes of UTF-8, cut at a character boundary.
QString CutUtf8(const QString& text, int bytes);

class CStatementStyle : public FormStyle {
public:
    CStatementStyle();
    ~CStatementStyle() override;

    int16_t m_GetTitleID() const override { return 55; }
    int16_t m_GetDocType() const override { return 4; }
    void m_GetDefaults() override;
    void m_CustomStyleToStyle(const CustomStyle& record) override;
    void m_StyleToCustomStyle(CustomStyle& record, const QString& name) const override;
    void SetShowAging(bool on);
    bool GetShowAging() const { return field(21).print != 0; }
    static QString GetTxTypeString(int16_t view, bool isDiscount);

    // ---- Selection and aging
    bool PreparePrintStatements(StmtEdit& edit);
    bool CalcAgingBals(StmtPrintInfo& info);
    bool ApplyAdditionalFilters(const StmtEdit& edit, const StmtPrintInfo& info);
    void CalcDueDate(const StmtPrintInfo& info, DateType& due);
    // Writes the billed and due dates of the statements' charges that have none, in one store transaction.
    struct ChargeDates {
        DateType billed, due;
        std::vector<uint32_t> charges;
    };
    static bool UpdateTxDates(const std::vector<ChargeDates>& statements);
    ChargeDates ChargesOf(const StmtPrintInfo& info);
    // Orders the lines by full name, date and record number.
    void SortNewList(TxLists& lists);

    // ---- The printed statement
    // Header values by field (0-28); empty text for none.
    std::array<QString, 29> HeaderValues(const StmtPrintInfo& info);
    std::vector<StatementRow> TableRows(StmtPrintInfo& info);
    QString Description(const StmtLine& line, const TEditType& edit, const StmtPrintInfo& info);

    StatementCustJobIter* mCustIter() const { return mCustIter_.get(); }
    OldAndNewTxLists* mCustLists() const { return mCustLists_.get(); }
    TFConnection& connection() const { return *connection_; }
    int16_t mResID = 13203;
    int16_t mSubDoc = 3;
    int16_t mLineKind = 3;

private:
    BalType openValue(const StmtLine& l, const StmtPrintInfo& info) const;
    BalType datedOpen(const StmtLine& l, DateType date) const;
    // The line as its transaction (read into the edit) holds it.
    const Target* ownLine(const StmtLine& line, const TEditType& edit);
    Target ownRead_;
    std::shared_ptr<TFConnection> connection_;
    std::unique_ptr<StatementCustJobIter> mCustIter_;
    std::unique_ptr<OldAndNewTxLists> mCustLists_;
    std::unordered_map<int16_t, QString> fullNames_;
    // The line a dated open balance reads starts from this one (the fields it does not hold).
    Target openBase_;
    const QString& fullName(int16_t name);
};

// The line's open balance; a zero open balance of an unpaid line is its amount.
BalType StatementOpenTargetBalance(const StmtLine& line);
// On: the run's search reads only the line fields the statements read; off (a check), its narrow read's
// own set.
bool& StatementReadsDeclared();

FormStyle* StatementStyleProc();
