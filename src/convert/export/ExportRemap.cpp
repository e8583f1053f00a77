/*
 * Adjusts an object's field values to what the other edition's layouts expect, just before its
 * record is filled. Most routines edit the value map in place; some also steer the converter by
 * changing the key or record number, or by setting the skip flag. They count on refCon holding the
 * object's record number when they are called. Employee data takes two steps: RemapName puts a
 * nested map among the values, and the name record area later builds the pointed-to blocks from
 * it. Item history is written as separate records during the item's remap, and trips fill their
 * record structure directly.
 */
#include "convert/export/ExportRemap.h"

#include "convert/export/ExportRecordWriting.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/values/StoredAmount.h"
#include "dict/DataDictTypes.h"
#include "dict/gen/OthereditionLayouts.h"
#include "lists/kinds/EdListItems.h"
#include "records/ByteOrder.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransView.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <vector>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int32_t kItemHistoryKey = 101;
// A full chunk is 881 x 34 = 29954 bytes, well inside the 16-bit length that WriteRawRecord passes
// on.
constexpr int kHistoryChunk = 881; // 881 entries of 34 bytes fit a record

// The text form of a quantity marked as empty, which is a different thing from a quantity of zero.
QString emptyQuantity() {
    BalType b;
    b.SetEmptyQty();
    return balTypeToCDString(&b);
}

// A decimal that is not a number and blank text both count as zero, so a field that was never
// filled is treated like one that holds 0.
bool isZeroAmount(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<store::Decimal>()) {
        const store::Decimal d = v.value<store::Decimal>();
        return d.isNaN() || d.toDouble() == 0.0;
    }
    return v.toString().trimmed().isEmpty() || v.toDouble() == 0.0;
}

} // namespace

// Gives 1 or 2 and never 0, so a record whose code was not set stays distinct, as its field
// remains zero.
int TaxCode(bool taxable) {
    return taxable ? 1 : 2;
}

// Only views outside the listed ones depend on the invoice style: style 0 gives 2, style 2 gives
// 1, and any other gives 3, the same number as a sales order.
int CustomStyleForView(int view, int invoiceStyle) {
    switch (view) {
    case 5:
        return 9; // sales receipt
    case 6:
        return 6; // credit memo
    case 17:
        return 8; // purchase order
    case 24:
        return 7; // estimate
    case 25:
        return 4; // statement charge
    case 27:
        return 3; // sales order
    default:
        return invoiceStyle == 0 ? 2 : invoiceStyle == 2 ? 1 : 3;
    }
}

// An account without a name is still written, but as a deleted entry, so its record number stays
// taken.
void RemapAccnt(DBToCIndex&, const store::Object&, QVariantMap& v) {
    if (v.value(QStringLiteral("name")).toString().isEmpty())
        v.insert(QStringLiteral("deleted"), true);
}

void RemapName(DBToCIndex& c, const store::Object& mo, QVariantMap& v) {
    // The layout keeps the first address's parts without their set number.
    v.insert(QStringLiteral("city"), v.value(QStringLiteral("city[0]")));
    v.insert(QStringLiteral("state"), v.value(QStringLiteral("region[0]")));
    v.insert(QStringLiteral("zip"), v.value(QStringLiteral("postalCode[0]")));
    v.insert(QStringLiteral("country"), v.value(QStringLiteral("country[0]")));
    static const QString note = QStringLiteral("note");
    const int notePad = mo.entity().propertyIndex(u"notePad");
    // A negative index means that the entity has no notePad property. That case, a missing target
    // and a note of 0 all give false.
    v.insert(QStringLiteral("hasNotes"), notePad >= 0 && c.targetValue(mo, notePad, note).value_or(0) != 0);
    const int type = v.value(QStringLiteral("type")).toInt();
    // The one nameType value lands in a different field by type: vendType for 1, custType for 0.
    // Type 2 takes the employee block instead, and other types get nothing more.
    if (type == 1) {
        v.insert(QStringLiteral("vendType"), v.value(QStringLiteral("nameType")));
    } else if (type == 0) {
        v.insert(QStringLiteral("custType"), v.value(QStringLiteral("nameType")));
        v.insert(QStringLiteral("salesTaxCode"), TaxCode(v.value(QStringLiteral("taxable")).toBool()));
    } else if (type == 2) {
        // Employees are looked up by the record number being written. The block travels inside the
        // value map under its own key until NameRecordArea::attach picks it up.
        const auto found = c.employees().constFind(int32_t(c.refCon()));
        if (found != c.employees().constEnd())
            v.insert(QString::fromLatin1(kEmployeeBlockKey), *found);
    }
}

namespace {

// An employee's payroll values in the other edition's blocks of a name record.
class NameRecordArea : public TypedRecordArea<OtherNameType> {
public:
    using Block = OtherNameType::pEmpData_t;
    using Hours = OtherNameType::pEmpData2_t;

    // Without an employee block the two pointers stay null, as the record starts zeroed. With one,
    // the blocks are filled first and then linked into the record. The area owns them, so it must
    // outlive the write of the record.
    void attach(const QVariantMap& values) override {
        const auto found = values.constFind(QString::fromLatin1(kEmployeeBlockKey));
        if (found == values.constEnd())
            return;
        const QVariantMap emp = found->toMap();
        auto& name = *static_cast<OtherNameType*>(data());
        m_block = std::make_unique<Block>();
        m_hours = std::make_unique<Hours>();
        fillBlock(emp);
        fillHours(emp);
        name.pEmpData = m_block.get();
        name.pEmpData2 = m_hours.get();
    }

private:
    // Limits a stored count to the range 0 to most: with a limit of 10, a count of 12 gives 10 and
    // a count of -1 gives 0.
    static int16_t count(const QVariant& v, int most) { return int16_t(std::clamp(v.toInt(), 0, most)); }

    // Reads numbered keys such as customPayItems0_payItem and customPayItems0_amount. The list
    // gets 100 slots whatever n is, so n must not exceed 100, and the slots from n on stay zero.
    void fillItems(const QVariantMap& emp, const char* prefix, int16_t n,
                   std::vector<Block::customItems_t::pItems_t>& items) {
        items.assign(100, {});
        for (int16_t k = 0; k < n; ++k) {
            const QString at = QStringLiteral("%1%2_").arg(QLatin1String(prefix)).arg(k);
            items[size_t(k)].cPayItem = int16_t(emp.value(at + QStringLiteral("payItem")).toInt());
            items[size_t(k)].amount = LegacyAmount(emp.value(at + QStringLiteral("amount")), false);
            items[size_t(k)].limit = LegacyAmount(emp.value(at + QStringLiteral("limit")), false);
        }
    }

    void fillBlock(const QVariantMap& emp) {
        Block& b = *m_block;
        b.salary = LegacyAmount(emp.value(QStringLiteral("salary")), false);
        b.payPeriod = int16_t(emp.value(QStringLiteral("payPeriod")).toInt());
        b.clas = int16_t(emp.value(QStringLiteral("clas")).toInt());
        b.customItems.numItems = count(emp.value(QStringLiteral("numCustomPayItems")), 10);
        fillItems(emp, "customPayItems", b.customItems.numItems, m_custom);
        b.customItems.pItems = m_custom.data();
        b.earnings.numItems = count(emp.value(QStringLiteral("numHourlyPayItems")), 8);
        // Earnings have an item type of their own, so they are read into a temporary list of the
        // common type and copied over field by field.
        std::vector<Block::customItems_t::pItems_t> earnings;
        fillItems(emp, "hourlyPayItems", b.earnings.numItems, earnings);
        m_earnings.assign(100, {});
        for (size_t k = 0; k < earnings.size(); ++k)
            m_earnings[k] = {earnings[k].cPayItem, earnings[k].amount, earnings[k].limit};
        b.earnings.pItems = m_earnings.data();
        // Used slots are packed to the front: if the first local tax is empty and the second has
        // item 9, item 9 goes into slot 0 and the count is 1. Two of the four slots at most are
        // filled.
        m_local.assign(4, {});
        int16_t locals = 0;
        for (int k = 0; k < 2; ++k) {
            const QString at = QStringLiteral("localTaxPayItems%1_").arg(k);
            const int item = emp.value(at + QStringLiteral("payItem")).toInt();
            if (item == 0)
                continue;
            auto& local = m_local[size_t(locals++)];
            local.cPayItem = int16_t(item);
            local.locality = int16_t(emp.value(at + QStringLiteral("locality")).toInt());
            // The name is cut to 10 before the raw copy, which checks no length itself. The slot
            // was zeroed above, so a shorter name is followed by zeros.
            const QByteArray w2 = CutUtf8(emp.value(at + QStringLiteral("w2LocName")).toString(), 10);
            std::memcpy(local.w2LocalName, w2.constData(), size_t(w2.size()));
        }
        b.localItems.numItems = locals;
        b.localItems.pItems = m_local.data();
        b.lastCheckMaster = uint32_t(emp.value(QStringLiteral("lastCheckMaster")).toLongLong());
        b.hireDate = LegacyWinDate(emp.value(QStringLiteral("hireDate")));
        b.releaseDate = LegacyWinDate(emp.value(QStringLiteral("releaseDate")));
        b.lastCheckDate = LegacyWinDate(emp.value(QStringLiteral("lastCheckDate")));
        b.lastCheckHours = LegacyAmount(emp.value(QStringLiteral("lastCheckHours")), true);
        b.fedFilingStatus = int16_t(emp.value(QStringLiteral("fedFilingStatus")).toInt());
        b.fedAllowances = int16_t(emp.value(QStringLiteral("fedAllowances")).toInt());
        b.fedExtra = LegacyAmount(emp.value(QStringLiteral("fedExtra")), false);
        b.stateFilingStatus = int16_t(emp.value(QStringLiteral("stateFilingStatus")).toInt());
        b.stateAllowances = int16_t(emp.value(QStringLiteral("stateAllowances")).toInt());
        b.stateExtra = LegacyAmount(emp.value(QStringLiteral("stateExtra")), false);
        // The same cut-then-copy, into a block that make_unique zeroed.
        const QByteArray misc = CutUtf8(emp.value(QStringLiteral("stateMisc")).toString(), 55);
        std::memcpy(b.stateMisc1, misc.constData(), size_t(misc.size()));
        // The stored record names each tax's state; this block says whether the employee pays it at all.
        b.isSubjectToSUI = uint8_t(emp.value(QStringLiteral("stateSUI")).toInt() != 0);
        b.isSubjectToSDI = uint8_t(emp.value(QStringLiteral("stateSDI")).toInt() != 0);
        // The tax word: single flags in bits 0-3, 6 and 7, the time-card state in bits 4-5, and the two
        // accrual choices (2 when their bit is set, else 1).
        const auto taxes = uint32_t(emp.value(QStringLiteral("taxes")).toLongLong());
        // For example, 569 is 512 + 32 + 16 + 8 + 1: subjectToFWH and subjectToFUTA are 1,
        // timeCardState is 3, both clear flags are 0, sickAccrualType is 2 and vacAccrualType is
        // 1.
        b.subjectToFWH = uint8_t(taxes & 1);
        b.subjectToSSEC = uint8_t((taxes >> 1) & 1);
        b.subjectToMCARE = uint8_t((taxes >> 2) & 1);
        b.subjectToFUTA = uint8_t((taxes >> 3) & 1);
        b.timeCardState = int16_t((taxes >> 4) & 3);
        b.clearSick = uint8_t((taxes >> 6) & 1);
        b.clearVac = uint8_t((taxes >> 7) & 1);
        // The order differs from the clear flags: there sick has the lower bit (6, then 7 for
        // vacation), while here sick has the higher one (512, then 256 for vacation).
        b.sickAccrualType = (taxes & 512) != 0 ? 2 : 1;
        b.vacAccrualType = (taxes & 256) != 0 ? 2 : 1;
    }

    void fillHours(const QVariantMap& emp) {
        Hours& h = *m_hours;
        // The block gets eight zeroed entries to point at; no employee value is put into them.
        m_otherLocal.assign(8, {});
        h.localItems.pOtherItems = m_otherLocal.data();
        // The hour figures are read as quantities and then turned into the time type that this
        // block uses.
        const auto time = [&](const char* field) {
            return BalType2TimeType(LegacyAmount(emp.value(QString::fromLatin1(field)), true));
        };
        h.sickHrsRate = time("sickHrsRate");
        h.sickAccrued = time("sickAccrued");
        h.sickLimit = time("sickLimit");
        h.sickUsed = time("sickUsed");
        h.vacationHrsRate = time("vacationHrsRate");
        h.vacationAccrued = time("vacationAccrued");
        h.vacationLimit = time("vacationLimit");
        h.vacationUsed = time("vacationUsed");
    }

    // Storage for what the record and its blocks point to. The lists must not be resized once
    // their data pointers have been handed out.
    std::unique_ptr<Block> m_block;
    std::unique_ptr<Hours> m_hours;
    std::vector<Block::customItems_t::pItems_t> m_custom;
    std::vector<Block::earnings_t::pItems_t> m_earnings;
    std::vector<Block::localItems_t::pItems_t> m_local;
    std::vector<Hours::localItems_t::pOtherItems_t> m_otherLocal;
};

} // namespace

// For use as the area maker of CompressedRecBufConvertWith, which calls attach after filling the
// fields; the employee blocks are built nowhere else.
std::unique_ptr<RecordArea> MakeNameRecordArea() {
    return std::make_unique<NameRecordArea>();
}

void RemapItem(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    const int type = v.value(QStringLiteral("type")).toInt();
    const int32_t recNum = int32_t(c.refCon());
    // Quantities the item does not keep stay empty, as the other edition keeps them.
    const QString empty = emptyQuantity();
    // All 20 slots are covered, so a missing or blank quantity becomes an empty one instead of the
    // zero of a fresh record.
    for (int i = 0; i < 20; ++i) {
        const QString key = QStringLiteral("groupQty[%1]").arg(i);
        if (!v.contains(key) || v.value(key).toString().isEmpty())
            v.insert(key, empty);
    }
    // Type 1 keeps a real zero here; for every other type a zero turns into an empty quantity.
    for (const char* field : {"qtyOnOrder", "qtyOnHand"}) {
        const QString key = QString::fromLatin1(field);
        if (type != 1 && isZeroAmount(v.value(key)))
            v.insert(key, empty);
    }
    if (v.value(QStringLiteral("reorderPoint")).toString().isEmpty())
        v.insert(QStringLiteral("reorderPoint"), empty);
    // An item with a parent cannot stand at the top level, so a level of 0 is raised to 1.
    if (v.value(QStringLiteral("parent")).toInt() != 0 && v.value(QStringLiteral("subLevel")).toInt() == 0)
        v.insert(QStringLiteral("subLevel"), 1);
    if (ItemTypeIsTaxable(int16_t(type)))
        v.insert(QStringLiteral("salesTaxCode"), TaxCode(v.value(QStringLiteral("taxable")).toBool()));
    // The last use gives a date and a number. An item that was never used gets a null date and 0.
    const auto lastUse = c.itemLastUse().constFind(recNum);
    v.insert(QStringLiteral("latestTargDate"),
             lastUse != c.itemLastUse().constEnd() ? QVariant(lastUse->first) : QVariant());
    v.insert(QStringLiteral("latestTargNum"), lastUse != c.itemLastUse().constEnd() ? lastUse->second : 0);

    // The item's history goes in records of at most 881 entries: item x 256 + entries before them.
    const QByteArray history = c.itemHistories().value(recNum);
    // The size test keeps the division from running with zero, and an incomplete entry at the end
    // of the history is not counted.
    const qsizetype entryBytes = ItemHistType70_DD()->diskSize();
    const qsizetype entries = entryBytes > 0 ? history.size() / entryBytes : 0;
    v.insert(QStringLiteral("histDiskSize"), int(34 * entries));
    // With 1000 entries, item 5 gets record 1280 (5 x 256) with the first 881 and record 2161
    // (1280 + 881) with the other 119. These are written before the item's own record. A failed
    // write has already been reported through the converter when the loop stops.
    for (qsizetype from = 0; from < entries && !c.isCancelled(); from += kHistoryChunk) {
        const qsizetype n = std::min<qsizetype>(entries - from, kHistoryChunk);
        if (!WriteRawRecord(c, kListIndex, kItemHistoryKey, uint32_t(recNum) * 256 + uint32_t(from),
                            history.mid(from * entryBytes, n * entryBytes)))
            return;
    }
}

void RemapListHeaderOnly(DBToCIndex&, const store::Object&, QVariantMap& v) {
    // These lists keep no tree.
    v.remove(QStringLiteral("parent"));
    // A removed field is not filled, so it stays zero in the record.
    v.remove(QStringLiteral("subLevel"));
}

// Terms are a list without a tree as well, so the list rule runs first. A discPerc of 2 is then
// replaced by the text 2$.
void RemapTerm(DBToCIndex& c, const store::Object& mo, QVariantMap& v) {
    RemapListHeaderOnly(c, mo, v);
    // The discount is kept as that many whole units.
    v.insert(QStringLiteral("discPerc"),
             QStringLiteral("%1$").arg(v.value(QStringLiteral("discPerc")).toInt()));
}

void RemapMaster(DBToCIndex& c, const store::Object& mo, QVariantMap& v) {
    const bool memorized = c.creatingTable() == QLatin1String("memTxnMasters");
    const std::optional<int> view = c.firstLineView(mo);
    // No view at all and a view of 0 are different cases: the first still writes the master, with
    // customStyle 1, while the second drops it.
    if (view && *view == 0) {
        c.setSkipRecord(true);
        return;
    }
    v.insert(QStringLiteral("salesTaxCode"), TaxCode(v.value(QStringLiteral("nameIsTaxable")).toBool()));
    v.insert(QStringLiteral("paperMailState"), v.value(QStringLiteral("toEmail")).toBool() ? 1 : 0);
    // Memorized masters get no customStyle from here. For the others it follows the view of the
    // first line, and invType matters only where CustomStyleForView has no fixed answer.
    if (!memorized)
        v.insert(QStringLiteral("customStyle"), view ? CustomStyleForView(*view, c.invType()) : 1);
}

void RemapTarget(DBToCIndex& c, const store::Object& mo, QVariantMap& v) {
    const int view = v.value(QStringLiteral("view")).toInt();
    // A line without a view is not written, in keeping with RemapMaster, which drops a master
    // whose first line has view 0.
    if (view == 0) {
        c.setSkipRecord(true);
        return;
    }
    v.insert(QStringLiteral("isInactive"), !v.value(QStringLiteral("isActive")).toBool());
    // A tax code is considered only for a line that is not the source, whose view has sales tax
    // charges, and that is no finance charge.
    const bool taxes = !v.value(QStringLiteral("isSource")).toBool() &&
                       TEditViewHasSalesTaxCharges(int16_t(view)) &&
                       !v.value(QStringLiteral("isFinChrg")).toBool();
    // Removed first, so a code is present only if one of the cases below sets it.
    v.remove(QStringLiteral("salesTaxCode"));
    if (taxes) {
        const int code = TaxCode(v.value(QStringLiteral("isTaxable")).toBool());
        const int32_t item = v.value(QStringLiteral("item")).toInt();
        const int32_t account = v.value(QStringLiteral("accnt")).toInt();
        // The item decides alone when there is one: if the item filter does not hold it, the line
        // gets no code, whatever its account is.
        if (item != 0) {
            if (c.itemFilter().contains(item))
                v.insert(QStringLiteral("salesTaxCode"), code);
        } else if (account != 0 &&
                   (c.accntFilter().contains(account) || v.value(QStringLiteral("thisTarg")).toInt() != 0 ||
                    v.value(QStringLiteral("nextTarg")).toInt() != 0)) {
            // Without an item, the account must be in the account filter, or the line must have a
            // thisTarg or nextTarg number.
            v.insert(QStringLiteral("salesTaxCode"), code);
        }
    }
    // A memorized line names its own record number in thisTarg. The estimate figures are looked up
    // only for other lines, and only when itemFromEst is set.
    if (c.creatingTable() == QLatin1String("memTxnTargs")) {
        v.insert(QStringLiteral("thisTarg"), qint64(c.refCon()));
    } else if (v.value(QStringLiteral("itemFromEst")).toBool()) {
        DBToCIndex::EstimateFigures f = c.linkedEstimateFigures(mo);
        v.insert(QStringLiteral("estQuantity"), balTypeToCDString(&f.quantity));
        v.insert(QStringLiteral("estAmount"), balTypeToCDString(&f.amount));
        v.insert(QStringLiteral("prevBilledQuantity"), balTypeToCDString(&f.priorQuantity));
        v.insert(QStringLiteral("prevBilledAmount"), balTypeToCDString(&f.priorAmount));
    }
}

// Files the link under the number in mOne instead of the table's key. The conversion loop sets the
// key again for each object, so the change holds for this record only.
void RemapLink(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    c.setCurrentKey(v.value(QStringLiteral("mOne")).toInt());
}

// Works like RemapLink, with the object's own key field as the index key.
void RemapAuditMaster(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    c.setCurrentKey(v.value(QStringLiteral("key")).toInt());
}

// The layout uses other names for four of the fields, so their values are entered a second time
// under those.
void RemapFTimeActivityFType(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    v.insert(QStringLiteral("job"), v.value(QStringLiteral("name")));
    v.insert(QStringLiteral("pItem"), v.value(QStringLiteral("payItem")));
    v.insert(QStringLiteral("proj"), v.value(QStringLiteral("clas")));
    v.insert(QStringLiteral("actNote"), v.value(QStringLiteral("notes")));
    const DateTypeWin date = LegacyWinDate(v.value(QStringLiteral("date")));
    // Packs the date into one number with the year on top, so the keys sort by day: year 2024,
    // month 3 and day 15 give 0x07E8030F.
    c.setCurrentKey(int32_t(uint32_t(date.year) << 16 | uint32_t(date.month) << 8 | date.day));
}

// Works on the structure itself and not on a value map, so each field must be set here; one that
// is left out keeps what the caller's record held.
void RemapTripDiskRecord(DBToCIndex&, const store::Object& trip, OtherTripDiskRecord* record) {
    const auto number = [&](const char16_t* name) { return trip.value(QStringView(name)).toLongLong(); };
    const auto date = [&](const char16_t* name) { return LegacyWinDate(trip.value(QStringView(name))); };
    // Readings and miles are kept as typed amount text; plain text is a quantity.
    const auto miles = [&](const char16_t* name) {
        return LegacyAmount(trip.value(QStringView(name)), true);
    };
    record->vehicle = int16_t(number(u"vehicle"));
    record->startDate = date(u"startDate");
    record->endDate = date(u"endDate");
    record->odomStart = miles(u"odomStart");
    record->odomEnd = miles(u"odomEnd");
    record->totalMiles = miles(u"totalMiles");
    record->customer = int16_t(number(u"customer"));
    record->item = int16_t(number(u"item"));
    // Keeps the low 16 bits of the stored number, whatever its sign.
    record->billingStatus = int16_t(uint16_t(uint64_t(number(u"billingStatus")) & 0xFFFF));
    record->clas = int16_t(number(u"clas"));
    // One byte less than the field holds leaves room for the closing zero, and clearing the whole
    // field first means that nothing old follows a shorter note.
    const QByteArray notes = CutUtf8(trip.value(u"notes").toString(), int(sizeof record->notes) - 1);
    std::memset(record->notes, 0, sizeof record->notes);
    std::memcpy(record->notes, notes.constData(), size_t(notes.size()));
    record->timeStamp = uint32_t(number(u"timeStamp"));
    record->createDate = date(u"createDate");
    record->modifiedDate = date(u"modDate");
}

// Files the record one number lower, so object 5 becomes record 4. The number is unsigned, so it
// must be at least 1 here.
void RemapItemToPayItemDiskType40(DBToCIndex& c, const store::Object&, QVariantMap&) {
    c.setRefCon(c.refCon() - 1);
}

} // namespace convert
