#pragma once

// The company's mileage rates: one table of rates, each with the first day it applies, for all vehicles
// alike. The rate of a trip is the one in effect on its end date. `MileageRatesTable` is the working copy
// the Mileage Rates window edits: nothing reaches the store until it is saved, and saving replaces the
// whole table.

#include "core/base/DateType.h"
#include "core/values/BalDecimal.h"
#include "core/values/BalType.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The rate in effect on the date: of the rates with the latest date not after it, the one with the lowest
// record number (the one saving wrote first); zero when none applies.
BalType GetRateForDate(store::TFCoreDataAccess& connection, DateType date);
// Deletes every rate; false when the store refused.
bool DeleteAllRateRecords(store::TFCoreDataAccess& connection);
// Writes the rate under its record number (an existing rate of that number is replaced); true when written.
bool WriteRateRecord(store::TFCoreDataAccess& connection, int32_t recNum, const MileageRate& rate);

// The magnitude of a decimal number in units of 10^-places, rounded half away from zero; its sign apart.
uint64_t DecimalScaled(const DecimalNumber& n, int places, bool* negative);

// A rate shown with exactly three decimals and the system's decimal separator, rounded half up in decimal
// arithmetic.
QString MileageRateText(const BalType& rate);
// Typed rate text with three decimals (spaces and thousands separators dropped); the text as it was when
// it is not an amount.
QString NormaliseMileageRateText(const QString& text);
// The rate of a typed text, as a quantity; none when the text is not an acceptable amount (warns when
// asked to).
std::optional<BalType> ParseMileageRate(const QString& text, bool warn);

struct MileageRateRow {
    QString date; // the short date text
    QString rate;
};

class MileageRatesTable {
public:
    enum Column { kDateColumn = 0, kRateColumn = 1 };

    // Fills the rows from the store, newest first.
    void load(store::TFCoreDataAccess& connection);
    const std::vector<MileageRateRow>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }

    // A new first row: today and "0.000".
    void addRate();
    void removeRow(int row);
    // Takes a typed cell: an empty text leaves the cell; a date that is not one says "Invalid date" and a
    // rate that is not an amount warns, and both are refused (the cell keeps its text). False when refused.
    bool setCell(int row, int column, const QString& text);
    bool lastEditRejected() const { return m_rejected; }
    // The selection moved: the rate of the row left is shown with three decimals. -1: nothing selected.
    void selectionChanged(int row);
    int previousRow() const { return m_prevRow; }
    // Sorts by the dates read as dates.
    void sortByDate(bool ascending);
    // Sorts by the texts of the column (the rate column's header).
    void sortByText(int column, bool ascending);
    // The first row, newest first after sorting, whose rate is not an amount; -1 when every one is.
    int firstIllegalRate() const;
    // Sorts newest first and replaces every stored rate with the rows, in one store transaction; false
    // (nothing changed) when a rate is not an amount or the store refused. `nextRecNum` gives the record
    // numbers (0: none to be had).
    bool save(store::TFCoreDataAccess& connection, const std::function<int32_t()>& nextRecNum);

private:
    std::vector<MileageRateRow> m_rows;
    int m_prevRow = 0;
    bool m_rejected = false;
};

// The record numbers of rates come from the document's general pool.
int32_t NextMileageRateRecNum();
