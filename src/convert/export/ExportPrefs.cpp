// The preference step of the export to the other edition: the company's preference records in that
// edition's layouts, read from the stored preference blobs (short ones read with their missing fields at
// their defaults), the one user record that opens the file, and the time-tracking settings.

#include "convert/export/ExportPrefs.h"

#include "convert/export/ExportRecordWriting.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyUserRecords.h"
#include "dict/OtherEditionRecords.h"
#include "dict/gen/OthereditionLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "objects/AddressParser.h"
#include "prefs/PrefRecords.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "records/RecordIO.h"
#include "records/UserDiskType.h"
#include "store/Context.h"
#include "store/StoreValues.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int16_t kSingleRecordIndex = 6;
constexpr int kUserPasswordBytes = 19;

// The company's preference blob of that number; none when the company has none.
std::optional<store::Blob> preferenceBlob(store::Context& context, int recNum) {
    const std::vector<store::ObjectPtr> found = context.fetch(store::FetchRequest(
        QStringLiteral("blobs"), store::Predicate::keyEquals(QStringLiteral("recNum"), recNum)));
    if (found.empty())
        return std::nullopt;
    return found.front()->value(u"blobData").value<store::Blob>();
}

// The blob's fields by the older layout's names, with the blob's bytes in its own byte order; fields the
// blob is too short for are missing (they take their defaults). A date after 2027, which rides beside the
// record, takes the place of its empty field: the other edition's dates hold the full year.
QVariantMap blobFields(store::Context& context, int recNum, const DataDictInfo& dict) {
    const std::optional<store::Blob> blob = preferenceBlob(context, recNum);
    if (!blob)
        return {};
    const QByteArray bytes = blob->data();
    const int order = blob->byteOrder() == 2 ? 2 : 1;
    QVariantMap values = dict.DiskToMem(order, kHostByteOrder, nullptr, bytes.constData(),
                                        int16_t(std::min<qsizetype>(bytes.size(), 0x7FFF)), 0, false);
    for (const auto& [name, date] : PrefLaterDates(int16_t(recNum), BLOB(order, bytes)))
        values.insert(name, date.ToNormalizedNSDate());
    return values;
}

// The attributes of the company's one "Preferences" object by name (none when it has none).
QVariantMap preferencesObject(store::Context& context) {
    QVariantMap values;
    const std::vector<store::ObjectPtr> found =
        context.fetch(store::FetchRequest(QStringLiteral("Preferences")));
    if (found.empty())
        return values;
    for (const store::PropertyDesc& p : found.front()->entity().properties) {
        if (p.isAttribute() && !p.transient)
            values.insert(p.name, found.front()->value(p.index));
    }
    return values;
}

// The statement settings and the ship-from name and address of the dynamic preferences: the address
// split at line feeds into at most five lines of 41 bytes (further lines are dropped).
void putShippingAndStatements(const QVariantMap& company, OtherDynamicPrefsDiskType& record,
                              QVariantMap& values) {
    for (const char* key :
         {"stmtBalForwardOrOpenTxn", "stmtIncludeTxnPastDue", "stmtDaysPastDue", "stmtShowInvoiceDetail",
          "stmtPrintInOrderByZip", "stmtPrintDueDate", "stmtSuppressBalLessThan",
          "stmtSuppressNoAcctActivity", "stmtSuppressInactiveCusts"}) {
        const QString name = QString::fromLatin1(key);
        if (company.contains(name))
            values.insert(name, company.value(name));
    }
    // A positive amount of that many whole units.
    values.insert(
        QStringLiteral("stmtBalLessThan"),
        QStringLiteral("%1$").arg(std::abs(company.value(QStringLiteral("stmtBalLessThan")).toInt())));
    const QByteArray name = CutUtf8(company.value(QStringLiteral("shippingName")).toString(), 59);
    std::memcpy(record.stCompanyName, name.constData(), size_t(name.size()));
    const QStringList lines = company.value(QStringLiteral("shippingAddr")).toString().split(u'\n');
    constexpr size_t kLine = 42;
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 5); ++i) {
        const QByteArray line = CutUtf8(lines[i], 41);
        std::memcpy(record.stAddr + size_t(i) * kLine, line.constData(), size_t(line.size()));
    }
}

// The blob's record in its layout's memory form; a blob shorter than the layout is read with its missing
// fields at their defaults, none leaves the record as it is.
void readBlob(store::Context& context, int recNum, const DataDictInfo& dict, void* record) {
    const std::optional<store::Blob> blob = preferenceBlob(context, recNum);
    if (!blob)
        return;
    const QByteArray bytes = blob->data();
    dict.DiskToMem(blob->byteOrder() == 2 ? 2 : 1, kHostByteOrder, record, bytes.constData(),
                   int16_t(std::min<qsizetype>(bytes.size(), 0x7FFF)), 0, false);
}

// A record of a layout, written unpacked in byte order 1.
template <class Record>
bool writeRecord(DBToCIndex& c, const DataDictInfo& dict, uint32_t recNum, const Record& record) {
    const std::vector<uint8_t> disk = dict.MemToDiskBytes(kHostByteOrder, 1, &record);
    QByteArray bytes(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBRecord out(*c.cfile(), kSingleRecordIndex, 0, recNum);
    if (!out.Write(buffer)) {
        c.writeFailed("DBRecord.Write failed", __FILE__, __LINE__);
        return false;
    }
    return !c.isCancelled();
}

// The same from values by the layout's field names.
template <class Record>
bool writePrefs(DBToCIndex& c, const DataDictInfo& dict, uint32_t recNum, const QVariantMap& values) {
    Record record{};
    FillLegacyRecord(dict, &record, values);
    return writeRecord(c, dict, recNum, record);
}

// How many entries of each list are not deleted, in the order of the other edition's counts.
void countLists(store::Context& ctx, OtherDynamicPrefsDiskType& record) {
    static const char* const kLists[] = {
        "accounts",      "names",       "items",    "classes",       "paymentTerms", "shipTypes",
        "customerTypes", "vendorTypes", "memos",    "payMethods",    "memTrans",     "memRpts",
        "payItems",      "toDos",       "jobTypes", "salesTaxCodes", "vehicles"};
    size_t i = 0;
    for (const char* list : kLists) {
        const store::FetchRequest live(QString::fromLatin1(list),
                                       store::Predicate::format(QStringLiteral("tfdeleted == NO")));
        record.totInList[i++] = uint16_t(std::clamp<qint64>(ctx.count(live), 0, 0xFFFF));
    }
    record.totTrans = uint32_t(ctx.count(store::FetchRequest(QStringLiteral("masters"))));
    record.totTargets = uint32_t(ctx.count(store::FetchRequest(QStringLiteral("targs"))));
    record.was_totLinks = uint32_t(ctx.count(store::FetchRequest(QStringLiteral("links"))));
    record.auditDictNumItems = uint32_t(ctx.count(store::FetchRequest(QStringLiteral("auditDictItems"))));
}

constexpr qsizetype kYTDHeader = 16;
constexpr qsizetype kYTDEntry = 16;

BalType amountAt(const uint8_t* p, int order) {
    BalType b;
    std::memcpy(&b, p, sizeof b);
    if (order != kHostByteOrder)
        b.Swap();
    return b;
}

// The reminder settings of the program's preference object, by the other edition's field names.
void addReminders(QVariantMap& values) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
#define TF_REMINDER(name) values.insert(QStringLiteral(#name), int(prefs->name()))
    TF_REMINDER(remindBillDays);
    TF_REMINDER(remindCheckDays);
    TF_REMINDER(remindMemTxDays);
    TF_REMINDER(remindInvoiceDays);
    TF_REMINDER(remindCashSaleDays);
    TF_REMINDER(remindInvoiceDueDays);
    TF_REMINDER(remindPaycheckDays);
    TF_REMINDER(remindDispUF);
    TF_REMINDER(remindDispInvoice);
    TF_REMINDER(remindDispCashSale);
    TF_REMINDER(remindDispBills);
    TF_REMINDER(remindDispChecks);
    TF_REMINDER(remindDispMemTx);
    TF_REMINDER(remindDispInvoiceDue);
    TF_REMINDER(remindDispReorder);
    TF_REMINDER(remindDispPOs);
    TF_REMINDER(remindDispPaychecks);
    TF_REMINDER(remindDispToDo);
#undef TF_REMINDER
}

// A company setting's value; `missing` when the company has none.
int companySetting(store::Context& ctx, const QString& key, int missing) {
    const std::vector<store::ObjectPtr> found = ctx.fetch(store::FetchRequest(
        QStringLiteral("companySettings"), store::Predicate::format(QStringLiteral("key == %@"), {key})));
    return found.empty() ? missing : found.back()->value(u"value").toString().trimmed().toInt();
}

// The fields of the layout's `ordinal`-th flag word (from 0), each with its bits of the packed word: the
// other edition keeps the same bits as separate fields.
void unpackFlagWord(const DataDictInfo& dict, int ordinal, uint32_t word, QVariantMap& values) {
    int group = -1;
    int bit = 0;
    bool inside = false;
    for (const TFDataDict* e = dict.dictionary(); e != nullptr && e->type != kDDEnd; ++e) {
        if (e->type == kDDBitStart) {
            inside = ++group == ordinal;
            bit = 0;
            continue;
        }
        if (!inside)
            continue;
        if (e->type == kDDBitEnd)
            return;
        const int width = e->type == kDDBitPad ? e->param : e->param <= 1 ? 1 : e->param;
        const bool field = e->type == kDDBitFlag || e->type == kDDBitBool || e->type == kDDBitByte ||
                           e->type == kDDBitShort || e->type == kDDBitShortAlt;
        if (field && e->name != nullptr && bit < 32)
            values.insert(QString::fromUtf8(e->name),
                          qint64((word >> bit) & (width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u)));
        bit += width;
    }
}

// The company address's five lines as street lines, city, state and postal code.
void parseCompanyAddress(QVariantMap& values) {
    std::array<QByteArray, objects::kAddrBlockLines> lines;
    std::array<const char*, objects::kAddrBlockLines> pointers{};
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = values.value(QStringLiteral("addr[%1]").arg(i)).toString().toUtf8();
        pointers[i] = lines[i].constData();
    }
    objects::AddressDetailType detail;
    objects::AddressBlockParser parser(pointers.data());
    parser.Parse(detail, true);
    values.insert(QStringLiteral("addr1"), QString::fromUtf8(detail.street[0]));
    values.insert(QStringLiteral("addr2"), QString::fromUtf8(detail.street[1]));
    values.insert(QStringLiteral("city"), QString::fromUtf8(detail.city));
    values.insert(QStringLiteral("state"), int(detail.stateCode));
    values.insert(QStringLiteral("zip"), QString::fromUtf8(detail.postalCode));
}

// The payroll flag word's bits by the other edition's field names (it keeps them in other places).
void unpackPayrollBits(QVariantMap& values) {
    const uint32_t word = uint32_t(values.value(QStringLiteral("tfpbits")).toLongLong());
    static const struct {
        const char* name;
        int shift;
        int width;
    } kFields[] = {{"payCheckToPrint", 0, 1},        {"OBSOLETE_reviewPaychecks", 1, 1},
                   {"beginBalAffectNoAccnts", 2, 1}, {"beginBalSrcIsEquity", 3, 1},
                   {"beginBalPeriod", 4, 2},         {"haveShownAffectAccnts", 6, 1},
                   {"showWageBase", 8, 1},           {"warnAboutTaxTable", 12, 1}};
    for (const auto& f : kFields)
        values.insert(QString::fromLatin1(f.name), qint64((word >> f.shift) & ((1u << f.width) - 1u)));
}

} // namespace

namespace {

template <class From, class To>
void copyFont(const From& from, To& to) {
    to.height = from.height;
    to.weight = from.weight;
    std::memcpy(to.faceName, from.faceName, std::min(sizeof to.faceName, sizeof from.faceName));
    to.faceName[sizeof to.faceName - 1] = 0;
    to.pitchFamily = from.pitchFamily;
    to.color.red = from.color.red;
    to.color.green = from.color.green;
    to.color.blue = from.color.blue;
    to.flgs = from.flgs;
}

template <size_t N, size_t M>
void copyText(char (&to)[N], const char (&from)[M]) {
    const size_t n = std::min(N, M) - 1;
    std::memcpy(to, from, n);
    to[n] = 0;
}

} // namespace

void CopyPayrollTables(const Pref3DiskType40& mac, OtherPref3DiskType& win) {
    const auto items = [](const auto& from, auto& to, int16_t count) {
        const size_t n = std::min({std::size(from), std::size(to), size_t(std::max<int16_t>(count, 0))});
        for (size_t i = 0; i < n; ++i) {
            to[i].payItem = from[i].payItem;
            to[i].amount = from[i].amount;
            to[i].limit = from[i].limit;
        }
        return int16_t(n);
    };
    win.numCustomPayItems = items(mac.customPayItems, win.customPayItems, mac.numCustomPayItems);
    win.numHourlyPayItems = items(mac.hourlyPayItems, win.hourlyPayItems, mac.numHourlyPayItems);
    int16_t locals = 0;
    for (const auto& local : mac.localTaxPayItems) {
        if (local.payItem == 0)
            continue;
        auto& to = win.localTaxPayItems[size_t(locals++)];
        to.payItem = local.payItem;
        to.locality = local.locality;
        copyText(to.w2LocName, local.w2LocName);
    }
    win.numLocalPayItems = locals;
}

void CopyPayrollTables(const Pref3DiskType40& mac, OtherPayrollDynPrefsDiskType& win) {
    for (size_t i = 0; i < std::size(mac.YTDRefs); ++i) {
        win.YTDRefs[i].year = mac.YTDRefs[i].year;
        win.YTDRefs[i].recNum = mac.YTDRefs[i].recNum;
        win.W2Refs[i].year = mac.W2Refs[i].year;
        win.W2Refs[i].recNum = mac.W2Refs[i].recNum;
    }
}

OtherPref2DiskType RemapPref2DiskType40(const Pref2DiskType40& macRecord) {
    const auto& mac = macRecord.defaultRptFormat;
    OtherPref2DiskType out;
    auto& win = out.defaultRptFormat;
    win.flags = mac.flags;
    win.showTime = int16_t(mac.moreFlags & 1);
    win.showBasis = int16_t(mac.moreFlags & 2);
    win.dateFormat = mac.dateFormat;
    copyText(win.companyName, mac.companyName);
    copyText(win.reportExtraLine, mac.reportExtraLine);
    win.numFormat = mac.numFormat;
    copyFont(mac.colLabels, win.colLabels);
    copyFont(mac.rowLabels, win.rowLabels);
    copyFont(mac.data, win.data);
    copyFont(mac.totals, win.totals);
    copyFont(mac.company, win.company);
    copyFont(mac.title, win.title);
    copyFont(mac.subTitle, win.subTitle);
    copyFont(mac.date, win.date);
    copyFont(mac.pageNum, win.pageNum);
    copyFont(mac.transLine, win.transLine);
    copyFont(mac.time, win.time);
    copyFont(mac.basis, win.basis);
    win.iSizeAllCols = mac.iSizeAllCols;
    copyText(win.reportTitle, mac.reportTitle);
    copyText(win.reportSubTitle, mac.reportSubTitle);
    copyFont(mac.colLabels_mac, win.colLabels_mac);
    copyFont(mac.rowLabels_mac, win.rowLabels_mac);
    copyFont(mac.data_mac, win.data_mac);
    copyFont(mac.totals_mac, win.totals_mac);
    copyFont(mac.company_mac, win.company_mac);
    copyFont(mac.title_mac, win.title_mac);
    copyFont(mac.subTitle_mac, win.subTitle_mac);
    copyFont(mac.date_mac, win.date_mac);
    copyFont(mac.pageNum_mac, win.pageNum_mac);
    return out;
}

QByteArray RemapPref2DiskType40(const QByteArray& macDisk, int macOrder, int fileOrder) {
    const std::unique_ptr<DataDictInfo> current = Pref2DiskType40_DD();
    const std::unique_ptr<DataDictInfo> own =
        macDisk.size() < current->diskSize() ? Pref2DiskTypeOld40_DD() : Pref2DiskType40_DD();
    Pref2DiskType40 mac;
    own->DiskToMem(macOrder == 2 ? 2 : 1, kHostByteOrder, &mac, macDisk.constData(),
                   int16_t(std::min<qsizetype>(macDisk.size(), 0x7FFF)), 0, false);
    const OtherPref2DiskType win = RemapPref2DiskType40(mac);
    const std::vector<uint8_t> disk = Pref2DiskType_DD()->MemToDiskBytes(kHostByteOrder, fileOrder, &win);
    return QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
}

std::optional<OtherPayItemYTD> ExportYTDList(const QByteArray& bytes, int blobOrder) {
    if (bytes.size() < kYTDHeader)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int order = blobOrder == 2 ? 2 : 1;
    // Only the count's low byte counts, and never more entries than the bytes hold.
    const qsizetype held = (bytes.size() - kYTDHeader) / kYTDEntry;
    const auto count = int16_t(std::min<qsizetype>(LegacyLoad16(p, order) & 0xFF, held));
    OtherPayItemYTD list;
    list.recId = int16_t(LegacyLoad16(p + 2, order));
    list.empRec = int16_t(LegacyLoad16(p + 4, order));
    const uint32_t bits = LegacyLoad32(p + 6, order);
    list.flag0 = uint8_t(bits & 1);
    list.flag1 = uint8_t((bits >> 1) & 1);
    list.Resize(count);
    for (int16_t k = 0; k < count; ++k) {
        const uint8_t* entry = p + kYTDHeader + k * kYTDEntry;
        OtherPayItemYTDElement& e = list.storage[size_t(k)];
        e.payItem = int16_t(LegacyLoad16(entry, order));
        e.amounts1[0] = amountAt(entry + 2, order);
        e.amounts2[0] = amountAt(entry + 8, order);
    }
    return list;
}

std::optional<QByteArray> ExportW2Adjustment(const QByteArray& bytes, int blobOrder, int fileOrder) {
    if (bytes.size() < 4)
        return std::nullopt;
    // The adjustment states its own size: it must lie within the stored bytes.
    const uint32_t size =
        LegacyLoad32(reinterpret_cast<const uint8_t*>(bytes.constData()), blobOrder == 2 ? 2 : 1);
    if (size < 4 || size > uint32_t(bytes.size()))
        return std::nullopt;
    QByteArray out(4, '\0');
    LegacyStore32(reinterpret_cast<uint8_t*>(out.data()), size, fileOrder);
    return out + bytes.left(qsizetype(size));
}

QByteArray ExportUserRecord(const QString& rtPass, uint32_t createTime, int byteOrder, bool* ok) {
    UserDiskType user;
    user.version = 7;
    std::memcpy(user.name, "Admin", 5);
    // The other edition's digest of the name and at most 19 bytes of the password, made into a buffer of
    // its own: a password that happens to start with the digest's marker is hashed like any other.
    QByteArray password = rtPass.toUtf8().left(kUserPasswordBytes);
    std::array<uint8_t, 20> hash{};
    if (HashTallyfoldPassword(QByteArrayLiteral("Admin"), password, &hash))
        std::memcpy(user.password, hash.data(), hash.size());
    auto* rights = reinterpret_cast<uint8_t*>(&user.permissions);
    static_assert(sizeof(UserDiskType::Permissions) == 34);
    std::memset(rights, 1, sizeof(UserDiskType::Permissions));
    user.obsolete = 0;
    user.isCaseSensitive = 1;
    user.SetCheckSumm();
    QByteArray bytes;
    bytes.append(char(user.version)).append(char(user.checkSumm));
    bytes.append(reinterpret_cast<const char*>(user.name), 30);
    bytes.append(reinterpret_cast<const char*>(user.password), 30);
    bytes.append(reinterpret_cast<const char*>(rights), 34);
    bytes.append(char(user.obsolete)).append(char(user.isCaseSensitive));
    SetCreateTime(createTime, byteOrder);
    *ok = PrepareToEncryptOrDecrypt(0);
    return bytes;
}

bool DBToCIndex::convertW2AndYearToDate() {
    store::Context& ctx = context();
    const int fileOrder = CIndexFileByteOrder(*cfile());
    for (const store::ObjectPtr& mo : ctx.fetch(store::FetchRequest(QStringLiteral("w2AdjustBLOBs")))) {
        if (isCancelled())
            return false;
        const store::Blob blob = mo->value(u"blobData").value<store::Blob>();
        if (blob.length() == 0)
            continue;
        const auto recNum = uint32_t(mo->value(u"recNum").toLongLong());
        const std::optional<QByteArray> record = ExportW2Adjustment(blob.data(), blob.byteOrder(), fileOrder);
        if (!record) {
            TF_CONVERT_ERROR(*this,
                             QStringLiteral("The W-2 adjustments of employee %1 are damaged.").arg(recNum));
            return false;
        }
        if (!WriteRawRecord(*this, kListIndex, mo->value(u"year").toInt(), recNum, *record))
            return false;
    }
    const std::unique_ptr<DataDictInfo> ytd = PayItemYTDDictInfo();
    for (const store::ObjectPtr& mo : ctx.fetch(store::FetchRequest(QStringLiteral("payItemYTDBLOBs")))) {
        if (isCancelled())
            return false;
        const store::Blob blob = mo->value(u"blobData").value<store::Blob>();
        const std::optional<OtherPayItemYTD> list = ExportYTDList(blob.data(), blob.byteOrder());
        if (!list)
            continue;
        const std::vector<uint8_t> disk = ytd->MemToDiskBytes(kHostByteOrder, fileOrder, &*list);
        if (!WriteRawRecord(*this, kListIndex, mo->value(u"recID").toInt(),
                            uint32_t(mo->value(u"recNum").toLongLong()),
                            QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()))))
            return false;
    }
    return true;
}

void DBToCIndex::convertPreferences() {
    store::Context& ctx = context();
    const std::unique_ptr<DataDictInfo> mac1 = Pref1DiskType40_DD();
    QVariantMap prefs = blobFields(ctx, 3, *mac1);
    const QVariantMap company = preferencesObject(ctx);
    const uint32_t bits = uint32_t(prefs.value(QStringLiteral("bits")).toLongLong());
    const std::unique_ptr<DataDictInfo> win1 = Pref1DiskType_DD();
    unpackFlagWord(*win1, 0, bits, prefs);
    unpackFlagWord(*win1, 1, uint32_t(prefs.value(QStringLiteral("bits2")).toLongLong()), prefs);
    parseCompanyAddress(prefs);
    // The closing date: the other edition's reading takes it from here.
    prefs.insert(QStringLiteral("OBSOLETE_datePswdDate"), prefs.value(QStringLiteral("datePswdDate")));
    // The sales-tax codes the export writes: 1 taxable, 2 not.
    prefs.insert(QStringLiteral("defaultTaxableCode"), 1);
    prefs.insert(QStringLiteral("defaultNontaxableCode"), 2);
    setInvType(int((bits >> 10) & 7));
    // The other edition knows invoice styles 0 to 3.
    prefs.insert(QStringLiteral("invType"), std::min(invType(), 3));
    prefs.insert(QStringLiteral("stmtType"), std::min(prefs.value(QStringLiteral("stmtType")).toInt(), 3));
    if (isAccntsCopy()) {
        prefs.insert(QStringLiteral("accntntCopyExists"), 1);
        prefs.insert(QStringLiteral("isAccntntCopy"), 1);
        prefs.insert(QStringLiteral("accntntSplitTime"), qint64(QDateTime::currentSecsSinceEpoch()));
    } else {
        for (const char* key : {"accntntCopyExists", "isAccntntCopy", "accntntSplitTime"})
            prefs.insert(QString::fromLatin1(key), 0);
    }
    addReminders(prefs);
    prefs.insert(QStringLiteral("autoCalculatePayment"),
                 companySetting(ctx, cAutoCalculatePaymentsKey, 1) != 0);
    prefs.insert(QStringLiteral("autoNumberGJE"), companySetting(ctx, cCompanyAutoIncrGenJrlKey, 0) != 0);
    if (!writePrefs<OtherPref1DiskType>(*this, *win1, 3, prefs))
        return;

    // The user who opens the file: Admin with the round-trip password.
    bool cipher = false;
    QByteArray user =
        ExportUserRecord(rtPass(), uint32_t(prefs.value(QStringLiteral("createTime")).toLongLong()),
                         CIndexFileByteOrder(*cfile()), &cipher);
    {
        APrefUserCallback scramble;
        NoFlipRecordBuffer buffer(user.data(), uint16_t(user.size()));
        DBRecord out(*cfile(), kListIndex, 30, 1);
        out.InstallCallbacks(&scramble);
        if (!cipher || !out.Write(buffer)) {
            writeFailed("dbUsers.Write failed", __FILE__, __LINE__);
            return;
        }
    }
    if (isCancelled())
        return;

    {
        OtherPref1UserDiskType record{};
        const std::unique_ptr<DataDictInfo> dict = Pref1UserDiskType_DD();
        QVariantMap values = prefs;
        // The default accounts of the company's preferences and whether each is used, as bits of the
        // first flag word; the deposit account stays the one of the stored record.
        uint32_t uses = uint32_t(values.value(QStringLiteral("bits1")).toLongLong());
        const struct {
            const char* use;
            uint32_t bit;
        } kUses[] = {{"useDefaultDepositAccnt", 8192},
                     {"useDefaultSalesTaxAccnt", 4096},
                     {"useDefaultPayBillAccnt", 2048},
                     {"useDefaultCheckingAccnt", 1024}};
        for (const auto& u : kUses) {
            if (company.value(QString::fromLatin1(u.use)).toInt() != 0)
                uses |= u.bit;
            else
                uses &= ~u.bit;
        }
        // The few company flags this record keeps, where the other edition's reading takes them from:
        // bits 16 to 18 and 20 in the first word, bit 2 in the second, bit 23 in the third. The company's
        // own second word means other things and does not come here.
        const uint32_t company1 = uint32_t(prefs.value(QStringLiteral("bits")).toLongLong());
        const auto moved = [&](int from, int to) { return ((company1 >> from) & 1u) << to; };
        uses &= ~(7u << 24 | 1u << 28);
        for (int k = 0; k < 3; ++k)
            uses |= moved(16 + k, 24 + k);
        uses |= moved(20, 28);
        values.insert(QStringLiteral("bits1"), qint64(uses));
        values.insert(QStringLiteral("bits2"), qint64(moved(2, 22)));
        values.insert(QStringLiteral("bits3"), qint64(moved(23, 4)));
        if (company.contains(QStringLiteral("defaultSalesTaxAccnt")))
            values.insert(QStringLiteral("paySalesTaxAccnt"),
                          company.value(QStringLiteral("defaultSalesTaxAccnt")));
        if (company.contains(QStringLiteral("defaultCheckingAccnt")))
            values.insert(QStringLiteral("checkingAccnt"),
                          company.value(QStringLiteral("defaultCheckingAccnt")));
        if (company.contains(QStringLiteral("defaultPayBillAccnt")))
            values.insert(QStringLiteral("billCheckAccnt"),
                          company.value(QStringLiteral("defaultPayBillAccnt")));
        FillLegacyRecord(*dict, &record, values);
        const std::vector<uint8_t> disk = dict->MemToDiskBytes(kHostByteOrder, 1, &record);
        if (!WriteRawRecord(*this, kListIndex, 33, 1,
                            QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()))) ||
            isCancelled())
            return;
    }
    {
        OtherDynamicPrefsDiskType dynamic{};
        const std::unique_ptr<DataDictInfo> dict = DynPrefsDataInfo_DD();
        QVariantMap values = prefs;
        putShippingAndStatements(company, dynamic, values);
        FillLegacyRecord(*dict, &dynamic, values);
        countLists(ctx, dynamic);
        if (!writeRecord(*this, *dict, 62, dynamic))
            return;
    }
    {
        Pref2DiskType40 report;
        readBlob(ctx, 4, *Pref2DiskType40_DD(), &report);
        if (!writeRecord(*this, *Pref2DiskType_DD(), 4, RemapPref2DiskType40(report)))
            return;
    }
    QVariantMap payroll = blobFields(ctx, 7, *Pref3DiskType40_DD());
    unpackPayrollBits(payroll);
    // The template's tax word keeps bits 0 to 7 and 10 in place; bits 8 and 9 have no place there.
    payroll.insert(QStringLiteral("taxes"),
                   qint64(uint32_t(payroll.value(QStringLiteral("taxes")).toLongLong()) & 0x4FFu));
    {
        Pref3DiskType40 mac;
        readBlob(ctx, 7, *Pref3DiskType40_DD(), &mac);
        OtherPref3DiskType settings{};
        const std::unique_ptr<DataDictInfo> settingsDict = Pref3DiskType_DD();
        FillLegacyRecord(*settingsDict, &settings, payroll);
        CopyPayrollTables(mac, settings);
        OtherPayrollDynPrefsDiskType dynamic{};
        const std::unique_ptr<DataDictInfo> dynamicDict = PayrollDynPrefsDataInfo();
        FillLegacyRecord(*dynamicDict, &dynamic, payroll);
        CopyPayrollTables(mac, dynamic);
        if (!writeRecord(*this, *settingsDict, 7, settings) || !writeRecord(*this, *dynamicDict, 71, dynamic))
            return;
    }

    if (!convertW2AndYearToDate())
        return;

    // Time tracking: bits 2 and 15 have no place there; the choice counts from 1.
    QVariantMap time = blobFields(ctx, 9, *TEJDiskType40_DD());
    time.insert(QStringLiteral("bits"), qint64(uint32_t(time.value(QStringLiteral("bits")).toLongLong()) &
                                               ~uint32_t((1u << 2) | (1u << 15))));
    const int choice = time.value(QStringLiteral("firstDayOfWorkWeek")).toInt();
    time.insert(QStringLiteral("firstDayOfWorkWeek"), choice < 6 ? choice + 1 : 7);
    time.insert(QStringLiteral("numTimeRecords"),
                ctx.count(store::FetchRequest(QStringLiteral("activities"))));
    writePrefs<OtherTEJDiskType>(*this, *TEJDiskType_DD(), 9, time);
}

} // namespace convert
