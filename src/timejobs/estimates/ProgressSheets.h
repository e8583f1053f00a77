#pragma once

// What the progress-invoicing sheets show and change: a customer:job's estimates that are not fully
// invoiced, the transfer percentage as the user typed it, and the table of estimate lines in which the
// user says how much of each line to invoice now. Only the transaction handed in is changed, at OK.

#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <vector>

class Target;
class TransType;
namespace store {
class TFCoreDataAccess;
}

// ---- Available estimates

struct AvailableEstimateRow {
    QString date;
    uint32_t dateWord = 0; // orders like the dates
    QString num;
    QString name;
    BalType amount;
    uint32_t master = 0;
};
// The customer:job's active estimates that are not fully invoiced, oldest first.
std::vector<AvailableEstimateRow> AvailableEstimateRows(store::TFCoreDataAccess& connection,
                                                        int16_t customer);

// ---- Transfer options

enum class TransferPercent { Ok, NotANumber, NotPositive, AboveHundred };
// The typed percentage in the user's separators ("1,234" is 1234); a trailing "%" is allowed.
TransferPercent ReadTransferPercent(const QString& typed, BalType& percentage);

// ---- Typed figures

// The decimal completion of a typed figure: without "." and with the automatic decimal point the last
// two digits are cents; otherwise whole units get ".00", and "5." or "5.1" get their missing zeros.
QString ProgressAutoDecimal(const QString& text, bool autoDecimal);
// The typed text in the user's separators made plain ("1,234.5" is "1234.5"); false when not a number.
bool ProgressPlainNumber(const QString& typed, QString& plain);

// ---- Item selection

class ProgressItemTable {
public:
    enum Column {
        Item,
        EstQty,
        EstRate,
        EstAmount,
        PriorQty,
        PriorAmount,
        PriorPerc,
        Qty,
        Rate,
        Amount,
        Perc,
        TotalPerc,
        Tax,
        ColumnCount
    };
    struct Row {
        int16_t index = 0;
        QString item;
        BalType estQty;
        BalType estRate;
        BalType estAmount;
        BalType priorQty;
        BalType priorAmount;
        BalType priorPerc;
        BalType qty;
        BalType rate;
        BalType amount;
        BalType perc;
        bool taxable = false;
    };

    // view 4 for an invoice, 24 for an estimate. False when the window must not open: another view, a
    // linked estimate that cannot be read, or No to the question about an estimate changed since.
    bool load(store::TFCoreDataAccess& connection, TransType& trans, int16_t view);

    const std::vector<Row>& rows() const { return rows_; }
    QString text(int row, Column column) const;
    static bool editable(Column column) { return column >= Qty && column <= TotalPerc; }
    // The estimate's number for the title.
    const QString& estimateNumber() const { return estimateNum_; }
    // A typed cell; the figures of the row follow. True when the row now bills more than the estimate
    // holds for it (the entry stands).
    bool edit(int row, Column column, const QString& typed, bool autoDecimal);
    // The rows' amounts with the tax of the taxable ones.
    BalType total() const;
    bool dirty() const { return dirty_; }
    // OK: writes the rows back into the transaction's lines (only when a cell changed).
    void writeBack();

private:
    void readLinks(store::TFCoreDataAccess& connection);
    bool lineTakesRow(store::TFCoreDataAccess& connection, const Target& line) const;
    void addRow(store::TFCoreDataAccess& connection, int16_t index);
    void follow(Row& row, Column typed);

    TransType* trans_ = nullptr;
    int16_t view_ = 0;
    uint32_t estimate_ = 0;
    int32_t estimateModTime_ = 0;
    QString estimateNum_;
    BalType taxRate_;
    std::vector<Row> rows_;
    // Each estimate link: the estimate's line, the invoice's line and the invoice, 18 or 19.
    struct EstimateLink {
        uint32_t estimateLine = 0;
        uint32_t invoiceLine = 0;
        uint32_t invoice = 0;
        int16_t type = 0;
    };
    std::vector<EstimateLink> links_;
    bool dirty_ = false;
};
