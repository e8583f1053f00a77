/*
 * Lists a customer's estimates that still have something to invoice, and runs the table in which
 * an estimate is billed in parts. For each line the table sets the estimate's figures beside what
 * invoices have billed before and what is billed now. load must come first, as it finds the
 * estimate, reads its links and builds the rows; edit then changes one figure, follow derives the
 * others, and writeBack stores the rows in the transaction. Rows hold positive figures while lines
 * hold quantities and amounts negated, so signs turn on the way in and out. The table keeps a
 * pointer to the transaction given to load, which must therefore outlive its use.
 */
#include "timejobs/estimates/ProgressSheets.h"

#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "sales/salesforms/SalesLists.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kInvoiceView = 4;
constexpr int16_t kEstimateView = 24;
constexpr int16_t kEndOfGroupType = 12;
// One bit for each link type, so that a single read fetches both the quantity and the amount
// links.
constexpr uint32_t kEstimateLinkBits = (1u << kLinkEstimateQuantity) | (1u << kLinkEstimateAmount);

BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}

BalType hundred() {
    return BalCreate(kBalPositive, 100, 0);
}

// Empty and error values count as nothing, which lets callers use this one test before they divide
// or choose a fallback.
bool emptyOrZero(const BalType& b) {
    return b.IsEmpty() || b.IsError() || IsZero(b);
}

// Lines of sales transactions hold quantities and amounts negated.
BalType shown(const BalType& b) {
    return b.IsEmpty() || b.IsError() ? zeroMoney() : BalNegate(b);
}

// Differs from shown only in that a missing value becomes a zero quantity instead of zero money.
BalType shownQty(const BalType& b) {
    return b.IsEmpty() || b.IsError() ? zeroQty() : BalNegate(b);
}

// part × 100 / whole as money; 0 when the whole is zero.
BalType percentOf(const BalType& part, const BalType& whole) {
    // Also keeps a zero or missing whole from becoming the divisor. As an example, 25.00 of 200.00
    // gives 12.50.
    if (emptyOrZero(whole) || emptyOrZero(part))
        return zeroMoney();
    return BalScale(part, hundred(), whole);
}

QString moneyText(const BalType& b) {
    return Money2NSString(b.IsEmpty() ? zeroMoney() : b, kAmtNoGrouping);
}

QString qtyText(const BalType& b) {
    return Money2NSString(b.IsEmpty() ? zeroQty() : b, kAmtNoGrouping);
}

QString percentText(const BalType& b) {
    return moneyText(b) + QLatin1Char('%');
}

} // namespace

std::vector<AvailableEstimateRow> AvailableEstimateRows(store::TFCoreDataAccess& connection,
                                                        int16_t customer) {
    std::vector<AvailableEstimateRow> rows;
    store::Context* context = connection.managedObjectContext();
    if (!context || customer <= 0)
        return rows;
    const store::ObjectPtr name = RecNumToObject(QStringLiteral("names"), *context, customer);
    if (!name)
        return rows;
    // The search runs over source lines, because the name, view and active flag tested here are
    // fields of the lines; the estimates are then reached through each line's master.
    const store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::fmt(
            QStringLiteral("view == 24 AND isSource == YES AND isActive == YES AND nameMO == %@"), name));
    std::vector<uint32_t> masters;
    for (const store::ObjectPtr& line : context->fetch(request))
        if (const store::ObjectPtr master = line->toOne(u"masterMO"))
            masters.push_back(uint32_t(master->value(u"recNum").toInt()));
    // unique removes only neighbouring duplicates, so the sort has to come first: 5, 3, 5 becomes
    // 3, 5. The rows therefore come out in order of record number.
    std::sort(masters.begin(), masters.end());
    masters.erase(std::unique(masters.begin(), masters.end()), masters.end());
    const QString fullName = EdListItemToNSString(gpNameList(), customer);
    for (uint32_t master : masters) {
        TransType estimate;
        if (master == 0 || ReadTrans(connection, master, estimate, false) != 1 || estimate.lastTarg < 0 ||
            IsEstimateFullyInvoiced(connection, estimate, nullptr))
            continue;
        const Target& source = estimate.targs[0];
        // The source line's amount is given as held, without the negation that shown applies to
        // the other lines.
        rows.push_back({DateToNSString(estimate.date), estimate.date.Get(), source.document, fullName,
                        source.amount, master});
    }
    return rows;
}

// Writes plain only on success, so the caller's string survives a refusal. One closing percent
// sign is accepted: "12.5%" gives "12.5", while "%" alone is refused.
bool ProgressPlainNumber(const QString& typed, QString& plain) {
    QString text = typed.trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    if (text.trimmed().isEmpty())
        return false;
    long error = 0;
    // The user's group separators go and the decimal separator becomes "."; no decimal completion yet.
    if (!LegalAmount(text, kAmtNoAutoDecimal | kAmtFiveDecimals, false, &error))
        return false;
    plain = text;
    return true;
}

// Expects text already cleaned by ProgressPlainNumber, with "." as its decimal separator.
QString ProgressAutoDecimal(const QString& text, bool autoDecimal) {
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        // Without automatic decimals a whole number stays whole: "1250" becomes "1250.00".
        if (!autoDecimal)
            return QStringLiteral("%1.00").arg(text.toLongLong());
        // The sign is set aside so that only digits are counted. The last two become the decimals:
        // "1250" gives "12.50", "50" gives "0.50" and "-7" gives "-0.07".
        const bool negative = text.startsWith(QLatin1Char('-'));
        const QString digits = negative ? text.mid(1) : text;
        QString out;
        if (digits.size() > 2)
            out = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
        else if (digits.size() == 2)
            out = QStringLiteral("0.") + digits;
        else
            out = QStringLiteral("0.0") + digits;
        return negative ? QLatin1Char('-') + out : out;
    }
    // Text with a point is only filled up to two decimals: "12." becomes "12.00" and "12.5"
    // becomes "12.50", while "12.345" stays as it is.
    if (dot == text.size() - 1)
        return text + QStringLiteral("00");
    if (dot == text.size() - 2)
        return text + QLatin1Char('0');
    return text;
}

TransferPercent ReadTransferPercent(const QString& typed, BalType& percentage) {
    QString plain;
    if (!ProgressPlainNumber(typed, plain))
        return TransferPercent::NotANumber;
    // Automatic decimals are off here, so that "25" means 25 percent and not 0.25.
    const BalType value = NSString2Bal(ProgressAutoDecimal(plain, false));
    if (value.IsError())
        return TransferPercent::NotANumber;
    percentage = Qnty2Bal(value);
    if (percentage.IsError())
        return TransferPercent::NotANumber;
    // percentage is already set at this point, so the caller also receives the value with
    // NotPositive and AboveHundred. Exactly 100 is still Ok.
    if (!IsGTZero(percentage))
        return TransferPercent::NotPositive;
    return BalCompare(percentage, hundred()) > 0 ? TransferPercent::AboveHundred : TransferPercent::Ok;
}

// ---- Item selection ------------------------------------------------------------------------------------

bool ProgressItemTable::load(store::TFCoreDataAccess& connection, TransType& trans, int16_t view) {
    // An unsupported view is refused before anything changes, so rows loaded earlier stay in
    // place.
    if (view != kInvoiceView && view != kEstimateView)
        return false;
    // From here on the old state is gone: a load that returns false further down leaves an empty
    // table tied to the new transaction.
    trans_ = &trans;
    view_ = view;
    rows_.clear();
    links_.clear();
    dirty_ = false;
    taxRate_ = zeroMoney();
    estimate_ = 0;
    if (view == kEstimateView) {
        estimate_ = uint32_t(trans.readRecNum);
    } else {
        // An invoice line taken from the estimate may carry the record number of its estimate
        // line, whose master is the estimate. The first line that can be read settles it; the
        // invoice's saved links are asked only if none can.
        for (int16_t i = 1; i <= trans.lastTarg && estimate_ == 0; ++i) {
            const Target& line = trans.targs[size_t(i)];
            Target from;
            if (line.itemFromEst && TargWorkLong(line) != 0 &&
                TargetForRecNum(connection, uint32_t(TargWorkLong(line)), from, true))
                estimate_ = uint32_t(from.master);
        }
        if (estimate_ == 0)
            estimate_ = GetLinkedEstimateNoFromInvoice(connection, trans);
    }
    TransType estimate;
    const bool read = estimate_ != 0 && ReadTrans(connection, estimate_, estimate, false) == 1;
    // An invoice cannot go on without its estimate. An estimate that could not be read back still
    // loads, using the figures of the transaction passed in.
    if (view == kInvoiceView) {
        if (!read)
            return false;
        // The estimate changed after this invoice took its figures: the user may stop.
        if (trans.readRecNum != 0 && trans.progInvEstModTime != 0 &&
            estimate.modTime > trans.progInvEstModTime && !YesNoMsg(2000, 945, 946, true))
            return false;
    }
    // Kept for writeBack, which stores it in the invoice so that the next load asks again only if
    // the estimate has changed since.
    estimateModTime_ = read ? estimate.modTime : trans.modTime;
    estimateNum_ = read && estimate.lastTarg >= 0
                       ? estimate.targs[0].document
                       : (trans.lastTarg >= 0 ? trans.targs[0].document : QString());
    // The links must be in place before the rows are built, because addRow searches them for
    // earlier billing.
    readLinks(connection);
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        const Target& line = trans.targs[size_t(i)];
        // The tax line gets no row of its own; its unit price is kept as the rate that total
        // applies to taxable rows.
        if (line.isTransTax) {
            taxRate_ = line.unitPrice;
            continue;
        }
        if (lineTakesRow(connection, line))
            addRow(connection, i);
    }
    return true;
}

void ProgressItemTable::readLinks(store::TFCoreDataAccess& connection) {
    if (estimate_ == 0)
        return;
    LinkList links;
    ReadLinksTarg2Trans(connection, int64_t(estimate_), links, kEstimateLinkBits);
    // Read from the estimate, a link names the estimate's line first.
    for (const std::shared_ptr<Link>& l : links)
        links_.push_back({l->tOne, l->tTwo, l->mTwo, l->type});
}

bool ProgressItemTable::lineTakesRow(store::TFCoreDataAccess& connection, const Target& line) const {
    if (line.amount.IsEmpty())
        return false;
    // Groups and subtotals stand for other lines, so rows for them would make total count the same
    // amounts twice.
    const int16_t type = SalesItemType(line.item);
    if (type == kItemTypeGroup || type == kItemTypeSubtotal || type == kEndOfGroupType)
        return false;
    if (view_ == kEstimateView)
        return true;
    // The line's own flag is tested first; the lookup runs only when it is not set.
    return line.itemFromEst || IsTargetFromEstimate(connection, line);
}

void ProgressItemTable::addRow(store::TFCoreDataAccess& connection, int16_t index) {
    const Target& line = trans_->targs[size_t(index)];
    Row row;
    row.index = index;
    row.item = line.item > 0 ? EdListItemToNSString(gpItemList(), line.item) : QString();
    BalType q;
    BalType r;
    BalType a;
    GetLinkedEstimateData(connection, line, &q, &r, &a);
    row.estQty = shownQty(q);
    row.estRate = r.IsEmpty() || r.IsError() ? zeroMoney() : r;
    row.estAmount = shown(a);

    // What other invoices billed of the same estimate line: the quantity of its quantity links, the
    // amount of its amount links.
    uint32_t estimateLine = 0;
    // An estimate's line is identified by its own record, an invoice's line by the estimate line
    // it remembers.
    if (view_ == kEstimateView)
        estimateLine = uint32_t(TargOwnRecNum(line));
    else if (line.itemFromEst && TargWorkLong(line) != 0)
        estimateLine = uint32_t(TargWorkLong(line));
    const uint32_t own = uint32_t(TargOwnRecNum(line));
    // When the line remembers no estimate line, the saved links are searched for it. The first
    // match wins, and an unsaved line, with record number 0, matches none.
    for (const EstimateLink& l : links_)
        if (estimateLine == 0 && own != 0 && l.invoiceLine == own)
            estimateLine = l.estimateLine;
    row.priorQty = zeroQty();
    row.priorAmount = zeroMoney();
    for (const EstimateLink& l : links_) {
        Target billed;
        // The links of the loaded invoice itself are left out, or its figures would count both as
        // billed before and as billed now. In the estimate view there is no such exception.
        if (estimateLine == 0 || l.estimateLine != estimateLine ||
            (view_ == kInvoiceView && trans_->readRecNum != 0 && l.invoice == uint32_t(trans_->readRecNum)) ||
            !TargetForRecNum(connection, l.invoiceLine, billed, true))
            continue;
        // Each link type adds only its own figure, so a line with both links is not added twice.
        // Billed quantities of -3 and -2 make a prior quantity of 5.
        if (l.type == kLinkEstimateQuantity && !billed.quantity.IsEmpty() && !billed.quantity.IsError())
            row.priorQty = BalAdd(row.priorQty, BalNegate(billed.quantity));
        if (l.type == kLinkEstimateAmount && !billed.amount.IsEmpty() && !billed.amount.IsError())
            row.priorAmount = BalAdd(row.priorAmount, BalNegate(billed.amount));
    }
    // The percentage comes from the amounts when both are known and otherwise from the quantities:
    // 3 of 12 gives 25.
    if (!emptyOrZero(row.priorAmount) && !emptyOrZero(row.estAmount))
        row.priorPerc = percentOf(row.priorAmount, row.estAmount);
    else if (!emptyOrZero(row.priorQty) && !emptyOrZero(row.estQty))
        row.priorPerc = Qnty2Bal(BalScale(row.priorQty, hundred(), row.estQty));
    else
        row.priorPerc = zeroMoney();

    if (view_ == kInvoiceView) {
        row.qty = shownQty(line.quantity);
        row.rate = line.unitPrice.IsEmpty() ? zeroMoney() : line.unitPrice;
        row.amount = shown(line.amount);
        row.perc = percentOf(row.amount, row.estAmount);
    } else {
        // Billing from the estimate starts at nothing, but with the estimate's rate filled in, so
        // that typing a quantity is enough to get an amount.
        row.qty = zeroQty();
        row.rate = row.estRate;
        row.amount = zeroMoney();
        row.perc = zeroMoney();
    }
    row.taxable = line.isTaxable;
    rows_.push_back(row);
}

QString ProgressItemTable::text(int index, Column column) const {
    if (index < 0 || size_t(index) >= rows_.size())
        return {};
    const Row& row = rows_[size_t(index)];
    switch (column) {
    case Item:
        return row.item;
    case EstQty:
        return qtyText(row.estQty);
    case EstRate:
        return moneyText(row.estRate);
    case EstAmount:
        return moneyText(row.estAmount);
    case PriorQty:
        return qtyText(row.priorQty);
    case PriorAmount:
        return moneyText(row.priorAmount);
    case PriorPerc:
        return percentText(row.priorPerc);
    case Qty:
        return qtyText(row.qty);
    case Rate:
        return moneyText(row.rate);
    case Amount:
        return moneyText(row.amount);
    case Perc:
        return percentText(row.perc);
    case TotalPerc:
        // The total percentage is not stored; it is the earlier share plus this one each time it
        // is shown.
        return percentText(BalAdd(row.priorPerc, row.perc));
    case Tax:
        return row.taxable ? QStringLiteral("T") : QString();
    case ColumnCount:
        break;
    }
    return {};
}

// The result is true when the row now bills more than the estimate, not when the entry was
// accepted. A refused or unchanged entry gives false, as does one that stays within the estimate.
bool ProgressItemTable::edit(int index, Column column, const QString& typed, bool autoDecimal) {
    if (!editable(column) || index < 0 || size_t(index) >= rows_.size())
        return false;
    // Leaving a cell with its text unchanged is no edit: reading the figure back from its
    // displayed text would recalculate the row and set dirty_.
    if (typed.trimmed() == text(index, column))
        return false;
    QString plain;
    if (!ProgressPlainNumber(typed, plain))
        return false;
    Row& row = rows_[size_t(index)];
    if (column == Qty) {
        // Quantities do not get the automatic decimal point, whatever autoDecimal says.
        const BalType qty = NSString2Qnty(plain, false);
        if (qty.IsError())
            return false;
        row.qty = qty;
    } else {
        const BalType value = NSString2Bal(ProgressAutoDecimal(plain, autoDecimal));
        if (value.IsError())
            return false;
        const BalType money = Qnty2Bal(value);
        // A typed total percentage is stored as the share billed now: 60 typed with 25 billed
        // before leaves 35.
        if (column == Rate)
            row.rate = money;
        else if (column == Amount)
            row.amount = money;
        else if (column == Perc)
            row.perc = money;
        else
            row.perc = BalSubtract(money, row.priorPerc);
    }
    follow(row, column);
    dirty_ = true;
    // Compares earlier and present billing together: 80.00 before and 30.00 now exceed an estimate
    // of 100.00, while 20.00 now would just meet it.
    return BalCompare(BalAdd(row.amount, row.priorAmount), row.estAmount) > 0;
}

// The other figures of the row after one was typed.
void ProgressItemTable::follow(Row& row, Column typed) {
    // Fills a missing rate from the estimate and keeps it in the row, then derives the quantity;
    // the test before the division keeps a zero rate from becoming the divisor.
    const auto quantityFromAmount = [&row] {
        if (emptyOrZero(row.rate))
            row.rate = row.estRate;
        // Without any rate the quantity stays as it was.
        if (!emptyOrZero(row.rate))
            row.qty = BalDivide(row.amount, row.rate);
    };
    switch (typed) {
    case Qty:
    case Rate: {
        const BalType rate = emptyOrZero(row.rate) ? row.estRate : row.rate;
        // The quantity leads here and the percentage follows from the new amount: 3 at 19.99 makes
        // 59.97.
        row.amount = BalRound(BalMultiply(rate, row.qty), 0, 2);
        row.perc = percentOf(row.amount, row.estAmount);
        break;
    }
    case Amount:
        quantityFromAmount();
        row.perc = percentOf(row.amount, row.estAmount);
        break;
    case Perc:
    case TotalPerc:
        // The typed percentage is kept and the amount and quantity follow: 25 percent of 400.00 is
        // 100.00, which at a rate of 50.00 makes a quantity of 2.
        row.amount = emptyOrZero(row.estAmount) ? zeroMoney() : BalScale(row.perc, row.estAmount, hundred());
        quantityFromAmount();
        break;
    default:
        break;
    }
}

BalType ProgressItemTable::total() const {
    BalType sum = zeroMoney();
    for (const Row& row : rows_) {
        sum = BalAdd(sum, row.amount);
        // Tax is rounded for each taxable row before it is added, not once on the sum.
        if (row.taxable && !emptyOrZero(taxRate_))
            sum = BalAdd(sum, BalRound(BalMultiply(row.amount, taxRate_), 0, 2));
    }
    return sum;
}

void ProgressItemTable::writeBack() {
    // If nothing was edited, the transaction stays untouched, including its note of the estimate's
    // time.
    if (!dirty_ || !trans_)
        return;
    for (const Row& row : rows_) {
        if (row.index < 1 || row.index > trans_->lastTarg)
            continue;
        Target& line = trans_->targs[size_t(row.index)];
        // A line without a quantity keeps none unless one was typed.
        if (!(line.quantity.IsEmpty() && IsZero(row.qty)))
            line.quantity = BalNegate(Bal2Qnty(row.qty));
        // The rate keeps its sign while quantity and amount are turned back: 2 at 50.00 is stored
        // as -2 and -100.00.
        line.unitPrice = row.rate;
        line.amount = BalNegate(row.amount);
    }
    // Only an invoice records which state of the estimate its figures were based on; load compares
    // this time with the estimate's.
    if (view_ == kInvoiceView)
        trans_->progInvEstModTime = estimateModTime_;
}
