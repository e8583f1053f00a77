/*
 * Lists the transactions still marked to be printed so that the user can tick forms, and lists
 * printed forms so that some can be marked to print again. prepare() works in a fixed order:
 * account and view, the search criterion, the transaction list made from it, then the rows made
 * from that list. Ticks live in the rows, so rebuilding the rows drops them. PrintConfirmation
 * builds the same kind of rows from the record numbers in ordered_, and its reprintForms writes
 * the ticks to the records as their print marks.
 */
#include "printing/layouts/FormsSelection.h"

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "records/TransactionRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/LineTest.h"

#include <QCollator>

#include <algorithm>
#include <map>

FormsSelection::FormsSelection(store::TFCoreDataAccess& connection, QString formsString)
    : connection_(connection), formsString_(std::move(formsString)) {}

FormsSelection::~FormsSelection() = default;

void FormsSelection::setAccount(int16_t account, int32_t view) {
    formsAccount_ = account;
    formsView_ = view;
}

void FormsSelection::prepare() {
    setFormsAccount();
    setFormsView();
    // The old list goes before its criterion is replaced. When no criterion can be made,
    // setupFormsTxl returns early, and without this reset the earlier rows would come back.
    formsTxl_.reset();
    formsTCrit_ = setupTCrit();
    setupFormsTxl();
    setupFormsTableData();
    setupDocNum();
}

std::unique_ptr<TCritType> FormsSelection::setupTCrit() {
    std::unique_ptr<TCritType> crit = GetTCrit();
    if (!crit)
        return nullptr;
    crit->accntCrit.crit = formsAccount_;
    crit->viewMask = int32_t(TView2CView(int16_t(formsView_)));
    // Estimates and purchase orders post nothing; only lines marked to be printed.
    crit->postingFilter = 0;
    crit->toPrintFilter = 2;
    return crit;
}

void FormsSelection::setupFormsTxl() {
    if (!formsTCrit_)
        return;
    formsTxl_ =
        CreateTxList(connection_, *formsTCrit_, nullptr, nullptr, nullptr, this, 20, 16, nullptr, nullptr);
}

namespace {

QString nameOf(int16_t name) {
    NamesEdList* names = name > 0 ? gpNameList() : nullptr;
    return names ? EdListItemToNSString(names, name) : QString();
}

// The amount is kept as text and parsed again for totals and sorting, so it must stay in a form
// NSString2Bal can read. dateValue stands beside the date's text because sorting compares the date
// itself.
FormRow rowOf(const Target& line, uint32_t recNum, bool negate) {
    FormRow row;
    row.date = DateToNSString(line.date);
    row.dateValue = line.date;
    row.num = line.document.left(208);
    row.name = nameOf(line.name);
    row.amount = Money2NSString(negate ? BalNegate(line.amount) : line.amount, 0);
    row.targRecNum = recNum;
    row.masterRecNum = uint32_t(line.master);
    return row;
}

// The names of the form templates the listed transactions name, each asked of the designer link once.
class TemplateNames {
public:
    explicit TemplateNames(store::TFCoreDataAccess& connection) : connection_(connection) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        link_ = doc ? doc->formwrightServer() : nullptr;
    }
    // Empty without a designer link, a readable transaction or a template number above 0.
    QString of(uint32_t master) {
        Master m;
        if (!link_ || master == 0 || !MasterForRecNum(connection_, master, m, true) || m.template_ <= 0)
            return {};
        // The entry is added only when the number is new, so fifty invoices on one template ask
        // the link once, even if its answer is empty.
        const auto [at, added] = names_.try_emplace(m.template_);
        if (added)
            at->second = link_->templateNameForRecNum(m.template_);
        return at->second;
    }

private:
    store::TFCoreDataAccess& connection_;
    TFFormwrightServer* link_ = nullptr;
    std::map<int32_t, QString> names_;
};

} // namespace

void FormsSelection::setupFormsTableData() {
    rows_.clear();
    if (!formsTxl_ || formsTxl_->count == 0)
        return;
    TemplateNames templates(connection_);
    for (uint32_t i = 0; i < formsTxl_->count; ++i) {
        Target line;
        if (!TxListTargRead(formsTxl_.get(), i, line) || line.view != formsView_)
            continue;
        FormRow row = rowOf(line, formsTxl_->item(i).recNum(), negateBalances);
        row.templateName = templates.of(row.masterRecNum);
        // The place in the transaction list, not in rows_: when entry 1 is passed over, the first
        // two rows hold 0 and 2.
        row.index = int32_t(i);
        rows_.push_back(std::move(row));
    }
}

// Takes the place in rows_ as now sorted, not FormRow::index; a number outside the rows is
// ignored.
void FormsSelection::toggle(int32_t row) {
    if (row >= 0 && size_t(row) < rows_.size())
        rows_[size_t(row)].mark = !rows_[size_t(row)].mark;
}

void FormsSelection::selectAll() {
    for (FormRow& r : rows_)
        r.mark = true;
}

void FormsSelection::selectNone() {
    for (FormRow& r : rows_)
        r.mark = false;
}

int32_t FormsSelection::tickedCount() const {
    return int32_t(std::count_if(rows_.begin(), rows_.end(), [](const FormRow& r) { return r.mark; }));
}

// Empty for fewer than two ticks. Ticked rows of 100, 250 and 50 with "invoices" in formsString_
// give a sentence with 3 invoices and a total of 400. The sum is taken from the rows' text, so it
// follows the signs shown there.
QString FormsSelection::countAndTotalText() const {
    BalType total = DollarType();
    int32_t count = 0;
    for (const FormRow& r : rows_) {
        if (!r.mark)
            continue;
        ++count;
        total = total + NSString2Bal(r.amount);
    }
    if (count < 2)
        return {};
    return QStringLiteral("The %1 %2 total $%3.").arg(count).arg(formsString_, Money2NSString(total, 0));
}

void FormsSelection::sortRows(int column, bool ascending) {
    QCollator collator;
    // Compares runs of digits as numbers, so document "9" sorts before "10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&](const FormRow& a, const FormRow& b) -> int {
        switch (column) {
        case 0:
            return int(a.mark) - int(b.mark);
        case 1:
            return a.dateValue < b.dateValue ? -1 : b.dateValue < a.dateValue ? 1 : 0;
        case 2:
            return collator.compare(a.type, b.type);
        case 3:
            return collator.compare(a.num, b.num);
        case 4:
            return collator.compare(a.name, b.name);
        case 5:
            return collator.compare(a.templateName, b.templateName);
        case 6:
            return BalSortCompare(NSString2Bal(a.amount), NSString2Bal(b.amount));
        default:
            return 0;
        }
    };
    // The sort is stable, and descending order swaps the arguments instead of reversing the
    // result, so equal rows keep their order in both directions. An unknown column makes all rows
    // equal and changes nothing.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const FormRow& a, const FormRow& b) {
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
}

QString FormsSelection::countText() const {
    return QStringLiteral("%1 of %2 selected").arg(tickedCount()).arg(rows_.size());
}

// ---- The print confirmation
// ---------------------------------------------------------------------------------

QString PrintedFormKindName(int16_t view) {
    switch (view) {
    case 4:
        return QStringLiteral("Invoice");
    case 5:
        return QStringLiteral("Sales Receipt");
    case 6:
        return QStringLiteral("Credit Memo");
    case 17:
        return QStringLiteral("Purchase Order");
    case 24:
        return QStringLiteral("Estimate");
    // Other views get an empty name, which leaves the row's type blank.
    default:
        return {};
    }
}

void PrintConfirmation::setupFormsTableData() {
    rows_.clear();
    // Rows follow the order of ordered_. A record that cannot be read gets no row, and index
    // counts the rows made.
    for (uint32_t recNum : ordered_) {
        Target line;
        if (!TargetForRecNum(connection(), recNum, line, true))
            continue;
        // Purchase orders (view 17) show their amount with the sign turned round.
        FormRow row = rowOf(line, recNum, line.view == 17);
        row.mark = false;
        row.type = PrintedFormKindName(line.view);
        row.index = int32_t(rows_.size());
        rows_.push_back(std::move(row));
    }
}

// Writes the tick of each row, set or not: a ticked form gets the print mark that setupTCrit
// selects by, and an unticked one loses it.
bool PrintConfirmation::reprintForms() {
    store::TFCoreDataAccess& c = connection();
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(c);
    bool written = true;
    for (const FormRow& row : rows_) {
        Target line;
        // Reads the record afresh so that only toPrint differs when it is written back. After a
        // failure the rest is not tried: with three rows and the second unreadable, the third is
        // left alone and the transaction ends with false.
        written = written && TargetForRecNum(c, row.targRecNum, line, true);
        if (!written)
            break;
        line.toPrint = row.mark;
        written = TargWrite(c, row.targRecNum, line);
    }
    const store::Error error = store::TFCoreDataAccessHelper::endTransactionWithConnection(c, written);
    // Ending the transaction can fail as well, so good writes alone do not count as success.
    if (written && !error.isSet())
        return true;
    AlertRequest request;
    request.kind = 2;
    request.message = QStringLiteral("The forms to print again could not be saved.");
    request.informativeText = QStringLiteral("No form's print mark was changed.");
    request.hasInformativeText = true;
    request.buttons = {QStringLiteral("OK")};
    TFAlertPresenter().present(request);
    return false;
}
