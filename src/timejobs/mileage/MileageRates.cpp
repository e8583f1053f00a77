/*
 * Mileage rates live as display text in the working rows and as quantities in the store; the code
 * here converts between the two and finds the rate for a day. load() turns records into text,
 * edits change only that text, and save() parses it again before it deletes and rewrites the
 * records inside one transaction. Typed rates are parsed by ParseMileageRate() and shown by
 * MileageRateText(), so a change to the accepted or shown form belongs there. The lookup and
 * load() sort alike, by date descending and then by record number ascending.
 */
#include "timejobs/mileage/MileageRates.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "core/values/DateExt.h"
#include "core/values/DateText.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "users/TFVeravorAvida.h"

#include <algorithm>

namespace {

store::Context* contextOf(store::TFCoreDataAccess& c) {
    return c.managedObjectContext();
}

QChar decimalChar() {
    return QLatin1Char(TFGetSystemMets()->decimalChar());
}

std::optional<DateType> readDate(const QString& text) {
    DateType date;
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty() || !StringToDate(date, bytes.constData(), false) || !LegalDate(date, false))
        return std::nullopt;
    return date;
}

// Three decimals of a decimal number, rounded half away from zero.
QString threeDecimals(const DecimalNumber& n) {
    // The fraction is padded to three digits: 1005 thousandths become "1", the separator and
    // "005". Without the padding the same value would read as 1.5.
    bool negative = false;
    const uint64_t thousandths = DecimalScaled(n, 3, &negative);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(thousandths / 1000) +
           decimalChar() + QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

uint64_t DecimalScaled(const DecimalNumber& n, int places, bool* negative) {
    if (negative)
        *negative = false;
    if (n.IsNaN())
        return 0;
    // The value in units of 10^-places: mantissa x 10^(exponent + places).
    uint64_t scaled = n.mantissa;
    // A positive shift appends zeros and a negative one drops digits. With three places, 0.65549
    // is mantissa 65549 and exponent -5, so the shift is -2.
    int shift = n.exponent + places;
    // The value stops growing past the range of the mantissa.
    for (; shift > 0 && scaled <= UINT64_MAX / 10; --shift)
        scaled *= 10;
    bool roundUp = false;
    for (; shift < 0; ++shift) {
        // Only the last step, which removes the first digit past the kept places, decides the
        // rounding. 65549 goes to 6554 and then 655 with a 4 dropped, so the result is 655;
        // rounding at each step would have given 656.
        roundUp = shift == -1 && scaled % 10 >= 5;
        scaled /= 10;
    }
    if (roundUp)
        ++scaled;
    if (negative)
        *negative = n.negative && scaled != 0;
    return scaled;
}

BalType GetRateForDate(store::TFCoreDataAccess& connection, DateType date) {
    BalType none;
    none.Compose(0, 0, kBalQty);
    store::Context* context = contextOf(connection);
    if (!context || !LegalDate(date, false))
        return none;
    store::FetchRequest request(
        cMileageRatesTableID,
        store::Predicate::format(QStringLiteral("date <= %@"), {RecordEntity::DayValue(date)}));
    // Newest first with a limit of one picks the latest rate that has started. The record number
    // settles equal dates, and MileageList::readRates() must use the same order for lists to agree
    // with this lookup.
    request.sort = {{QStringLiteral("date"), false, {}}, {QStringLiteral("recNum"), true, {}}};
    request.limit = 1;
    const auto found = context->fetch(request);
    if (found.empty())
        return none;
    MileageRate rate;
    Entity2Object(*found.front(), rate);
    return Bal2Qnty(rate.rate);
}

bool DeleteAllRateRecords(store::TFCoreDataAccess& connection) {
    return !DBDeleteRecords(connection, cMileageRatesTableID, store::Predicate()).isSet();
}

bool WriteRateRecord(store::TFCoreDataAccess& connection, int32_t recNum, const MileageRate& rate) {
    // The caller's rate is const, so the number is set on a copy. Numbers of 0 or below are
    // refused before the write, which also keeps the cast to unsigned in range.
    MileageRate record = rate;
    record.recNum = recNum;
    return recNum > 0 && DBWriteRecord(connection, cMileageRatesTableID, uint32_t(recNum), record,
                                       QStringLiteral("recNum")) == 1;
}

QString MileageRateText(const BalType& rate) {
    return threeDecimals(rate.asNSDecimalNumber());
}

std::optional<BalType> ParseMileageRate(const QString& text, bool warn) {
    // The check and the conversion share this copy, so the caller's text stays as typed.
    QString normal = text;
    long error = 0;
    if (!LegalAmount(normal, kAmtFiveDecimals | kAmtQuantity | kAmtNoAutoDecimal, warn, &error))
        return std::nullopt;
    return NSString2Qnty(normal, false);
}

QString NormaliseMileageRateText(const QString& text) {
    const std::optional<BalType> rate = ParseMileageRate(text, false);
    // Text that cannot be parsed comes back unchanged, so firstIllegalRate() can still find it
    // later.
    return rate ? MileageRateText(*rate) : text;
}

int32_t NextMileageRateRecNum() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // Without an open document the result is 0, which save() takes as a failure and which ends its
    // transaction unsuccessfully.
    return doc ? doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey) : 0;
}

// ---- The working copy -------------------------------------------------------------------------------------

void MileageRatesTable::load(store::TFCoreDataAccess& connection) {
    // The rows, the remembered selection and the rejection flag are reset before the store is
    // asked for, so a connection without a context leaves an empty table.
    m_rows.clear();
    m_prevRow = 0;
    m_rejected = false;
    store::Context* context = contextOf(connection);
    if (!context)
        return;
    store::FetchRequest request(cMileageRatesTableID);
    request.sort = {{QStringLiteral("date"), false, {}}, {QStringLiteral("recNum"), true, {}}};
    for (const store::ObjectPtr& object : context->fetch(request)) {
        MileageRate rate;
        Entity2Object(*object, rate);
        m_rows.push_back({DateToNSString(DateExt::dateType(rate.date)), MileageRateText(rate.rate)});
    }
}

void MileageRatesTable::addRate() {
    m_rows.insert(m_rows.begin(),
                  MileageRateRow{DateToNSString(GetSystemDate()),
                                 QStringLiteral("0") + decimalChar() + QStringLiteral("000")});
}

void MileageRatesTable::removeRow(int row) {
    if (row >= 0 && row < rowCount())
        m_rows.erase(m_rows.begin() + row);
}

bool MileageRatesTable::setCell(int row, int column, const QString& text) {
    // The flag describes the latest call only, so an empty text or a row out of range also clears
    // an earlier rejection.
    m_rejected = false;
    if (row < 0 || row >= rowCount() || text.trimmed().isEmpty())
        return true;
    if (column == kDateColumn) {
        const std::optional<DateType> date = readDate(text);
        if (!date) {
            TFWarnMsg(AppServices::localizedString(QStringLiteral("Invalid date")));
            m_rejected = true;
            return false;
        }
        m_rows[size_t(row)].date = DateToNSString(*date);
        return true;
    }
    if (!ParseMileageRate(text, true)) {
        m_rejected = true;
        return false;
    }
    // The text is kept as typed apart from outer spaces; selectionChanged() gives it three
    // decimals once the user leaves the row.
    m_rows[size_t(row)].rate = text.trimmed();
    return true;
}

void MileageRatesTable::selectionChanged(int row) {
    if (row == m_prevRow)
        return;
    // The remembered row may have been removed since, or may be -1 for no selection, so it is
    // checked against the current rows.
    if (m_prevRow >= 0 && m_prevRow < rowCount()) {
        QString& rate = m_rows[size_t(m_prevRow)].rate;
        rate = NormaliseMileageRateText(rate);
    }
    m_prevRow = row;
}

void MileageRatesTable::sortByDate(bool ascending) {
    auto key = [](const MileageRateRow& r) {
        const std::optional<DateType> d = readDate(r.date);
        // A date that cannot be read gets the key 0, so the comparison still has a consistent
        // order to work with.
        return d ? Date2JDate(*d) : 0;
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const MileageRateRow& a, const MileageRateRow& b) {
        return ascending ? key(a) < key(b) : key(a) > key(b);
    });
}

void MileageRatesTable::sortByText(int column, bool ascending) {
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const MileageRateRow& a, const MileageRateRow& b) {
        // This compares characters, not values: "10.000" comes before "9.000" when ascending.
        const QString& x = column == kDateColumn ? a.date : a.rate;
        const QString& y = column == kDateColumn ? b.date : b.rate;
        return ascending ? x < y : y < x;
    });
}

int MileageRatesTable::firstIllegalRate() const {
    for (int r = 0; r < rowCount(); ++r) {
        const QString& rate = m_rows[size_t(r)].rate;
        if (!rate.isEmpty() && !ParseMileageRate(rate, false))
            return r;
    }
    return -1;
}

bool MileageRatesTable::save(store::TFCoreDataAccess& connection,
                             const std::function<int32_t()>& nextRecNum) {
    // Sorting comes first so that an index from firstIllegalRate() fits the order the rows are
    // left in, and so that numbers are handed out newest first. The sort is stable, so rows with
    // equal dates keep their order.
    sortByDate(false);
    if (firstIllegalRate() >= 0)
        return false;
    store::BeginTransaction(connection);
    bool ok = DeleteAllRateRecords(connection);
    for (const MileageRateRow& row : m_rows) {
        if (!ok)
            break;
        MileageRate rate;
        const std::optional<DateType> date = readDate(row.date);
        const std::optional<BalType> amount = ParseMileageRate(row.rate, false);
        rate.date = date ? date->ToNormalizedNSDate() : QDateTime();
        if (amount) {
            rate.rate = *amount;
        } else {
            // firstIllegalRate() lets an empty rate pass, so a row without a rate is stored as
            // zero instead of stopping the save.
            rate.rate.Compose(0, 0, kBalQty);
        }
        const int32_t recNum = nextRecNum ? nextRecNum() : 0;
        // An unreadable date, a missing number or a failed write clears `ok`; the loop then stops
        // and the transaction, which includes the deletion, is closed as failed.
        ok = date && recNum > 0 && WriteRateRecord(connection, recNum, rate);
    }
    const store::Error closed = store::EndTransaction(connection, ok);
    return ok && !closed.isSet();
}
