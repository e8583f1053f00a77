/*
 * Holds the rows of the sheet where checks for paid bills get their numbers and dates, and writes
 * them back to the PayBill state. Rows are built from the state, may be sorted and edited as text,
 * and reach the state only through ok(), which reads the dates first. Each sheet row keeps the
 * index of its PayBillRow, so sorting never breaks the link between the two.
 */
#include "purchases/AssignCheckNumbers.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransLists.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int16_t kViewCheck = 3;
// Bill rows with this view get no check row, even when an amount is paid.
constexpr int16_t kViewSkipped = 12;

} // namespace

// Reads month/day/year, with spaces allowed around it, and answers nullopt for anything that is
// not a legal date.
std::optional<DateType> ParseSheetDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    const QString yearText = m.captured(3);
    int year = yearText.toInt();
    // The count of typed digits decides, not the value: one or two digits go through the year
    // window, four are taken as written, and three are refused as ambiguous.
    if (yearText.size() < 3)
        year = WindowedFullYear(year);
    else if (yearText.size() == 3)
        return std::nullopt;
    // QDate rejects days such as 2/30. The year range is tested before the DateType is built,
    // because that takes the year as an offset from 1900: 2024 becomes 124.
    if (!QDate(year, month, day).isValid() || year < kLowDateFullYear || year > kHighDateFullYear)
        return std::nullopt;
    const DateType date(day, month, year - 1900);
    if (!LegalDate(date, false))
        return std::nullopt;
    return date;
}

// Writes the year in full, so ParseSheetDate reads the text back without windowing. An illegal
// date gives an empty text, which ParseSheetDate refuses.
QString SheetDateText(DateType date) {
    if (!LegalDate(date, false))
        return {};
    return QStringLiteral("%1/%2/%3").arg(date.GetMonth()).arg(date.GetDay()).arg(date.GetYear() + 1900);
}

// Has the shape of the question that ok() takes as its callback; true keeps the duplicate.
bool AskKeepDuplicateCheckNumber(const QString& number) {
    return YesNoMsg(GetIndNSString(4900, 23),
                    StringExt::stringFromParamString(GetIndNSString(4900, 24), {number}), QString(), false);
}

AssignCheckNumbersModel::AssignCheckNumbersModel(PayBill& state) : state_(state) {
    state_.userAssignsNumbers = true;
    setupPaymentsTableData();
}

// Rebuilds the sheet from the state and drops whatever was typed. The stored indexes hold only
// while state_.rows keeps its order and size.
void AssignCheckNumbersModel::setupPaymentsTableData() {
    rows_.clear();
    const QString date = SheetDateText(state_.checkDate);
    for (size_t i = 0; i < state_.rows.size(); ++i) {
        const PayBillRow& r = state_.rows[i];
        if (!IsNonZero(r.amtPaid) || r.view == kViewSkipped)
            continue;
        AssignCheckRow row;
        row.index = i;
        row.date = date;
        const Name* n = state_.connection && r.vendor > 0 ? TransName(*state_.connection, r.vendor) : nullptr;
        row.name = n ? n->name : QString();
        // The amount paid is shown with its sign reversed; sortBy has to allow for that.
        row.amount = Money2NSString(BalNegate(r.amtPaid), 0);
        rows_.push_back(std::move(row));
    }
}

void AssignCheckNumbersModel::sortBy(int column, bool ascending) {
    // Compares the leading ASCII digits only: "1234A" counts as 1234, and a text without leading
    // digits as -1, ahead of every number. Stopping at 18 digits keeps the conversion from
    // overflowing.
    const auto number = [](const QString& t) {
        qsizetype digits = 0;
        while (digits < t.size() && digits < 18 && t[digits].isDigit() && t[digits].unicode() < 0x80)
            ++digits;
        return digits > 0 ? t.left(digits).toLongLong() : -1LL;
    };
    const auto compare = [&](const AssignCheckRow& a, const AssignCheckRow& b) {
        switch (column) {
        case 0: {
            const qlonglong x = number(a.num), y = number(b.num);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case 1: {
            const std::optional<DateType> x = ParseSheetDate(a.date), y = ParseSheetDate(b.date);
            if (!x || !y)
                return int(bool(x)) - int(bool(y));
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
        }
        case 2:
            return QString::localeAwareCompare(a.name, b.name);
        default: // the amounts shown: the amounts paid with their sign reversed
            // The operands are swapped because the shown sign is reversed: paid amounts of -20 and
            // -50 show as 20 and 50, and 20 must come first when ascending.
            return BalCompare(state_.rows[b.index].amtPaid, state_.rows[a.index].amtPaid);
        }
    };
    std::sort(rows_.begin(), rows_.end(), [&](const AssignCheckRow& a, const AssignCheckRow& b) {
        const int c = compare(a, b);
        // Ties fall back to the bill order in both directions, which makes the result repeatable
        // although std::sort is not stable.
        return c != 0 ? (ascending ? c < 0 : c > 0) : a.index < b.index;
    });
}

QString AssignCheckNumbersModel::accountName() const {
    const Accnt* a =
        state_.connection && state_.accnt > 0 ? TransAccnt(*state_.connection, state_.accnt) : nullptr;
    return a ? a->name : QString();
}

// A nonzero tag means the user types the numbers, so they start blank; zero fills them in. Either
// way the dates return to the state's check date and typed ones are lost.
void AssignCheckNumbersModel::whoAssignsClicked(int tag) {
    state_.userAssignsNumbers = tag != 0;
    const QString date = SheetDateText(state_.checkDate);
    if (tag != 0) {
        for (AssignCheckRow& r : rows_)
            r.num.clear();
    } else {
        const QString next =
            state_.connection ? GetNextDoc(*state_.connection, state_.accnt, true) : QString();
        // Numbers run on in the present sheet order, so an earlier sort decides who gets which:
        // starting from 1051, three rows get 1051, 1052 and 1053.
        int64_t n = int64_t(ExtractDocumentNum(next));
        for (AssignCheckRow& r : rows_)
            r.num = QString::number(n++);
    }
    for (AssignCheckRow& r : rows_)
        r.date = date;
}

void AssignCheckNumbersModel::setNum(size_t row, const QString& text) {
    if (editable() && row < rows_.size())
        rows_[row].num = text.left(kDocMaxLength);
}

// The text is kept as typed, even when it is no date; ok() is where it gets checked.
void AssignCheckNumbersModel::setDate(size_t row, const QString& text) {
    if (editable() && row < rows_.size())
        rows_[row].date = text;
}

// Checks the dates, copies numbers and dates to the bill rows, then asks about the first duplicate
// number. For BadDate and KeepEditing, row receives the sheet position to return to; it may be
// null. With nothing editable or no rows it answers Done and copies nothing.
AssignCheckNumbersModel::Outcome
AssignCheckNumbersModel::ok(const std::function<bool(const QString& number)>& askKeepDuplicate, size_t* row) {
    if (!editable() || rows_.empty())
        return Outcome::Done;
    // Every date is read before anything is copied: a bad one changes nothing.
    std::vector<DateType> dates;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::optional<DateType> d = ParseSheetDate(rows_[i].date);
        if (!d) {
            WarnMsg(QStringLiteral("The date \"%1\" of check %2 is not a date this company file can hold. "
                                   "Type it as month/day/year, between %3 and %4.")
                        .arg(rows_[i].date)
                        .arg(i + 1)
                        .arg(LowDateText(), HighDateText()));
            if (row)
                *row = i;
            return Outcome::BadDate;
        }
        dates.push_back(*d);
    }
    const Prefs* prefs = PrefGetPref();
    const bool warn = prefs && prefs->warnDupCheck() && state_.connection;
    std::optional<size_t> duplicate;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The target is found through the stored index, since the sheet may be sorted differently
        // from the bills.
        PayBillRow& target = state_.rows[rows_[i].index];
        target.billNo = rows_[i].num.left(kDocMaxLength);
        target.billDate = dates[i];
        // Once one duplicate is found the lookup is skipped for the remaining rows, but their
        // copying goes on.
        if (!duplicate && warn && IsDupDoc(*state_.connection, state_.accnt, kViewCheck, rows_[i].num, 0))
            duplicate = i;
    }
    if (duplicate) {
        // Without a callback the duplicate counts as refused. The rows have already been copied at
        // this point; a later ok() writes them again.
        if (!askKeepDuplicate || !askKeepDuplicate(rows_[*duplicate].num)) {
            if (row)
                *row = *duplicate;
            return Outcome::KeepEditing;
        }
        acceptedDuplicate_ = true;
    }
    return Outcome::Done;
}
