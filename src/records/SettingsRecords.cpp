/*
 * Implements the settings records whose copying or conversion needs more than plain member
 * assignment. Bank amounts pass through doubles into dollar amounts, and budgets, trips and
 * mileage rates control what an assignment carries over. Report headers wrap their data in a BLOB
 * of a given byte order. Saved windows travel through a keyed CBOR map, where encodeWithCoder and
 * initWithCoder must agree on key names, and the window rectangle is stored as text.
 */
#include "records/SettingsRecords.h"

#include <QRegularExpression>

#include <cstring>

void OLBTransaction::SetAmount(const std::optional<DecimalNumber>& n) {
    amount = n ? Double2Bal(n->ToDouble(), kBalDollar, false) : BalType();
}

void OLBTransaction::SetBalance(const std::optional<DecimalNumber>& n) {
    balance = n ? Double2Bal(n->ToDouble(), kBalDollar, false) : BalType();
}

void OLBStatement::SetLedgerBalance(const std::optional<double>& number) {
    ledgerBalance = number ? Double2Bal(*number, kBalDollar, false) : BalType();
}

void BudAmountsType40::Set(const SaveBud* key) {
    year = key->year;
    account = key->account;
    nameRID = key->nameRID;
    classRID = key->classRID;
}

void BudAmountsType40::copyMonths(const BudAmountsType40& other) {
    Jan = other.Jan;
    Feb = other.Feb;
    Mar = other.Mar;
    Apr = other.Apr;
    May = other.May;
    Jun = other.Jun;
    Jul = other.Jul;
    Aug = other.Aug;
    Sep = other.Sep;
    Oct = other.Oct;
    Nov = other.Nov;
    Dec = other.Dec;
    // Points back at this record's own January; taking the other record's pointer would make array
    // access read and change that record's amounts.
    monthAmounts = &Jan;
}

VehicleTrip& VehicleTrip::operator=(const VehicleTrip& other) {
    if (this != &other) {
        // The base assignment may overwrite recNum, so the number is saved before it and put back
        // after. The copy constructor is defaulted and does not do this.
        const int32_t own = recNum;
        DBRecordInfo::operator=(other);
        recNum = own;
        vehicle = other.vehicle;
        startDate = other.startDate;
        endDate = other.endDate;
        odomStart = other.odomStart;
        odomEnd = other.odomEnd;
        totalMiles = other.totalMiles;
        billingStatus = other.billingStatus;
        customer = other.customer;
        item = other.item;
        clas = other.clas;
        notes = other.notes;
        timeStamp = other.timeStamp;
        createDate = other.createDate;
        modDate = other.modDate;
    }
    return *this;
}

MileageRate& MileageRate::operator=(const MileageRate& other) {
    if (this != &other) {
        // The base assignment is left out on purpose of the rule that the record number stays; a
        // new field must be added here by hand to be copied.
        rate = other.rate;
        date = other.date;
    }
    return *this;
}

// A length of zero or less, or null bytes, gives an empty value that still carries the byte order.
MemRptDiskHeaderType::MemRptDiskHeaderType(int32_t length, const void* bytes, int32_t byteOrder)
    : data(length > 0 && bytes != nullptr ? BLOB(bytes, length, byteOrder)
                                          : BLOB::blobWithByteOrder(byteOrder)) {}

MemRptDiskHeaderType::MemRptDiskHeaderType(int32_t length, int32_t byteOrder)
    : data(length > 0 ? BLOB(byteOrder, QByteArray(length, '\0')) : BLOB::blobWithByteOrder(byteOrder)) {}

// ---- WinInfoSave

namespace {

// These names pair by position with the value arrays in encodeWithCoder, so a change to one list
// needs the same change at the same place in the other. For example, "winType" is third here and
// winType is third there.
const char* const kIntegerKeysBefore[] = {"recNum",  "memorizedType", "winType",
                                          "sWinNum", "winState",      "command"};
const char* const kIntegerKeysAfter[] = {
    "deskVersion",      "windowRectLeft", "windowRectTop", "windowRectRight",
    "windowRectBottom", "lData1",         "lData2",        "additionalDataSize",
    "tipcardsOn",       "lWinNum",        "addOnID",       "dataVersion"};

} // namespace

QCborMap WinInfoSave::encodeWithCoder() const {
    QCborMap a;
    const qint64 before[] = {recNum, memorizedType, winType, sWinNum, winState, command};
    for (size_t i = 0; i < std::size(before); ++i) {
        a.insert(QString::fromLatin1(kIntegerKeysBefore[i]), before[i]);
    }
    // The key is left out when there is no blob, and the reader then leaves commandBlob empty.
    if (commandBlob) {
        a.insert(QStringLiteral("commandBlob"), commandBlob->toArchive());
    }
    const qint64 after[] = {deskVersion,        windowRectLeft, windowRectTop, windowRectRight,
                            windowRectBottom,   lData1,         lData2,        additionalDataSize,
                            tipcardsOn ? 1 : 0, lWinNum,        addOnID,       dataVersion};
    for (size_t i = 0; i < std::size(after); ++i) {
        a.insert(QString::fromLatin1(kIntegerKeysAfter[i]), after[i]);
    }
    a.insert(QStringLiteral("windowRect"), StringFromRect(windowRect));
    return a;
}

WinInfoSave WinInfoSave::initWithCoder(const QCborMap& a) {
    WinInfoSave w;
    auto integer = [&](const char* key, auto& field) {
        const QCborValue v = a.value(QString::fromLatin1(key));
        // A missing key yields an undefined value, which is not an integer, so the field keeps its
        // default: without "command" in the archive, command stays -1.
        if (v.isInteger()) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(v.toInteger());
        }
    };
    integer("recNum", w.recNum);
    integer("memorizedType", w.memorizedType);
    integer("winType", w.winType);
    integer("sWinNum", w.sWinNum);
    integer("winState", w.winState);
    integer("command", w.command);
    const QCborValue blob = a.value(QStringLiteral("commandBlob"));
    if (!blob.isUndefined() && !blob.isNull()) {
        BLOB b;
        // Decoding goes into a local value first, so a failed decode leaves commandBlob absent
        // rather than half filled.
        if (b.fromArchive(blob)) {
            w.commandBlob = b;
        }
    }
    integer("deskVersion", w.deskVersion);
    integer("windowRectLeft", w.windowRectLeft);
    integer("windowRectTop", w.windowRectTop);
    integer("windowRectRight", w.windowRectRight);
    integer("windowRectBottom", w.windowRectBottom);
    integer("lData1", w.lData1);
    integer("lData2", w.lData2);
    integer("additionalDataSize", w.additionalDataSize);
    // tipcardsOn is written but never read back.
    integer("lWinNum", w.lWinNum);
    integer("addOnID", w.addOnID);
    integer("dataVersion", w.dataVersion);
    const QCborValue rect = a.value(QStringLiteral("windowRect"));
    if (rect.isString()) {
        w.windowRect = RectFromString(rect.toString());
    }
    return w;
}

QString WinInfoSave::StringFromRect(const QRectF& r) {
    // Nine significant digits are kept: 1234.56789123 is written as 1234.56789.
    auto n = [](qreal v) { return QString::number(v, 'g', 9); };
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()));
}

QRectF WinInfoSave::RectFromString(const QString& s) {
    // The exponent part matters because the writer can produce one: 1000000000 is written as
    // 1e+09, which would otherwise be read as two numbers, 1 and +09.
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
    qreal v[4] = {0, 0, 0, 0};
    int k = 0;
    // Braces and commas are skipped, and reading stops after four numbers: "{{10, 20}, {300,
    // 200.5}}" gives x 10, y 20, width 300 and height 200.5.
    for (auto it = number.globalMatch(s); it.hasNext() && k < 4;) {
        v[k++] = it.next().captured(0).toDouble();
    }
    if (k < 4) {
        return QRectF();
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}
