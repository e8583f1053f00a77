// The list steps of the older-file converter: every master list of the file becomes its store entity,
// with the list's display order, and the note pads and the lists' custom fields.

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "dict/DataDictTypes.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "lists/engine/InactiveSettings.h"
#include "objects/AddressParser.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "records/RecordIO.h"
#include "store/Context.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int16_t kSingleRecordIndex = 6;
constexpr int16_t kNotePadIndex = 10;
constexpr int kListCallback = 2;
constexpr uint32_t kDisplayOrderBase = 10;
constexpr int kDisplayOrderBytes = 30000;
constexpr int kNotePadBytes = 4096;
constexpr int32_t kBuiltInItem = 32001;
constexpr int kBuiltInItemType = 12;

bool hasValue(const QVariant& v) {
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// "%@\r%@\r%@" when the third has a value, "%@\r%@" when the second has, else the first.
QString joinedLines(const QVariantMap& map, const QString& stem) {
    const auto line = [&](int i) { return map.value(QStringLiteral("%1[%2]").arg(stem).arg(i)); };
    if (hasValue(line(2)))
        return line(0).toString() + QLatin1Char('\r') + line(1).toString() + QLatin1Char('\r') +
               line(2).toString();
    if (hasValue(line(1)))
        return line(0).toString() + QLatin1Char('\r') + line(1).toString();
    return hasValue(line(0)) ? line(0).toString() : QString();
}

// The texts of a name the address parser reads and fills, by their older field names.
std::vector<std::pair<QString, QString*>> nameTexts(Name& n) {
    std::vector<std::pair<QString, QString*>> out;
    for (int i = 0; i < 5; ++i) {
        out.emplace_back(QStringLiteral("addr[%1]").arg(i), &n.addr[size_t(i)]);
        out.emplace_back(QStringLiteral("shipTo[%1]").arg(i), &n.shipTo[size_t(i)]);
    }
    for (int set = 0; set < 2; ++set) {
        const auto s = size_t(set);
        out.emplace_back(QStringLiteral("street1%1").arg(set), &n.street1[s]);
        out.emplace_back(QStringLiteral("street2%1").arg(set), &n.street2[s]);
        out.emplace_back(QStringLiteral("street3%1").arg(set), &n.street3[s]);
        out.emplace_back(QStringLiteral("street4%1").arg(set), &n.street4[s]);
        out.emplace_back(QStringLiteral("city[%1]").arg(set), &n.city[s]);
        out.emplace_back(QStringLiteral("region[%1]").arg(set), &n.region[s]);
        out.emplace_back(QStringLiteral("postalCode[%1]").arg(set), &n.postalCode[s]);
    }
    out.emplace_back(QStringLiteral("name"), &n.name);
    out.emplace_back(QStringLiteral("first"), &n.first);
    out.emplace_back(QStringLiteral("last"), &n.last);
    out.emplace_back(QStringLiteral("note"), &n.note);
    out.emplace_back(QStringLiteral("shipToNote"), &n.shipToNote);
    out.emplace_back(QStringLiteral("email"), &n.email);
    out.emplace_back(QStringLiteral("ccEmail"), &n.ccEmail);
    out.emplace_back(QStringLiteral("contact[2]"), &n.contact2);
    for (int i = 0; i < 15; ++i)
        out.emplace_back(QStringLiteral("customField[%1]").arg(i), &n.customField[size_t(i)]);
    return out;
}

} // namespace

bool CIndexToDB::isWinTaxable(uint32_t recNum) {
    LegacyDataList list(SalesTaxCodeDataListInfo());
    CompressedRecordBuffer buffer(list, nullptr, *cfile());
    DBRecord code(*cfile(), kListIndex, 42, recNum);
    CEDCallback unscramble;
    code.InstallCallbacks(&unscramble);
    return code.Read(buffer) == kIORead && buffer.fieldMap().value(QStringLiteral("isTaxable")).toBool();
}

void CIndexToDB::convertNames() {
    const bool win = isWinFile();
    const QString names = QStringLiteral("names");
    if (walkList(win ? NameDataListInfo() : NameDataListInfo40(), 1,
                 [&](const QVariantMap& read, uint32_t recNum) {
                     QVariantMap map = read;
                     Name record;
                     const auto texts = nameTexts(record);
                     for (const auto& [key, field] : texts)
                         *field = map.value(key).toString();
                     objects::NameParser::ParseANameEntry(record);
                     for (const auto& [key, field] : texts)
                         map.insert(key, *field);
                     const int type = map.value(QStringLiteral("type")).toInt();
                     int nameType = 0;
                     bool taxable = false;
                     if (win && type == 0) {
                         nameType = map.value(QStringLiteral("custType")).toInt();
                         taxable = isWinTaxable(map.value(QStringLiteral("salesTaxCode")).toUInt());
                     } else if (win && type == 1) {
                         nameType = map.value(QStringLiteral("vendType")).toInt();
                     } else if (win && type == 2) {
                         QVariantMap dates;
                         for (const char* field : {"hireDate", "releaseDate"}) {
                             const QString from = QStringLiteral("pEmpData0_%1").arg(QLatin1String(field));
                             if (map.contains(from))
                                 dates.insert(QString::fromLatin1(field), map.value(from));
                         }
                         dictionaryToEntity(QStringLiteral("employees"), map, dates, recNum);
                     }
                     if (win) {
                         map.insert(QStringLiteral("nameType"), nameType);
                         map.insert(QStringLiteral("taxable"), taxable);
                     } else {
                         map.insert(QStringLiteral("email"), QString());
                         map.insert(QStringLiteral("ccEmail"), QString());
                     }
                     map.insert(QStringLiteral("notePad"), qint64(recNum));
                     dictionaryToEntity(names, map, {}, recNum);
                 }))
        CopyEdListDisplayIndexToDatabase(2);
}

std::optional<int> CIndexToDB::storeItemType(int legacyType, bool winFile) {
    static constexpr std::array<int, 20> kWin = {0,  1,  3,  3,  0,  5,  6,  7,  8, 9,
                                                 10, 11, 12, 13, 14, 15, 16, 17, 0, 0};
    static constexpr std::array<int, 18> kMac = {0,  1,  3,  5,  6,  7,  8,  9,  10,
                                                 11, 12, 13, 14, 15, 16, 17, 18, 0};
    if (legacyType < 0)
        return std::nullopt;
    if (winFile)
        return size_t(legacyType) < kWin.size() ? std::optional<int>(kWin[size_t(legacyType)]) : std::nullopt;
    return size_t(legacyType) < kMac.size() ? std::optional<int>(kMac[size_t(legacyType)]) : std::nullopt;
}

bool CIndexToDB::walkList(std::unique_ptr<DataListInfo> layout, int32_t key,
                          const std::function<void(const QVariantMap& map, uint32_t recNum)>& each) {
    LegacyDataList list(std::move(layout));
    CompressedRecordBuffer buffer(list, nullptr, *cfile());
    DBKey records(*cfile(), kListIndex, key);
    CIndexDatabase walk(records, buffer, *this, kListCallback);
    while (walk.Step() == kIORead && !isCancelled())
        each(buffer.fieldMap(), walk.GetRecNum());
    return !isCancelled() && !walk.quit();
}

bool CIndexToDB::walkUnpacked(std::unique_ptr<DataDictInfo> layout, int16_t index, int32_t key,
                              CallBackType callback,
                              const std::function<void(const QVariantMap& map, uint32_t recNum)>& each) {
    const int16_t size = layout->diskSize();
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(size, 1)));
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    DBKey records(*cfile(), index, key);
    CIndexDatabase walk(records, buffer, *this, callback);
    const int order = CIndexFileByteOrder(*cfile());
    while (walk.Step() == kIORead && !isCancelled()) {
        each(layout->DiskToMem(order, kHostByteOrder, nullptr, disk.data(), size, 0, false),
             walk.GetRecNum());
        std::fill(disk.begin(), disk.end(), 0);
    }
    return !isCancelled() && !walk.quit();
}

void CIndexToDB::convertEmployees() {
    // Other-platform files get their employees from the names.
    if (isWinFile())
        return;
    walkUnpacked(TFPEmpDiskType40_DD(), kListIndex, 17, kListCallback,
                 [&](const QVariantMap& map, uint32_t recNum) {
                     dictionaryToEntity(QStringLiteral("employees"), map, {}, recNum);
                 });
}

void CIndexToDB::convertItemToPayItemMappings() {
    walkUnpacked(isWinFile() ? ItemToPayItemDiskDictInfo() : ItemToPayItemDiskType40_DD(), kListIndex, 19,
                 kListCallback, [&](const QVariantMap& map, uint32_t recNum) {
                     // The file counts these from 0, the store from 1.
                     dictionaryToEntity(QStringLiteral("itemToPayItems"), map, {}, recNum + 1);
                 });
}

void CIndexToDB::convertMileageRates() {
    if (!isWinFile())
        return;
    std::vector<uint8_t> bytes(kDisplayOrderBytes);
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBKey rates(*cfile(), kListIndex, 344);
    CIndexDatabase walk(rates, buffer, *this, kListCallback);
    if (walk.Step() != kIORead)
        return;
    // A 16-bit and a 32-bit value not used, the count, then pairs of a date and a rate, in the file's order.
    const int order = CIndexFileByteOrder(*cfile());
    const size_t length = buffer.bytesRead();
    constexpr size_t kHead = 8, kEntry = 8;
    if (length < kHead)
        return;
    const int count = int16_t(LegacyLoad16(bytes.data() + 6, order));
    for (int i = 1; i <= count && !isCancelled(); ++i) {
        const size_t at = kHead + size_t(i - 1) * kEntry;
        if (at + kEntry > length)
            break;
        const uint32_t date = LegacyLoad32(bytes.data() + at, order);
        const uint32_t bits = LegacyLoad32(bytes.data() + at + 4, order);
        float rate = 0;
        std::memcpy(&rate, &bits, sizeof rate);
        const DateTypeWin win{uint8_t(date & 0xFF), uint8_t((date >> 8) & 0xFF), uint16_t(date >> 16)};
        dictionaryToEntity(
            QStringLiteral("mileageRates"),
            {{QStringLiteral("rate"), QVariant::fromValue(store::Decimal::fromDouble(double(rate)))},
             {QStringLiteral("date"), GetDate(win).ToNormalizedNSDate()}},
            {}, uint32_t(i));
        setActivityMsg(QString(), true, quint64(i));
    }
}

void CIndexToDB::convertVehicleTrips() {
    if (!isWinFile())
        return;
    LegacyDataList list(willRoundTrip() ? VehicleTripDataListInfo32001_DD() : VehicleTripDataListInfo_DD());
    CompressedRecordBuffer buffer(list, nullptr, *cfile());
    DBIndex trips(*cfile(), 33);
    CIndexDatabase walk(trips, buffer, *this);
    while (walk.Step() == kIORead && !isCancelled()) {
        const QVariantMap& fields = buffer.fieldMap();
        // The layout names the change date modifiedDate; the store keeps it as modDate.
        QVariantMap overrides;
        if (const auto it = fields.constFind(QStringLiteral("modifiedDate")); it != fields.constEnd())
            overrides.insert(QStringLiteral("modDate"), *it);
        dictionaryToEntity(QStringLiteral("vehicleTrips"), fields, overrides, walk.GetRecNum());
    }
}

namespace {

// A field of a record whose layout nests it (hdr.dictVersion) or names it flat (dictVersion).
QVariant nestedField(const QVariantMap& map, const QString& nested, const QString& flat) {
    const auto it = map.constFind(nested);
    return it != map.constEnd() ? *it : map.value(flat);
}

} // namespace

void CIndexToDB::convertCustomFieldsDictionaries() {
    if (cfileVersion() < 398)
        return;
    int dictVersion = 0;
    {
        const std::unique_ptr<DataDictInfo> probe = CustomFieldsDictType398_DD();
        std::vector<uint8_t> disk(size_t(std::max<int16_t>(probe->diskSize(), 1)));
        NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
        DBKey first(*cfile(), kListIndex, 25);
        if (first.First(buffer) != kIORead)
            return;
        const QVariantMap map = probe->DiskToMem(CIndexFileByteOrder(*cfile()), kHostByteOrder, nullptr,
                                                 disk.data(), probe->diskSize(), 0, false);
        dictVersion =
            nestedField(map, QStringLiteral("hdr.dictVersion"), QStringLiteral("dictVersion")).toInt();
    }
    // The layout of that version and how many entries it holds.
    std::unique_ptr<DataDictInfo> layout;
    int layoutEntries = 0;
    switch (dictVersion) {
    case 3:
        layout = CustomFieldsDictTypeMarloR1_DD(), layoutEntries = 45;
        break;
    case 2:
        layout = CustomFieldsDictType398_DD(), layoutEntries = 20;
        break;
    case 1:
        layout = CustomFieldsDictType40_DD(), layoutEntries = 20;
        break;
    default:
        return;
    }
    constexpr int kLabels = 20;
    walkUnpacked(std::move(layout), kListIndex, 25, 0, [&](const QVariantMap& map, uint32_t recNum) {
        QVariantMap overrides{{QStringLiteral("dictVersion"), 1}};
        for (int i = 0; i < kLabels; ++i) {
            const QString stem = QStringLiteral("entry%1_").arg(i, 2, 10, QLatin1Char('0'));
            overrides.insert(stem + QStringLiteral("label"), QString());
            overrides.insert(stem + QStringLiteral("offset"), 0);
            overrides.insert(stem + QStringLiteral("dictClient"), 0);
        }
        // The count comes from the file: never past the layout's own entries.
        const int count = std::clamp(
            nestedField(map, QStringLiteral("hdr.numEntries"), QStringLiteral("numEntries")).toInt(), 0,
            layoutEntries);
        for (int i = 0; i < count; ++i) {
            const int label = dictVersion == 3 && i >= 30 ? i - 15 : i;
            if (label >= kLabels)
                continue;
            const uint32_t definition =
                nestedField(map, QStringLiteral("entry[%1].recNum").arg(i),
                            QStringLiteral("entry%1_recNum").arg(i, 2, 10, QLatin1Char('0')))
                    .toUInt();
            LegacyDataList list(AttributeDefDataListInfo());
            CompressedRecordBuffer buffer(list, nullptr, *cfile());
            DBRecord record(*cfile(), kListIndex, 49, definition);
            CEDCallback unscramble;
            record.InstallCallbacks(&unscramble);
            if (record.Read(buffer) == kIORead)
                overrides.insert(QStringLiteral("entry%1_label").arg(label, 2, 10, QLatin1Char('0')),
                                 buffer.fieldMap().value(QStringLiteral("name")));
        }
        dictionaryToEntity(QStringLiteral("customFieldsDicts"), map, overrides, recNum + 1);
    });
}

void CIndexToDB::convertInactiveItemSettings() {
    if (isWinFile())
        return;
    // The settings are in the resource fork of the file itself, which its upgraded copy does not carry.
    const InactiveItemList inactive(source());
    if (!inactive.error().isEmpty()) {
        TF_CONVERT_ERROR(*this, inactive.error());
        return;
    }
    static const struct {
        int listId;
        const char* entity;
        bool useDelCount;
    } kLists[] = {{1, "accounts", true},  {4, "classes", true},     {8, "customerTypes", true},
                  {3, "items", true},     {20, "jobTypes", false},  {10, "memos", true},
                  {2, "names", true},     {11, "payMethods", true}, {6, "paymentTerms", true},
                  {7, "shipTypes", true}, {19, "toDos", true},      {9, "vendorTypes", true},
                  {21, "vehicles", true}};
    quint64 counter = 0;
    for (const auto& list : kLists) {
        if (isCancelled())
            return;
        CopyInactiveForTable(inactive, list.listId, QString::fromLatin1(list.entity), counter,
                             list.useDelCount);
    }
    static const int16_t kWindows[] = {15120, 15100, 15200, 15080, 31000, 15220, 15000,
                                       15240, 15160, 15180, 15420, 15040, 15026};
    bool anyFiltered = false;
    for (const int16_t window : kWindows)
        anyFiltered = anyFiltered || inactive.IsListWindowFiltered(window);
    if (!anyFiltered)
        return;
    // The setting a list window's hide-inactive option keeps.
    for (const int16_t window : kWindows)
        writeCompanySetting(ListHideInactiveKey(window), inactive.IsListWindowFiltered(window)
                                                             ? QStringLiteral("1")
                                                             : QStringLiteral("0"));
}

void CIndexToDB::CopyInactiveForTable(const InactiveItemList& inactive, int listId, const QString& entity,
                                      quint64& counter, bool useDelCount) {
    store::Error error;
    store::FetchRequest request(entity);
    const std::vector<store::ObjectPtr> objects = context().fetch(request, &error);
    if (error.isSet())
        ConsoleLog(QStringLiteral("Reading %1 for their inactive marks failed: %2")
                       .arg(entity, error.description()));
    for (const store::ObjectPtr& mo : objects) {
        ++counter;
        setActivityMsg(QString(), true, counter);
        if (isCancelled())
            return;
        const int del = useDelCount ? mo->value(u"delCount").toInt() : 0;
        if (!inactive.IsItemActive(int16_t(listId), int16_t(mo->value(u"recNum").toInt() & 0xFFFF),
                                   uint8_t(del & 0xFF)))
            mo->setPrimitiveValue(QStringLiteral("hidden"), true);
    }
}

void CIndexToDB::convertPlainList(std::unique_ptr<DataListInfo> layout, int32_t key, const char* entity,
                                  int listId) {
    const QString name = QString::fromLatin1(entity);
    if (walkList(std::move(layout), key,
                 [&](const QVariantMap& map, uint32_t recNum) { dictionaryToEntity(name, map, {}, recNum); }))
        CopyEdListDisplayIndexToDatabase(listId);
}

void CIndexToDB::CopyEdListDisplayIndexToDatabase(int listId) {
    const uint32_t recNum = kDisplayOrderBase + uint32_t(listId);
    std::vector<uint8_t> bytes(kDisplayOrderBytes);
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBRecord order(*cfile(), kSingleRecordIndex, 0, recNum);
    if (order.Read(buffer) != kIORead)
        return;
    // Record numbers of 16 bits, from the file's order into the tag's (little-endian).
    const uint16_t length = uint16_t(buffer.bytesRead() & ~1u);
    const int fileOrder = CIndexFileByteOrder(*cfile());
    for (uint16_t i = 0; i < length; i += 2)
        LegacyStore16(bytes.data() + i, LegacyLoad16(bytes.data() + i, fileOrder), 1);
    writeBLOB(QStringLiteral("blobs"), recNum, bytes.data(), length, 1);
}

void CIndexToDB::convertAccounts() {
    const QDateTime highest = HighDate().ToNormalizedNSDate();
    if (walkList(isWinFile() ? AccntDataListInfo() : AccntDataListInfo40(), 2,
                 [&](const QVariantMap& map, uint32_t recNum) {
                     QVariantMap overrides = map;
                     if (isWinFile()) {
                         overrides.insert(QStringLiteral("firstOpenDate"), highest);
                         overrides.insert(QStringLiteral("isOneLine"), false);
                     }
                     if (!hasValue(map.value(QStringLiteral("name"))))
                         overrides.insert(QStringLiteral("tfdeleted"), true);
                     dictionaryToEntity(QStringLiteral("accounts"), map, overrides, recNum);
                 }))
        CopyEdListDisplayIndexToDatabase(1);
}

void CIndexToDB::convertItems() {
    const bool win = isWinFile();
    const bool whole = walkList(
        win ? ItemDataListInfo() : ItemDataListInfo40(), 3, [&](const QVariantMap& map, uint32_t recNum) {
            QVariantMap overrides;
            const int legacyType = map.value(QStringLiteral("type")).toInt();
            const std::optional<int> type = storeItemType(legacyType, win);
            if (!type) {
                TF_CONVERT_ERROR(*this, QStringLiteral("Item %1 has the type %2, which has no equivalent.")
                                            .arg(recNum)
                                            .arg(legacyType));
                return;
            }
            overrides.insert(QStringLiteral("type"), *type);
            if (win) {
                for (const char* field : {"desc", "purchaseDesc"}) {
                    const QString key = QString::fromLatin1(field);
                    if (map.contains(key))
                        overrides.insert(key, map.value(key).toString().replace(QStringLiteral("\n\r"),
                                                                                QStringLiteral("\n")));
                }
                if (map.value(QStringLiteral("parent")).toInt() != 0 &&
                    map.value(QStringLiteral("subLevel")).toInt() == 0)
                    overrides.insert(QStringLiteral("subLevel"), 1);
            } else {
                overrides.insert(QStringLiteral("desc"), joinedLines(map, QStringLiteral("wasDesc")));
                overrides.insert(QStringLiteral("purchaseDesc"),
                                 joinedLines(map, QStringLiteral("wasPurchaseDesc")));
                overrides.insert(QStringLiteral("parent"), map.value(QStringLiteral("parent")).toInt());
            }
            dictionaryToEntity(QStringLiteral("items"), map, overrides, recNum);
        });
    // The list engine's own item, which every company holds.
    dictionaryToEntity(QStringLiteral("items"), {{QStringLiteral("type"), kBuiltInItemType}}, {},
                       kBuiltInItem);
    if (whole && !isCancelled())
        CopyEdListDisplayIndexToDatabase(3);
}

void CIndexToDB::convertSalesTerms() {
    const bool win = isWinFile();
    if (walkList(
            win ? TermDataListInfo75() : TermDataListInfo40(), 5,
            [&](const QVariantMap& map, uint32_t recNum) {
                QVariantMap overrides;
                if (win && map.value(QStringLiteral("termsType")).toInt() != 0) {
                    overrides.insert(QStringLiteral("termsType"), 1);
                    overrides.insert(QStringLiteral("dueDays"), map.value(QStringLiteral("dayOfMonthDue")));
                    overrides.insert(QStringLiteral("discDays"), map.value(QStringLiteral("discDayOfMonth")));
                }
                dictionaryToEntity(QStringLiteral("paymentTerms"), map, overrides, recNum);
            }))
        CopyEdListDisplayIndexToDatabase(6);
}

void CIndexToDB::convertClasses() {
    convertPlainList(isWinFile() ? ProjDataListInfo41() : ProjDataListInfo40(), 4, "classes", 4);
}
void CIndexToDB::convertShipVias() {
    convertPlainList(isWinFile() ? ShipDataListInfo41() : ShipDataListInfo40(), 6, "shipTypes", 7);
}
void CIndexToDB::convertCustomerTypes() {
    convertPlainList(isWinFile() ? NTypeDataListInfo() : CTypeDataListInfo(), 7, "customerTypes", 8);
}
void CIndexToDB::convertVendorTypes() {
    convertPlainList(isWinFile() ? NTypeDataListInfo() : VTypeDataListInfo(), 10, "vendorTypes", 9);
}
void CIndexToDB::convertMemos() {
    convertPlainList(isWinFile() ? MemoDataListInfo41() : MemoDataListInfo40(), 8, "memos", 10);
}
void CIndexToDB::convertPayMethods() {
    convertPlainList(isWinFile() ? PayMethDataListInfo() : PayMethDataListInfo40(), 9, "payMethods", 11);
}
void CIndexToDB::convertMemorizedTransactions() {
    convertPlainList(isWinFile() ? MTransDataListInfo() : MTransDataListInfo40(), 11, "memTrans", 13);
}
void CIndexToDB::convertPayItems() {
    convertPlainList(!isWinFile()      ? PayItemDataListInfo40()
                     : willRoundTrip() ? PayItemDataListInfo32001()
                                       : PayItemDataListInfo150(),
                     16, "payItems", 18);
}
void CIndexToDB::convertTodos() {
    convertPlainList(isWinFile() ? ToDoDataListInfo100() : ToDoDataListInfo40(), 21, "toDos", 19);
}
void CIndexToDB::convertJobTypes() {
    convertPlainList(isWinFile() ? JobTypeDataListInfo41() : JobTypeDataListInfo40(), 18, "jobTypes", 20);
}
void CIndexToDB::convertVehicles() {
    convertPlainList(isWinFile() ? VehicleDataListInfo() : VehicleDataListInfo40(), 54, "vehicles", 21);
}

void CIndexToDB::convertNotePads() {
    std::vector<char> text(kNotePadBytes);
    StringRecordBuffer buffer(text.data(), uint16_t(text.size()), kStringFlipToCRLF);
    DBKey notes(*cfile(), kNotePadIndex, 0);
    CIndexDatabase walk(notes, buffer, *this);
    while (walk.Step() == kIORead && !isCancelled()) {
        const QString note = QString::fromUtf8(text.data());
        if (note.isEmpty())
            continue;
        const uint32_t owner = walk.GetRecNum();
        dictionaryToEntity(QStringLiteral("notePads"),
                           {{QStringLiteral("note"), note}, {QStringLiteral("name"), qint64(owner)}}, {},
                           owner);
    }
}

void CIndexToDB::convertEdListCustFields() {
    std::array<uint8_t, 14> fields{};
    NoFlipRecordBuffer buffer(fields.data(), uint16_t(fields.size()));
    DBKey records(*cfile(), kListIndex, 26);
    CIndexDatabase walk(records, buffer, *this, kListCallback);
    const int fileOrder = CIndexFileByteOrder(*cfile());
    while (walk.Step() == kIORead && !isCancelled()) {
        std::array<uint8_t, 14> out{};
        for (size_t i = 0; i < out.size(); i += 2)
            LegacyStore16(out.data() + i, LegacyLoad16(fields.data() + i, fileOrder), 1);
        writeBLOB(QStringLiteral("customEdListFields"), walk.GetRecNum(), out.data(), uint32_t(out.size()),
                  1);
        fields.fill(0);
    }
}

} // namespace convert
