/*
 * Adjusts an object's value map just before its record is filled, where the other edition's layout
 * wants other names or values than the store gives. Some Remap routines change the map alone;
 * others steer the record through the converter, by the skip flag, a new key or a new record
 * number. A value taken out of the map, or an invalid one, leaves its field untouched, because
 * FillLegacyRecord writes only valid values it finds by name. RemapItem also writes records of its
 * own, ahead of the item's.
 */
#include "convert/ExportRemap.h"

#include "convert/ExportRecordWriting.h"
#include "convert/ExportToOtherEdition.h"
#include "convert/LegacyFileAccess.h"
#include "core/StoredAmount.h"
#include "dict/DataDictTypes.h"
#include "dict/gen/OthereditionLayouts.h"
#include "lists/EdListItems.h"
#include "records/ByteOrder.h"
#include "store/StoreValues.h"
#include "transactions/TransView.h"

#include <QDateTime>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int32_t kItemHistoryKey = 101;
constexpr int kHistoryChunk = 881; // 881 entries of 34 bytes fit a record

QString emptyQuantity() {
    BalType b;
    b.SetEmptyQty();
    return balTypeToCDString(&b);
}

// NaN, blank text and text that is no number all count as zero here.
bool isZeroAmount(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<store::Decimal>()) {
        const store::Decimal d = v.value<store::Decimal>();
        return d.isNaN() || d.toDouble() == 0.0;
    }
    return v.toString().trimmed().isEmpty() || v.toDouble() == 0.0;
}

} // namespace

// Never 0: a record without a code comes from leaving the value out, as RemapTarget does.
int TaxCode(bool taxable) {
    return taxable ? 1 : 2;
}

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
    // Other views follow the invoice style: 0 gives 2, 2 gives 1 and any other value gives 3.
    default:
        return invoiceStyle == 0 ? 2 : invoiceStyle == 2 ? 1 : 3;
    }
}

// A nameless account is not skipped but written as deleted, so its record number stays in the
// file.
void RemapAccnt(DBToCIndex&, const store::Object&, QVariantMap& v) {
    if (v.value(QStringLiteral("name")).toString().isEmpty())
        v.insert(QStringLiteral("deleted"), true);
}

void RemapName(DBToCIndex&, const store::Object&, QVariantMap& v) {
    // The layout keeps the first address's parts without their set number.
    v.insert(QStringLiteral("city"), v.value(QStringLiteral("city[0]")));
    v.insert(QStringLiteral("state"), v.value(QStringLiteral("region[0]")));
    v.insert(QStringLiteral("zip"), v.value(QStringLiteral("postalCode[0]")));
    v.insert(QStringLiteral("country"), v.value(QStringLiteral("country[0]")));
    v.insert(QStringLiteral("hasNotes"), !v.value(QStringLiteral("notePad")).toString().isEmpty());
    // nameType goes to a different field for type 1 and type 0; other types get neither field, nor
    // a tax code here.
    const int type = v.value(QStringLiteral("type")).toInt();
    if (type == 1) {
        v.insert(QStringLiteral("vendType"), v.value(QStringLiteral("nameType")));
    } else if (type == 0) {
        v.insert(QStringLiteral("custType"), v.value(QStringLiteral("nameType")));
        v.insert(QStringLiteral("salesTaxCode"), TaxCode(v.value(QStringLiteral("taxable")).toBool()));
    }
}

void RemapItem(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    const int type = v.value(QStringLiteral("type")).toInt();
    const int32_t recNum = int32_t(c.refCon());
    // Quantities the item does not keep stay empty, as the other edition keeps them.
    const QString empty = emptyQuantity();
    for (int i = 0; i < 20; ++i) {
        const QString key = QStringLiteral("groupQty[%1]").arg(i);
        if (!v.contains(key) || v.value(key).toString().isEmpty())
            v.insert(key, empty);
    }
    // Type 1 keeps a true zero; for other types zero and missing alike become empty.
    for (const char* field : {"qtyOnOrder", "qtyOnHand"}) {
        const QString key = QString::fromLatin1(field);
        if (type != 1 && isZeroAmount(v.value(key)))
            v.insert(key, empty);
    }
    if (v.value(QStringLiteral("reorderPoint")).toString().isEmpty())
        v.insert(QStringLiteral("reorderPoint"), empty);
    if (v.value(QStringLiteral("parent")).toInt() != 0 && v.value(QStringLiteral("subLevel")).toInt() == 0)
        v.insert(QStringLiteral("subLevel"), 1);
    if (ItemTypeIsTaxable(int16_t(type)))
        v.insert(QStringLiteral("salesTaxCode"), TaxCode(v.value(QStringLiteral("taxable")).toBool()));
    const auto lastUse = c.itemLastUse().constFind(recNum);
    // An item without a last use gives an invalid date, which is not written, and number 0.
    v.insert(QStringLiteral("latestTargDate"),
             lastUse != c.itemLastUse().constEnd() ? QVariant(lastUse->first) : QVariant());
    v.insert(QStringLiteral("latestTargNum"), lastUse != c.itemLastUse().constEnd() ? lastUse->second : 0);

    // The item's history goes in records of at most 881 entries: item x 256 + entries before them.
    const auto history = c.itemHistories().constFind(recNum);
    const qsizetype entries = history != c.itemHistories().constEnd() ? history->size() : 0;
    v.insert(QStringLiteral("histDiskSize"), int(34 * entries));
    if (entries == 0)
        return;
    const std::unique_ptr<DataDictInfo> dict = ItemHistType70_DD();
    const int order = CIndexFileByteOrder(*c.cfile());
    // With 1000 entries, item 5 gets record 1280 with 881 entries and record 2161 with the other
    // 119; histDiskSize is then 34000.
    for (qsizetype from = 0; from < entries && !c.isCancelled(); from += kHistoryChunk) {
        QByteArray chunk;
        for (qsizetype i = from; i < std::min<qsizetype>(entries, from + kHistoryChunk); ++i) {
            OtherItemHistType70 entry;
            FillLegacyRecord(*dict, &entry, (*history)[i]);
            const std::vector<uint8_t> disk = dict->MemToDiskBytes(kHostByteOrder, order, &entry);
            chunk.append(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
        }
        // This routine has no result to return. WriteRawRecord has already told the converter of
        // the failure, and the remaining chunks are given up.
        if (!WriteRawRecord(c, kListIndex, kItemHistoryKey, uint32_t(recNum) * 256 + uint32_t(from), chunk))
            return;
    }
}

void RemapListHeaderOnly(DBToCIndex&, const store::Object&, QVariantMap& v) {
    // These lists keep no tree.
    v.remove(QStringLiteral("parent"));
    v.remove(QStringLiteral("subLevel"));
}

// A discount of 2 becomes the text 2$, whose ending makes amountOf read it as money whatever kind
// is asked for.
void RemapTerm(DBToCIndex& c, const store::Object& mo, QVariantMap& v) {
    RemapListHeaderOnly(c, mo, v);
    // The discount is kept as that many whole units.
    v.insert(QStringLiteral("discPerc"),
             QStringLiteral("%1$").arg(v.value(QStringLiteral("discPerc")).toInt()));
}

void RemapMaster(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    const int32_t firstLine = v.value(QStringLiteral("firstTarg")).toInt();
    const bool memorized = c.creatingTable() == QLatin1String("memTxnMasters");
    // Memorized lines have a look-up of their own. View 0 on the first line drops the whole
    // record, while a first line without a known view does not: the record then gets customStyle
    // 1, unless it is memorized.
    const std::optional<int> view = memorized ? c.memorizedLineView(firstLine) : c.lineView(firstLine);
    if (view && *view == 0) {
        c.setSkipRecord(true);
        return;
    }
    v.insert(QStringLiteral("salesTaxCode"), TaxCode(v.value(QStringLiteral("nameIsTaxable")).toBool()));
    v.insert(QStringLiteral("paperMailState"), v.value(QStringLiteral("toEmail")).toBool() ? 1 : 0);
    if (!memorized)
        v.insert(QStringLiteral("customStyle"), view ? CustomStyleForView(*view, c.invType()) : 1);
}

void RemapTarget(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    const int view = v.value(QStringLiteral("view")).toInt();
    if (view == 0) {
        c.setSkipRecord(true);
        return;
    }
    // A line without isActive counts as inactive, since a missing value reads as false.
    v.insert(QStringLiteral("isInactive"), !v.value(QStringLiteral("isActive")).toBool());
    const bool taxes = !v.value(QStringLiteral("isSource")).toBool() &&
                       TEditViewHasSalesTaxCharges(int16_t(view)) &&
                       !v.value(QStringLiteral("isFinChrg")).toBool();
    // Removed first so that a code already in the map cannot reach a line that takes none.
    v.remove(QStringLiteral("salesTaxCode"));
    if (taxes) {
        const int code = TaxCode(v.value(QStringLiteral("isTaxable")).toBool());
        const int32_t item = v.value(QStringLiteral("item")).toInt();
        const int32_t account = v.value(QStringLiteral("accnt")).toInt();
        // The item decides when there is one: outside the item filter the line gets no code, even
        // if its account is in the account filter. Without an item, the account must be in its
        // filter or the line must have a thisTarg or nextTarg other than 0.
        if (item != 0) {
            if (c.itemFilter().contains(item))
                v.insert(QStringLiteral("salesTaxCode"), code);
        } else if (account != 0 &&
                   (c.accntFilter().contains(account) || v.value(QStringLiteral("thisTarg")).toInt() != 0 ||
                    v.value(QStringLiteral("nextTarg")).toInt() != 0)) {
            v.insert(QStringLiteral("salesTaxCode"), code);
        }
    }
    if (c.creatingTable() == QLatin1String("memTxnTargs"))
        v.insert(QStringLiteral("thisTarg"), qint64(c.refCon()));
}

// This takes effect because the loops read the key after the remap; they set it back before the
// next object.
void RemapLink(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    c.setCurrentKey(v.value(QStringLiteral("mOne")).toInt());
}

void RemapAuditMaster(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    c.setCurrentKey(v.value(QStringLiteral("key")).toInt());
}

// The layout's names are added beside the store's. The key becomes the packed date, or that of a
// newly made DateType when there is no date.
void RemapFTimeActivityFType(DBToCIndex& c, const store::Object&, QVariantMap& v) {
    v.insert(QStringLiteral("job"), v.value(QStringLiteral("name")));
    v.insert(QStringLiteral("pItem"), v.value(QStringLiteral("payItem")));
    v.insert(QStringLiteral("proj"), v.value(QStringLiteral("clas")));
    v.insert(QStringLiteral("actNote"), v.value(QStringLiteral("notes")));
    DateType date;
    if (v.value(QStringLiteral("date")).typeId() == QMetaType::QDateTime)
        date.Set(v.value(QStringLiteral("date")).toDateTime());
    c.setCurrentKey(int32_t(GetDate(date)));
}

// Record 5 is written as number 4. The number is unsigned, so it must be 1 or more here.
void RemapItemToPayItemDiskType40(DBToCIndex& c, const store::Object&, QVariantMap&) {
    c.setRefCon(c.refCon() - 1);
}

} // namespace convert
