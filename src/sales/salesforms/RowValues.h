#pragma once

// Values of a typed row read (store::fetchRows) as the line fields read them: for the lists that read a
// few columns of many lines instead of whole lines.

#include "records/RecordBase.h"
#include "records/RecordEntity.h"
#include "store/FetchedRow.h"
#include "transactions/engine/TransRecordConvert.h"

// An amount; none is what a line reads for none.
inline BalType RowMoney(const store::FetchedRow& row, int column) {
    return DecimalToBal(row.isNull(column) ? store::Decimal() : row.decimal(column), kBalDollar);
}

inline DateType RowDay(const store::FetchedRow& row, int column) {
    return row.isNull(column) ? NullDate() : RecordEntity::DayFromStoreSeconds(row.real(column));
}

// A text; none is the empty text.
inline QString RowText(const store::FetchedRow& row, int column) {
    const QString text = row.isNull(column) ? QString() : row.text(column);
    return text.isEmpty() ? EmptyText() : text;
}
