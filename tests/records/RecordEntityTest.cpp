// Records written into the store and read back: every kind round-trips through a fresh connection,
// a second conversion leaves the object clean, and the stored forms follow their rules.

#include "RecordStoreFixture.h"

#include "core/values/DateExt.h"
#include "records/FieldTable.h"
#include "records/RecordConverters.h"

#include <QImage>

#include <algorithm>
#include <map>

using namespace recordtest;
using store::ObjectPtr;

namespace {

// Takes whole units and hundredths, with the sign apart: money(1234, 56, true) is minus 1234.56.
BalType money(uint32_t units, uint8_t cents, bool negative = false) {
    return BalCreate(negative ? kBalNegative : kBalPositive, units, cents);
}
// Gives positive quantities only, and hands the fraction to QntyCreate unscaled.
BalType qty(uint32_t whole, uint32_t fraction) {
    return QntyCreate(kBalPositive, whole, fraction, false);
}
// Midnight is taken in UTC so that the sample days do not shift with the time zone of the machine
// running the tests.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

// Turns a stored value into text that can be compared and printed in a failure message. The
// special types are tested before the general toString at the end, which gives an empty string for
// types it cannot convert and would make different values look alike. A missing value gets its own
// marker, so it differs from an empty string.
QString text(const QVariant& v) {
    if (!v.isValid())
        return QStringLiteral("<nil>");
    // Normalized first, so that the comparison is about the amount and not about the form it is
    // held in.
    if (v.typeId() == qMetaTypeId<store::Decimal>())
        return v.value<store::Decimal>().normalized().toString();
    // The byte order is part of the text, so two blobs with the same bytes but different byte
    // orders do not compare equal.
    if (v.typeId() == qMetaTypeId<store::Blob>()) {
        const store::Blob b = v.value<store::Blob>();
        return QString::number(b.byteOrder()) + u':' + QString::fromLatin1(b.data().toHex());
    }
    // A related object is named by its entity and record number, because the same row is a
    // different pointer in each context. The second half of the condition lets a null pointer fall
    // through instead of being dereferenced.
    if (v.canConvert<ObjectPtr>() && v.value<ObjectPtr>()) {
        const ObjectPtr o = v.value<ObjectPtr>();
        return o->entityName() + u':' + o->value(u"recNum").toString();
    }
    // UTC with milliseconds gives one text for one moment, whatever time zone the value was made
    // in.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    // Hex keeps bytes apart that a conversion to a string could merge or replace.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// Every stored property of an object as text.
std::map<QString, QString> stored(const store::Object& o) {
    // Properties without a value are entered too, so the number of entries depends on the entity
    // alone. The map sorts by name, which makes the comparison independent of the model's property
    // order.
    std::map<QString, QString> out;
    for (const store::PropertyDesc& p : o.entity().properties)
        if (p.isStored())
            out[p.name] = text(o.value(p.name));
    return out;
}

} // namespace

// Records are written through the fixture's conn and read through separate connections. The
// fixture's unmapped list gathers keys that a table tried to write but the entity lacks, so the
// tests here look at it last, after their conversions have run.
class RecordRoundTrip : public RecordStoreTest {
protected:
    // Writes the record under its key, reads it back through a fresh connection and checks that the
    // read record stores the same values and that converting it again changes nothing.
    template <class R>
    void roundTrip(const QString& entity, const R& rec, const char* what) {
        // Many kinds pass through this helper, so a failure needs the kind's name to be traceable.
        // An ASSERT below leaves only this helper, and the calling test goes on to its next kind.
        SCOPED_TRACE(what);
        std::unique_ptr<R> made;
        // Kinds without a default constructor are built from 0. The choice has to be made at
        // compile time, since an ordinary if would require both forms of construction to compile
        // for each R.
        if constexpr (std::is_default_constructible_v<R>)
            made = std::make_unique<R>();
        else
            made = std::make_unique<R>(0);
        R& back = *made;
        ASSERT_EQ(1, DBWriteRecord(*conn, entity, uint32_t(rec.recNum), rec, QStringLiteral("recNum")));
        auto fresh = connection();
        ASSERT_EQ(kReadFound,
                  DBReadRecord(*fresh, entity, uint32_t(rec.recNum), &back, QStringLiteral("recNum")));
        ObjectPtr mo = byRecNum(*fresh, entity, rec.recNum);
        ASSERT_TRUE(mo);
        // Taken before the conversion below writes to the same object. Only the number of entries
        // is used later.
        const auto before = stored(*mo);
        // Puts the read record back onto the object it came from. A field whose reading and
        // writing do not mirror each other shows up as a changed key, and the failure message
        // lists those keys.
        Object2Entity(back, *mo);
        EXPECT_FALSE(mo->hasChanges()) << mo->changedKeys().join(u',').toStdString();
        // The record as written and as read store the same values.
        store::Context& scratch = *fresh->managedObjectContext();
        // Both objects are new, of one entity and in one context, so they start from the same
        // defaults and look up related rows in the same place. A difference between them can then
        // come only from the written record and the read one.
        ObjectPtr a = scratch.insert(entity), b = scratch.insert(entity);
        Object2Entity(rec, *a);
        Object2Entity(back, *b);
        EXPECT_EQ(stored(*a), stored(*b));
        EXPECT_EQ(stored(*a).size(), before.size());
        // Discards the two scratch objects, which were inserted only for comparison and must not
        // reach the store.
        scratch.rollback();
    }
};

TEST_F(RecordRoundTrip, EveryListKindReadsBackEqual) {
    // The parent is written before its child because a reference is resolved when the record is
    // converted. Account 5 names account 4 as its parent, and without that row the relationship
    // would stay empty.
    Accnt parent;
    parent.recNum = 4;
    parent.name = QStringLiteral("Assets");
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 4, parent, QStringLiteral("recNum")));

    Accnt a;
    a.recNum = 5;
    a.number = QStringLiteral("1010");
    a.name = QStringLiteral("Checking");
    a.desc = QStringLiteral("Main account");
    a.endingBal = RecordAmounts::make(money(1234, 56, true));
    a.color = RGBColor{0xB900, 0xD200, 0xE600};
    a.parent = 4;
    a.subLevel = 1;
    a.type = 0;
    a.special = 3;
    a.delCount = 2;
    a.reimbAccnt = 7;
    a.ccPayee = 9;
    a.fiDownloadMethod = 2;
    a.fiSettingsRecNum = 11;
    a.firstOpenDate = day(2010, 1, 4);
    a.lastStmtDate = day(2012, 6, 30);
    a.isOneLine = true;
    a.fiBID = QStringLiteral("1234");
    a.SetIsHidden(true);
    roundTrip(cAccountsTableID, a, "account");
    // The helper compares stored values only, so a field that the writer leaves out would look the
    // same on both sides. Reading account 5 once more allows the record itself to be compared with
    // the one written.
    Accnt aBack;
    DBReadRecord(*connection(), cAccountsTableID, 5, &aBack, QStringLiteral("recNum"));
    EXPECT_TRUE(aBack == a);

    Name n(0);
    n.recNum = 8;
    n.name = QStringLiteral("Ada Lovelace");
    n.first = QStringLiteral("Ada");
    n.last = QStringLiteral("Lovelace");
    // Different slots are used in the different arrays, so a table row that writes one slot and
    // reads back into another leaves a difference between the two scratch objects.
    n.addr[2] = QStringLiteral("12 Engine St");
    n.street1[1] = QStringLiteral("Dock 4");
    n.city[0] = QStringLiteral("London");
    n.customField[14] = QStringLiteral("last slot");
    n.creditLimit = RecordAmounts::make(money(5000, 0));
    n.endingBal = RecordAmounts::make(money(10, 5));
    n.jobStart = DateType(3, 2, 111);
    n.estimateRecNum = 77;
    n.rep = 0;
    n.terms = 3;
    n.taxable = true;
    n.notes = QStringLiteral("Calls on Tuesdays");
    roundTrip(cNamesTableID, n, "name");

    Item it;
    it.recNum = 12;
    it.name = QStringLiteral("Widget");
    it.salesPrice = RecordAmounts::make(money(19, 99));
    // RecordAmounts::make is given money for the sales price and a quantity for the unit cost, so
    // the same holder is tried with both kinds of amount.
    it.unitCost = RecordAmounts::make(qty(7, 50000));
    // Accounts 5 and 4 were stored earlier in this test, so both references have a row to point
    // at.
    it.postAccnt = 5;
    it.cogsAccnt = 4;
    it.qtyOnHand = qty(3, 25000);
    it.valOnHand = money(22, 50);
    it.avgCost = qty(7, 50000);
    it.reorderPoint = qty(2, 0);
    it.subItems[19] = 33;
    it.groupQty[19] = qty(4, 0);
    it.custFieldData[4] = QStringLiteral("blue");
    it.type = 1;
    roundTrip(cItemsTableID, it, "item");

    Proj pj;
    pj.recNum = 2;
    pj.name = QStringLiteral("East");
    roundTrip(cClassesTableID, pj, "class");
    NType nt;
    nt.recNum = 3;
    nt.name = QStringLiteral("Retail");
    roundTrip(cVendorTypesTableID, nt, "vendor type");
    JobTypeDisk jt;
    jt.recNum = 3;
    jt.name = QStringLiteral("Install");
    jt.delCount = 4;
    roundTrip(cJobTypesTableID, jt, "job type");
    Term t;
    t.recNum = 6;
    t.name = QStringLiteral("Net 30");
    t.dueDays = 30;
    t.discPerc = 2;
    t.discDays = 10;
    t.termsType = 1;
    t.minDays = 5;
    roundTrip(cPaymentTermsTableID, t, "terms");
    Ship sh;
    sh.recNum = 2;
    sh.name = QStringLiteral("Courier");
    roundTrip(cShipTypesTableID, sh, "ship method");
    Memo m;
    m.recNum = 2;
    m.name = QStringLiteral("Thank you");
    m.deleted = true;
    roundTrip(cMemosTableID, m, "customer message");
    PayMeth pm;
    pm.recNum = 3;
    pm.name = QStringLiteral("Card");
    pm.masEnabled = true;
    roundTrip(cPayMethodsTableID, pm, "payment method");
    ToDo td;
    td.recNum = 4;
    td.toDoText = QStringLiteral("Call the bank");
    td.remindDate = day(2012, 5, 1);
    td.isDone = true;
    roundTrip(cToDosTableID, td, "to-do");
    Vehicle v;
    v.recNum = 1;
    v.vehicleName = QStringLiteral("Van");
    QImage img(2, 2, QImage::Format_ARGB32);
    // A QImage of a given size starts with uninitialized pixels. Filling it gives the vehicle
    // record the same image on each run.
    img.fill(Qt::red);
    v.vehicleImage = img;
    roundTrip(cVehiclesTableID, v, "vehicle");
    MTrans mt;
    mt.recNum = 9;
    mt.name = QStringLiteral("Rent");
    mt.amount = RecordAmounts::make(money(900, 0));
    mt.nextDate = day(2012, 7, 1);
    mt.origDay = 31;
    mt.masterRec = 400;
    mt.timeStamp = 123456;
    mt.tView = 3;
    roundTrip(cMemTransTableID, mt, "memorized transaction");
    MemRptDisk mr;
    mr.recNum = 5;
    mr.name = QStringLiteral("P&L");
    mr.memRptRecNum = 66;
    mr.isGroup = true;
    mr.subLevel = 1;
    roundTrip(cMemRptsTableID, mr, "memorized report");
    PayItemType pi;
    pi.recNum = 7;
    pi.name = QStringLiteral("Salary");
    pi.payItemType = 2;
    pi.sdiLimit[6] = money(100, 0);
    // As signed 16-bit numbers these two are negative: 0x8001 is -32767 and 0xF000 is -4096. They
    // try the sign handling on the way into a stored number and back.
    pi.special = int16_t(0x8001);
    pi.taxEffects = int16_t(0xF000);
    pi.paidByEmployee = true;
    roundTrip(cPayItemsTableID, pi, "payroll item");
    SalesTaxCodeType st;
    st.recNum = 2;
    st.code = QStringLiteral("NON");
    st.description = QStringLiteral("Non-taxable");
    st.deleted = 1;
    st.timeStamp = 99;
    roundTrip(cSalesTaxCodesTableID, st, "sales tax code");

    // Empty means that no table wrote a key its entity lacks. Such a key is reported in this list
    // as entity.key, and a round trip alone would not reveal it, since the value is missing on
    // both sides.
    EXPECT_TRUE(unmapped.isEmpty()) << unmapped.join(u' ').toStdString();
}

TEST_F(RecordRoundTrip, TransactionsLinksAndAuditReadBackEqual) {
    // Account 5 and name 8 come first because the header and line below refer to them by number,
    // and a reference to a row that does not exist is stored as empty.
    Accnt a;
    a.recNum = 5;
    a.name = QStringLiteral("Checking");
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 5, a, QStringLiteral("recNum")));
    Name n(0);
    n.recNum = 8;
    n.name = QStringLiteral("Ada");
    ASSERT_EQ(1, DBWriteRecord(*conn, cNamesTableID, 8, n, QStringLiteral("recNum")));

    Master h;
    h.recNum = 100;
    h.transNum = 55;
    h.date = DateType(1, 3, 112);
    h.refDoc = QStringLiteral("1001");
    h.rep = 8;
    h.firstTarg = 200;
    h.addr[4] = QStringLiteral("Zip line");
    h.custFieldData[14] = QStringLiteral("c15");
    h.sickAccrued = qty(1, 50000);
    h.numItemTargets = 2;
    h.fiBID2 = QStringLiteral("bid2");
    h.custEmail = QStringLiteral("a@b.example");
    h.toPrint = true;
    roundTrip(cMastersTableID, h, "header");

    Target l;
    l.recNum = 200;
    l.master = 100;
    l.accnt = 5;
    l.name = 8;
    l.amount = money(12, 34, true);
    l.quantity = qty(2, 0);
    l.unitPrice = money(6, 17);
    l.memo = QStringLiteral("line");
    l.date = DateType(1, 3, 112);
    l.cleared = 2;
    l.isReimb = 1;
    l.isSource = true;
    l.itemFromEst = true;
    l.reconcileDate = day(2012, 3, 31);
    l.custFieldData[4] = QStringLiteral("c5");
    roundTrip(cTargsTableID, l, "line");
    // The header's first line resolves now that the line exists.
    Master hBack;
    ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 100, h, QStringLiteral("recNum")));
    DBReadRecord(*connection(), cMastersTableID, 100, &hBack, QStringLiteral("recNum"));
    EXPECT_EQ(hBack.firstTarg, 200);
    EXPECT_FALSE(hBack.IsDirtyComparedTo(h));

    AuditMaster am;
    am.recNum = 3;
    am.addr[4] = 17;
    am.custFieldData[4] = 5;
    am.date = DateType(9, 9, 110);
    am.numTargets = 4;
    am.deletedBy = 2;
    roundTrip(cAuditMastersTableID, am, "audit header");
    AuditTarget at;
    at.recNum = 4;
    // An audit line names its header by two numbers, kept as master_key and master_record. The
    // value 3 is the record number of the audit header stored just above.
    at.master.key = 70;
    at.master.value = 3;
    at.amount = money(5, 0);
    at.openQty = qty(1, 0);
    // Sets the highest and the lowest bit. The number is 2147483649, which is above the largest
    // signed 32-bit value, so it tries the unsigned path through the store.
    at.bits = 0x80000001u;
    at.custFieldData[4] = 9;
    at.dueDate = DateType(2, 2, 112);
    roundTrip(cAuditTargetsTableID, at, "audit line");

    // Links are class objects: written and read through their own converters.
    Link k;
    k.recNum = 7;
    k.tOne = 200;
    k.mOne = 100;
    k.type = 15;
    k.amount = RecordAmounts::make(qty(3, 0));
    k.date = day(2012, 3, 2);
    // Links go through the record-object form of the write, and are read with Entity2Object on the
    // fetched row instead of through DBReadRecord. The roundTrip helper therefore cannot be used
    // for them.
    ASSERT_EQ(1, DBWriteRecordObject(*conn, cLinksTableID, 7, k, QStringLiteral("recNum")));
    auto fresh = connection();
    ObjectPtr lo = byRecNum(*fresh, cLinksTableID, 7);
    ASSERT_TRUE(lo);
    Link kBack;
    Entity2Object(*lo, kBack);
    EXPECT_TRUE(kBack.same(k));
    // The kind of amount has to survive along with its value. This link of type 15 carries a
    // quantity, while the link of type 16 in the committed-values test carries money.
    EXPECT_TRUE(kBack.amount->isQuantity());
    Object2Entity(kBack, *lo);
    EXPECT_FALSE(lo->hasChanges());

    EXPECT_TRUE(unmapped.isEmpty()) << unmapped.join(u' ').toStdString();
}

TEST_F(RecordRoundTrip, SettingsAndOtherKindsReadBackEqual) {
    CustomFieldsDict d;
    d.recNum = 1;
    d.hdr = {1, 20};
    d.entry[19].label = QStringLiteral("Colour && size");
    // 40000 is above the signed 16-bit maximum of 32767. Squeezed through such a type, it would
    // come back as -25536.
    d.entry[3].offset = 40000;
    roundTrip(cCustomFieldsDictsTableID, d, "custom fields");
    RawBLOB raw;
    raw.recNum = 52;
    // The length is given explicitly because the data begins with a zero byte. Built from the
    // pointer alone, QByteArray would stop at that byte and hold nothing.
    raw.blobData = BLOB(kByteOrderBig, QByteArray("\x00\x01\x02", 3));
    roundTrip(cBlobsTableID, raw, "blob");
    // This blob is little-endian while the one above is big-endian. The text form of a blob
    // includes the byte order, so the round trips cover the order as well as the bytes.
    PayItemYTDBLOB ytd(kByteOrderLittle);
    ytd.recNum = 3;
    ytd.recID = 9;
    ytd.blobData.setData(QByteArray("ytd"));
    roundTrip(cPayItemYTDBLOBsTableID, ytd, "year to date");
    W2AdjustBLOB w2(kByteOrderLittle);
    w2.recNum = 2;
    w2.year = 2012;
    roundTrip(cW2AdjustBLOBsTableID, w2, "w-2 adjustments");
    FormCustomization fc;
    fc.recNum = 4;
    fc.printPDF = 1;
    fc.pdfURLString = QStringLiteral("file:///forms/a.pdf");
    roundTrip(cFormCustomizationsTableID, fc, "form customization");
    MemRptDiskHeaderType hdr(3, "abc", kByteOrderLittle);
    hdr.recNum = 8;
    // strcpy does not check the size of the target, so a changed sample name has to fit the fixed
    // buffer together with its terminating zero. The same holds for the employee texts below.
    std::strcpy(hdr.name, "Sales by item");
    hdr.size = 300;
    hdr.version = 2;
    roundTrip(cMemRptHdrsTableID, hdr, "report header");
    ReconRptData rr;
    rr.recNum = 6;
    // DateType takes the day first, as this value shows, since 31 cannot be a month.
    rr.closeDate = DateType(31, 1, 112);
    rr.preCloseBal = money(100, 1);
    rr.summaryPage = 1;
    rr.firstRecentDebit = 44;
    roundTrip(cReconReportsTableID, rr, "reconciliation report");
    PListItemAttr pa;
    pa.recNum = 2;
    pa.indent = 3;
    pa.style = 1;
    roundTrip(cReconRptAttributesTableID, pa, "report line attributes");
    ItemToPayItemDiskType40 ip;
    ip.recNum = 3;
    ip.serviceItemRecNum = 12;
    ip.relatedPayItem = 7;
    roundTrip(cItemToPayItemsTableID, ip, "item to payroll item");
    VehicleTrip vt;
    vt.recNum = 5;
    vt.vehicle = 1;
    vt.odomEnd = qty(1200, 0);
    vt.startDate = day(2012, 1, 2);
    vt.billingStatus = 2;
    vt.notes = QStringLiteral("airport");
    roundTrip(cVehicleTripsTableID, vt, "vehicle trip");
    MileageRate mrate;
    mrate.recNum = 2;
    mrate.rate = qty(0, 55500);
    mrate.date = day(2012, 1, 1);
    roundTrip(cMileageRatesTableID, mrate, "mileage rate");
    ItemHist ih;
    ih.recNum = 9;
    ih.avgCost = qty(2, 50000);
    ih.valOnHand = money(10, 0);
    ih.date = DateType(4, 4, 111);
    roundTrip(cItemHistoriesTableID, ih, "item history");
    FTimeActivityFType ta;
    ta.recNum = 3;
    ta.employee = 8;
    ta.bits = 2;
    ta.duration = qty(1, 50000);
    ta.date = DateType(5, 5, 112);
    ta.actNote = QStringLiteral("site visit");
    roundTrip(cActivitiesTableID, ta, "time activity");
    Pref1UserDiskType up;
    up.recNum = 2;
    // Only the top bit is set, which as a signed 32-bit number would be -2147483648.
    up.bits3 = 0x80000000u;
    up.oneTimeMsgs[99] = 0x7F;
    up.paySalesTaxAccnt = 5;
    up.progressInvoiceStyle = 3;
    roundTrip(cUserPrefsTableID, up, "user preferences");
    TFPEmpDiskType40 emp;
    emp.recNum = 4;
    emp.salary = money(50000, 0);
    emp.payPeriod = 2;
    emp.customPayItems[9].payItem = 3;
    emp.customPayItems[9].limit = money(10, 0);
    emp.hourlyPayItems[7].amount = money(25, 50);
    emp.localTaxPayItems[1].locality = 7;
    std::strcpy(emp.localTaxPayItems[1].w2LocName, "Town");
    emp.hireDate = DateType(1, 2, 110);
    std::strcpy(emp.stateMisc, "abc");
    emp.taxes = 0x7FF;
    emp.fedExtra = money(5, 0);
    roundTrip(cEmployeesTableID, emp, "employee payroll data");
    // Payroll data and list entries are two record types over the same entity. They use different
    // record numbers, 4 and 5, so that the second write does not land on the first one's row.
    EmpList entry;
    entry.recNum = 5;
    entry.initials = QStringLiteral("AL");
    entry.name = 8;
    entry.SetIsHidden(true);
    roundTrip(cEmployeesTableID, entry, "employee list entry");
    // A fixed-size text longer than its buffer reads back cut to the buffer.
    ObjectPtr eo = byRecNum(*conn, cEmployeesTableID, 4);
    ASSERT_TRUE(eo);
    eo->setValue(u"stateMisc", QStringLiteral("12345678901234567890"));
    TFPEmpDiskType40 cut;
    Entity2Object(*eo, cut);
    // Of the 20 characters set, 15 are kept. EXPECT_STREQ also needs the terminating zero straight
    // after them, so the cut has to leave room for it.
    EXPECT_STREQ(cut.stateMisc, "123456789012345");
    // The overlong text is still an unsaved change on the main connection. Without the rollback,
    // the budget write that follows could save it along with its own row.
    ctx().rollback();

    BudAmountsType40 bud;
    bud.Jan = money(1, 0);
    bud.Nov = money(11, 0);
    bud.Dec = money(12, 0);
    bud.account = 5;
    bud.year = 112;
    // Budgets carry no record number: written under a predicate of their own key.
    const auto budKey = store::Predicate::format(QStringLiteral("account == 5 && year == 112"));
    // The predicate repeats the account and year set on the record. If the two disagreed, the read
    // below, which uses the same predicate, would not find the row just written.
    ASSERT_EQ(1, DBWriteRecord(*conn, cBudgetsTableID, bud, budKey));
    BudAmountsType40 budBack;
    ASSERT_EQ(kReadFound, DBReadRecord(*connection(), cBudgetsTableID, &budBack, budKey));
    EXPECT_TRUE(budBack.Nov == money(11, 0) && budBack.Dec == money(12, 0) && budBack.Jan == money(1, 0));

    EXPECT_TRUE(unmapped.isEmpty()) << unmapped.join(u' ').toStdString();
}

TEST_F(RecordRoundTrip, KeyedKindsWithoutRecordNumbers) {
    CompanySetting cs;
    cs.key = QStringLiteral("companyName");
    cs.value = QStringLiteral("Acme");
    // The key is a text here, and the last argument names the attribute that holds it. The other
    // three kinds work the same way with their own identifying attribute.
    ASSERT_EQ(1, DBWriteRecord(*conn, cCompanySettingsTableID, cs.key, cs, QStringLiteral("key")));
    FinancialInstitution fi;
    fi.fiBID = QStringLiteral("321");
    fi.fiName = QStringLiteral("First Bank");
    ASSERT_EQ(1, DBWriteRecord(*conn, cFinancialInstitutionsTableID, fi.fiBID, fi, QStringLiteral("fiBID")));
    OLBTransaction ot;
    ot.fiTID = QStringLiteral("T1");
    ot.amount = money(3, 0, true);
    ot.datePosted = day(2012, 2, 2);
    ot.matchStatus = 20;
    // The rule and the account are objects of the file, named by their ids.
    ObjectPtr rule = ctx().insert(QStringLiteral("payeeAlias"));
    rule->setValue(u"inputName", QStringLiteral("Coffee"));
    ObjectPtr checking = ctx().insert(cAccountsTableID);
    checking->setValue(u"recNum", 41);
    store::Error saveError;
    // The ids are taken only after this save, so that they belong to stored rows which another
    // connection can find.
    ASSERT_TRUE(ctx().save(&saveError)) << saveError.description().toStdString();
    ot.payeeAlias = rule->objectId();
    ot.account = checking->objectId();
    ASSERT_EQ(1, DBWriteRecord(*conn, cOlbTransactionsTableID, ot.fiTID, ot, QStringLiteral("fiTID")));
    OLBStatement os;
    os.fiAccountNumber = QStringLiteral("998");
    os.ledgerBalance = money(77, 7);
    os.ledgerDate = day(2012, 2, 3);
    ASSERT_EQ(1, DBWriteRecord(*conn, cOlbStatementsTableID, os.fiAccountNumber, os,
                               QStringLiteral("fiAccountNumber")));

    auto fresh = connection();
    CompanySetting csBack;
    ASSERT_EQ(kReadFound, DBReadRecord(*fresh, cCompanySettingsTableID, &csBack,
                                       store::Predicate::format(QStringLiteral("key == %@"), {cs.key})));
    EXPECT_EQ(csBack.value, cs.value);
    FinancialInstitution fiBack;
    // An empty predicate matches whatever is stored, which is enough while the kind has a single
    // row. Once transaction T2 has been added below, the transaction is read by its fiTID instead.
    DBReadRecord(*fresh, cFinancialInstitutionsTableID, &fiBack, store::Predicate());
    EXPECT_EQ(fiBack.fiName, fi.fiName);
    OLBTransaction otBack;
    DBReadRecord(*fresh, cOlbTransactionsTableID, &otBack, store::Predicate());
    EXPECT_TRUE(otBack.amount == ot.amount);
    EXPECT_EQ(otBack.datePosted, ot.datePosted);
    EXPECT_EQ(otBack.matchStatus, 20);
    EXPECT_EQ(otBack.payeeAlias, ot.payeeAlias);
    EXPECT_EQ(otBack.account, ot.account);
    // A rule deleted since is written as none.
    OLBTransaction gone = otBack;
    // A new fiTID makes this a second row and leaves T1 as it was.
    gone.fiTID = QStringLiteral("T2");
    // Moves the key to where no rule is stored, which has the effect of a deletion without
    // deleting the rule. The account id is left alone and must still come back, so one dead
    // reference does not take the other with it.
    gone.payeeAlias.pk += 1000;
    ASSERT_EQ(1, DBWriteRecord(*conn, cOlbTransactionsTableID, gone.fiTID, gone, QStringLiteral("fiTID")));
    OLBTransaction goneBack;
    DBReadRecord(*connection(), cOlbTransactionsTableID, &goneBack,
                 store::Predicate::format(QStringLiteral("fiTID == %@"), {gone.fiTID}));
    EXPECT_TRUE(goneBack.payeeAlias.isNull());
    EXPECT_EQ(goneBack.account, ot.account);
    OLBStatement osBack;
    DBReadRecord(*fresh, cOlbStatementsTableID, &osBack, store::Predicate());
    EXPECT_TRUE(osBack.ledgerBalance == os.ledgerBalance);
    EXPECT_EQ(osBack.ledgerDate, os.ledgerDate);
    // None of them has a record number attribute written.
    for (const QString& e : {cCompanySettingsTableID, cFinancialInstitutionsTableID, cOlbTransactionsTableID,
                             cOlbStatementsTableID})
        EXPECT_FALSE(model->entity(e)->hasProperty(u"recNum")) << e.toStdString();

    // Account settings and calendar settings are class objects; the password never reaches the store.
    FIAccountSettings fa;
    fa.recNum = 3;
    fa.bankBID = QStringLiteral("b");
    fa.myLastUUID = QStringLiteral("u-1");
    fa.pinChangeAllowed = true;
    fa.accountUserPass = QStringLiteral("hunter2");
    ASSERT_EQ(1, DBWriteRecordObject(*conn, cFiAccountSettingsTableID, 3, fa, QStringLiteral("recNum")));
    ObjectPtr fo = byRecNum(*connection(), cFiAccountSettingsTableID, 3);
    ASSERT_TRUE(fo);
    // Looks through the text of each stored property instead of one chosen key, and a failure
    // names the key where the password turned up.
    for (const auto& [key, value] : stored(*fo))
        EXPECT_FALSE(value.contains(QStringLiteral("hunter2"))) << key.toStdString();
    FIAccountSettings faBack;
    Entity2Object(*fo, faBack);
    EXPECT_EQ(faBack.myLastUUID, fa.myLastUUID);
    EXPECT_TRUE(faBack.pinChangeAllowed.toBool());
    // The password was set on the record before the write, so its absence here shows that it stays
    // with the record in memory and does not come back from the store.
    EXPECT_TRUE(faBack.accountUserPass.isEmpty());

    ICalSetting ic;
    ic.eventRecNum = 4;
    // This is the largest unsigned 16-bit value. Read as a signed 16-bit number it would be -1.
    ic.eventType = 65535;
    ic.eventUUID = QStringLiteral("ev");
    ic.startDate = day(2012, 4, 4);
    // The object is converted both ways without being saved, so this part tests the converters
    // alone.
    ObjectPtr io = ctx().insert(cICalSettingsTableID);
    Object2Entity(ic, *io);
    ICalSetting icBack;
    Entity2Object(*io, icBack);
    EXPECT_EQ(icBack.eventType, 65535);
    EXPECT_EQ(icBack.startDate, ic.startDate);

    WinInfoSave w;
    w.recNum = 2;
    w.winType = 7;
    w.commandBlob = BLOB(kByteOrderLittle, QByteArray("cmd"));
    ASSERT_EQ(1, DBWriteRecordObject(*conn, cMemorizedWindowsTableID, 2, w, QStringLiteral("recNum")));
    ObjectPtr wo = byRecNum(*connection(), cMemorizedWindowsTableID, 2);
    ASSERT_TRUE(wo);
    WinInfoSave wBack;
    Entity2Object(*wo, wBack);
    EXPECT_EQ(wBack.winType, 7);
    // The blob is checked for presence first, so a missing one fails the expectation and is not
    // dereferenced.
    EXPECT_TRUE(wBack.commandBlob && *wBack.commandBlob == *w.commandBlob);
    // The written record was given no moID. Reading fills it with the id of the object the record
    // came from.
    EXPECT_EQ(wBack.moID.value<store::ObjectId>(), wo->objectId());

    EXPECT_TRUE(unmapped.isEmpty()) << unmapped.join(u' ').toStdString();
}

// ---- Stored forms ----

class StoredForms : public RecordStoreTest {};

TEST_F(StoredForms, UnchangedFieldsAreNotWritten) {
    // A stored payment method whose numbers and flags are absent rather than the model's defaults, so
    // that only what the converter writes can fill them.
    ObjectPtr mo = ctx().insert(cPayMethodsTableID);
    mo->setValue(u"recNum", 3);
    mo->setValue(u"name", QStringLiteral("Card"));
    for (QStringView key : {u"delCount", u"tfdeleted", u"hidden", u"masEnabled"})
        mo->setValue(key, QVariant());
    // After the commit the object has no pending changes, so changedKeys lists only what the
    // conversion below writes.
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    PayMeth pm;
    pm.recNum = 3;
    pm.name = QStringLiteral("Card"); // every other field zero
    Object2Entity(pm, *mo);
    // An absent number or flag stays absent when its field is 0; the deleted flag is always offered.
    EXPECT_EQ(mo->changedKeys(), QStringList{QStringLiteral("tfdeleted")});
    EXPECT_FALSE(mo->value(u"delCount").isValid());
    EXPECT_FALSE(mo->value(u"masEnabled").isValid());
    // The flag was cleared above, so being offered false takes it from absent to false, and that
    // counts as a change.
    EXPECT_EQ(mo->value(u"tfdeleted"), QVariant(false));
    // Fields that differ are written; written again, they change nothing.
    pm.delCount = 3;
    pm.deleted = true;
    pm.masEnabled = true;
    pm.SetIsHidden(true);
    Object2Entity(pm, *mo);
    EXPECT_EQ(mo->value(u"delCount").toInt(), 3);
    EXPECT_TRUE(mo->value(u"tfdeleted").toBool() && mo->value(u"masEnabled").toBool() &&
                mo->value(u"hidden").toBool());
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    // The previous conversion was committed in between, so a key reported here would have been
    // written although its value is the same.
    Object2Entity(pm, *mo);
    EXPECT_FALSE(mo->hasChanges()) << mo->changedKeys().join(u',').toStdString();

    // A flag byte of 2 equals a stored true: no write.
    ObjectPtr acc = ctx().insert(cAccountsTableID);
    acc->setValue(u"isReimb", true);
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    RecordEntity::AssignBool(*acc, u"isReimb", 2);
    EXPECT_FALSE(acc->hasChanges());

    // Nil for a required attribute stores its default; for an optional one it clears.
    acc->setValue(u"recNum", 9);
    acc->setValue(u"name", QStringLiteral("x"));
    // The attributes hold 9 and x beforehand, so both effects can be seen. The same nil turns the
    // required recNum into 0 and leaves the optional name without a value.
    AssignIfChanged(*acc, QVariant(), u"recNum");
    AssignIfChanged(*acc, QVariant(), u"name");
    EXPECT_EQ(acc->value(u"recNum").toInt(), 0);
    EXPECT_FALSE(acc->value(u"name").isValid());
}

// A table's writes go to each row's own property: rows that write other keys, a key of another kind's
// object, a whole table of their own in between, or a key the kind lacks.
TEST_F(StoredForms, ATablesRowsWriteTheirOwnPropertiesWhateverTheyWriteBetween) {
    // The order of the members matters, because the test fills them by position: Pair{7, "Card",
    // true, 4} sets recNum, name, hidden and delCount.
    struct Pair {
        int32_t recNum = 0;
        QString name;
        bool hidden = false;
        int32_t delCount = 0;
    };
    namespace f = RecordEntity::form;
    // Uses the same two leading keys as the outer table but writes to another entity, so the two
    // tables would get in each other's way if a property found for one were used for the other.
    const RecordEntity::FieldTable<Pair> inner{
        f::Int<Pair>(QStringLiteral("recNum"), &Pair::recNum),
        f::String<Pair>(QStringLiteral("name"), &Pair::name),
    };
    ObjectPtr account = ctx().insert(cAccountsTableID);
    const RecordEntity::FieldTable<Pair> outer{
        f::Int<Pair>(QStringLiteral("recNum"), &Pair::recNum),
        f::Custom<Pair>(
            QStringLiteral("name"),
            [&](const Pair& r, store::Object& mo, const QString& k) {
                // A table of another kind, then the row's own key on that kind's object.
                inner.write(Pair{r.recNum + 100, QStringLiteral("nested")}, *account);
                // Replaces the name "nested" that the inner table has just stored, while the inner
                // record number stays. With an outer record number of 7 the account ends with 107
                // and the name "inner Card".
                AssignIfChanged(*account, QStringLiteral("inner %1").arg(r.name), k);
                AssignIfChanged(mo, r.name, k);
                RecordEntity::AssignInt(mo, u"delCount", r.delCount);
            },
            nullptr),
        f::Bool<Pair>(QStringLiteral("hidden"), &Pair::hidden),
        f::Int<Pair>(QStringLiteral("noSuchKey"), &Pair::delCount),
    };
    ObjectPtr method = ctx().insert(cPayMethodsTableID);
    outer.write(Pair{7, QStringLiteral("Card"), true, 4}, *method);
    EXPECT_EQ(method->value(u"recNum").toInt(), 7);
    EXPECT_EQ(method->value(u"name").toString(), QStringLiteral("Card"));
    EXPECT_TRUE(method->value(u"hidden").toBool());
    EXPECT_EQ(method->value(u"delCount").toInt(), 4);
    EXPECT_EQ(account->value(u"recNum").toInt(), 107);
    EXPECT_EQ(account->value(u"name").toString(), QStringLiteral("inner Card"));
    // The unknown key is reported once, with the entity in front, and the rows before it have
    // still been written.
    EXPECT_EQ(unmapped, QStringList{cPayMethodsTableID + QStringLiteral(".noSuchKey")});
    // Stored and written again: nothing changes.
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    outer.write(Pair{7, QStringLiteral("Card"), true, 4}, *method);
    EXPECT_FALSE(method->hasChanges()) << method->changedKeys().join(u',').toStdString();
}

TEST_F(StoredForms, EmptyAmountsAndRelationships) {
    Accnt a;
    a.recNum = 5;
    a.endingBal = RecordAmounts::emptyDollar();
    ObjectPtr mo = ctx().insert(cAccountsTableID);
    Object2Entity(a, *mo);
    // An empty amount in endingBal is stored as a decimal that is not a number. The same empty
    // amount in creditLimit is expected below as an empty string, so the stored form depends on
    // the field.
    EXPECT_TRUE(mo->value(u"endingBal").value<store::Decimal>().isNaN());
    Name n;
    n.recNum = 6;
    n.creditLimit = RecordAmounts::emptyDollar();
    n.rep = 0;
    n.parent = 44; // no such name: the relationship stays empty
    ObjectPtr no = ctx().insert(cNamesTableID);
    Object2Entity(n, *no);
    EXPECT_EQ(no->value(u"creditLimit").toString(), QString());
    // A record number of 0 stands for no reference, so no rep is attached.
    EXPECT_FALSE(no->toOne(u"repMO"));
    EXPECT_FALSE(no->toOne(u"parentMO"));

    // A customer type's parent is found among customer types, never vendor types.
    NType vendorType;
    // Number 5 is used for a vendor type first and for a customer type later. A lookup by number
    // alone would accept the vendor type as the parent.
    vendorType.recNum = 5;
    vendorType.name = QStringLiteral("V");
    ASSERT_EQ(1, DBWriteRecord(*conn, cVendorTypesTableID, 5, vendorType, QStringLiteral("recNum")));
    NType sub;
    sub.recNum = 6;
    sub.parent = 5;
    sub.subLevel = 1;
    ObjectPtr so = ctx().insert(cCustomerTypesTableID);
    Object2Entity(sub, *so);
    EXPECT_FALSE(so->toOne(u"parentMO"));
    NType customerType = vendorType;
    ASSERT_EQ(1, DBWriteRecord(*conn, cCustomerTypesTableID, 5, customerType, QStringLiteral("recNum")));
    // The same record is converted onto the same object again. The parent that was not found the
    // first time is looked up anew and now has a row of the right kind.
    Object2Entity(sub, *so);
    ASSERT_TRUE(so->toOne(u"parentMO"));
    EXPECT_EQ(so->toOne(u"parentMO")->entityName(), cCustomerTypesTableID);
}

TEST_F(StoredForms, NotePadComesAndGoesWithItsText) {
    Name n;
    n.recNum = 3;
    n.notes = QStringLiteral("first note");
    ASSERT_EQ(1, DBWriteRecord(*conn, cNamesTableID, 3, n, QStringLiteral("recNum")));
    // Each call counts through a connection of its own, so the number reflects what has been saved
    // and not what conn still holds.
    auto count = [&] { return CountRecords(*connection(), cNotePadsTableID, store::Predicate()); };
    EXPECT_EQ(count(), 1);
    n.notes = QStringLiteral("second note");
    ASSERT_EQ(1, DBWriteRecord(*conn, cNamesTableID, 3, n, QStringLiteral("recNum")));
    // Changing the text keeps the count at one, so the earlier note pad does not stay behind next
    // to a new one.
    EXPECT_EQ(count(), 1);
    Name back;
    DBReadRecord(*connection(), cNamesTableID, 3, &back, QStringLiteral("recNum"));
    EXPECT_EQ(back.notes, n.notes);
    n.notes = EmptyText();
    ASSERT_EQ(1, DBWriteRecord(*conn, cNamesTableID, 3, n, QStringLiteral("recNum")));
    EXPECT_EQ(count(), 0);
    DBReadRecord(*connection(), cNamesTableID, 3, &back, QStringLiteral("recNum"));
    // The record still holds "second note" from the read before, so the reader has to overwrite
    // the field even though there is no note pad any more. What it leaves is an empty string, not
    // a null one.
    EXPECT_TRUE(back.notes.isEmpty() && !back.notes.isNull());
}

TEST_F(StoredForms, MemorizedLinesPointAtMemorizedHeaders) {
    Master h;
    h.recNum = 40;
    h.custPhone = QStringLiteral("555");
    ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 40, h, QStringLiteral("recNum")));
    // Both headers have number 40 and both lines have number 41. The entity is then the only thing
    // that tells the ordinary header from the memorized one when a line looks up its master.
    ASSERT_EQ(1, DBWriteRecord(*conn, cMemTxnMastersTableID, 40, h, QStringLiteral("recNum")));
    Target l;
    l.recNum = 41;
    l.master = 40;
    // Set to true so that the memorized line's false, checked below, cannot be mistaken for the
    // record's own value.
    l.itemFromEst = true;
    ASSERT_EQ(1, DBWriteRecord(*conn, cMemTxnTargsTableID, 41, l, QStringLiteral("recNum")));
    ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, 41, l, QStringLiteral("recNum")));
    auto fresh = connection();
    ObjectPtr memLine = byRecNum(*fresh, cMemTxnTargsTableID, 41);
    ObjectPtr line = byRecNum(*fresh, cTargsTableID, 41);
    ASSERT_TRUE(memLine && line && memLine->toOne(u"masterMO") && line->toOne(u"masterMO"));
    EXPECT_EQ(memLine->toOne(u"masterMO")->entityName(), cMemTxnMastersTableID);
    EXPECT_EQ(line->toOne(u"masterMO")->entityName(), cMastersTableID);
    // Memorized rows keep what the object had for the fields they do not carry.
    EXPECT_FALSE(memLine->value(u"itemFromEst").toBool());
    Master memBack;
    // The stored header was written from a record with the phone 555. Presetting another text
    // shows that the read does not touch this field: neither 555 nor an empty value replaces it.
    memBack.custPhone = QStringLiteral("kept");
    DBReadRecord(*fresh, cMemTxnMastersTableID, 40, &memBack, QStringLiteral("recNum"));
    EXPECT_EQ(memBack.custPhone, QStringLiteral("kept"));
}

TEST_F(StoredForms, CommittedValuesFindLinesDeletedInTheSameSave) {
    Master h;
    h.recNum = 10;
    Target l;
    l.recNum = 11;
    l.master = 10;
    ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 10, h, QStringLiteral("recNum")));
    ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, 11, l, QStringLiteral("recNum")));
    Link k;
    k.recNum = 12;
    k.tOne = 11;
    k.type = 16;
    k.amount = RecordAmounts::make(money(2, 0));
    ASSERT_EQ(1, DBWriteRecordObject(*conn, cLinksTableID, 12, k, QStringLiteral("recNum")));

    ObjectPtr ho = byRecNum(*conn, cMastersTableID, 10), lo = byRecNum(*conn, cTargsTableID, 11),
              ko = byRecNum(*conn, cLinksTableID, 12);
    ASSERT_TRUE(ho && lo && ko);
    // The values are copied while the rows still exist. Once the deletions are saved, these copies
    // are what the records are rebuilt from.
    const QVariantMap lineValues = lo->committedValues(), linkValues = ko->committedValues();
    // Maps object ids to committed values, so that a reference to a deleted row can still be
    // turned into its record number. The link needs no entry, since nothing here refers to it and
    // its own values are passed directly.
    CommittedValuesMap map;
    map.insert(ho->objectId(), ho->committedValues());
    map.insert(lo->objectId(), lineValues);
    ctx().deleteObject(ko);
    ctx().deleteObject(lo);
    ctx().deleteObject(ho);
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());

    Target lineBack;
    // The line's values refer to the header by object. The map supplies the deleted header's
    // values, and from those comes the number 10.
    EntityDict2Object(lineValues, lineBack, &ctx(), &map);
    EXPECT_EQ(lineBack.master, 10);
    // Without the map the deleted header cannot be found. The result is 0 although the same record
    // held 10 from the call above, so the field is reset and not left over.
    EntityDict2Object(lineValues, lineBack, &ctx(), nullptr);
    EXPECT_EQ(lineBack.master, 0);
    Link linkBack;
    EntityDict2Object(linkValues, linkBack, &ctx(), &map);
    EXPECT_EQ(linkBack.tOne, 11u);
    EXPECT_FALSE(linkBack.amount->isQuantity());
}

// ---- The tables against the model ----

// Attributes of converted entities that no record carries, each with the reason.
struct NotCarried {
    const char* entity;
    const char* key;
    // Meant for the reader of the table. The test matches on the entity and key only.
    const char* why;
};
constexpr const char* kOlderActivity =
    "a column of the older activity layout; the record keeps its data in the later attributes";
constexpr const char* kStamped = "stamped by the save bridge before every save, not a field of the record";
// An entry belongs here as long as no converter table carries the attribute. A new stored
// attribute needs either a table row or an entry with its reason, and an entry has to go once a
// table carries its key, because the test below rejects both a gap and an overlap.
const NotCarried kNotCarried[] = {
    {"activities", "name", kOlderActivity},
    {"activities", "clas", kOlderActivity},
    {"activities", "payItem", kOlderActivity},
    {"activities", "billingStatus", kOlderActivity},
    {"activities", "notes", kOlderActivity},
    {"activities", "noteID", kOlderActivity},
    {"activities", "timeStamp", kOlderActivity},
    {"auditTargets", "master",
     "the older one-number header reference; the record's is master_key and master_record"},
    {"auditTargets", "date", "an audit line has no date of its own; its header's is in auditMasters"},
    {"accounts", "tfModDate", kStamped},
    {"names", "tfModDate", kStamped},
    {"memTrans", "ownerName",
     "the user who memorized the entry, set on the stored entry by the memorize step"},
    {"links", "tfModDate", kStamped},
    {"masters", "creationDate", kStamped},
    {"masters", "tfModDate", kStamped},
    {"memTxnMasters", "creationDate", kStamped},
    {"memTxnMasters", "tfModDate", kStamped},
    {"targs", "creationDate", kStamped},
    {"targs", "tfModDate", kStamped},
    {"memTxnTargs", "creationDate", kStamped},
    {"memTxnTargs", "tfModDate", kStamped},
    {"memRpts", "hidden", "memorized reports have no hidden flag in their record"},
    {"memTrans", "hidden", "memorized transactions have no hidden flag in their record"},
    {"olbTransactions", "deleted",
     "set on the stored download by the downloads model; the record's write-back leaves it alone"},
    {"names", "masID", "made and kept by the name's object itself, not a field of the record"},
    {"userPrefs", "userName",
     "the user whose row it is, kept by the preferences layer, not a field of the record"},
    {"userPrefs", "blobData", "the older whole-record form; the record is read from its named attributes"},
};

TEST(ConverterTables, EveryStoredAttributeOfTheModelIsCarriedOrListed) {
    const auto model = store::CoreDataSimpleDocument::currentModel();
    ASSERT_TRUE(model);
    // Both kinds of mismatch are gathered over the whole model and reported at the end, so one run
    // shows the full list instead of stopping at the first attribute.
    QStringList missing, stale;
    for (const QString& entity : RecordEntity::ConvertedEntities()) {
        const store::EntityDesc* e = model->entity(entity);
        ASSERT_TRUE(e) << entity.toStdString();
        const QStringList carried = RecordEntity::CarriedKeys(entity);
        // An entity without carried keys would otherwise show up only as a long list of missing
        // attributes.
        EXPECT_FALSE(carried.isEmpty()) << entity.toStdString();
        for (const store::PropertyDesc& p : e->properties) {
            if (!p.isStored())
                continue;
            const bool listed =
                std::any_of(std::begin(kNotCarried), std::end(kNotCarried), [&](const NotCarried& n) {
                    return entity == QLatin1String(n.entity) && p.name == QLatin1String(n.key);
                });
            // An attribute passes when exactly one of the two holds. For example, masID of names
            // is listed and not carried, which is fine; without its entry it would be added to the
            // missing ones.
            if (!carried.contains(p.name) && !listed)
                missing << entity + u'.' + p.name;
            if (carried.contains(p.name) && listed)
                stale << entity + u'.' + p.name;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "carried by no table: " << missing.join(u' ').toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "listed but carried: " << stale.join(u' ').toStdString();
}

// Days are read from store seconds by arithmetic; they are the days the seconds' date reads as.
TEST(StoredDays, SecondsGiveTheDayTheirDateReadsAs) {
    using store::dates::fromStoreSeconds;
    const double day = 86400.0;
    // Many of the values sit next to a boundary. -0.0004 and -0.0006 lie on either side of half a
    // millisecond before midnight, so the arithmetic has to round as the date conversion does.
    // Others lie around the distant past limit, and the largest go far beyond what a 64-bit count
    // of milliseconds can hold.
    const double cases[] = {0.0,
                            -0.0,
                            0.4994,
                            0.9995,
                            -0.0004,
                            -0.0006,
                            -1.0,
                            day - 0.001,
                            day - 0.0004,
                            -day,
                            -day + 0.5,
                            -978307200.0,       // 1970
                            -978307200.0 - 0.5, // just before 1970
                            -2240524800.0,      // 1930
                            -2272060800.0,      // 1/1/1929
                            store::dates::kDistantPastSeconds,
                            store::dates::kDistantPastSeconds + 0.0004,
                            store::dates::kDistantPastSeconds + day,
                            store::dates::kDistantPastSeconds - day,
                            354672000.0, // 2012
                            354672000.0 + 12345.678,
                            851990400.0, // 2028
                            1e12,
                            -1e12,
                            1e13,
                            9e12,
                            -9.2e12,
                            1e300,
                            -1e300};
    for (double s : cases) {
        const QDateTime d = fromStoreSeconds(s);
        // The expected day is worked out through a real date. An invalid date and the distant past
        // both count as no day, and the check for validity comes first so that neither later call
        // sees an invalid date.
        const DateType byDate = !d.isValid() || store::dates::isDistantPast(d)
                                    ? NullDate()
                                    : DateExt::dateTypeWithPossibleNullDate(&d);
        EXPECT_EQ(RecordEntity::DayFromStoreSeconds(s), byDate) << s;
    }
}

// Days read again and again, and days that many days apart, keep reading as their own dates.
TEST(StoredDays, RepeatedAndFarApartDaysReadAsTheirOwn) {
    using store::dates::fromStoreSeconds;
    const double day = 86400.0;
    // Follows the same rule as the test above: an invalid date or the distant past is no day, and
    // other dates are converted.
    const auto byDate = [](double s) {
        const QDateTime d = fromStoreSeconds(s);
        return !d.isValid() || store::dates::isDistantPast(d) ? NullDate()
                                                              : DateExt::dateTypeWithPossibleNullDate(&d);
    };
    // Offsets such as 0, 256, 512 and 65536 have the same low eight bits. A result remembered
    // under those bits alone would be given back for the wrong day, and three rounds over the list
    // bring each day up again after the others.
    for (int round = 0; round < 3; ++round)
        for (int n : {0, 256, -256, 512, 1, 257, 0, 65536, -65536, 255, 511, 0})
            for (double within : {0.0, 3600.5, day - 1.0}) {
                // The base is a whole number of days, 4105 times 86400, so adding n days lands on
                // a midnight. The added part runs up to one second before the next midnight, which
                // keeps the three moments within one day.
                const double s = 354672000.0 + n * day + within;
                EXPECT_EQ(RecordEntity::DayFromStoreSeconds(s), byDate(s)) << n << " " << within;
            }
}
