// The ending balances of accounts and names, summed again from the transaction lines in one pass over
// the lines and compared with what the lists store.

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/values/AmountText.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifyChanges.h"
#include "maintenance/VerifySql.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "records/RecordObjects.h"
#include "store/Context.h"
#include "store/Object.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransServices.h"

#include <sqlite3.h>

#include <QHash>

namespace maintenance {

// Recomputes the ending balances of accounts and names from the transaction lines and compares
// them with the stored ones, which a rebuild overwrites where they differ. The lines are summed by
// record number in one SQL pass over the store, then corrected for line changes that the run still
// holds uncommitted in its context. Both checks share these totals: whichever runs first has them
// built, the other reuses them. Stored balances are read separately for each list and completed
// with entries not yet committed, so that both sides of the comparison describe the same state of
// the books.
struct StoredBalance {
    int32_t recNum = 0;
    QString name;
    store::Decimal balance;
    bool deleted = false;
};

namespace {

// The amount is fetched as text and parsed as a decimal rather than taken as a double, because the
// checks compare totals for exact equality. NULL, unparsable text and NaN all come back as zero.
store::Decimal decimalColumn(sqlite3_stmt* s, int i) {
    const unsigned char* text = sqlite3_column_text(s, i);
    if (!text)
        return store::Decimal::fromInt(0);
    bool ok = false;
    const store::Decimal d =
        store::Decimal::fromString(QString::fromUtf8(reinterpret_cast<const char*>(text)), &ok);
    // An empty amount counts as none.
    return ok && !d.isNaN() ? d : store::Decimal::fromInt(0);
}

// A sum that cannot be held (overflow) stays NaN and is then reported, never stored.
void add(QHash<int32_t, store::Decimal>& totals, int32_t key, const store::Decimal& amount) {
    // The first amount for a key is inserted as it stands and later ones are added to it, so a key
    // is present only if some line reached it. Readers of the totals must therefore supply zero
    // for a missing key.
    auto it = totals.find(key);
    if (it == totals.end())
        totals.insert(key, amount);
    else
        *it = it->plus(amount);
}

// Links between tables hold the target's Z_PK, while the totals are keyed by record number, so
// this subquery translates one into the other. A link that is NULL or points at no row yields
// NULL, which sqlite3_column_int later reads as 0. The inner alias x must stay different from the
// aliases of the outer query.
QByteArray recNumOf(const TableSql& list, const QByteArray& alias, const QByteArray& column) {
    return "(SELECT x." + list.recNum() + " FROM " + list.table() + " x WHERE x.Z_PK = " + alias + "." +
           column + ")";
}

struct LineTotals {
    QHash<int32_t, store::Decimal> accounts;
    QHash<int32_t, store::Decimal> names;
};

// Every line once: its account's and its name's shares, and an inventory part's cost moved from the asset
// account to the cost of goods.
LineTotals sumLines(store::Store& st, store::TFCoreDataAccess& connection, const QSet<int32_t>& accounts) {
    // The column positions read in the loop below follow the order of this SELECT, so a column
    // added or moved here must be matched there.
    LineTotals totals;
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql a(st, QStringLiteral("accounts"));
    const TableSql i(st, QStringLiteral("items"));
    const TableSql n(st, QStringLiteral("names"));
    if (!t.isValid() || !a.isValid() || !i.isValid() || !n.isValid())
        return totals;
    // The joins to items and names are LEFT joins because a line without an item or a name still
    // counts towards its account.
    const QByteArray sql =
        "SELECT " + recNumOf(a, "t", t.column("accntMO")) + ", t." + t.column("amount") + ", t." +
        t.column("noPost") + ", i." + i.column("type") + ", " + recNumOf(a, "i", i.column("invAccntMO")) +
        ", " + recNumOf(a, "i", i.column("cogsAccntMO")) + ", t." + t.column("cogsAmount") + ", nm." +
        n.recNum() + ", nm." + n.column("type") + " FROM " + t.table() + " t LEFT JOIN " + i.table() +
        " i ON i.Z_PK = t." + t.column("itemMO") + " LEFT JOIN " + n.table() + " nm ON nm.Z_PK = t." +
        t.column("nameMO") +
        // A line without a header is no part of the books: the line check deletes it in a rebuild.
        " WHERE t." + t.column("masterMO") + " IS NOT NULL";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return totals;
    }
    // Whether a name's balance is affected depends here only on the name's type and the account,
    // so the answer is kept per pair and AffectsNameBalance is not asked again for each line.
    QHash<QPair<int16_t, int16_t>, bool> affectsName;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        sqlite3_stmt* r = s.get();
        const int32_t accnt = sqlite3_column_int(r, 0);
        const bool noPost = sqlite3_column_int(r, 2) != 0;
        const bool validAccnt = accounts.contains(accnt);
        // A line that does not post, or whose account is missing or deleted, is dropped whole:
        // neither its inventory cost nor its name's share is counted.
        if (noPost || !validAccnt)
            continue;
        const store::Decimal amount = decimalColumn(r, 1);
        add(totals.accounts, accnt, amount);
        const int32_t inv = sqlite3_column_int(r, 4);
        const int32_t cogs = sqlite3_column_int(r, 5);
        // The NULL test tells a line without an item from an item of type 0, since
        // sqlite3_column_int gives 0 for both. Both accounts must be usable, otherwise only one
        // half of the cost would be moved.
        if (sqlite3_column_type(r, 3) != SQLITE_NULL && sqlite3_column_int(r, 3) == kItemTypeInventory &&
            accounts.contains(inv) && accounts.contains(cogs)) {
            const store::Decimal cost = decimalColumn(r, 6);
            // The two entries cancel each other out. With a cogsAmount of -30 the asset account
            // gets -30 and the cost of goods account gets 30.
            add(totals.accounts, inv, cost);
            add(totals.accounts, cogs, cost.negated());
        }
        const int32_t name = sqlite3_column_int(r, 7);
        if (name == 0)
            continue;
        const QPair<int16_t, int16_t> key(int16_t(sqlite3_column_int(r, 8)), int16_t(accnt));
        auto known = affectsName.find(key);
        if (known == affectsName.end())
            known = affectsName.insert(key, AffectsNameBalance(connection, key.first, key.second));
        // The name receives the line's amount only; the inventory cost moved above concerns
        // accounts alone.
        if (*known)
            add(totals.names, name, amount);
    }
    return totals;
}

// The run's own changes to lines not yet committed (lines made, mended or deleted by the checks before):
// each changed line's share as stored is taken out and its share as it now stands put in.
class PendingLines {
public:
    PendingLines(store::Context& context, store::TFCoreDataAccess& connection, const QSet<int32_t>& accounts)
        : m_context(context), m_connection(connection), m_accounts(accounts) {}

    // Must run on totals that already hold the stored lines, since it only applies differences. A
    // line changed from 100 to 120 on the same account contributes -100 and then 120, a net 20.
    void adjust(LineTotals& totals) {
        const auto changes = store::TFCoreDataAccessHelper::changedObjectsInContext(m_context);
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            store::ObjectPtr line = m_context.objectWithId(it.key());
            if (!line || line->entityName() != u"targs")
                continue;
            // An inserted line has no stored share to take out, and a deleted one has no present
            // share to put in. An updated line goes through both steps, which also covers a move
            // to another account or name.
            if (it.value() != store::ChangeKind::Inserted)
                share(totals, *line, true, -1);
            if (it.value() != store::ChangeKind::Deleted)
                share(totals, *line, false, 1);
        }
    }

private:
    // Reads either the stored value or the present one of the same property; a property the entity
    // lacks gives an invalid QVariant.
    QVariant get(const store::Object& o, const char* key, bool committed) const {
        const int prop = o.entity().propertyIndex(QString::fromLatin1(key));
        return prop < 0 ? QVariant() : committed ? o.committedValue(prop) : o.value(prop);
    }
    store::ObjectPtr target(const QVariant& v) {
        return v.canConvert<store::ObjectId>() ? m_context.objectWithId(v.value<store::ObjectId>()) : nullptr;
    }
    // 0 stands for a link without a target, as it does in the SQL pass.
    static int32_t recNumOf(const store::ObjectPtr& o) { return o ? o->value(u"recNum").toInt() : 0; }
    // NaN becomes zero here just as in decimalColumn, so that an empty amount weighs the same in
    // both passes.
    static store::Decimal amountOf(const QVariant& v) {
        const store::Decimal d =
            v.canConvert<store::Decimal>() ? v.value<store::Decimal>() : store::Decimal();
        return d.isNaN() ? store::Decimal::fromInt(0) : d;
    }
    // Applies the same rules as the loop in sumLines: header present, posting, sound account,
    // inventory cost, name. The two must be changed together, or a share taken out here would no
    // longer match the one summed there.
    void share(LineTotals& totals, const store::Object& line, bool committed, int sign) {
        if (!get(line, "masterMO", committed).isValid() || get(line, "noPost", committed).toBool())
            return;
        const int32_t accnt = recNumOf(target(get(line, "accntMO", committed)));
        if (!m_accounts.contains(accnt))
            return;
        // The sign is applied to the amount itself, so that the same add serves for taking out and
        // putting in.
        auto signed_ = [sign](const store::Decimal& d) { return sign < 0 ? d.negated() : d; };
        const store::Decimal amount = signed_(amountOf(get(line, "amount", committed)));
        add(totals.accounts, accnt, amount);
        if (store::ObjectPtr item = target(get(line, "itemMO", committed));
            item && item->value(u"type").toInt() == kItemTypeInventory) {
            const int32_t inv = recNumOf(item->toOne(u"invAccntMO"));
            const int32_t cogs = recNumOf(item->toOne(u"cogsAccntMO"));
            if (m_accounts.contains(inv) && m_accounts.contains(cogs)) {
                const store::Decimal cost = signed_(amountOf(get(line, "cogsAmount", committed)));
                add(totals.accounts, inv, cost);
                add(totals.accounts, cogs, cost.negated());
            }
        }
        store::ObjectPtr name = target(get(line, "nameMO", committed));
        if (name && AffectsNameBalance(m_connection, int16_t(name->value(u"type").toInt()), int16_t(accnt)))
            add(totals.names, recNumOf(name), amount);
    }

    store::Context& m_context;
    store::TFCoreDataAccess& m_connection;
    // Held by reference, so the set must outlive this object.
    const QSet<int32_t>& m_accounts;
};

std::vector<StoredBalance> storedBalances(store::Store& st, const char* entity) {
    std::vector<StoredBalance> rows;
    const TableSql l(st, QString::fromLatin1(entity));
    if (!l.isValid())
        return rows;
    // Ordering by the first column, the record number, makes the differences appear in the log in
    // that order.
    const QByteArray sql = "SELECT " + l.recNum() + ", " + l.column("name") + ", " + l.column("endingBal") +
                           ", " + l.column("tfdeleted") + " FROM " + l.table() + " ORDER BY 1";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        // A NULL name comes back as a null pointer and is turned into an empty string.
        const unsigned char* name = sqlite3_column_text(s.get(), 1);
        rows.push_back({sqlite3_column_int(s.get(), 0),
                        name ? QString::fromUtf8(reinterpret_cast<const char*>(name)) : QString(),
                        decimalColumn(s.get(), 2), sqlite3_column_int(s.get(), 3) != 0});
    }
    return rows;
}

// Adds the entries the run made and has not committed yet (a special account made for a balancing line).
void addPendingEntries(store::Context& context, const QString& entity, std::vector<StoredBalance>& rows) {
    // Record numbers already read from the store are remembered so that no entry is listed, and
    // then checked, twice.
    QSet<int32_t> known;
    for (const StoredBalance& r : rows)
        known.insert(r.recNum);
    const auto changes = store::TFCoreDataAccessHelper::changedObjectsInContext(context);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Only insertions matter here, because updated and deleted entries already have a row in
        // the store.
        if (it.value() != store::ChangeKind::Inserted)
            continue;
        store::ObjectPtr o = context.objectWithId(it.key());
        if (!o || o->entityName() != entity)
            continue;
        const int32_t recNum = o->value(u"recNum").toInt();
        if (recNum <= 0 || known.contains(recNum))
            continue;
        const QVariant balance = o->value(u"endingBal");
        const store::Decimal d =
            balance.canConvert<store::Decimal>() ? balance.value<store::Decimal>() : store::Decimal();
        rows.push_back({recNum, o->value(u"name").toString(), d.isNaN() ? store::Decimal::fromInt(0) : d,
                        o->value(u"tfdeleted").toBool()});
    }
}

// Deleted accounts are left out, which makes both summing passes ignore the lines that point at
// them.
QSet<int32_t> soundAccounts(const std::vector<StoredBalance>& accounts) {
    QSet<int32_t> set;
    for (const StoredBalance& a : accounts)
        if (!a.deleted)
            set.insert(a.recNum);
    return set;
}

// Stores the recomputed balance in the list's record; true when written.
template <class Record>
bool storeBalance(int16_t listId, int32_t recNum, const store::Decimal& total) {
    // The whole record is read first and only its ending balance replaced, so the other fields are
    // written back as they were. A missing list, list store or record answers false, and the
    // caller then logs no correction.
    EdListType* list = EdListTypeToList(listId);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!list || !lists)
        return false;
    EdListConnection& c = lists->utilityConnection();
    Record record;
    if (!c.readRecord(*list, recNum, record))
        return false;
    record.endingBal = RecordAmounts::make(NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(total), 0));
    return EdListSimpleWrite(&c, list, recNum, record) > 0;
}

// A balance as the user reads amounts, for the rebuild's message.
QString moneyText(const store::Decimal& d) {
    return Money2NSString(NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(d), 0), 0);
}

} // namespace

// The header only declares this type; a shared_ptr member can hold it without the full definition.
struct TFVerify::BalanceTotals : LineTotals {};

std::vector<StoredBalance> TFVerify::balancesOf(const char* entity) {
    std::vector<StoredBalance> rows = storedBalances(storeOf(), entity);
    addPendingEntries(context(), QString::fromLatin1(entity), rows);
    return rows;
}

void TFVerify::sumBalances() {
    // The account set comes first because both passes filter by it. It includes accounts made
    // during this run, so a balancing line on a new special account is counted.
    const QSet<int32_t> accounts = soundAccounts(balancesOf("accounts"));
    m_totals = std::make_shared<BalanceTotals>();
    static_cast<LineTotals&>(*m_totals) = sumLines(storeOf(), connection(), accounts);
    // Comes after the assignment above, which would otherwise overwrite the adjustments.
    PendingLines(context(), connection(), accounts).adjust(*m_totals);
}

bool TFVerify::VerifyAccntBals(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyAccntBals")), false, 0);
    const std::vector<StoredBalance> accounts = balancesOf("accounts");
    if (!m_totals)
        sumBalances();
    bool found = false;
    // When the user aborts, the loop stops and the method answers for the accounts compared so
    // far.
    for (const StoredBalance& a : accounts) {
        if (UserAborted())
            break;
        setActivityMsg(QString(), true, uint32_t(a.recNum));
        Percent(1);
        // An account that no line reached is expected to stand at zero, so a stored balance
        // without any lines is reported.
        const store::Decimal total = m_totals->accounts.value(a.recNum, store::Decimal::fromInt(0));
        // NaN is tested explicitly so that a total that could not be held counts as a difference.
        // For example, a stored 500 against lines adding up to 480 is reported, and a rebuild
        // stores 480.
        if (a.deleted || (!total.isNaN() && total == a.balance))
            continue;
        DebugRPrint(8000, 61, a.name.toUtf8().constData(), a.recNum, total.toString().toUtf8().constData(),
                    a.balance.toString().toUtf8().constData());
        // Set before the correction is tried, so the answer is true for a difference even when it
        // was mended.
        found = true;
        // The correction is logged and noted for the message only once the write succeeded.
        if (fix && !total.isNaN() && storeBalance<Accnt>(kAccntsListID, a.recNum, total)) {
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
            // Keyed by record number, so an account has one entry here however often it is
            // corrected.
            if (m_changes)
                m_changes->accountBalances[a.recNum] = {a.name, moneyText(a.balance), moneyText(total)};
        }
    }
    return found;
}

bool TFVerify::VerifyNameBals(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyNameBals")), false, 0);
    // The totals are built here only if the account check has not already done so in this run.
    if (!m_totals)
        sumBalances();
    bool found = false;
    for (const StoredBalance& n : balancesOf("names")) {
        if (UserAborted())
            break;
        setActivityMsg(QString(), true, uint32_t(n.recNum));
        Percent(1);
        const store::Decimal total = m_totals->names.value(n.recNum, store::Decimal::fromInt(0));
        // Unlike the account check, this one compares deleted entries too, since their lines are
        // still summed under the name.
        if (!total.isNaN() && total == n.balance)
            continue;
        DebugRPrint(8000, 66, n.name.toUtf8().constData(), n.recNum, total.toString().toUtf8().constData(),
                    n.balance.toString().toUtf8().constData());
        found = true;
        if (fix && !total.isNaN() && storeBalance<Name>(kNamesListID, n.recNum, total)) {
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
            // These entries are appended to a list in the order of the loop, not keyed by record
            // number as for accounts.
            if (m_changes)
                m_changes->nameBalances.push_back({n.name, moneyText(n.balance), moneyText(total)});
        }
    }
    return found;
}

} // namespace maintenance
