/*
 * Lists the bank and credit card accounts the user may see, splits the selected account's lines
 * into credits and debits, and stores changes to a line's cleared mark. ClearedLinesModel owns the
 * store context and the fetched lists; the table models hold no rows of their own and read its
 * lists through a reference, so it must outlive their use. reload fetches the accounts and then
 * the lines, and the reset signals tell the tables to start afresh. A tick travels from setData to
 * setCleared, which saves it at once, while saves from other contexts come back in through
 * handleContextSave.
 */
#include "registers/ClearedLines.h"

#include "core/base/DateType.h"
#include "core/values/AmountText.h"
#include "records/RecordEntity.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "users/UsersMgr.h"

using RecordEntity::ObjectSource;
using RecordEntity::ReadDay;
using RecordEntity::ReadDecimal;

namespace {

constexpr int kBankType = 0;
constexpr int kCreditCardType = 6;
constexpr int16_t kGoToView = 10;
constexpr int16_t kGoToMode = 2;

const QString kAccounts = QStringLiteral("accounts");
const QString kLines = QStringLiteral("targs");

// A line without a name gives an empty text.
QString payeeOf(const store::Object& line) {
    const store::ObjectPtr name = line.toOne(u"nameMO");
    return name ? name->value(u"name").toString() : QString();
}

// The cast is there for ObjectSource; the line is only read.
BalType amountOf(const store::Object& line) {
    return ReadDecimal(ObjectSource(const_cast<store::Object&>(line)), u"amount", kBalDollar);
}

} // namespace

ClearedLinesModel::ClearedLinesModel(std::shared_ptr<store::Store> store, QObject* parent)
    : QObject(parent), moc_(std::make_unique<store::Context>(std::move(store))),
      saver_([](store::Context& c, store::Error* e) { return store::tfSave(c, e); }) {
    // Saves of the store's other contexts are taken up as they arrive; this context's own are not.
    hub_ = connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                   &ClearedLinesModel::handleContextSave);
    // The signals sent from here reach nobody yet, so a table created later simply reads the lists
    // as they stand.
    reload();
}

ClearedLinesModel::~ClearedLinesModel() {
    // Done before the members are destroyed. QObject would drop the connection only in its own
    // destructor, when moc_ and the lists are already gone.
    disconnect(hub_);
}

store::Predicate ClearedLinesModel::accountsPredicate() {
    return store::Predicate::fmt(QStringLiteral("type == %d || type == %d"), kBankType, kCreditCardType);
}

// A zero amount belongs to the credits: 0 and -25 match here, 25 matches debitsPredicate, and no
// amount matches both.
store::Predicate ClearedLinesModel::creditsPredicate() const {
    return store::Predicate::fmt(QStringLiteral("accntMO == %@  && amount <= %@"), curAccntMO_,
                                 store::Decimal::fromInt(0));
}

store::Predicate ClearedLinesModel::debitsPredicate() const {
    return store::Predicate::fmt(QStringLiteral("accntMO == %@ && amount > %@"), curAccntMO_,
                                 store::Decimal::fromInt(0));
}

// Comparing pointers works because the selection is always taken from accounts_ itself. Without a
// selection the result is -1.
int ClearedLinesModel::selectedRow() const {
    for (size_t i = 0; i < accounts_.size(); ++i)
        if (accounts_[i] == curAccntMO_)
            return int(i);
    return -1;
}

void ClearedLinesModel::selectAccount(int row) {
    // The sign is tested before the cast, since a negative row would turn into a huge size_t. A
    // row outside the list, such as 5 with three accounts, clears the selection and thereby
    // empties both line lists.
    store::ObjectPtr chosen = row >= 0 && size_t(row) < accounts_.size() ? accounts_[size_t(row)] : nullptr;
    if (chosen == curAccntMO_)
        return;
    curAccntMO_ = std::move(chosen);
    reloadLines();
}

void ClearedLinesModel::reload() {
    // The selection is remembered by object id and looked up again in the new list, so it does not
    // depend on the fetch returning the same pointers.
    const store::ObjectId selected = curAccntMO_ ? curAccntMO_->objectId() : store::ObjectId();
    store::FetchRequest request(kAccounts, accountsPredicate());
    request.sort = {{QStringLiteral("name"), true, QStringLiteral("localizedCaseInsensitive")}};
    std::vector<store::ObjectPtr> found = moc_->fetch(request);
    // Only the accounts the user may see are listed at all.
    const UsersMgr& users = UsersMgr::sharedInstance();
    // Filtering comes before the selection is restored, so an account the user may no longer see
    // also stops being the selected one.
    std::erase_if(found, [&](const store::ObjectPtr& a) {
        return !users.userHasAccess({AccessSubject::Kind::Account, a->value(u"recNum").toInt()});
    });
    accounts_ = std::move(found);
    curAccntMO_.reset();
    for (const store::ObjectPtr& a : accounts_)
        if (a->objectId() == selected)
            curAccntMO_ = a;
    // The selection is already settled here, so a receiver can call selectedRow() at once.
    Q_EMIT accountsReset();
    reloadLines();
}

// The lists are emptied first and linesReset is sent in either case, so losing the selection
// clears the tables too. The predicates are built only when an account is selected.
void ClearedLinesModel::reloadLines() {
    credits_.clear();
    debits_.clear();
    if (curAccntMO_) {
        // Lines of the same day are ordered by record number.
        const QList<store::SortDescriptor> order = {{QStringLiteral("date"), true, {}},
                                                    {QStringLiteral("recNum"), true, {}}};
        store::FetchRequest credits(kLines, creditsPredicate());
        credits.sort = order;
        credits_ = moc_->fetch(credits);
        store::FetchRequest debits(kLines, debitsPredicate());
        debits.sort = order;
        debits_ = moc_->fetch(debits);
    }
    Q_EMIT linesReset();
}

int ClearedLinesModel::clearedState(const store::Object& line) {
    return line.value(u"cleared").toInt();
}

// Changes one line's mark and saves it immediately. A reconciled line is refused before the wanted
// state is even considered, and a mark that already has the wanted state causes no save. After a
// successful save nothing is reloaded or signalled, so the caller has to redraw the row.
ClearedLinesModel::Tick ClearedLinesModel::setCleared(const store::ObjectPtr& line, bool ticked,
                                                      QString* error) {
    if (!line)
        return Tick::Unchanged;
    const int state = clearedState(*line);
    if (state == kClearedReconciled)
        return Tick::ReadOnly;
    const int wanted = ticked ? kClearedMarked : kClearedNot;
    if (state == wanted)
        return Tick::Unchanged;
    line->setValue(u"cleared", wanted);
    store::Error failure;
    if (saver_(*moc_, &failure))
        return Tick::Stored;
    // Nothing but this tick is pending here: drop it and show the line as stored.
    moc_->rollback();
    moc_->refreshObject(line, false);
    // Trimming removes the space left at the end when the failure has no description.
    const QString message =
        QStringLiteral("The line's cleared mark could not be saved. %1").arg(failure.description()).trimmed();
    if (error)
        *error = message;
    // The signal is sent whether or not the caller passed `error`; setData passes none and relies
    // on it.
    Q_EMIT saveFailed(message);
    return Tick::Failed;
}

// A record number of 0 opens nothing.
void ClearedLinesModel::openLine(const store::Object& line) {
    const auto recNum = uint32_t(line.value(u"recNum").toInt());
    if (recNum)
        EditTrans(0, recNum, kGoToView, nullptr, kGoToMode, 0, nullptr);
}

// Skips notices without a context, this context's own saves, saves to another store and contexts
// that isTFContext rejects. Skipping its own saves keeps a tick from refetching everything and
// resetting the tables.
void ClearedLinesModel::handleContextSave(const store::SaveNotice& notice) {
    if (!notice.context || notice.context == moc_.get() || notice.store != &moc_->store() ||
        !store::TFCoreDataAccessHelper::isTFContext(notice.context))
        return;
    // Merging comes first because reload fetches through this same context.
    moc_->mergeChangesFromSave(notice);
    reload();
}

// ---- The accounts table

ClearedAccountsTableModel::ClearedAccountsTableModel(ClearedLinesModel& lines, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines) {
    // A reset makes attached views forget their current row and selection. Passing `this` as the
    // context ends the connection when the table is destroyed.
    connect(&lines_, &ClearedLinesModel::accountsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ClearedAccountsTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: rows exist only under the invalid root index, and a cell has no children.
    return parent.isValid() ? 0 : int(lines_.accounts().size());
}

int ClearedAccountsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ClearedAccountsTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= lines_.accounts().size())
        return {};
    const store::Object& a = *lines_.accounts()[size_t(index.row())];
    if (index.column() == 0)
        return a.value(u"name").toString();
    // accountsPredicate lets just two types through, so whatever is not a credit card account is a
    // bank account.
    return a.value(u"type").toInt() == kCreditCardType ? QStringLiteral("Credit Card")
                                                       : QStringLiteral("Bank");
}

QVariant ClearedAccountsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == 0 ? QStringLiteral("Account") : QStringLiteral("Type");
}

// ---- The line tables

ClearedLinesTableModel::ClearedLinesTableModel(ClearedLinesModel& lines, Side side, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines), side_(side) {
    connect(&lines_, &ClearedLinesModel::linesReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

// Refers to the model's own list, whose contents change with the next reloadLines, so callers
// fetch it anew instead of keeping it.
const std::vector<store::ObjectPtr>& ClearedLinesTableModel::rows() const {
    return side_ == Side::Credits ? lines_.credits() : lines_.debits();
}

// Returns null for a row outside the list, which data, setData and flags all treat as no line.
store::ObjectPtr ClearedLinesTableModel::lineAt(int row) const {
    return row >= 0 && size_t(row) < rows().size() ? rows()[size_t(row)] : nullptr;
}

int ClearedLinesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows().size());
}

int ClearedLinesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ClearedLinesTableModel::data(const QModelIndex& index, int role) const {
    const store::ObjectPtr line = index.isValid() ? lineAt(index.row()) : nullptr;
    if (!line)
        return {};
    // This column is finished inside the block: it shows a box and perhaps a tooltip, and the
    // remaining roles get nothing.
    if (index.column() == ClearedColumn) {
        // Marked and reconciled lines both show a ticked box; a reconciled one cannot be changed.
        if (role == Qt::CheckStateRole)
            return ClearedLinesModel::clearedState(*line) == kClearedNot ? Qt::Unchecked : Qt::Checked;
        if (role == Qt::ToolTipRole && ClearedLinesModel::clearedState(*line) == kClearedReconciled)
            return QStringLiteral("Reconciled");
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == AmountColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DateColumn: {
        const DateType day = ReadDay(ObjectSource(*line), u"date");
        // Day 0 means no date and is shown as an empty cell.
        return day.Get() == 0 ? QString() : DateToNSString(day);
    }
    case NumberColumn:
        return line->value(u"document").toString();
    case PayeeColumn:
        return payeeOf(*line);
    case MemoColumn:
        return line->value(u"memo").toString();
    case AmountColumn:
        return Money2NSString(amountOf(*line), 0);
    default:
        return {};
    }
}

bool ClearedLinesTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const store::ObjectPtr line = index.isValid() ? lineAt(index.row()) : nullptr;
    if (!line || index.column() != ClearedColumn || role != Qt::CheckStateRole)
        return false;
    // Only the full Checked state counts as a tick; a partially checked value is handled as
    // unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    const ClearedLinesModel::Tick result = lines_.setCleared(line, ticked);
    // Stored or not, the row shows what the store holds now.
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    // True only when the mark was really saved. An unchanged, reconciled or failed line gives
    // false, though its row is redrawn all the same.
    return result == ClearedLinesModel::Tick::Stored;
}

// Leaving out the checkable flag stops views from offering the box on a reconciled line;
// setCleared refuses such a line as well if it is called directly.
Qt::ItemFlags ClearedLinesTableModel::flags(const QModelIndex& index) const {
    const store::ObjectPtr line = index.isValid() ? lineAt(index.row()) : nullptr;
    if (!line)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ClearedColumn && ClearedLinesModel::clearedState(*line) != kClearedReconciled)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ClearedLinesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // Indexed by column number, so the titles must stay in the order of the column constants.
    // fromUtf8 is needed for the check mark, which is not ASCII.
    static const char* const kTitles[ColumnCount] = {"\u2713", "Date", "Number", "Payee", "Memo", "Amount"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}
