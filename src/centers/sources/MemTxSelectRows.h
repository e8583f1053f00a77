#pragma once

// The rows of the window that asks which due memorized transactions to enter at company open: one per
// single transaction and one per member of a due group (with the group's date and frequency), every
// row ticked; and the record numbers of the ticked rows in the order shown.

#include "store/Object.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace centers {

struct MemTxSelectRow {
    bool mark = true;
    QString name;
    QString type;
    QString account; // empty when the account is not found
    QString amount;
    QString date;
    QString freq;
    int32_t index = 0; // the record number
    QDateTime nextDate;
};

// The frequency's text; empty for values without one.
QString Freq2FreqString(int freq);
// The stored amount text without the currency symbol; a minus sign stays.
QString MemTxAmountText(const QString& amount, const QString& currencySymbol);

// The account's full number and name by record number; empty when none is found.
using AccountPathName = std::function<QString(int16_t recNum)>;
std::vector<MemTxSelectRow> MemTxSelectionRows(const std::vector<store::ObjectPtr>& candidates,
                                               const AccountPathName& accountName,
                                               const QString& currencySymbol);
// The full name of a memorized transaction: its group's name, ":" and its own.
QString MemTxPathName(const store::ObjectPtr& entry);

// The text of a row's column ("name", "type", "account", "amount", "date", "freq").
QString MemTxRowText(const MemTxSelectRow& row, const QString& key);
// Sorts rows by a column key ("mark", "name", "type", "account", "amount", "date", "freq").
void SortMemTxRows(std::vector<MemTxSelectRow>& rows, const QString& key, bool ascending);
std::vector<int32_t> MarkedMemTx(const std::vector<MemTxSelectRow>& rows);

} // namespace centers
