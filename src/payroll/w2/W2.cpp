// The W-2 record: set-up from the preferences, the gathering of the year's payroll lines into per-type
// totals, and the composition of the boxes from those totals and the user's stored adjustments.

#include "payroll/w2/W2.h"

#include "core/base/DebugLog.h"
#include "core/values/StoredAmount.h"
#include "forms/PickList.h"
#include "lists/engine/EdList.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/W2TrackTypes.h"
#include "payroll/paychecks/PayrollEmployee.h"
#include "payroll/tax/PayMath.h"
#include "payroll/w2/W2Adjust.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "sales/salesforms/RowValues.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecordConvert.h"

#include <algorithm>
#include <map>

namespace {

// Builds a W-2 record for one employee at a time. SetupW2 makes the record with its employer
// texts; W2GetW2 then clears it, reads the employee through the record's own getRecord or else
// GetW2Record, and composes the boxes. The two halves meet in w2.tracking: Gathering sums the
// year's lines there by type, and applyTracking spreads the totals over the boxes their types
// name. Signs are dropped after that and the adjustments are added last, so the order of steps in
// W2GetW2 matters. Amounts have an empty state distinct from zero, which the small helpers keep
// up.
constexpr int16_t kStatePicks = 1650;
// The line break of the W-2's multi-line texts (the employer block, the employee's address).
constexpr QChar kReturn(10);

BalType emptyAmount() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

// Adds, keeping an empty amount empty only while nothing is added to it.
BalType add(BalType a, BalType b) {
    if (a.IsEmpty() && b.IsEmpty())
        return a;
    // A sum that comes to zero, such as 5 and -5, is a real zero and not empty. Callers that want
    // a blank box test it with isZero and put emptyAmount() back.
    BalType sum = BalAdd(a, b);
    sum.ClearEmpty();
    return sum;
}

bool isZero(BalType b) {
    return b.IsEmpty() || IsZero(b);
}

// The wage base kept beside a type's amount.
int16_t wageBaseType(int16_t type) {
    switch (type) {
    case 19:
        return 1022;
    case 20:
        return 1023;
    case 26:
        return 1026;
    case 16:
        return 1017;
    case 17:
        return 1019;
    default:
        return 0;
    }
}

// The pair of lines a state or local type is placed on.
struct Placement {
    // A null counter marks a type that isn't placed on lines and keeps its own number.
    int16_t line1 = 0, line2 = 0;
    int* counter = nullptr;
};

// Sums amounts into w2.tracking for one employee. The counters start at 0, so an instance must
// start with an empty tracking list and serve a single gathering; it holds references, so the
// connection and the record must outlive it.
class Gathering {
public:
    Gathering(store::TFCoreDataAccess& connection, W2& w2, int16_t employee)
        : connection_(connection), w2_(w2), employee_(employee) {}

    void store(int16_t type, BalType amount, int16_t payItem) {
        // Zero amounts stop here, so an item without money never uses up one of the two state or
        // local lines.
        if (type <= 0 || isZero(amount))
            return;
        const Placement p = placementOf(type);
        // The type becomes that of the line given out, not the item's own: if the first local item
        // is of type 17, its tax is kept under 16, and the next item's under 17.
        if (p.counter)
            type = place(type, p, payItem);
        const bool perItem = p.counter != nullptr;
        auto it = std::find_if(w2_.tracking.begin(), w2_.tracking.end(), [&](const W2Tracking& t) {
            // Placed types are summed per payroll item, so two states stay apart. Other types are
            // summed whatever the item, and the entry keeps the payItem of the first line met.
            return t.type == type && (!perItem || t.payItem == payItem);
        });
        if (it != w2_.tracking.end())
            it->amount = add(it->amount, amount);
        else
            w2_.tracking.push_back({type, payItem, amount});
    }

private:
    Placement placementOf(int16_t type) {
        switch (type) {
        case 26:
            return {26, 31, &stateTax_};
        case 1026:
            return {1026, 1031, &stateWages_};
        case 16:
        case 17:
            return {16, 17, &localTax_};
        case 1017:
        case 1019:
            return {1017, 1019, &localWages_};
        default:
            return {};
        }
    }
    bool has(int16_t type, int16_t payItem) const {
        return std::any_of(w2_.tracking.begin(), w2_.tracking.end(),
                           [&](const W2Tracking& t) { return t.type == type && t.payItem == payItem; });
    }
    // The line a state or local amount goes to: the item's line when it has one, else the next free
    // line; a third state or locality is kept under 0, which no box shows.
    int16_t place(int16_t type, const Placement& p, int16_t payItem) {
        // An item seen before must find its line again before the counter is looked at, or each
        // paycheck would use up another line.
        if (has(p.line1, payItem))
            return p.line1;
        if (has(p.line2, payItem))
            return p.line2;
        const int line = *p.counter;
        if (line >= 2)
            return 0;
        // The counter moves only when a new item gets a line, so line is 0 for the first and 1 for
        // the second. At 2 it stops, and later items fall under 0.
        ++*p.counter;
        // The state's texts are filled when its wages (1026) get a line, not its tax; the
        // locality's when its tax (16 or 17) does.
        if (type == 1026)
            placedState(line, payItem);
        else if (type == 16 || type == 17)
            placedLocality(line, payItem);
        return line == 0 ? p.line1 : p.line2;
    }
    void placedState(int line, int16_t payItem) {
        const auto* item = gpPayItemList()
                               ? dynamic_cast<const PayItemType*>(gpPayItemList()->PeekElement(payItem))
                               : nullptr;
        if (item)
            GetStateStringInfo(item->state, w2_.strings[size_t(kW2State1 + line)],
                               w2_.strings[size_t(kW2StateID1 + line)]);
    }
    void placedLocality(int line, int16_t payItem) {
        const auto* item = gpPayItemList()
                               ? dynamic_cast<const PayItemType*>(gpPayItemList()->PeekElement(payItem))
                               : nullptr;
        if (!item)
            return;
        // The employee is read here at most twice in a gathering, since only two local tax lines
        // are given out.
        CPayrollEmployee employee(&connection_);
        employee.SetCurEmp(employee_);
        QString name;
        // The employee's own locality names come first, unless the locality is 1; the payroll
        // item's name is the fallback.
        if (employee.LWH1Locality() != 1 && employee.LWH1Locality() == item->locality)
            name = employee.GetLocality1Name().left(10);
        else if (employee.LWH2Locality() != 1 && employee.LWH2Locality() == item->locality)
            name = employee.GetLocality2Name().left(10);
        else
            name = item->name.left(9);
        w2_.strings[size_t(kW2Locality1 + line)] = name;
    }

    store::TFCoreDataAccess& connection_;
    W2& w2_;
    int16_t employee_;
    int stateWages_ = 0, stateTax_ = 0, localWages_ = 0, localTax_ = 0;
};

void fillNameSlots(W2& w2, const Name& n) {
    w2.strings[kW2EmployeeTaxID] = n.taxID;
    QString name = n.first + QLatin1Char(' ');
    if (!n.mi.isEmpty())
        name += n.mi.left(1) + QLatin1Char(' ');
    w2.strings[kW2EmployeeName] = name + n.last;
    QStringList lines;
    for (int k = 1; k <= 4 && !n.addr[size_t(k)].isEmpty(); ++k)
        lines << n.addr[size_t(k)];
    w2.strings[kW2EmployeeAddr] = lines.join(kReturn);
    w2.nameNotSplit = n.last.isEmpty() || n.first.isEmpty();
}

// One payroll line as the gathering reads it.
struct PayLine {
    int32_t master = 0;
    // The line's own recNum, which orders lines within one transaction.
    int64_t order = 0;
    DateType date;
    int16_t payItem = 0;
    BalType amount;
    BalType wageBase;
};

// The year's lines of the employee's transactions of the year that carry payroll items, in the order
// of their transactions' dates: two reads of a few columns, whatever the number of paychecks.
std::vector<PayLine> yearLines(store::Context& context, int16_t employee, int16_t year) {
    // DateType counts years from 1900, so 2023 is passed as 123; the check on the lines below adds
    // the 1900 back.
    const QDateTime from = DateToStore(DateType(1, 1, year - 1900));
    const QDateTime to = DateToStore(DateType(31, 12, year - 1900));
    const store::ObjectPtr name = RecNumToObject(QStringLiteral("names"), context, employee);
    if (!name)
        return {};
    // By the stored keys, so that both reads go through the lines' indexes.
    store::FetchRequest sources(
        QStringLiteral("targs"),
        store::Predicate::andOf(
            {store::Predicate::fmt(QStringLiteral("nameMO == %@"), name),
             store::Predicate::format(QStringLiteral("date >= %@ && date <= %@ && "
                                                     "hasPayItem != NO && isSource != NO"),
                                      {from, to})}));
    sources.sort = {{QStringLiteral("date"), true, {}}, {QStringLiteral("recNum"), true, {}}};
    sources.propertiesToFetch = {QStringLiteral("masterMO"), QStringLiteral("masterMO.recNum")};
    store::Error error;
    std::map<int32_t, size_t> order;
    QVariantList masters;
    for (const QVariantMap& row : context.fetchDictionaries(sources, &error)) {
        const auto master = int32_t(row.value(QStringLiteral("masterMO.recNum")).toLongLong());
        // The size is read before the insertion, so the first transaction gets place 0, the next
        // 1. A transaction met again is not inserted, which keeps its earliest place and lists it
        // once.
        if (master != 0 && order.emplace(master, order.size()).second)
            masters << row.value(QStringLiteral("masterMO"));
    }
    if (error.isSet())
        DebugPrint(QStringLiteral("W-2 lines: %1").arg(error.description()));
    std::vector<PayLine> lines;
    constexpr qsizetype kChunk = 500;
    // 1200 transactions take three reads, of 500, 500 and 200; with none, no second read is made.
    for (qsizetype at = 0; at < masters.size(); at += kChunk) {
        store::FetchRequest part(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("masterMO IN %@ && isSource == NO && payItem != 0 && "
                                                    "minorPayItem == NO"),
                                     {QVariant(masters.mid(at, kChunk))}));
        // The row reader below takes the columns by position, so this order and the indexes 0 to 5
        // there must change together.
        part.propertiesToFetch = {
            QStringLiteral("masterMO.recNum"), QStringLiteral("recNum"), QStringLiteral("date"),
            QStringLiteral("payItem"),         QStringLiteral("amount"), QStringLiteral("wageBase")};
        store::fetchRows(
            context, part,
            [&](const store::FetchedRow& row) {
                // The wage base is kept as amount text.
                BalType wageBase = emptyAmount();
                // A null wage base stays empty, and Gathering::store then skips it.
                if (!row.isNull(5))
                    cdStringToBalType(row.text(5), &wageBase);
                PayLine l{int32_t(row.integer(0)), row.integer(1),   RowDay(row, 2),
                          int16_t(row.integer(3)), RowMoney(row, 4), wageBase};
                // Transactions were picked by the date of their source line, so each of their
                // other lines is tested by its own date.
                if (l.date.GetYear() + 1900 == year)
                    lines.push_back(l);
            },
            &error);
    }
    // The chunked reads ask for no order, yet order counts: the first state or local item met
    // takes the first line of the form.
    std::stable_sort(lines.begin(), lines.end(), [&order](const PayLine& a, const PayLine& b) {
        const size_t ka = order[a.master], kb = order[b.master];
        return ka != kb ? ka < kb : a.order < b.order;
    });
    return lines;
}

// Clears what belongs to the previous composition. Text slots 0 to 5 and 9 to 14 are kept, and
// tracking is left for the gathering to clear.
void reset(W2& w2) {
    w2.validated = false;
    w2.changed = false;
    for (int k = 0; k < kW2Bals; ++k)
        w2.bals[size_t(k)] = emptyAmount();
    w2.bools.fill(false);
    w2.adjustments.clear();
    w2.box13.clear();
    for (int k : {6, 7, 8})
        w2.strings[size_t(k)].clear();
    for (int k = 15; k < kW2Strings; ++k)
        w2.strings[size_t(k)].clear();
}

void applyTracking(W2& w2) {
    for (const W2Tracking& t : w2.tracking) {
        const W2TrackType* type = FindW2TrackType(t.type);
        if (!type || t.type == 0)
            continue;
        // One type can feed several boxes, each getting the whole total. Key 13 goes to the box 13
        // list under the type's letter instead of to an amount slot.
        for (int16_t key : type->boxKeys) {
            if (key == 13)
                AccumulateBox13Item(w2, type->letter, t.amount.Abs(), false, false);
            else
                AccumulateBalBox(w2, key, t.amount, type->name);
        }
    }
}

void applyAdjustments(W2& w2) {
    for (const W2OneBalAdjust& a : w2.adjustments) {
        if (a.isBox13Adjust) {
            // A box 13 adjustment is read from its first line alone, whose description is the
            // code.
            if (!a.lines.empty())
                AccumulateBox13Item(w2, a.lines.front().description.left(30), a.lines.front().amount, true,
                                    a.isUserAddedToBox13);
            continue;
        }
        if (a.anID < 0 || a.anID >= kW2UsedBals)
            continue;
        BalType& box = w2.bals[size_t(a.anID)];
        for (const W2AdjustLine& l : a.lines)
            box = add(box, l.amount);
        // A box adjusted down to nothing, such as 100 with -100, is shown blank and not as zero.
        if (isZero(box))
            box = emptyAmount();
    }
}

} // namespace

std::unique_ptr<W2> SetupW2() {
    auto w2 = std::make_unique<W2>();
    // Boxes start empty, so a record made without preferences still has blank amounts, just no
    // employer texts.
    for (BalType& b : w2->bals)
        b.SetEmptyDollar();
    const Prefs* p = PrefGetPref();
    if (!p)
        return w2;
    w2->strings[kW2EmployerID] = p->empID().left(20);
    const QString name = (p->legalName().isEmpty() ? p->companyName() : p->legalName()).left(59);
    QString block = name + kReturn;
    for (int k = 0; k < 4; ++k) {
        const QString line = p->addrLine(k).left(41);
        w2->strings[size_t(kW2EmployerAddr1 + k)] = line;
        // Blank address lines add their return too, so the block has five line ends whatever is
        // filled in.
        block += line + kReturn;
    }
    w2->strings[kW2EmployerBlock] = block;
    return w2;
}

void NewBox13Item(W2& w2, const QString& code, BalType amount, BalType dbAmount, bool userAdded) {
    w2.box13.push_back({code.left(4), amount, dbAmount, userAdded});
}

void AccumulateBox13Item(W2& w2, const QString& code, BalType amount, bool isAdjust, bool isUser) {
    auto it =
        std::find_if(w2.box13.begin(), w2.box13.end(), [&](const Box13Item& i) { return i.code == code; });
    if (it != w2.box13.end()) {
        // dbAmount holds the payroll part alone: 500 from payroll and an adjustment of 50 give an
        // amount of 550 and a dbAmount of 500. An item first created by an adjustment starts with
        // it empty. This relies on tracking being applied before adjustments.
        if (!isAdjust)
            it->dbAmount = add(it->dbAmount, amount);
        it->amount = add(it->amount, amount);
        return;
    }
    if (isZero(amount))
        return;
    NewBox13Item(w2, code, amount, isAdjust || isUser ? emptyAmount() : amount, isUser);
}

void AccumulateBalBox(W2& w2, int16_t key, BalType amount, const QString& description) {
    const bool reviewed = w2.IsReviewed();
    const auto& pairs = W2BoxList();
    const auto it =
        std::find_if(pairs.begin(), pairs.end(), [key](const W2BoxPair& p) { return p.key == key; });
    if (it == pairs.end())
        return;
    // The amount slot is the box's window item less 30580, so item 30600 is slot 20.
    const int slot = it->object - 30580;
    if (slot < 0 || slot >= kW2Bals)
        return;
    BalType& box = w2.bals[size_t(slot)];
    box = add(box, amount);
    // The last two digits of a key are the box, those before them the line within it: 114 is the
    // first line of box 14. On a reviewed W-2 the amount is still added, but texts and checkboxes
    // stay as they are.
    if (key % 100 == 14 && !reviewed) {
        const size_t text = size_t(kW2Box14Text1 + (it->object - 30600));
        if (isZero(box)) {
            box = emptyAmount();
            w2.strings[text].clear();
        } else if (!description.isEmpty()) {
            w2.strings[text] = description.left(30);
        }
    }
    if (key % 100 == 15 && !isZero(amount) && !reviewed) {
        // Key 315 ticks the third checkbox, bools[2]. A nonzero amount sets it; nothing here
        // clears it.
        const int box15 = key / 100;
        if (box15 >= 1 && box15 <= kW2Checkboxes)
            w2.bools[size_t(box15 - 1)] = true;
    }
}

bool GatherW2Lines(store::TFCoreDataAccess& connection, W2& w2) {
    const int16_t employee = w2.Employee();
    NamesEdList* names = gpNameList();
    const auto* n = employee > 0 && names ? dynamic_cast<const Name*>(names->PeekElement(employee)) : nullptr;
    TFPEmpType data;
    if (!n || TFPReadEmpData(connection, data, employee) != kEmpDataFound)
        return false;
    // The name texts are filled before the later checks, so they can be set even when false is
    // returned.
    fillNameSlots(w2, *n);
    w2.tracking.clear();
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    Gathering g(connection, w2, employee);
    if (!gpPayItemList())
        return false;
    const auto& items = *gpPayItemList();
    for (const PayLine& line : yearLines(*context, employee, w2.Year())) {
        const auto* item = dynamic_cast<const PayItemType*>(items.PeekElement(line.payItem));
        const int16_t d = item ? item->w2Tracking : 0;
        if (d == 0)
            continue;
        g.store(d, line.amount, line.payItem);
        // A line of type 26 is stored twice: its amount under 26, its wage base under 1026.
        if (const int16_t base = wageBaseType(d))
            g.store(base, line.wageBase, line.payItem);
    }
    // Judged on the year's total, hence after the loop: a type 6 total of 120 is blanked, one of
    // -120 stays.
    for (W2Tracking& t : w2.tracking)
        if (t.type == 6 && IsGTZero(t.amount))
            t.amount = emptyAmount();
    return true;
}

bool GetW2Record(store::TFCoreDataAccess& connection, W2& w2) {
    if (w2.empIndex == 0)
        return false;
    LoadW2Adjustments(connection, w2);
    return GatherW2Lines(connection, w2);
}

void W2GetW2(store::TFCoreDataAccess& connection, W2& w2) {
    reset(w2);
    // When the read fails, the record is left as reset and that read made it, with no box
    // composed.
    const auto get = w2.getRecord ? w2.getRecord : GetW2Record;
    if (!get(connection, w2))
        return;
    applyTracking(w2);
    // Done while the amounts still carry their signs: 1000 in box 3 with 100 in box 7 leaves 900.
    w2.bals[kW2Box3] = add(w2.bals[kW2Box3], BalNegate(w2.bals[kW2Box7]));
    for (int k = 0; k < kW2UsedBals; ++k) {
        BalType& b = w2.bals[size_t(k)];
        if (!b.IsEmpty())
            b = b.Abs();
    }
    for (Box13Item& i : w2.box13)
        i.amount = i.amount.Abs();
    // Adjustments are signed and must meet a positive box: -200 becomes 200, and an adjustment of
    // -50 makes it 150. Added before the signs were dropped, it would give 250.
    applyAdjustments(w2);
    // Adjustments may have brought the first line of box 14 to zero while its text remains. Adding
    // zero through AccumulateBalBox blanks both the amount and the text.
    if (!w2.IsReviewed() && isZero(w2.bals[kW2Box14Line1]))
        AccumulateBalBox(w2, 114, PayZero(), QString());
}

QString Box13CodeName(const QString& code) {
    if (code.isEmpty())
        return {};
    for (const W2TrackType& t : GetW2TrackTypeListForClient())
        if (!t.letter.isEmpty() && t.letter.front() == code.front())
            return t.name;
    return {};
}

int16_t W2BoxKeyOf(int16_t objectId) {
    int16_t key = 0;
    // An item listed under several keys gives the last of them; 0 means it isn't in the list.
    for (const W2BoxPair& p : W2BoxList())
        if (p.object == objectId)
            key = p.key;
    return key;
}

void GetStateStringInfo(int16_t state, QString& name, QString& stateId) {
    // Both texts are changed only on a match, so a state that isn't found leaves the caller's
    // values in place.
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks)) {
        for (const PickListItem& item : states->items())
            if (item.itemID == state)
                name = item.itemText;
    }
    const Prefs* p = PrefGetPref();
    if (!p)
        return;
    for (int k = 0; k < std::min<int>(p->numStateInfo(), Prefs::kStateInfoCount); ++k) {
        const StateInfoType& info = p->stateInfo()[size_t(k)];
        // stateID is a fixed array that may be full without a closing null, so its length is
        // bounded by the array's size.
        if (info.state == state)
            stateId = QString::fromLatin1(info.stateID, int(qstrnlen(info.stateID, sizeof(info.stateID))));
    }
}
