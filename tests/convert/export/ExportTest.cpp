// Writing a company store out as a record file of the other edition: the records each kind becomes, the
// store packed whole inside, the file put in place only when everything succeeded, and the file read back
// through the program's own record layer and its older-file converter.

#include "support/ConvertFixtures.h"
#include "support/LegacyFileBuilder.h"

#include "app/base/LocalizedStrings.h"
#include "convert/conversion/BooksBalance.h"
#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/LegacyUsers.h"
#include "convert/export/ExportMemReports.h"
#include "convert/export/ExportRecordWriting.h"
#include "convert/export/ExportToOtherEdition.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyUserRecords.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"
#include "core/values/StoredAmount.h"
#include "dict/TagBuf.h"
#include "dict/gen/BlobsLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "lists/engine/EdListCrit.h"
#include "objects/AddressParser.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "records/UserDiskType.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/StoreValues.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace convert;

// Declared ahead of its definition near the end of the file because writeCompany stores one of
// these blocks. The unnamed namespace blocks of one source file are the same namespace, so this
// declaration and the later definition name one function; a changed parameter list has to be
// changed in both places.
QByteArray ytdBlock(int claimed, int entries, int order);

// Amounts start as text and go through the decimal parser, so a value such as 125.50 does not pass
// through a binary double on its way into the store.
store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

// Midnight in UTC, so the calendar day a test reads back does not depend on the time zone of the
// machine it runs on.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

// A small company: accounts, a customer, items of several kinds, a sales receipt, a header whose first
// line has no view, time activities, and a deleted memo that the list still counts.
struct Company {
    // Rows of item 5's history, one a day from 1 January 2010, the quantity on hand of row i being
    // i. The default of 3 is what makes the item's expected history size 3 * 34 = 102 bytes.
    int historyEntries = 3;
    QString customerName = QStringLiteral("Acme");
    QByteArray reportBody; // the tagged records of one memorized report, when there is one
    // Goes into the first preference word from bit 10 up. Style 5 becomes 5 << 10 = 0x1400 there,
    // and the export brings it down to 3.
    int invoiceStyle = 0;
    // Stored as the first day of the work week; a stored 6 is expected in the exported record as
    // 7.
    int timeChoice = 0;
    int historyLines = 0;      // file history entries
    int dictionaryEntries = 0; // numEntries of the first custom-field dictionary (a second one has 2)
    bool mileageRates = false;
    // Starts with a 32-bit size, least significant byte first, that counts its own four bytes.
    // Left empty, no adjustment row is made at all.
    QByteArray w2;         // one employee's stored W-2 adjustment, when there is one
    bool estimate = false; // an estimate, an invoice made from it and one made before
    int tripStatus = 2;    // billable
    QString tripNotes = QStringLiteral("To the client");
    // These are ORed into the word that writeCompany also builds from bits 0, 9 and 30 and from
    // the invoice style at bit 10, so a test must choose bits clear of those or it changes other
    // settings too.
    uint32_t userBits = 0; // flags of the company's first preference word that go per user
};

// Turns a record in its memory form into the disk bytes its dictionary describes, in this
// machine's byte order. The dictionary is owned here and dropped on return; the result is a copy,
// so it does not depend on the vector either.
template <class Record>
QByteArray diskOf(std::unique_ptr<DataDictInfo> dict, const Record& record) {
    const std::vector<uint8_t> disk = dict->MemToDiskBytes(kHostByteOrder, 1, &record);
    return QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
}

// Builds the store through the converter that makes destination files, so it has the program's own
// schema. Rows go in by way of the context and reach the file at the save on the last lines. The
// record numbers are fixed, because the tests look records up by them. Returns false when the file
// cannot be created or the save ends in a cancelled converter.
bool writeCompany(const QString& path, const Company& co) {
    TFFileConverter maker(QString(), path);
    if (!maker.createDestinationFile())
        return false;
    store::Context& c = *maker.document()->managedObjectContext();
    // For entities that carry a record number. Note pads, company settings, the Preferences row
    // and the file history are inserted directly from the context, without one.
    const auto make = [&](const char* entity, int recNum) {
        store::ObjectPtr o = c.insert(QString::fromLatin1(entity));
        o->setValue(u"recNum", recNum);
        return o;
    };
    store::ObjectPtr checking = make("accounts", 1);
    checking->setValue(u"name", QStringLiteral("Checking"));
    checking->setValue(u"type", 0);
    checking->setValue(u"endingBal", QVariant::fromValue(dec("125.50")));
    // An account whose name is empty: the export is expected to write it marked deleted, not to
    // drop it, so accounts still count two.
    make("accounts", 2)->setValue(u"name", QString());
    store::ObjectPtr customer = make("names", 3);
    customer->setValue(u"name", co.customerName);
    customer->setValue(u"type", 0);
    customer->setValue(u"taxable", true);
    store::ObjectPtr pad = c.insert(QStringLiteral("notePads"));
    pad->setValue(u"note", QStringLiteral("Call first\rThen write"));
    pad->setValue(u"nameMO", QVariant::fromValue(customer));
    customer->setValue(u"notePad", QVariant::fromValue(pad));
    // An employee with a payroll record: salary, one pay item, sick hours and the tax word's flags.
    store::ObjectPtr employeeName = make("names", 4);
    employeeName->setValue(u"name", QStringLiteral("Dana"));
    employeeName->setValue(u"type", 2);
    store::ObjectPtr employee = make("employees", 4);
    // Amounts in text fields end in a mark of kind: "$" for money, "#" for a quantity. The
    // exported employee block is expected to give the same text back.
    employee->setValue(u"salary", QStringLiteral("52000.00$"));
    employee->setValue(u"payPeriod", 3);
    employee->setValue(u"hireDate", day(2010, 2, 1));
    employee->setValue(u"numCustomPayItems", 1);
    employee->setValue(u"customPayItems0_payItem", 9);
    employee->setValue(u"customPayItems0_amount", QStringLiteral("100.00$"));
    employee->setValue(u"sickAccrued", QStringLiteral("1.5#"));
    employee->setValue(u"stateMisc", QStringLiteral("Zone 4"));
    employee->setValue(u"stateSUI", 5);                 // a state's unemployment tax; none for disability
    // The shift binds tighter than the bars, so the word is 1 + 2 + 32 + 512 = 547.
    // ListsKeepTheOtherEditionsRules reads it back field by field, together with the unemployment
    // state set just above.
    employee->setValue(u"taxes", 1 | 2 | 2 << 4 | 512); // federal, social security, time cards 2, sick
    // Items start with an on-hand quantity of 0, whatever their type. Which of them lose it is up
    // to the export: types 3 come out empty, while type 1 keeps its zero.
    const auto item = [&](int recNum, const char* name, int type) {
        store::ObjectPtr o = make("items", recNum);
        o->setValue(u"name", QString::fromLatin1(name));
        o->setValue(u"type", type);
        o->setValue(u"qtyOnHand", QVariant::fromValue(dec("0")));
        return o;
    };
    store::ObjectPtr part = item(5, "Widget", 3);
    item(6, "Bolt", 1);
    store::ObjectPtr sub = item(7, "Small widget", 3);
    sub->setValue(u"parentMO", QVariant::fromValue(part));
    // Stored as 0 although the item has a parent. The export is expected to write sub-level 1,
    // which is why the round trip lists subLevel among the item fields that change.
    sub->setValue(u"subLevel", 0);
    item(32001, "Built in", 12);
    for (int i = 0; i < co.historyEntries; ++i) {
        // The rows share record number 5, the number of the item they belong to. Here recNum is a
        // reference, not an identity.
        store::ObjectPtr h = make("itemHistories", 5);
        h->setValue(u"date", day(2010, 1, 1).addDays(i));
        h->setValue(u"qtyOnHand", QVariant::fromValue(store::Decimal::fromInt(i)));
    }
    make("memos", 1)->setValue(u"name", QStringLiteral("Thank you"));
    store::ObjectPtr counts = c.insert(QStringLiteral("companySettings"));
    counts->setValue(u"key", QStringLiteral("kRecNumDelCounts:memos"));
    // Reads as record number 4, deleted 3 times. No memo 4 exists in the store, so the export has
    // to make a deleted placeholder with a delete count of 3.
    counts->setValue(u"value", QStringLiteral("4:3"));

    const auto header = [&](int recNum, int view, int firstLine, const char* amount = "20.00") {
        store::ObjectPtr m = make("masters", recNum);
        m->setValue(u"transNum", recNum);
        m->setValue(u"date", day(2012, 3, 4));
        store::ObjectPtr line = make("targs", firstLine);
        line->setValue(u"view", view);
        line->setValue(u"date", day(2012, 3, 4));
        line->setValue(u"masterMO", QVariant::fromValue(m));
        line->setValue(u"accntMO", QVariant::fromValue(checking));
        line->setValue(u"nameMO", QVariant::fromValue(customer));
        line->setValue(u"amount", QVariant::fromValue(dec(amount)));
        line->setValue(u"isActive", true);
        // Closes the circle between header and line. The export judges a header by the view of the
        // line this points to, so without it the header would count as having none.
        m->setValue(u"firstTargMO", QVariant::fromValue(line));
        // The other side of the books.
        store::ObjectPtr other = make("targs", firstLine + 1000);
        other->setValue(u"view", view);
        other->setValue(u"masterMO", QVariant::fromValue(m));
        other->setValue(u"accntMO", QVariant::fromValue(checking));
        other->setValue(u"amount", QVariant::fromValue(dec(amount).negated()));
        other->setValue(u"isActive", true);
        return line;
    };
    header(10, 5, 100)->setValue(u"itemMO", QVariant::fromValue(part));
    // View 0 stands for no view. Header 11 and both its lines, 101 and 1101, are expected to be
    // missing from the exported file.
    header(11, 0, 101);
    const auto activity = [&](int recNum, const char* hours) {
        store::ObjectPtr a = make("activities", recNum);
        a->setValue(u"date", day(2012, 5, 6));
        // Not-a-number is how a decimal says it has no value, as distinct from 0. The activity
        // without hours is expected to come out as the empty time, not as a duration of zero
        // seconds.
        a->setValue(u"duration", QVariant::fromValue(hours ? dec(hours) : store::Decimal::nan()));
    };
    activity(1, "1.5");
    activity(2, nullptr);
    Pref1DiskType40 prefs;
    // Duplicate-bill warning, sales tax on, tax on collection; inventory and credit-memo style 5.
    prefs.bits = uint32_t(co.invoiceStyle) << 10 | 1u | 1u << 9 | 2u << 29 | co.userBits;
    prefs.bits2 = 1u << 11 | 5u << 16;
    std::strcpy(prefs.addr[0], "12 Main Street");
    // One line of text on purpose: the other edition keeps city, state and zip code apart, so the
    // export has to take this line to pieces.
    std::strcpy(prefs.addr[1], "Springfield, IL 62701");
    prefs.createTime = 123456789;
    // The blob's record number says which settings it holds. The tests find the exported forms of
    // 3, 4, 7 and 9 through index 6 under the same numbers, and part of blob 7 under 71 as well.
    make("blobs", 3)
        ->setValue(u"blobData", QVariant::fromValue(store::Blob(diskOf(Pref1DiskType40_DD(), prefs), 1)));
    store::ObjectPtr companyPrefs = c.insert(QStringLiteral("Preferences"));
    companyPrefs->setValue(u"shippingName", QStringLiteral("Acme Goods"));
    companyPrefs->setValue(u"shippingAddr",
                           QStringLiteral("Line 1\nLine 2\nLine 3\nLine 4\nLine 5\nLine 6\nLine 7"));
    companyPrefs->setValue(u"stmtDaysPastDue", 30);
    // A negative number without a mark of kind. It is expected back as "5.00$": the sign goes and
    // the amount becomes money.
    companyPrefs->setValue(u"stmtBalLessThan", QStringLiteral("-5"));
    companyPrefs->setValue(u"useDefaultCheckingAccnt", 1);
    companyPrefs->setValue(u"defaultCheckingAccnt", 1);
    Pref2DiskType40 report;
    // One word here, two fields in the exported layout: a 3 is expected as showTime 1 and
    // showBasis 2.
    report.defaultRptFormat.moreFlags = 3;
    report.defaultRptFormat.time.height = 12;
    report.defaultRptFormat.colLabels_mac.height = 14;
    std::strcpy(report.defaultRptFormat.reportTitle, "Sales");
    make("blobs", 4)
        ->setValue(u"blobData", QVariant::fromValue(store::Blob(diskOf(Pref2DiskType40_DD(), report), 1)));
    Pref3DiskType40 payrollPrefs;
    payrollPrefs.tfpbits = 1u | 2u << 4 | 1u << 12; // paychecks to print, period 2, tax-table warning
    // Eleven bits set, so that the two the export holds back can be seen missing: 0x7FF without
    // bits 8 and 9 is 0x4FF.
    payrollPrefs.taxes = 0x7FF;
    payrollPrefs.numCustomPayItems = 1;
    payrollPrefs.customPayItems[0].payItem = 7;
    payrollPrefs.YTDRefs[9] = {2012, 3};
    // Slot 0 is left as it is and slot 1 filled, which shows that the export closes the gap: the
    // item is expected in slot 0 with a count of 1.
    payrollPrefs.localTaxPayItems[1].payItem = 8;
    make("blobs", 7)
        ->setValue(u"blobData",
                   QVariant::fromValue(store::Blob(diskOf(Pref3DiskType40_DD(), payrollPrefs), 1)));
    TEJDiskType40 time;
    time.firstDayOfWorkWeek = int16_t(co.timeChoice);
    make("blobs", 9)
        ->setValue(u"blobData", QVariant::fromValue(store::Blob(diskOf(TEJDiskType40_DD(), time), 1)));
    // A line such as "1/1/2001 Tallyfold 2012 Release 0" and its return make 34 bytes, so the 200
    // lines of the preferences test come to at least 6,800 bytes, far beyond the 3,000 the export
    // keeps.
    for (int i = 0; i < co.historyLines; ++i) {
        store::ObjectPtr use = c.insert(QStringLiteral("fileHistory"));
        use->setValue(u"lastDateUsed", day(2001, 1, 1).addDays(i));
        use->setValue(u"version", QStringLiteral("Tallyfold 2012 Release %1").arg(i));
    }
    // Either no dictionary or two: the second one is there to show that its definitions are
    // numbered on from the first one's.
    for (int d = 0; d < (co.dictionaryEntries ? 2 : 0); ++d) {
        store::ObjectPtr dict = make("customFieldsDicts", d + 1);
        dict->setValue(u"numEntries", d == 0 ? co.dictionaryEntries : 2);
        // A dictionary has 20 label attributes, entry00_label to entry19_label, and they are
        // filled whatever numEntries says. A company that claims 25 entries thus still has 20
        // names to give, the last being "Field 0.19".
        for (int e = 0; e < 20; ++e)
            dict->setValue(QStringLiteral("entry%1_label").arg(e, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Field %1.%2").arg(d).arg(e));
    }
    if (co.mileageRates) {
        store::ObjectPtr rate = make("mileageRates", 1);
        rate->setValue(u"date", day(2012, 1, 1));
        rate->setValue(u"rate", 0.55);
    }
    header(12, 1, 102); // an invoice
    if (co.estimate) {
        // Estimate 13 of 10 widgets; invoice 15 billed 4 of them before invoice 14.
        const auto line = [&](int master, int recNum, int view, const char* qty, const char* amount) {
            store::ObjectPtr l = header(master, view, recNum, amount);
            l->setValue(u"itemMO", QVariant::fromValue(part));
            l->setValue(u"quantity", QVariant::fromValue(dec(qty)));
            l->setValue(u"itemFromEst", view != 24);
            return l;
        };
        store::ObjectPtr estimateLine = line(13, 103, 24, "10", "100.00");
        // A link is kept as two halves, one from each side.
        const auto half = [&](int recNum, int fromMaster, const store::ObjectPtr& from, int toMaster,
                              const store::ObjectPtr& to) {
            store::ObjectPtr l = make("links", recNum);
            l->setValue(u"mOne", fromMaster);
            l->setValue(u"tOneMO", QVariant::fromValue(from));
            l->setValue(u"mTwo", toMaster);
            l->setValue(u"tTwoMO", QVariant::fromValue(to));
            l->setValue(u"type", 18);
        };
        // Uses two link numbers, recNum and the next, one for each half, so calls have to step by
        // two. Here they take 2 to 5; number 1 is given to the link made further down.
        const auto billed = [&](int recNum, int master, const store::ObjectPtr& invoiceLine) {
            half(recNum, 13, estimateLine, master, invoiceLine);
            half(recNum + 1, master, invoiceLine, 13, estimateLine);
        };
        billed(2, 14, line(14, 104, 1, "6", "60.00"));
        billed(4, 15, line(15, 105, 1, "4", "40.00"));
    }
    store::ObjectPtr ytd = make("payItemYTDBLOBs", 7);
    ytd->setValue(u"recID", 3000); // record ids of the year slots lie beyond the lists' keys
    ytd->setValue(u"blobData", QVariant::fromValue(store::Blob(ytdBlock(2, 2, 1), 1)));
    if (!co.w2.isEmpty()) {
        store::ObjectPtr w2 = make("w2AdjustBLOBs", 7);
        // This value becomes the key of the exported record, which the payroll test reads back
        // under 3001. It differs from the 3000 of the year-to-date block because both rows have
        // record number 7 and would otherwise share an address.
        w2->setValue(u"year", 3001);
        w2->setValue(u"blobData", QVariant::fromValue(store::Blob(co.w2, 1)));
    }
    // Lists the round trip carries: types under types, to-dos, vehicles, a memorized transaction.
    store::ObjectPtr vendorKind = make("vendorTypes", 1);
    vendorKind->setValue(u"name", QStringLiteral("Suppliers"));
    store::ObjectPtr subKind = make("vendorTypes", 2);
    subKind->setValue(u"name", QStringLiteral("Paper"));
    subKind->setValue(u"parentMO", QVariant::fromValue(vendorKind));
    // Set to 1 to agree with the parent, unlike the sub-item above, so that the round trip can
    // demand the field back unchanged.
    subKind->setValue(u"subLevel", 1);
    store::ObjectPtr job = make("jobTypes", 1);
    job->setValue(u"name", QStringLiteral("Install"));
    store::ObjectPtr subJob = make("jobTypes", 2);
    subJob->setValue(u"name", QStringLiteral("Repair"));
    subJob->setValue(u"parentMO", QVariant::fromValue(job));
    subJob->setValue(u"subLevel", 1);
    store::ObjectPtr todo = make("toDos", 1);
    todo->setValue(u"toDoText", QStringLiteral("Call the bank"));
    todo->setValue(u"remindDate", day(2012, 6, 1));
    make("vehicles", 1)->setValue(u"vehicleName", QStringLiteral("Van"));
    store::ObjectPtr trip = make("vehicleTrips", 1);
    // Trips refer to vehicle, customer and item by plain record number, not by relation. The
    // numbers have to be those of rows made above for the references to mean anything after the
    // round trip.
    trip->setValue(u"vehicle", 1);
    trip->setValue(u"customer", 3);
    trip->setValue(u"item", 6);
    trip->setValue(u"startDate", day(2012, 8, 1));
    trip->setValue(u"endDate", day(2012, 8, 2));
    trip->setValue(u"createDate", day(2012, 8, 3));
    trip->setValue(u"modDate", day(2012, 8, 4));
    trip->setValue(u"odomStart", QStringLiteral("1000"));
    trip->setValue(u"odomEnd", QStringLiteral("1042.5"));
    trip->setValue(u"totalMiles", QStringLiteral("42.5"));
    trip->setValue(u"billingStatus", co.tripStatus);
    trip->setValue(u"timeStamp", 1344000000);
    trip->setValue(u"notes", co.tripNotes);
    make("vehicles", 2)->setValue(u"vehicleName", QStringLiteral("Truck"));
    // A second trip on another vehicle, with both numbers 2, lets the trip test tell a key taken
    // from the trip's own vehicle from a constant one.
    store::ObjectPtr otherTrip = make("vehicleTrips", 2);
    otherTrip->setValue(u"vehicle", 2);
    otherTrip->setValue(u"totalMiles", QStringLiteral("7"));
    store::ObjectPtr memorized = make("memTrans", 1);
    memorized->setValue(u"name", QStringLiteral("Rent"));
    store::ObjectPtr memHeader = make("memTxnMasters", 1);
    memHeader->setValue(u"date", day(2012, 7, 1));
    store::ObjectPtr memLine = make("memTxnTargs", 1);
    memLine->setValue(u"view", 3);
    memLine->setValue(u"memo", QStringLiteral("July rent"));
    memLine->setValue(u"masterMO", QVariant::fromValue(memHeader));
    // Memorized headers and lines point at each other in the same way as the real ones, but in
    // entities of their own, so their record numbers start again at 1.
    memHeader->setValue(u"firstTargMO", QVariant::fromValue(memLine));
    store::ObjectPtr link = make("links", 1);
    // Joins headers 10 and 12, both of which are exported. A link to header 11 would point at
    // something that stays behind.
    link->setValue(u"mOne", 10);
    link->setValue(u"mTwo", 12);
    link->setValue(u"amount", QVariant::fromValue(dec("5.00")));
    if (!co.reportBody.isEmpty()) {
        store::ObjectPtr entry = make("memRpts", 1);
        // The accent is there for the name rule: the exported list entry is expected to read "Cafe
        // report". The entry finds its body through memRptRecNum, which has to match the record
        // number of the memRptHdrs row below.
        entry->setValue(u"name", QStringLiteral("Café report"));
        entry->setValue(u"memRptRecNum", 1);
        store::ObjectPtr body = make("memRptHdrs", 1);
        body->setValue(u"name", QStringLiteral("Café report"));
        body->setValue(u"blobData", QVariant::fromValue(store::Blob(co.reportBody, 1)));
    }
    // The save reports through the converter's state instead of a return value, so the question
    // after it is what tells whether the store was written.
    maker.saveAndCloseDocument();
    return !maker.isCancelled();
}

// Gives each test a folder of its own, scripted alerts and helpers that export the company and
// read the result through the program-wide record file handle. As that handle is single, a test
// has to close one exported file before it opens the next.
class Export : public ::testing::Test {
protected:
    // Points the program's settings at a file inside the test folder before anything can read or
    // write them. The folder is checked first, since the other steps build paths in it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        InitDiskIO();
        // The archive writer is a hook shared by the whole program. This one copies the finished
        // record file behind a marker, so a test can see that the archive step ran, and it reports
        // failure when there was nothing to copy.
        tfWinBackupWriter() = [](const QString& legacy, const QString& archive) {
            // A stand-in archive: the legacy file behind a marker.
            const QByteArray bytes = converttest::readBytes(legacy);
            converttest::writeBytes(archive, QByteArray("ARCHIVE:") + bytes);
            return !bytes.isEmpty();
        };
    }
    // Runs also after a failed ASSERT has left the test early, so it puts back what other tests
    // share: the archive hook, the record file handle, which may still be open, and the place of
    // the settings file.
    void TearDown() override {
        tfWinBackupWriter() = nullptr;
        PDataFile().Clear();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Exports the company to the chosen path. The store is written at the first call only; later
    // calls in the same test reuse it and pay no heed to co, so a test that needs a second company
    // must write it to another folder. prepare receives the converter of the run, which is how the
    // failure cases cancel it or report a failed write.
    ExportOutcome exportTo(const QString& chosen, const Company& co = {},
                           std::function<void(DBToCIndex&)> prepare = {}) {
        const QString store = path(QStringLiteral("Acme.tf2012"));
        if (!QFileInfo::exists(store)) {
            EXPECT_TRUE(writeCompany(store, co));
        }
        ExportRequest request;
        request.storePath = store;
        request.chosenPath = chosen;
        // The round trip tests have to answer the password prompt with this same value, or the
        // exported file does not open.
        request.rtPass = QStringLiteral("secret");
        request.prepare = std::move(prepare);
        {
            // Although a local variable is called store too, the name before "::" is looked up
            // among namespaces and types alone, so this still means the namespace. The block lets
            // go of the store and its context before the export starts on the same path.
            store::Error error;
            auto s = store::Store::open(store, store::CoreDataSimpleDocument::currentModel(), {}, &error);
            store::Context ctx(s);
            request.metaData = DBToCIndex::gatherEdListMetaData(ctx);
        }
        return ExportCompanyToOtherEdition(request);
    }

    // Opens an exported file on the program-wide handle.
    void openLegacy(const QString& p) {
        ASSERT_EQ(CIdbopen(PDataFile(), p, buffer.data(), int(buffer.size()), 0, 2, GetIndexList(469)),
                  kCiFound);
    }
    void closeLegacy() { cidclose(PDataFile()); }

    // One packed list record read back into the layout's memory form, unscrambled.
    template <class Record>
    bool readList(std::unique_ptr<DataListInfo> layout, int16_t index, int32_t key, uint32_t recNum,
                  Record* record, int scrambler = kListScrambler) {
        LegacyDataList list(std::move(layout));
        CompressedRecordBuffer in(list, record, PDataFile());
        // Declared before the record that is handed its pointer, so it is destroyed after it.
        std::unique_ptr<DBCallback> scramble = MakeScrambler(scrambler);
        std::optional<DBRecord> r;
        // Index 49 files lines by record number alone and takes a text key, here an empty one,
        // where the other indexes take a number. The key argument is not used for it.
        if (index == 49)
            r.emplace(PDataFile(), index, "", recNum);
        else
            r.emplace(PDataFile(), index, key, recNum);
        r->InstallCallbacks(scramble.get());
        return r->Read(in) == kIORead;
    }
    // Returns the bytes as they lie in the file, for records without a packed layout or for tests
    // that check sizes. A missing record gives an empty array, so an expected empty result means
    // not found. The room of 30,000 bytes equals the size of the largest record the tests expect,
    // a full piece of the packed store.
    QByteArray readRaw(int16_t index, int32_t key, uint32_t recNum, DBCallback* scramble = nullptr) {
        std::vector<char> bytes(30000);
        NoFlipRecordBuffer in(bytes.data(), uint16_t(bytes.size()));
        DBRecord r(PDataFile(), index, key, recNum);
        r.InstallCallbacks(scramble);
        if (r.Read(in) != kIORead)
            return {};
        return QByteArray(bytes.data(), in.bytesRead());
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Takes the address of the presenter above, so it has to be declared after it: members are
    // destroyed in reverse order, and the presenter is then still there when this one goes.
    ScopedAlertPresenter scoped{&alerts};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kLegacyMaxRecord);
};

// Hidden entries and folders are included so that a temporary file left behind by an export shows
// up. As a set, the result can be compared without regard to order.
QSet<QString> filesIn(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

TEST_F(Export, ListsKeepTheOtherEditionsRules) {
    Company co;
    co.customerName = QString(40, QLatin1Char('A')) + QStringLiteral("é"); // 42 bytes in UTF-8
    ASSERT_EQ(co.customerName.toUtf8().size(), 42);
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));

    OtherAccntType account;
    // For the lists, index 1 is keyed by a number for the kind, and the record number picks the
    // entry: names are 1, accounts 2, items 3, memos 8, reports 12 and tax codes 42 in these
    // tests.
    ASSERT_TRUE(readList(AccntDataListInfo(), 1, 2, 1, &account));
    EXPECT_STREQ(account.name, "Checking");
    EXPECT_EQ(balTypeToCDString(&account.endingBal), QStringLiteral("125.50$"));
    EXPECT_EQ(account.deleted, 0);
    EXPECT_EQ(account.lastStmtDate, DateTypeWin{}) << "no date is 0, not a day of year 1";
    ASSERT_TRUE(readList(AccntDataListInfo(), 1, 2, 2, &account));
    EXPECT_EQ(account.deleted, 1) << "an account without a name goes deleted";

    // The name is cut within 41 bytes, before the character the cut would split; the layer then writes
    // it in Windows Latin 1.
    OtherNameType name;
    ASSERT_TRUE(readList(NameDataListInfo(), 1, 1, 3, &name));
    const QByteArray cut = CutUtf8(co.customerName, 41);
    // The last character takes bytes 41 and 42, so a limit of 41 would keep half of it. The cut
    // falls back to 40, which also leaves plain ASCII, and the name reads the same in either
    // encoding.
    EXPECT_EQ(cut.size(), 40);
    EXPECT_EQ(QString::fromUtf8(name.name), QString::fromUtf8(cut));
    // The customer is taxable, which becomes the first tax code. The second one, "Non", is read
    // further down; both codes are written by the export itself.
    EXPECT_EQ(name.salesTaxCode, 1);

    // Items 5 and 7 are of type 3 and lose their stored quantity of 0; item 6, of type 1, keeps it
    // as a real zero. Item 7 takes its sub-level from having a parent, not from the stored 0.
    const struct {
        uint32_t recNum;
        bool emptyOnHand;
        int subLevel;
    } items[] = {{5, true, 0}, {6, false, 0}, {7, true, 1}};
    for (const auto& c : items) {
        OtherItemType item;
        ASSERT_TRUE(readList(ItemDataListInfo(), 1, 3, c.recNum, &item)) << c.recNum;
        EXPECT_EQ(item.qtyOnHand.IsEmpty(), c.emptyOnHand) << c.recNum;
        EXPECT_EQ(item.subLevel, c.subLevel) << c.recNum;
    }
    OtherItemType item;
    EXPECT_FALSE(readList(ItemDataListInfo(), 1, 3, 32001, &item)) << "the built-in item stays behind";
    ASSERT_TRUE(readList(ItemDataListInfo(), 1, 3, 5, &item));
    EXPECT_EQ(item.histDiskSize, 3 * 34);
    EXPECT_EQ(item.latestTargNum, 100u);

    // A name's fields as its layout reads them.
    const auto nameFields = [&](uint32_t recNum) {
        LegacyDataList list(NameDataListInfo());
        CompressedRecordBuffer in(list, nullptr, PDataFile());
        CEDCallback scramble;
        DBRecord r(PDataFile(), 1, 1, recNum);
        r.InstallCallbacks(&scramble);
        EXPECT_EQ(r.Read(in), kIORead) << recNum;
        return in.fieldMap();
    };
    EXPECT_EQ(nameFields(3).value(QStringLiteral("hasNotes")).toInt(), 1) << "a note pad with text";
    EXPECT_EQ(nameFields(4).value(QStringLiteral("hasNotes")).toInt(), 0) << "no note pad";
    // The employee's name record points to the payroll block.
    {
        const QVariantMap emp = nameFields(4);
        EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_salary")).toString(), QStringLiteral("52000.00$"));
        EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_payPeriod")).toInt(), 3);
        EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_hireDate")).toDateTime().date(), QDate(2010, 2, 1));
        EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_customItems.numItems")).toInt(), 1);
        EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_sickAccrued")).toString(), QStringLiteral("1.5#"));
        EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_stateMisc1")).toString(), QStringLiteral("Zone 4"));
        // Traces the tax word 547 and its neighbours: bits 0 and 1 give the first two, the missing
        // Medicare bit a 0, 2 << 4 the time card state and 512 the sick accrual of 2, while
        // vacation, without its bit, is 1. The state set for unemployment gives a 1, the missing
        // one for disability a 0.
        const struct {
            const char* field;
            int value;
        } taxes[] = {{"subjectToFWH", 1},   {"subjectToSSEC", 1},   {"subjectToMCARE", 0},
                     {"timeCardState", 2},  {"sickAccrualType", 2}, {"vacAccrualType", 1},
                     {"isSubjectToSUI", 1}, {"isSubjectToSDI", 0}};
        for (const auto& t : taxes)
            EXPECT_EQ(emp.value(QStringLiteral("pEmpData0_%1").arg(QLatin1String(t.field))).toInt(), t.value)
                << t.field;
    }

    // The text has 21 characters; the length of 22 takes in the closing zero, which is part of the
    // record.
    EXPECT_EQ(readRaw(10, 0, 3), QByteArray("Call first\rThen write", 22))
        << "a name's note pad goes under the name's number, its line ends as they are";
    EXPECT_EQ(readRaw(10, 0, 0), QByteArray());

    // The memo the list still counts a delete of comes back deleted under its number.
    OtherMemoDataDict41 memo;
    ASSERT_TRUE(readList(MemoDataListInfo41(), 1, 8, 4, &memo));
    EXPECT_EQ(memo.deleted, 1);
    EXPECT_EQ(memo.delCount, 3);

    OtherSalesTaxCodeType code;
    ASSERT_TRUE(readList(SalesTaxCodeDataListInfo(), 1, 42, 2, &code));
    EXPECT_EQ(code.code, QStringLiteral("Non"));
    closeLegacy();
}

// Follows the headers, lines and activities of the default company into the file: what each index
// finds them under, and what is missing because it has no view, no item or nothing to print.
TEST_F(Export, TransactionsAndActivitiesTakeTheirLayouts) {
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw"))).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    OtherMasterType master;
    ASSERT_TRUE(readList(MasterDataListInfo(), 8, 0, 10, &master, kTxnScrambler));
    EXPECT_EQ(master.customStyle, 9) << "a sales receipt takes its own template";
    EXPECT_EQ(master.firstTarg, 100u);
    EXPECT_FALSE(readList(MasterDataListInfo(), 8, 0, 11, &master, kTxnScrambler))
        << "a header whose first line has no view is left out";
    OtherTargType line;
    ASSERT_TRUE(readList(TargDataListInfo(), 49, 0, 100, &line, kTxnScrambler));
    EXPECT_EQ(line.view, 5);
    EXPECT_EQ(line.item, 5);
    EXPECT_FALSE(readList(TargDataListInfo(), 49, 0, 101, &line, kTxnScrambler));
    // The same line under each of its keys, and the record counter past every line number.
    const int32_t day = int32_t(QDate(1970, 1, 1).daysTo(QDate(2012, 3, 4)));
    // The date, the account 1, the customer 3 and the item 5, each an index of its own. The record
    // is unpacked again for each key, so an entry pointing at the wrong data would show in the
    // item or the amount.
    const struct {
        int16_t index;
        int32_t key;
    } keys[] = {{2, day}, {3, 1}, {4, 3}, {13, 5}};
    for (const auto& k : keys) {
        OtherTargType keyed;
        ASSERT_TRUE(readList(TargDataListInfo(), k.index, k.key, 100, &keyed, kTxnScrambler)) << k.index;
        EXPECT_EQ(keyed.item, 5) << k.index;
        EXPECT_EQ(balTypeToCDString(&keyed.amount), QStringLiteral("20.00$")) << k.index;
    }
    EXPECT_FALSE(readList(TargDataListInfo(), 3, 1, 101, &line, kTxnScrambler))
        << "a skipped line has no key";
    EXPECT_FALSE(readList(TargDataListInfo(), 18, 0, 100, &line, kTxnScrambler))
        << "not to print: no such key";
    EXPECT_FALSE(readList(TargDataListInfo(), 13, 0, 1100, &line, kTxnScrambler)) << "no item: no item key";
    // The highest line number is the second side of header 12, 102 + 1000 = 1102, so the next free
    // number has to be 1103 or more.
    EXPECT_GE(cgetcnt(PDataFile()), 1103u);

    // Activities are filed under their date; hours become seconds, none the empty time.
    const int32_t key = int32_t((2012u << 16) | (5u << 8) | 6u);
    // 1.5 hours times 3,600 is 5,400 seconds. The top bit of the flags marks a time that is not
    // there, which keeps it apart from a real duration of zero.
    const struct {
        uint32_t recNum;
        int32_t seconds;
        int16_t flags;
    } times[] = {{1, 5400, 0}, {2, 0, int16_t(0x8000)}};
    for (const auto& t : times) {
        OtherFTimeActivityDataDict41 a;
        ASSERT_TRUE(readList(FTimeActivityDataListInfo41(), 25, key, t.recNum, &a, kNoScrambler)) << t.recNum;
        EXPECT_EQ(a.duration.seconds, t.seconds);
        EXPECT_EQ(a.duration.flags, t.flags);
    }
    closeLegacy();
}

// Headers numbered 1 to n, each with a line 10000 + its number of view number % 3 under all the keys a
// line can have, but for every seventh header, which has none; and a line without a header.
bool writeManyHeaders(const QString& path, int n) {
    TFFileConverter maker(QString(), path);
    if (!maker.createDestinationFile())
        return false;
    store::Context& c = *maker.document()->managedObjectContext();
    store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
    account->setValue(u"recNum", 1);
    store::ObjectPtr name = c.insert(QStringLiteral("names"));
    name->setValue(u"recNum", 2);
    store::ObjectPtr item = c.insert(QStringLiteral("items"));
    item->setValue(u"recNum", 3);
    for (int i = 1; i <= n; ++i) {
        store::ObjectPtr m = c.insert(QStringLiteral("masters"));
        m->setValue(u"recNum", i);
        // The header is already in the store when the loop moves on, so multiples of seven remain
        // as headers without a first line, a case that must not count as view 0.
        if (i % 7 == 0)
            continue;
        store::ObjectPtr line = c.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", 10000 + i);
        line->setValue(u"view", i % 3);
        line->setValue(u"date", day(2012, 1, 1).addDays(i % 300));
        // Repeated 40 times to give the lines weight: between 280 and 400 characters each. The
        // bounded-memory test relies on this to make a store larger than what is kept in memory.
        line->setValue(u"memo", QStringLiteral("Line %1 ").arg(i).repeated(40));
        // Together with the cleared mark below, this gives a line the further index entries that
        // an ordinary one lacks, which raises the number of entries written for each line.
        line->setValue(u"toPrint", true);
        line->setValue(u"cleared", 1);
        line->setValue(u"masterMO", QVariant::fromValue(m));
        line->setValue(u"accntMO", QVariant::fromValue(account));
        line->setValue(u"nameMO", QVariant::fromValue(name));
        line->setValue(u"itemMO", QVariant::fromValue(item));
        m->setValue(u"firstTargMO", QVariant::fromValue(line));
    }
    // Number 9999 lies just below the lines that belong to headers, so a test can tell it from
    // them. Looking up its header has to give 0.
    c.insert(QStringLiteral("targs"))->setValue(u"recNum", 9999);
    maker.saveAndCloseDocument();
    return !maker.isCancelled();
}

// More than two pages of headers: a walk reads the targets of a page at once and holds no more than that
// page's, and every line still finds its header and every header its first line.
TEST_F(Export, AWalkReadsItsTargetsAPageAtATimeAndHoldsNoMore) {
    constexpr int kHeaders = 4500;
    const QString store = path(QStringLiteral("Big.tf2012"));
    ASSERT_TRUE(writeManyHeaders(store, kHeaders));
    // Only the source side is opened. The walks need no output file, so the path of the record
    // file is given but nothing is prepared there.
    DBToCIndex c(store, path(QStringLiteral("Big.tfw")), {});
    ASSERT_TRUE(c.openSource());
    const int masterProp = c.context().model().entity(u"targs")->propertyIndex(u"masterMO");
    const qint64 fetchesBefore = c.context().store().fetchCount();
    int lines = 0, wrong = 0;
    qsizetype most = 0;
    c.forEachObject(QStringLiteral("targs"), [&](const store::ObjectPtr& line) {
        const int recNum = line->value(u"recNum").toInt();
        wrong += c.targetRecNum(*line, masterProp) != (recNum == 9999 ? 0 : recNum - 10000);
        most = std::max(most, c.heldTargetValues());
        ++lines;
        return true;
    });
    // 4500 / 7 is 642 in whole numbers, so 4500 - 642 lines with a header and the one without make
    // 3859.
    EXPECT_EQ(lines, kHeaders - kHeaders / 7 + 1);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 2000) << "no more than a page of targets";
    // The 3,859 lines would need as many queries if each looked its header up alone. The bound
    // leaves room for the batches of both the lines and their targets.
    EXPECT_LT(c.context().store().fetchCount() - fetchesBefore, 200) << "a query per batch, not per line";
    int headers = 0;
    wrong = 0;
    c.forEachObject(QStringLiteral("masters"), [&](const store::ObjectPtr& header) {
        const int recNum = header->value(u"recNum").toInt();
        const std::optional<int> view = c.firstLineView(*header);
        // A header without a line must give no value. For the others an absent value also differs
        // from a number, so a missing view counts as wrong even where the expected view is 0.
        wrong += recNum % 7 == 0 ? view.has_value() : view != recNum % 3;
        ++headers;
        return true;
    });
    EXPECT_EQ(headers, kHeaders);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(c.heldTargetValues(), 0) << "nothing is held past the walk";
}

// Lines and a packed store of more data and index entries than the file being written keeps in memory:
// it stays within its bounds while it is written, and every line and the whole store are in it after.
TEST_F(Export, TheFileBeingWrittenKeepsLittleOfItInMemory) {
    // Chosen for size: the lines have to overflow the limit for index entries, and the store file
    // the limit for data. The checks on entryRuns, the spill marks and the store's length fail if
    // the fixture becomes too small for that.
    constexpr int kHeaders = 7000;
    const QString store = path(QStringLiteral("Big.tf2012"));
    ASSERT_TRUE(writeManyHeaders(store, kHeaders));
    const QString out = path(QStringLiteral("Big.tfw"));
    size_t mostData = 0, mostEntries = 0;
    {
        DBToCIndex c(store, out, {});
        ASSERT_TRUE(c.openSource());
        ASSERT_TRUE(c.prepareSink());
        // Sets the text encodings for reading and writing records while the file is made and gives
        // the old ones back at the end of the block. The converter's steps are called one by one
        // here, so the test has to set this itself.
        const ScopedRecordEncodings encodings(DBBuf::gReadEncoding, kTextEncodingWindowsLatin1);
        c.convertTransactionsTargets();
        // The measurements are taken through this reference while the file is open, before
        // doneWithSink closes it. The entries are counted after the lines have been written, the
        // room for data after the store has been packed as well.
        const CFILE& f = *c.cfile();
        mostEntries = f.entries.size();
        EXPECT_FALSE(f.entryRuns.empty());
        c.packupMacFile();
        // The image grows by doubling and never gives room back: its room is the most it ever held.
        mostData = f.image.capacity();
        EXPECT_GT(f.spillEnd, f.spillBase);
        ASSERT_FALSE(c.isCancelled());
        c.doneWithSink();
        EXPECT_FALSE(c.isCancelled());
        // Writing lowered the limits on the program-wide handle. A fresh CFILE has the defaults,
        // and the handle must match it again, or files opened later would spill as this one did.
        EXPECT_EQ(PDataFile().spillLimit, CFILE().spillLimit) << "the program's handle gets its limits back";
    }
    EXPECT_LE(mostEntries, kSinkEntriesInMemory);
    // The sum is what may have to be held at once: the file's head, the data limit and one piece
    // of the store. Growth by doubling can reserve up to twice that.
    EXPECT_LE(mostData, 2 * (kLegacyFirstNodeOffset + kSinkDataInMemory + kStorePackChunk));
    const qint64 storeBytes = QFileInfo(store).size();
    EXPECT_GT(storeBytes, qint64(kSinkDataInMemory)) << "the fixture is big enough";

    openLegacy(out);
    OtherTargType line;
    for (const uint32_t recNum : {10001u, 10000u + kHeaders - 2}) {
        EXPECT_TRUE(readList(TargDataListInfo(), 49, 0, recNum, &line, kTxnScrambler)) << recNum;
        EXPECT_TRUE(readList(TargDataListInfo(), 3, 1, recNum, &line, kTxnScrambler)) << recNum;
    }
    QByteArray packed;
    // Collects the numbered pieces until they reach the store's length. The check for an empty
    // piece ends the test when one is missing, where the loop would otherwise go on without end.
    for (uint32_t n = 1; packed.size() < storeBytes; ++n) {
        const QByteArray chunk = readRaw(1, kStorePackKey, n);
        ASSERT_FALSE(chunk.isEmpty()) << n;
        packed += chunk;
    }
    closeLegacy();
    EXPECT_EQ(packed, converttest::readBytes(store));
}

TEST_F(Export, ATripGoesUnderItsVehicleWithItsNotesCutOnACharacter) {
    Company co;
    co.tripStatus = 0x30002; // only the low 16 bits have a place
    // 255 bytes, then a character of two: the cut at 256 bytes must not split it.
    co.tripNotes = QString(255, QLatin1Char('n')) + QStringLiteral("éz");
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    OtherTripDiskRecord trip;
    ASSERT_TRUE(readList(VehicleTripDataListInfo_DD(), 33, 1, 1, &trip, kNoScrambler));
    EXPECT_EQ(trip.vehicle, 1);
    EXPECT_EQ(trip.customer, 3);
    EXPECT_EQ(trip.item, 6);
    EXPECT_EQ(trip.billingStatus, 2);
    EXPECT_EQ(trip.timeStamp, 1344000000u);
    // Dates are given as day, month, year, so {1, 8, 2012} is 1 August. The four differ by a day
    // each, which shows up two fields that have changed places.
    const struct {
        const char* field;
        DateTypeWin date;
        DateTypeWin expected;
    } dates[] = {{"start", trip.startDate, {1, 8, 2012}},
                 {"end", trip.endDate, {2, 8, 2012}},
                 {"created", trip.createDate, {3, 8, 2012}},
                 {"modified", trip.modifiedDate, {4, 8, 2012}}};
    for (const auto& d : dates)
        EXPECT_EQ(d.date, d.expected) << d.field;
    const struct {
        const char* field;
        BalType amount;
        const char* expected;
    } amounts[] = {{"start", trip.odomStart, "1000#"},
                   {"end", trip.odomEnd, "1042.5#"},
                   {"miles", trip.totalMiles, "42.5#"}};
    for (const auto& a : amounts) // miles are a quantity, not money
        EXPECT_EQ(balTypeToCDString(&a.amount), QString::fromLatin1(a.expected)) << a.field;
    EXPECT_EQ(QString::fromUtf8(trip.notes), QString(255, QLatin1Char('n')));
    // Each trip is keyed by its own vehicle, not by a fixed key.
    ASSERT_TRUE(readList(VehicleTripDataListInfo_DD(), 33, 2, 2, &trip, kNoScrambler));
    EXPECT_EQ(trip.vehicle, 2);
    EXPECT_FALSE(readList(VehicleTripDataListInfo_DD(), 33, 0, 1, &trip, kNoScrambler));
    closeLegacy();
}

TEST_F(Export, PreferencesTemplatesAndSingleRecords) {
    Company co;
    co.invoiceStyle = 5;
    co.timeChoice = 6;
    co.historyLines = 200; // well over 3,000 bytes of text
    co.dictionaryEntries = 25;
    // Five flags go in and five come out, three in bits1, one in bits2 and one in bits3, as the
    // checks on the user record near the end of this test show.
    co.userBits = 1u << 2 | 1u << 16 | 1u << 18 | 1u << 20 | 1u << 23;
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    // The other edition has invoice styles 0 to 3; the headers still follow style 5 (the "other" style).
    OtherPref1DiskType prefs;
    const QByteArray p1 = readRaw(6, 0, 3);
    Pref1DiskType_DD()->DiskToMem(1, kHostByteOrder, &prefs, p1.constData(), int16_t(p1.size()), 0, false);
    EXPECT_EQ(prefs.invType, 3);
    EXPECT_EQ(prefs.isAccntntCopy, 0);
    EXPECT_EQ(prefs.accntntSplitTime, 0u);
    EXPECT_EQ(prefs.autoCalculatePayment, 1) << "on when the company has no setting";
    EXPECT_EQ(prefs.autoNumberGJE, 0);
    // The flag words' bits as fields, the address in its parts, the tax codes the export writes.
    EXPECT_EQ(prefs.warnDupBill, 1);
    EXPECT_EQ(prefs.useClasses, 0);
    EXPECT_EQ(prefs.salesTaxEnabled, 1);
    EXPECT_EQ(prefs.taxCollected, 2);
    EXPECT_EQ(prefs.inventory, 1);
    EXPECT_EQ(prefs.cmType, 5);
    EXPECT_STREQ(prefs.addr1, "12 Main Street");
    EXPECT_STREQ(prefs.city, "Springfield");
    EXPECT_STREQ(prefs.zip, "62701");
    // The state is kept as a code. Comparing with the program's own parser keeps the test free of
    // the code's value.
    EXPECT_EQ(prefs.state, objects::GetStateTypeFromString(std::string_view("IL")));
    EXPECT_EQ(prefs.defaultTaxableCode, 1);
    EXPECT_EQ(prefs.defaultNontaxableCode, 2);
    OtherPref2DiskType report;
    const QByteArray p2 = readRaw(6, 0, 4);
    Pref2DiskType_DD()->DiskToMem(1, kHostByteOrder, &report, p2.constData(), int16_t(p2.size()), 0, false);
    EXPECT_EQ(report.defaultRptFormat.showTime, 1);
    EXPECT_EQ(report.defaultRptFormat.showBasis, 2);
    EXPECT_EQ(report.defaultRptFormat.time.height, 12);
    EXPECT_EQ(report.defaultRptFormat.colLabels_mac.height, 14);
    EXPECT_STREQ(report.defaultRptFormat.reportTitle, "Sales");
    OtherPayrollDynPrefsDiskType payroll;
    // The stored payroll settings, blob 7, come apart into two records: the flags and the year
    // references go to 71, the taxes and pay items to 7.
    const QByteArray p71 = readRaw(6, 0, 71);
    PayrollDynPrefsDataInfo()->DiskToMem(1, kHostByteOrder, &payroll, p71.constData(), int16_t(p71.size()), 0,
                                         false);
    EXPECT_EQ(payroll.payCheckToPrint, 1);
    EXPECT_EQ(payroll.beginBalPeriod, 2);
    EXPECT_EQ(payroll.warnAboutTaxTable, 1);
    EXPECT_EQ(payroll.showWageBase, 0);
    EXPECT_EQ(payroll.YTDRefs[9].year, 2012);
    EXPECT_EQ(payroll.YTDRefs[9].recNum, 3);
    OtherPref3DiskType settings;
    const QByteArray p7 = readRaw(6, 0, 7);
    Pref3DiskType_DD()->DiskToMem(1, kHostByteOrder, &settings, p7.constData(), int16_t(p7.size()), 0, false);
    EXPECT_EQ(settings.taxes, 0x4FFu) << "bits 8 and 9 stay behind";
    EXPECT_EQ(settings.numCustomPayItems, 1);
    EXPECT_EQ(settings.customPayItems[0].payItem, 7);
    EXPECT_EQ(settings.numLocalPayItems, 1);
    EXPECT_EQ(settings.localTaxPayItems[0].payItem, 8);
    OtherMasterType invoice;
    ASSERT_TRUE(readList(MasterDataListInfo(), 8, 0, 12, &invoice, kTxnScrambler));
    EXPECT_EQ(invoice.customStyle, 3);
    OtherTEJDiskType time;
    const QByteArray tej = readRaw(6, 0, 9);
    TEJDiskType_DD()->DiskToMem(1, kHostByteOrder, &time, tej.constData(), int16_t(tej.size()), 0, false);
    EXPECT_EQ(time.firstDayOfWorkWeek, 7);
    EXPECT_EQ(time.numTimeRecords, 2u);
    OtherDynamicPrefsDiskType dynamic;
    const QByteArray dyn = readRaw(6, 0, 62);
    DynPrefsDataInfo_DD()->DiskToMem(1, kHostByteOrder, &dynamic, dyn.constData(), int16_t(dyn.size()), 0,
                                     false);
    // These totals agree with the rows of the store, not with the records written: the items
    // include the built-in one, the 3 headers include number 11, and the 6 lines its two. The
    // placeholder for memo 4 is not among the memos.
    EXPECT_EQ(dynamic.totInList[0], 2) << "accounts";
    EXPECT_EQ(dynamic.totInList[2], 4) << "items";
    EXPECT_EQ(dynamic.totInList[8], 1) << "memos";
    EXPECT_EQ(dynamic.totTrans, 3u);
    EXPECT_EQ(dynamic.totTargets, 6u);
    // The ship-from name and its address's first five lines; the statement settings.
    EXPECT_STREQ(dynamic.stCompanyName, "Acme Goods");
    // Takes the address array as one run of bytes, with 42 to a line, so the fifth line starts at
    // 4 * 42 = 168. Searching the whole run also finds text that lies behind a closing zero.
    const QByteArray shipping(reinterpret_cast<const char*>(dynamic.stAddr), sizeof dynamic.stAddr);
    EXPECT_STREQ(shipping.constData() + 4 * 42, "Line 5");
    EXPECT_FALSE(shipping.contains("Line 6"));
    EXPECT_EQ(dynamic.stmtDaysPastDue, 30);
    EXPECT_EQ(balTypeToCDString(&dynamic.stmtBalLessThan), QStringLiteral("5.00$"));
    OtherPref1UserDiskType user;
    const QByteArray p33 = readRaw(1, 33, 1);
    Pref1UserDiskType_DD()->DiskToMem(1, kHostByteOrder, &user, p33.constData(), int16_t(p33.size()), 0,
                                      false);
    EXPECT_EQ(user.checkingAccnt, 1);
    // The mask covers four neighbouring bits, of which the lowest, 1024, is the one that belongs
    // to the checking account. The other three have to be clear, as the company sets no other
    // default account.
    EXPECT_EQ(user.bits1 & 0x3C00u, 1024u) << "only the checking account's default is in use";
    // The company flags kept per user, in the places the other edition reads them from.
    EXPECT_EQ(user.bits1 & 0x1F000000u, 1u << 24 | 1u << 26 | 1u << 28);
    EXPECT_EQ(user.bits2, 1u << 22) << "the company's second word stays out";
    EXPECT_EQ(user.bits3, 1u << 4);

    // The version history is cut at 3,000 bytes.
    const QByteArray history = readRaw(6, 0, 6);
    EXPECT_EQ(history.size(), 3001);
    EXPECT_TRUE(history.startsWith("1/1/2001 Tallyfold 2012 Release 0\r1/2/2001"));

    // 20 definitions for the first dictionary; the second's continue at 21. Each is filed one below its
    // number.
    OtherAttributeDefType definition;
    EXPECT_TRUE(readList(AttributeDefDataListInfo(), 1, 49, 20, &definition));
    EXPECT_STREQ(definition.name, "Field 0.19");
    ASSERT_TRUE(readList(AttributeDefDataListInfo(), 1, 49, 21, &definition));
    EXPECT_STREQ(definition.name, "Field 1.0");
    // The first dictionary takes numbers 1 to 20, five fewer than it claims, and the second 21 and
    // 22, so 23 must not exist.
    EXPECT_FALSE(readList(AttributeDefDataListInfo(), 1, 49, 23, &definition));
    const QByteArray second = readRaw(1, 25, 1);
    // The count of 2 lies at offset 2 and the first definition number, 21, at offset 4. A second
    // dictionary that started again at 1 would share its definitions with the first.
    ASSERT_EQ(second.size(), 44);
    EXPECT_EQ(LegacyLoad16(reinterpret_cast<const uint8_t*>(second.constData()) + 2, 1), 2);
    EXPECT_EQ(LegacyLoad16(reinterpret_cast<const uint8_t*>(second.constData()) + 4, 1), 21);

    // The ten form templates with their order; no mileage rates, no mileage record.
    OtherCustomStyleType style;
    ASSERT_TRUE(readList(std::make_unique<DataListInfo>(CustomStyle_DD()), 1, 15, 9, &style));
    // Template 9 is the one the sales receipt header names as its custom style in the transactions
    // test, so number and name have to stay together.
    EXPECT_STREQ(style.name, "Custom Sales Receipt");
    EXPECT_EQ(style.styleView, 2);
    EXPECT_EQ(readRaw(6, 0, 27).size(), 22);
    EXPECT_FALSE(readRaw(1, 31, 10).isEmpty());
    EXPECT_TRUE(readRaw(1, 344, 1).isEmpty());
    closeLegacy();
}

TEST_F(Export, ALineFromAnEstimateCarriesTheEstimateAndWhatWasBilledBefore) {
    Company co;
    co.estimate = true;
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    OtherTargType line;
    ASSERT_TRUE(readList(TargDataListInfo(), 49, 0, 104, &line, kTxnScrambler));
    EXPECT_EQ(balTypeToCDString(&line.estQuantity), QStringLiteral("10#"));
    EXPECT_EQ(balTypeToCDString(&line.estAmount), QStringLiteral("100.00$"));
    EXPECT_EQ(balTypeToCDString(&line.prevBilledQuantity), QStringLiteral("4#"));
    ASSERT_TRUE(readList(TargDataListInfo(), 49, 0, 103, &line, kTxnScrambler));
    // An empty amount and a zero both count as no estimate, so the check does not depend on which
    // of the two the layout gives.
    EXPECT_TRUE(line.estQuantity.IsEmpty() || IsZero(line.estQuantity)) << "the estimate's own line has none";
    closeLegacy();
}

TEST_F(Export, AnAccountantsCopyCarriesTheTimeAndMileageRatesGoInOneRecord) {
    Company co;
    co.mileageRates = true;
    const QString store = path(QStringLiteral("Acme.tf2012"));
    ASSERT_TRUE(writeCompany(store, co));
    // Built by hand because exportTo has no way to ask for an accountant's copy. The store has to
    // be written first, as this path does not make it.
    ExportRequest request;
    request.storePath = store;
    request.chosenPath = path(QStringLiteral("Copy.tfw"));
    request.accountantsCopy = true;
    // Taken before the export starts, so it is the earliest the split time in the copy can be.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(ExportCompanyToOtherEdition(request).ok);
    openLegacy(request.chosenPath);
    OtherPref1DiskType prefs;
    const QByteArray p1 = readRaw(6, 0, 3);
    Pref1DiskType_DD()->DiskToMem(1, kHostByteOrder, &prefs, p1.constData(), int16_t(p1.size()), 0, false);
    EXPECT_EQ(prefs.isAccntntCopy, 1);
    EXPECT_GE(qint64(prefs.accntntSplitTime), before);
    const QByteArray rates = readRaw(1, 344, 1);
    // Eight bytes of head and eight for the single rate. The head has the count at offset 6, and
    // the rate begins with its date, packed as 0x07DC0101 for 1 January 2012.
    ASSERT_EQ(rates.size(), 8 + 8);
    EXPECT_EQ(LegacyLoad16(reinterpret_cast<const uint8_t*>(rates.constData()) + 6, 1), 1);
    EXPECT_EQ(LegacyLoad32(reinterpret_cast<const uint8_t*>(rates.constData()) + 8, 1),
              (2012u << 16) | 0x101u);
    closeLegacy();
}

TEST_F(Export, ItemHistoryGoesInRecordsOf881Entries) {
    Company co;
    co.historyEntries = 1000;
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    // The record number is the item's number times 256 plus the index of the first entry held:
    // 1280 and 2161 for item 5. A reader finds the second record only if it knows how many entries
    // the first one takes.
    const QByteArray first = readRaw(1, 101, 5 * 256 + 0);
    const QByteArray second = readRaw(1, 101, 5 * 256 + 881);
    EXPECT_EQ(first.size(), 881 * 34);
    EXPECT_EQ(second.size(), 119 * 34);
    closeLegacy();
    // The entries go by date, each with its own date and quantity on hand.
    const QByteArray all = first + second;
    // The first and last entries and the two on either side of the split. Entry 880 ends the first
    // record and 881 begins the second, so one lost or doubled there would shift the dates and
    // quantities that follow.
    for (const int i : {0, 880, 881, 999}) {
        OtherItemHistType70 entry;
        ItemHistType70_DD()->DiskToMem(1, kHostByteOrder, &entry, all.constData() + i * 34, 34, 0, false);
        const QDate date = QDate(2010, 1, 1).addDays(i);
        EXPECT_EQ(entry.date,
                  (DateTypeWin{uint8_t(date.day()), uint8_t(date.month()), uint16_t(date.year())}))
            << i;
        EXPECT_EQ(balTypeToCDString(&entry.qtyOnHand), QStringLiteral("%1#").arg(i)) << i;
    }
}

TEST_F(Export, TheUserRecordOpensWithTheRoundTripPassword) {
    // The digest is checked against an outside program, so that it is not tested with the same
    // code that made it. Where the tool is not installed this one comparison is skipped and the
    // others still run.
    const QString sha1 = QStandardPaths::findExecutable(QStringLiteral("sha1sum"));
    const auto digest = [&](const QByteArray& text) {
        QProcess p;
        p.start(sha1, {});
        p.write(text);
        // Closing the input tells the tool that the text is complete; until then it would go on
        // waiting. The first 40 characters it prints are the digest in hex, 20 bytes.
        p.closeWriteChannel();
        p.waitForFinished();
        return QByteArray::fromHex(p.readAllStandardOutput().left(40));
    };
    const struct {
        QString password;
        // The password is cut to 19 bytes before it is hashed behind the user name, so 25 letters
        // hash like their first 19. Without a password the name alone is hashed.
        QByteArray hashed;
    } cases[] = {{QStringLiteral("a password of 25 letters!"), "a password of 25 le"}, {QString(), ""}};
    for (const auto& c : cases) {
        bool cipher = false;
        QByteArray record = ExportUserRecord(c.password, 123456789, 1, &cipher);
        ASSERT_TRUE(cipher);
        APrefUserCallback scramble;
        // Scrambles the record as a write would and unscrambles it as a read would. The checks
        // below look at the result, so they also show that the two steps cancel each other out.
        ASSERT_TRUE(scramble.CallBeforeWrite(record.data(), uint32_t(record.size())));
        ASSERT_TRUE(scramble.CallAfterRead(record.data(), uint32_t(record.size())));
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.constData());
        EXPECT_EQ(bytes[0], 7);
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 2), "Admin");
        EXPECT_EQ(bytes[32], 6) << "the digest's marker";
        if (!sha1.isEmpty()) {
            // The record keeps 19 of the digest's 20 bytes, right behind the marker at offset 32.
            EXPECT_EQ(record.mid(33, 19), digest("Admin" + c.hashed).left(19));
        }
        const QByteArray rights = record.mid(62, 36);
        // The rights fill 36 bytes from offset 62: 34 ones, then a 0 and a last 1.
        EXPECT_EQ(rights.left(34), QByteArray(34, '\1'));
        EXPECT_EQ(rights.mid(34), QByteArray("\0\1", 2));
    }
}

TEST_F(Export, TheStoreTravelsIn30000ByteRecords) {
    // One size that fills a record exactly and one that is a byte longer. The first must not lead
    // to a second record, which readRaw shows as empty; the second leaves a record of a single
    // byte.
    for (const int size : {30000, 30001}) {
        const QString source = path(QStringLiteral("store-%1").arg(size));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        converttest::writeBytes(source, bytes);
        const QString legacy = path(QStringLiteral("pack-%1.tfw").arg(size));
        {
            DBToCIndex c(source, legacy, {});
            // The source is not opened as a store, because packing copies bytes without looking
            // into them. That is why a plain pattern will do in place of a company file.
            ASSERT_TRUE(c.prepareSink());
            c.packupMacFile();
            EXPECT_FALSE(c.isCancelled());
            c.close();
        }
        openLegacy(legacy);
        QByteArray back = readRaw(1, kStorePackKey, 1);
        EXPECT_EQ(back.size(), 30000);
        const QByteArray second = readRaw(1, kStorePackKey, 2);
        EXPECT_EQ(second.size(), size - 30000);
        EXPECT_EQ(back + second, bytes);
        closeLegacy();
    }
}

TEST_F(Export, TheFileIsPutInPlaceWholeOrNotAtAll) {
    // A plain export and an archive (the extension in any case) leave the chosen file alone in the folder.
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw"))).ok);
    const ExportOutcome archived = exportTo(path(QStringLiteral("Acme.TFB")));
    ASSERT_TRUE(archived.ok);
    EXPECT_TRUE(archived.archive);
    EXPECT_TRUE(converttest::readBytes(path(QStringLiteral("Acme.TFB"))).startsWith("ARCHIVE:"));
    // Names the complete contents of the folder, so a temporary file or an unpacked record file
    // left behind by the archive step fails the test.
    EXPECT_EQ(filesIn(dir.path()), (QSet<QString>{"Acme.TFB", "Acme.tf2012", "Acme.tfw"}));

    // A cancel, a failed step and a failed archive leave an existing file as it was and nothing else.
    const converttest::FileState before = converttest::stateOf(path(QStringLiteral("Acme.tfw")));
    const ExportOutcome cancelled =
        exportTo(path(QStringLiteral("Acme.tfw")), {}, [](DBToCIndex& c) { c.cancel(); });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    // Reports a failed write from outside, at the point where the converter is handed over. The
    // outcome must tell this apart from a cancel, since only the latter sets cancelled.
    const ExportOutcome failed = exportTo(path(QStringLiteral("Acme.tfw")), {}, [](DBToCIndex& c) {
        c.writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
    });
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.cancelled);
    EXPECT_EQ(converttest::stateOf(path(QStringLiteral("Acme.tfw"))), before);
    // A company file that cannot be read makes no file either.
    ExportRequest unreadable;
    unreadable.storePath = path(QStringLiteral("Missing.tf2012"));
    unreadable.chosenPath = path(QStringLiteral("Missing.tfw"));
    EXPECT_FALSE(ExportCompanyToOtherEdition(unreadable).ok);
    const converttest::FileState company = converttest::stateOf(path(QStringLiteral("Acme.tf2012")));
    // The chosen path is the company's own store. Had the export gone ahead, putting the file in
    // place would have replaced the data it was made from, so the store's state is compared as
    // well.
    EXPECT_FALSE(exportTo(path(QStringLiteral("Acme.tf2012"))).ok) << "the company file itself is refused";
    EXPECT_EQ(converttest::stateOf(path(QStringLiteral("Acme.tf2012"))), company);
    // An archive step that fails after the record file has been written. The existing archive must
    // stay as it was, and the finished record file must not be left in its place or beside it.
    tfWinBackupWriter() = [](const QString&, const QString&) { return false; };
    const converttest::FileState archiveBefore = converttest::stateOf(path(QStringLiteral("Acme.TFB")));
    EXPECT_FALSE(exportTo(path(QStringLiteral("Acme.TFB"))).ok);
    EXPECT_EQ(converttest::stateOf(path(QStringLiteral("Acme.TFB"))), archiveBefore);
    EXPECT_EQ(filesIn(dir.path()), (QSet<QString>{"Acme.TFB", "Acme.tf2012", "Acme.tfw"}));
}

TEST_F(Export, PayrollListsGoAndADamagedW2AdjustmentEndsTheExport) {
    Company co;
    co.w2 = QByteArray(20, 'w');
    // The size of 20 matches the 20 bytes given, as it includes itself. The exported record has
    // four bytes more, 24.
    LegacyStore32(reinterpret_cast<uint8_t*>(co.w2.data()), 20, 1);
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    EXPECT_EQ(readRaw(1, 3001, 7).size(), 24);
    const QByteArray ytd = readRaw(1, 3000, 7);
    OtherPayItemYTD list;
    // The list is given room for eight elements before the layout fills it; the record then sets
    // the real number, 2. The second element's pay item is 41, as ytdBlock numbers them from 40.
    list.Resize(8);
    PayItemYTDDictInfo()->DiskToMem(1, kHostByteOrder, &list, ytd.constData(), int16_t(ytd.size()), 0, false);
    EXPECT_EQ(list.numElements, 2);
    EXPECT_EQ(list.elements[1].payItem, 41);
    closeLegacy();

    QTemporaryDir other;
    // Now claims 200 bytes where 20 are stored. A company in a folder of its own is needed, since
    // exportTo would use the store already written, with its sound adjustment.
    LegacyStore32(reinterpret_cast<uint8_t*>(co.w2.data()), 200, 1);
    const QString store = QDir(other.path()).filePath(QStringLiteral("W2.tf2012"));
    ASSERT_TRUE(writeCompany(store, co));
    ExportRequest request;
    request.storePath = store;
    request.chosenPath = QDir(other.path()).filePath(QStringLiteral("W2.tfw"));
    const ExportOutcome outcome = ExportCompanyToOtherEdition(request);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("damaged"))) << outcome.reason.toStdString();
    EXPECT_EQ(filesIn(other.path()), (QSet<QString>{"W2.tf2012"}));
}

TEST_F(Export, AReportGoesWithItsSizeAndADamagedOneEndsTheExport) {
    Company co;
    // Two tagged records: tag 50 with 3 bytes, then the end mark with tag 0 and no data. As tag 50
    // is dropped, 96 bytes of head and the 6 of the end mark remain, 102 in the list entry and in
    // the body alike.
    co.reportBody = QByteArray("\x44\x57\x32\x00\x03\x00xyz\x44\x57\x00\x00\x00\x00", 15);
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    openLegacy(path(QStringLiteral("Acme.tfw")));
    OtherMemRptELType entry;
    ASSERT_TRUE(readList(MemRptDataListInfo(), 1, 12, 1, &entry));
    EXPECT_STREQ(entry.name, "Cafe report");
    EXPECT_EQ(entry.size, 96 + 6) << "tag 50 is left out";
    EXPECT_EQ(readRaw(1, 27, 1).size(), 96 + 6);
    closeLegacy();

    QTemporaryDir other;
    // Tag 2 claims 0x40 = 64 bytes, and two follow. Unlike a record that is whole but unknown,
    // this ends the export and leaves no file.
    co.reportBody = QByteArray("\x44\x57\x02\x00\x40\x00xy", 8);
    const QString store = QDir(other.path()).filePath(QStringLiteral("Damaged.tf2012"));
    ASSERT_TRUE(writeCompany(store, co));
    ExportRequest request;
    request.storePath = store;
    request.chosenPath = QDir(other.path()).filePath(QStringLiteral("Damaged.tfw"));
    const ExportOutcome outcome = ExportCompanyToOtherEdition(request);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("damaged"))) << outcome.reason.toStdString();
    EXPECT_EQ(filesIn(other.path()), (QSet<QString>{"Damaged.tf2012"}));
}

// A report the other edition cannot take is left out of the written file and named with why: dates past
// its 16-bit dates (the latest named), or a record of no layout it has.
TEST_F(Export, AReportTheOtherEditionCannotTakeIsLeftOutAndNamed) {
    // The four bytes of a date, least significant first, as they lie in a stored report.
    const auto word = [](const DateType& d) {
        QByteArray bytes;
        for (int i = 0; i < 4; ++i)
            bytes.append(char(uint8_t(d.Get() >> (8 * i))));
        return bytes;
    };
    // One byte, then twice a byte and a date, 1 + 5 + 5 = 11, which is the 0x0b in the record's
    // head. Years count from 1900, so both dates fall in 2030; the message has to name the later
    // of them.
    const QByteArray wide =
        QByteArray("\x02", 1) + char(0) + word(DateType(1, 1, 130)) + char(1) + word(DateType(31, 12, 130));
    const struct {
        const char* what;
        QByteArray body;
        QString why;
    } cases[] = {
        {"later dates",
         QByteArray("\x44\x57\x5d\x00\x0b\x00", 6) + wide + QByteArray("\x44\x57\x00\x00\x00\x00", 6),
         QStringLiteral(
             "Café report: The date 12/31/2030 cannot be kept in the other edition: it holds no date "
             "after 12/31/2027.")},
        {"no layout", QByteArray("\x44\x57\x02\x00\x03\x00xyz\x44\x57\x00\x00\x00\x00", 15),
         QStringLiteral("Café report: It has settings the other edition cannot take.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir other;
        Company co;
        co.reportBody = c.body;
        const QString store = QDir(other.path()).filePath(QStringLiteral("Reports.tf2012"));
        ASSERT_TRUE(writeCompany(store, co));
        ExportRequest request;
        request.storePath = store;
        request.chosenPath = QDir(other.path()).filePath(QStringLiteral("Reports.tfw"));
        const ExportOutcome outcome = ExportCompanyToOtherEdition(request);
        // Leaving a report out is not a failure: the file is written and the outcome lists the
        // reason. This is what sets these reports apart from damaged ones.
        ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();
        EXPECT_EQ(outcome.leftOut, QStringList{c.why});
        openLegacy(request.chosenPath);
        EXPECT_TRUE(readRaw(1, 27, 1).isEmpty()) << "no body written";
        closeLegacy();
    }
}

// The rows of an entity by record number, each as its stored attributes and its to-ones as their targets'
// record numbers: what does not depend on the store's primary keys. Amounts compare by value (none is 0,
// an empty amount stays "NaN"), whatever mark of kind their text carries.
using DumpRow = QMap<QString, QString>;
// Reads a store with plain SQL, past the program's own object layer, so that an error there cannot
// hide a difference. Rows are keyed by record number; should two share one, the later row replaces
// the earlier, so the entity has to have unique numbers.
QMap<qint64, DumpRow> canonicalDump(const QString& file, const store::EntityDesc& e) {
    const std::shared_ptr<const store::Model> model = store::CoreDataSimpleDocument::currentModel();
    QStringList columns;
    std::vector<const store::PropertyDesc*> props;
    for (const store::PropertyDesc& p : e.properties) {
        if (!p.isStored())
            continue;
        const store::EntityDesc* target = p.isToOne() ? &model->entities()[size_t(p.destEntity)] : nullptr;
        // Such a target could be named only by its primary key, which the converted store assigns
        // anew, so the relation is left out of the comparison.
        if (target && target->recNumProp < 0)
            continue; // a target without record numbers
        props.push_back(&p);
        if (target)
            columns << QStringLiteral("(SELECT o.%1 FROM %2 o WHERE o.Z_PK = t.%3)")
                           .arg(QString::fromLatin1(target->properties[size_t(target->recNumProp)].column),
                                QString::fromLatin1(target->table), QString::fromLatin1(p.column));
        else
            columns << QStringLiteral("t.") + QString::fromLatin1(p.column);
    }
    // The record number comes first, so property i is found in column i + 1 when the row is read.
    // A change in this order has to be made in both places.
    const QByteArray sql = QStringLiteral("SELECT t.ZRECNUM, %1 FROM %2 t ORDER BY t.ZRECNUM")
                               .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(e.table))
                               .toUtf8();
    QMap<qint64, DumpRow> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << " " << sql.constData();
    // The check on q skips the loop when the statement could not be prepared; the failed
    // expectation above has then already reported why.
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        DumpRow row;
        for (size_t i = 0; i < props.size(); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, int(i) + 1));
            QString value = text ? QString::fromUtf8(text) : QString();
            if (props[i]->isAttribute() && props[i]->type == store::AttrType::Date) {
                // No date: the store's distant past, or the calendar's first day the older-file
                // converter reads a date of 0 as.
                if (value.isEmpty() || value.toDouble() <= -63113904000.0)
                    value = QStringLiteral("none");
            } else if (props[i]->isAttribute() && value != QLatin1String("NaN")) {
                // Brings amounts to one form: "125.5" and "125.50$" both become "125.5000", and a
                // missing decimal becomes "0.0000". "NaN" is kept out because it would parse as a
                // number, and an empty amount has to stay apart from zero.
                QString number = value;
                if (number.endsWith(u'$') || number.endsWith(u'#'))
                    number.chop(1);
                bool isNumber = false;
                const double v = number.toDouble(&isNumber);
                if (isNumber || (value.isEmpty() && props[i]->type == store::AttrType::Decimal))
                    value = QString::number(v, 'f', 4);
            }
            row.insert(props[i]->name, value);
        }
        rows.insert(sqlite3_column_int64(q, 0), row);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return rows;
}

TEST_F(Export, TheCompanyComesBackAsItWentButForTheDocumentedLosses) {
    Company co;
    co.estimate = true;
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw")), co).ok);
    const QString back = path(QStringLiteral("back.tf2012"));
    // The destination exists as an empty file before the converter is given its path.
    legacytest::writeBytes(back, QByteArray());
    CIndexToDB conv(path(QStringLiteral("Acme.tfw")), back);
    // The file opens with the password it went out with.
    adminPasswordPrompt() = [](const AdminPasswordRequest&,
                               const std::function<bool(const QString&)>& matches) {
        return matches(QStringLiteral("secret")) ? std::optional<QString>(QStringLiteral("secret"))
                                                 : std::nullopt;
    };
    conv.run();
    // Taken back straight after the run and before the assertion, which may leave the test, so the
    // hook does not outlast it.
    adminPasswordPrompt() = nullptr;
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();

    // What the other edition keeps differently, by entity: fields it does not keep, and fields it keeps
    // by its own rules (an account without a name goes deleted, a sub-item under a parent has sub-level
    // 1, quantities an item does not keep stay empty, a memorized line is its own next line). Record
    // numbers that only the store has (item 32001) stay behind; entries the list still counts deletes of
    // come back as deleted placeholders.
    const struct {
        const char* entity;
        QSet<QString> changed;
        QSet<qint64> rowsLeftOut;
    } kinds[] = {
        {"accounts", {QStringLiteral("firstOpenDate"), QStringLiteral("tfdeleted")}, {}},
        {"names", {}, {}},
        {"items",
         {QStringLiteral("subLevel"), QStringLiteral("qtyOnHand"), QStringLiteral("qtyOnOrder")},
         {32001}},
        {"memos", {}, {}},
        {"vendorTypes", {}, {}},
        {"jobTypes", {}, {}},
        {"toDos", {}, {}},
        {"vehicles", {}, {}},
        {"vehicleTrips", {}, {}},
        {"masters", {}, {11}},      // its first line has no view
        {"targs", {}, {101, 1101}}, // lines without a view
        {"links", {}, {}},
        {"memTrans", {}, {}},
        {"memTxnMasters", {}, {}},
        {"memTxnTargs", {QStringLiteral("thisTarg")}, {}},
    };
    const std::shared_ptr<const store::Model> model = store::CoreDataSimpleDocument::currentModel();
    for (const auto& k : kinds) {
        const store::EntityDesc* e = model->entity(QString::fromLatin1(k.entity));
        ASSERT_TRUE(e) << k.entity;
        QMap<qint64, DumpRow> before = canonicalDump(path(QStringLiteral("Acme.tf2012")), *e);
        QMap<qint64, DumpRow> after = canonicalDump(back, *e);
        ASSERT_FALSE(before.isEmpty()) << k.entity;
        for (const qint64 recNum : k.rowsLeftOut) {
            before.remove(recNum);
            after.remove(recNum);
        }
        for (auto it = after.begin(); it != after.end();) {
            // A row found only after the round trip and marked deleted, such as memo 4. A new row
            // that is not marked stays in and makes the key lists differ.
            const bool placeholder =
                !before.contains(it.key()) && it->value(QStringLiteral("tfdeleted")).toDouble() == 1;
            it = placeholder ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(before.keys(), after.keys()) << k.entity;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            for (auto f = it->cbegin(); f != it->cend(); ++f) {
                if (k.changed.contains(f.key()))
                    continue;
                // A row missing on the way back yields empty values here, so it is reported as
                // differences field by field and does not stop the test.
                EXPECT_EQ(f.value().toStdString(), after.value(it.key()).value(f.key()).toStdString())
                    << k.entity << " " << it.key() << " " << f.key().toStdString();
            }
        }
    }
    QString unbalanced;
    EXPECT_TRUE(booksBalance(back, &unbalanced)) << unbalanced.toStdString();
    // The company knows it came back from the other edition, and the file is whole.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(back).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Gives the first column of the first row, or an empty string when the query fails or finds
    // nothing. A broken query thus fails the comparison below.
    const auto text = [&](const char* sql) {
        sqlite3_stmt* q = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        return out;
    };
    EXPECT_EQ(text("SELECT ZVALUE FROM ZCOMPANYSETTINGS WHERE ZKEY = 'cWasRoundTripped'"), "YES");
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    sqlite3_close(db);
}

// Opens the converted file as a store and follows its relations through the program's objects,
// where the test above compares bare columns.
TEST_F(Export, TheExportedFileConvertsBackIntoTheCompany) {
    ASSERT_TRUE(exportTo(path(QStringLiteral("Acme.tfw"))).ok);
    const QString back = path(QStringLiteral("back.tf2012"));
    legacytest::writeBytes(back, QByteArray());
    CIndexToDB conv(path(QStringLiteral("Acme.tfw")), back);
    // The file opens with the password it went out with.
    adminPasswordPrompt() = [](const AdminPasswordRequest&,
                               const std::function<bool(const QString&)>& matches) {
        return matches(QStringLiteral("secret")) ? std::optional<QString>(QStringLiteral("secret"))
                                                 : std::nullopt;
    };
    conv.run();
    adminPasswordPrompt() = nullptr;
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    store::Error error;
    auto s = store::Store::open(back, store::CoreDataSimpleDocument::currentModel(), {}, &error);
    ASSERT_TRUE(s);
    store::Context ctx(s);
    // Gives no object unless exactly one row has the number, so the assertions on it also rule out
    // duplicates.
    const auto one = [&](const char* entity, int recNum) {
        const auto found = ctx.fetch(store::FetchRequest(
            QString::fromLatin1(entity), store::Predicate::keyEquals(QStringLiteral("recNum"), recNum)));
        return found.size() == 1 ? found.front() : store::ObjectPtr();
    };
    ASSERT_TRUE(one("accounts", 1));
    EXPECT_EQ(one("accounts", 1)->value(u"name").toString(), QStringLiteral("Checking"));
    EXPECT_EQ(one("accounts", 1)->value(u"endingBal").value<store::Decimal>().toDouble(), 125.5);
    ASSERT_TRUE(one("names", 3));
    EXPECT_EQ(one("names", 3)->value(u"name").toString(), QStringLiteral("Acme"));
    EXPECT_TRUE(one("names", 3)->value(u"taxable").toBool());
    ASSERT_TRUE(one("employees", 4));
    EXPECT_EQ(one("employees", 4)->value(u"hireDate").toDateTime().date(), QDate(2010, 2, 1));
    ASSERT_TRUE(one("items", 7));
    // The parent is found as an object, which shows that the number in the record file was turned
    // back into a relation to the converted item 5.
    EXPECT_EQ(one("items", 7)->toOne(u"parentMO")->value(u"recNum").toInt(), 5);
    ASSERT_TRUE(one("targs", 100));
    EXPECT_EQ(one("targs", 100)->toOne(u"masterMO")->value(u"recNum").toInt(), 10);
    EXPECT_EQ(one("targs", 100)->value(u"amount").value<store::Decimal>().toDouble(), 20.0);
    EXPECT_TRUE(one("targs", 100)->value(u"isActive").toBool());
    EXPECT_EQ(one("memos", 1)->value(u"name").toString(), QStringLiteral("Thank you"));
    ASSERT_TRUE(one("vendorTypes", 2) && one("jobTypes", 2));
    EXPECT_EQ(one("vendorTypes", 2)->toOne(u"parentMO")->value(u"recNum").toInt(), 1);
    EXPECT_EQ(one("jobTypes", 2)->toOne(u"parentMO")->value(u"recNum").toInt(), 1);
    ASSERT_TRUE(one("toDos", 1));
    EXPECT_EQ(one("toDos", 1)->value(u"toDoText").toString(), QStringLiteral("Call the bank"));
    EXPECT_EQ(one("toDos", 1)->value(u"remindDate").toDateTime().date(), QDate(2012, 6, 1));
    ASSERT_TRUE(one("vehicles", 1));
    EXPECT_EQ(one("vehicles", 1)->value(u"vehicleName").toString(), QStringLiteral("Van"));
    ASSERT_TRUE(one("vehicleTrips", 1));
    EXPECT_EQ(one("vehicleTrips", 1)->value(u"notes").toString(), QStringLiteral("To the client"));
    EXPECT_EQ(one("vehicleTrips", 1)->value(u"vehicle").toInt(), 1);
    ASSERT_TRUE(one("memTrans", 1) && one("memTxnTargs", 1));
    EXPECT_EQ(one("memTxnTargs", 1)->value(u"memo").toString(), QStringLiteral("July rent"));
    ASSERT_TRUE(one("links", 1));
    EXPECT_EQ(one("links", 1)->value(u"mOne").toInt(), 10);
    EXPECT_EQ(one("links", 1)->value(u"amount").value<store::Decimal>().toDouble(), 5.0);
    // The file is whole and the books balance.
    QString unbalanced;
    EXPECT_TRUE(booksBalance(back, &unbalanced)) << unbalanced.toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(back).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    ASSERT_TRUE(one("masters", 12));
    EXPECT_EQ(one("masters", 12)->value(u"date").toDateTime().date(), QDate(2012, 3, 4));
}

} // namespace

namespace {

using namespace convert;

// Tagged records as this system stores them: {0x5744, tag, size} and the data, least significant byte
// first.
QByteArray tagged(int tag, const QByteArray& data) {
    QByteArray out(6, '\0');
    auto* h = reinterpret_cast<uint8_t*>(out.data());
    LegacyStore16(h, 0x5744, 1);
    LegacyStore16(h + 2, uint16_t(tag), 1);
    LegacyStore16(h + 4, uint16_t(data.size()), 1);
    return out + data;
}

// A record of axis and date settings in this system's own layout. The two values set are the ones
// looked for after translation, and the year 112 counts from 1900.
QByteArray reportDates() {
    MemRptData1Type40 own;
    own.rowAxis = 3;
    own.dateCritLow = DateType(15, 3, 112); // 3/15/2012
    const std::vector<uint8_t> disk = MemRptData1Type40_DD()->MemToDiskBytes(kHostByteOrder, 1, &own);
    return QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()));
}

TEST(ExportReports, BodiesAreTranslatedRecordByRecord) {
    const QVariantMap header{{QStringLiteral("name"), QStringLiteral("Café sales")},
                             {QStringLiteral("reportDefType"), 12}};
    const QByteArray end = tagged(0, {});
    // Sizes add up as 96 for the head, 6 plus its data for each record kept, and 6 for the end
    // mark: the dates give 96 + 6 + 50 + 6 = 158. Refused means the bytes are whole but have no
    // counterpart; Damaged means they end before a record does.
    const struct {
        const char* what;
        QByteArray records;
        MemRptResult result;
        int size; // of the translated body
    } cases[] = {
        {"only the end", end, MemRptResult::Translated, 96 + 6},
        {"a left-out tag counts nothing", tagged(50, QByteArray(10, 'x')) + end, MemRptResult::Translated,
         96 + 6},
        {"dates go to the other layout", tagged(1, reportDates()) + end, MemRptResult::Translated,
         96 + 6 + 50 + 6},
        {"time settings go as they are", tagged(31, QByteArray(9, 'z')) + end, MemRptResult::Translated,
         96 + 6 + 9 + 6},
        {"a record of no layout's size", tagged(2, QByteArray(3, '\0')) + end, MemRptResult::Refused, 0},
        {"a header not accepted", QByteArray("\x01\x02\x00\x00\x00\x00", 6), MemRptResult::Refused, 0},
        {"a size past the end", tagged(2, QByteArray(2, '\0')).left(7), MemRptResult::Damaged, 0},
        {"half a header", end.left(4), MemRptResult::Damaged, 0},
    };
    for (const auto& c : cases) {
        QByteArray out;
        ASSERT_EQ(RemapMemRpt(header, c.records, 1, 1, &out), c.result) << c.what;
        if (c.result != MemRptResult::Translated)
            continue;
        EXPECT_EQ(out.size(), c.size) << c.what;
        const auto* bytes = reinterpret_cast<const uint8_t*>(out.constData());
        // The head repeats the body's whole length at offset 2, so it has to agree with the bytes
        // returned. The name follows at offset 4, already without its accent.
        EXPECT_EQ(LegacyLoad16(bytes + 2, 1), c.size) << c.what;
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "Cafe sales") << c.what;
    }

    // The translated dates record holds the other edition's 32-bit date.
    QByteArray out;
    ASSERT_EQ(RemapMemRpt(header, tagged(1, reportDates()) + end, 1, 1, &out), MemRptResult::Translated);
    MemRptData1Type other;
    // Skips the 96 bytes of the head and the 6 of the record's own header to reach the 50 bytes of
    // data.
    MemRptData1Type_DD()->DiskToMem(1, kHostByteOrder, &other, out.constData() + 96 + 6, 50, 0, false);
    EXPECT_EQ(other.rowAxis, 3);
    EXPECT_EQ(other.dateCritLow, (DateTypeWin{15, 3, 2012}));
}

TEST(ExportReports, CriteriaAndColumnsOfABigEndianBodyComeInTheFilesOrder) {
    // A criterion choosing entries 7 and 300, the single entry's delete count 5; two columns.
    EdListCritType crit;
    crit.crit = 3;
    crit.types = 2;
    crit.selection = std::make_shared<EdListSelType>();
    // 300 needs both of its bytes, so an entry left in the wrong order would read as 11265. A
    // number below 256 alone could be mistaken more easily.
    crit.selection->items = {{7, 1, 0}, {300, 2, 0}};
    std::vector<uint8_t> big = *EdListCritWrite(nullptr, crit, kByteOrderBig);
    // Written into the finished bytes, in their big-endian order, and looked for at the same
    // offset after the translation.
    LegacyStore16(big.data() + 4, 5, 2);
    const QByteArray criterion(reinterpret_cast<const char*>(big.data()), qsizetype(big.size()));
    // Four bytes of head and six for a column: a 16-bit number, a 16-bit width, a single byte and
    // one left over. The single byte, 1 in the first column, has no order and must come through
    // unswapped.
    QByteArray columns(4 + 2 * 6, '\0');
    auto* c = reinterpret_cast<uint8_t*>(columns.data());
    LegacyStore16(c, 2, 2);
    LegacyStore16(c + 2, 16, 2);
    LegacyStore16(c + 4, 11, 2);
    LegacyStore16(c + 6, 120, 2);
    c[8] = 1;
    LegacyStore16(c + 10, 12, 2);
    LegacyStore16(c + 12, 80, 2);

    // Does what tagged does, but most significant byte first, so that the record headers are in
    // the same order as their data.
    const auto taggedBig = [](int tag, const QByteArray& data) {
        QByteArray out(6, '\0');
        auto* h = reinterpret_cast<uint8_t*>(out.data());
        LegacyStore16(h, 0x5744, 2);
        LegacyStore16(h + 2, uint16_t(tag), 2);
        LegacyStore16(h + 4, uint16_t(data.size()), 2);
        return out + data;
    };
    QByteArray out;
    ASSERT_EQ(
        RemapMemRpt({}, taggedBig(8, criterion) + taggedBig(21, columns) + taggedBig(0, {}), 2, 1, &out),
        MemRptResult::Translated);
    const QByteArray gotCriterion = out.mid(96 + 6, criterion.size());
    const std::optional<EdListCritType> read =
        EdListCritRead(nullptr, reinterpret_cast<const uint8_t*>(gotCriterion.constData()),
                       size_t(gotCriterion.size()), kByteOrderLittle);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->crit, 3);
    EXPECT_EQ(read->types, 2);
    ASSERT_EQ(read->selection->items.size(), 2u);
    EXPECT_EQ(read->selection->items[1].item, 300);
    EXPECT_EQ(read->selection->items[1].useCount, 2);
    EXPECT_EQ(LegacyLoad16(reinterpret_cast<const uint8_t*>(gotCriterion.constData()) + 4, 1), 5);
    // Past the head, the criterion with its header, and the header of the column record. The
    // criterion keeps its length in translation, which is what makes this sum valid.
    const auto* col = reinterpret_cast<const uint8_t*>(out.constData()) + 96 + 6 + criterion.size() + 6;
    EXPECT_EQ(LegacyLoad16(col, 1), 2);
    EXPECT_EQ(LegacyLoad16(col + 4, 1), 11);
    EXPECT_EQ(LegacyLoad16(col + 6, 1), 120);
    EXPECT_EQ(col[8], 1);
    EXPECT_EQ(LegacyLoad16(col + 12, 1), 80);

    // A column dictionary claiming more entries than its bytes hold swaps only those; a criterion the
    // engine cannot read stays as it came.
    QByteArray claimsMore = columns.left(4 + 6);
    LegacyStore16(reinterpret_cast<uint8_t*>(claimsMore.data()), 40, 2);
    EXPECT_EQ(LegacyLoad16(
                  reinterpret_cast<const uint8_t*>(ColumnDictConvert(claimsMore, 2, 1).constData()) + 4, 1),
              11);
    // Cut off at 20 bytes, so it cannot be taken apart. It comes back byte for byte, still in its
    // old order.
    const QByteArray damaged = criterion.left(20);
    EXPECT_EQ(EdListCritConvert(damaged, 2, 1), damaged);
}

// While a record file is written, its full data nodes go to disk and leave memory; records read back
// while it is open and after it is opened again.
TEST(ExportFile, WrittenDataLeavesMemoryAndReadsBack) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("Spill.dat")));
    std::vector<uint8_t> buffer(30000);
    CFILE f;
    f.spillLimit = 16 * kLegacyNodeSize;
    ASSERT_EQ(dbcreate(f, path.constData(), buffer.data(), 30000, 'E', 1, GetIndexList(469)), kCiFound);
    const int16_t key = 7;
    // The content follows from the record number, so nothing has to be remembered for the
    // comparison. The last byte holds the high part of the number: records 3 and 259 are both
    // filled with 3, but end in 0 and 1.
    const auto record = [](uint32_t recNum) {
        std::vector<uint8_t> data(700 + recNum % 5, uint8_t(recNum));
        data.back() = uint8_t(recNum >> 8);
        return data;
    };
    for (uint32_t r = 1; r <= 500; ++r) {
        const std::vector<uint8_t> data = record(r);
        ASSERT_EQ(csave(f, 1, &key, r, data.data(), int(data.size())), kCiFound) << r;
    }
    // The limit of 16 nodes with two to spare. The 500 records hold 351,000 bytes, and the image
    // must not grow with them.
    EXPECT_LE(f.image.size(), kLegacyFirstNodeOffset + 18 * kLegacyNodeSize)
        << "the written nodes left memory";
    // Reads into more room than a record needs and cuts the result to the length the handle
    // reports, so a wrong length fails as surely as wrong bytes.
    const auto readsBack = [&](CFILE& file, uint32_t r) {
        std::vector<uint8_t> out(800);
        const int rc = cfind(file, 1, &key, r, out.data(), int(out.size()));
        out.resize(file.lengthReturned);
        return rc == kCiFound && out == record(r);
    };
    EXPECT_TRUE(readsBack(f, 3)) << "a record written out reads back while the file is open";
    ASSERT_EQ(mclose(f), kCiFound);
    // Opened again to write more: the nodes it opened with stay, the new ones go out in their turn.
    CFILE more;
    more.spillLimit = 16 * kLegacyNodeSize;
    ASSERT_EQ(TFdbopen(more, path.constData(), buffer.data(), 30000, 'E', 0, GetIndexList(469)), kCiFound);
    for (uint32_t r = 501; r <= 800; ++r) {
        const std::vector<uint8_t> data = record(r);
        ASSERT_EQ(csave(more, 1, &key, r, data.data(), int(data.size())), kCiFound) << r;
    }
    // Shows that this second round of writing spilled too; without it, the reading below would not
    // cover nodes added to a file opened again.
    EXPECT_GT(more.spillEnd, more.spillBase);
    ASSERT_EQ(mclose(more), kCiFound);
    CFILE again;
    ASSERT_EQ(TFdbopen(again, path.constData(), buffer.data(), 30000, 'R', 0, GetIndexList(469)), kCiFound);
    for (uint32_t r = 1; r <= 800; ++r)
        ASSERT_TRUE(readsBack(again, r)) << r;
    cidclose(again);
}

// While a big record file is written, its index entries go to sorted runs on disk: a later write of an
// address wins over the run's, a read or delete takes the runs back first, and the file closes whole.
TEST(ExportFile, IndexEntriesOfABigWriteLeaveMemoryAndTheNewestWins) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("Runs.dat")));
    std::vector<uint8_t> buffer(30000);
    CFILE f;
    f.spillLimit = 16 * kLegacyNodeSize;
    // Forty entries in memory before a run goes out. As each save below adds two, the first 400
    // records alone are enough for many runs.
    f.entryRunLimit = 40;
    ASSERT_EQ(dbcreate(f, path.constData(), buffer.data(), 30000, 'E', 1, GetIndexList(469)), kCiFound);
    const int16_t key = 7, other = 9;
    const auto record = [](uint32_t recNum, uint8_t version) {
        std::vector<uint8_t> data(300 + recNum % 7, uint8_t(recNum));
        data.front() = version;
        return data;
    };
    // Stores the record under index 1 and then adds a second entry, under index 3, that leads to
    // the same data. The data has to be there first, since the second call passes none.
    const auto save = [&](CFILE& file, uint32_t r, uint8_t version) {
        const std::vector<uint8_t> data = record(r, version);
        return csave(file, 1, &key, r, data.data(), int(data.size())) == kCiFound &&
               cdupadd(file, 3, &other, r) == kCiFound;
    };
    for (uint32_t r = 1; r <= 400; ++r)
        ASSERT_TRUE(save(f, r, 1)) << r;
    // Written again after their first entries went out: the second write must win.
    for (uint32_t r = 1; r <= 10; ++r)
        ASSERT_TRUE(save(f, r, 2)) << r;
    EXPECT_GE(f.entryRuns.size(), 2u);
    // The limit of 40 and the two entries a single save can add before they are moved out.
    EXPECT_LE(f.entries.size(), 42u) << "the entries left memory";
    const auto readsBack = [&](CFILE& file, int index, const int16_t* k, uint32_t r, uint8_t version) {
        std::vector<uint8_t> out(400);
        const int rc = cfind(file, index, k, r, out.data(), int(out.size()));
        out.resize(file.lengthReturned);
        return rc == kCiFound && out == record(r, version);
    };
    ASSERT_EQ(endwrit(f), kCiFound) << "a flush while runs are out";
    for (uint32_t r = 401; r <= 500; ++r)
        ASSERT_TRUE(save(f, r, 1)) << r;
    EXPECT_TRUE(readsBack(f, 1, &key, 5, 2)) << "a read while writing sees the newest";
    // The read needed the entries in order and took the runs back into memory. The next hundred
    // saves therefore have to make new ones for the delete below to meet.
    EXPECT_TRUE(f.entryRuns.empty());
    for (uint32_t r = 501; r <= 600; ++r)
        ASSERT_TRUE(save(f, r, 1)) << r;
    ASSERT_FALSE(f.entryRuns.empty());
    ASSERT_EQ(cdelete(f, 3, &other, 20), kCiFound) << "a delete of an entry in a run";
    for (uint32_t r = 601; r <= 700; ++r)
        ASSERT_TRUE(save(f, r, 1)) << r;
    ASSERT_FALSE(f.entryRuns.empty()) << "the close merges runs";
    ASSERT_EQ(mclose(f), kCiFound);

    CFILE again;
    ASSERT_EQ(TFdbopen(again, path.constData(), buffer.data(), 30000, 'R', 0, GetIndexList(469)), kCiFound);
    // 700 records with two entries each, less the one deleted, is 1399. The ten records written
    // twice add none, which shows that the merge replaced their entries and did not double them.
    EXPECT_EQ(again.entries.size(), 2u * 700 - 1);
    EXPECT_EQ(LegacyLoad32(again.image.data() + kHdrEntryCount, again.byteOrder), 2u * 700 - 1);
    for (uint32_t r = 1; r <= 700; ++r) {
        const uint8_t version = r <= 10 ? 2 : 1;
        ASSERT_TRUE(readsBack(again, 1, &key, r, version)) << r;
        // Record 20 lost its entry under index 3 only, so it must still be found under index 1 in
        // the line above.
        ASSERT_EQ(readsBack(again, 3, &other, r, version), r != 20) << r;
    }
    // In order: each record once under the first index.
    uint32_t walked = 0, last = 0;
    for (int rc = cfirst(again, 1, nullptr, 0); rc == kCiFound; rc = cnext(again, 1, nullptr, 0)) {
        // Strictly rising numbers rule out both a wrong order and an address that appears twice
        // after the merge.
        ASSERT_GT(again.position(1)->recNum, last);
        last = again.position(1)->recNum;
        ++walked;
    }
    EXPECT_EQ(walked, 700u);
    cidclose(again);
}

// A time-and-jobs settings buffer: 1.5 hours under op 13, and optionally a record of op 28.
QByteArray timeSettings(bool withLeftOut) {
    UTagBufWriter writer(1);
    EXPECT_TRUE(writer.Alloc());
    BalType hours;
    cdStringToBalType(QStringLiteral("1.5#"), &hours);
    NoFlipRecordBuffer amount(&hours, sizeof hours);
    EXPECT_TRUE(writer.AddRecord(UTag{13, 1, 0}, &amount));
    if (withLeftOut) {
        char four[4] = {1, 2, 3, 4};
        NoFlipRecordBuffer other(four, sizeof four);
        EXPECT_TRUE(writer.AddRecord(UTag{28, 1, 0}, &other));
    }
    uint16_t length = 0;
    const auto* bytes = static_cast<const char*>(writer.GetFlippedWriteBuffer(1, &length));
    // The bytes belong to the writer, which ends here, so they are copied into the result.
    return QByteArray(bytes, length);
}

TEST(ExportReports, TimeSettingsTakeTheOtherEditionsTimesUnlessTheirLengthChanges) {
    const QByteArray end = tagged(0, {});
    for (const bool leftOut : {false, true}) {
        const QByteArray settings = timeSettings(leftOut);
        QByteArray out;
        ASSERT_EQ(RemapMemRpt({}, tagged(31, settings) + end, 1, 1, &out), MemRptResult::Translated);
        const QByteArray written = out.mid(96 + 6, settings.size());
        if (leftOut) {
            // Dropping op 28 would shorten the buffer, and then the whole record is kept as it
            // came, the hours of op 13 included.
            EXPECT_EQ(written, settings) << "a translation of another length leaves the record as it was";
            continue;
        }
        TimeType70 time;
        // The value lies 18 bytes into the settings. It is copied out because nothing there
        // ensures the alignment that reading it in place would need. 1.5 hours has become 5,400
        // seconds.
        std::memcpy(&time, written.constData() + 10 + 8, sizeof time);
        EXPECT_EQ(time.seconds, 5400);
        EXPECT_EQ(time.flags, 0);
    }
}

TEST(ExportReports, NamesBecomeAscii) {
    // Letters with accents fall back to their base letter, while one without an ASCII counterpart
    // becomes a question mark. Long names are cut to 511 characters.
    EXPECT_EQ(CleanMemRptName(QStringLiteral("Crème brûlée Ωmega")), QStringLiteral("Creme brulee ?mega"));
    EXPECT_EQ(CleanMemRptName(QString(600, QLatin1Char('n'))).size(), 511);
}

} // namespace

namespace {

using namespace convert;

// Builds a stored year-to-date list: a head of 16 bytes with the claimed count first, then 16
// bytes for each entry, its pay item numbered from 40 and an amount of 12.50. claimed and entries
// are separate so that a block can promise more than it holds; two entries take 48 bytes.
QByteArray ytdBlock(int claimed, int entries, int order) {
    QByteArray b(16 + 16 * entries, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    LegacyStore16(p, uint16_t(claimed), order);
    LegacyStore16(p + 2, 3, order);
    LegacyStore16(p + 4, 7, order);
    LegacyStore32(p + 6, 3, order);
    for (int k = 0; k < entries; ++k) {
        LegacyStore16(p + 16 + 16 * k, uint16_t(40 + k), order);
        BalType amount(12, 50, kBalDollar, true, false);
        // The amount is copied as raw memory, unlike the numbers written by the store functions,
        // so it has to be swapped by hand when the block is not in this machine's order.
        if (order != kHostByteOrder)
            amount.Swap();
        std::memcpy(p + 16 + 16 * k + 2, &amount, 6);
    }
    return b;
}

TEST(ExportPayroll, StoredListsAreReadWithinTheirBytes) {
    const struct {
        const char* what;
        QByteArray bytes;
        int order;
        int count; // -1: none
    } cases[] = {
        {"as stored", ytdBlock(2, 2, 1), 1, 2},
        {"the other byte order", ytdBlock(2, 2, 2), 2, 2},
        {"more claimed than held", ytdBlock(5, 1, 1), 1, 1},
        {"only the count's low byte", ytdBlock(0x101, 2, 1), 1, 1},
        {"shorter than a header", ytdBlock(1, 1, 1).left(15), 1, -1},
    };
    for (const auto& c : cases) {
        const std::optional<OtherPayItemYTD> list = ExportYTDList(c.bytes, c.order);
        // A count of -1 stands for no list at all, which differs from an empty one: the first
        // means the block is too short for its head.
        ASSERT_EQ(list.has_value(), c.count >= 0) << c.what;
        if (!list)
            continue;
        EXPECT_EQ(list->numElements, c.count) << c.what;
        EXPECT_EQ(list->recId, 3) << c.what;
        EXPECT_EQ(list->flag0 + list->flag1, 2) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(list->elements[0].payItem, 40) << c.what;
            EXPECT_EQ(balTypeToCDString(&list->elements[0].amounts1[0]), QStringLiteral("12.50$")) << c.what;
        }
    }

    QByteArray w2(20, 'w');
    // The size may be smaller than what is stored: 12 of the 20 bytes are taken, and the record
    // adds 4 of its own, 16 in all. The largest size accepted is the whole length, so 21 fails.
    LegacyStore32(reinterpret_cast<uint8_t*>(w2.data()), 12, 1);
    const std::optional<QByteArray> record = ExportW2Adjustment(w2, 1, 1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 4 + 12);
    LegacyStore32(reinterpret_cast<uint8_t*>(w2.data()), 21, 1);
    EXPECT_FALSE(ExportW2Adjustment(w2, 1, 1)) << "a size past the stored bytes";
    // Three bytes cannot hold the 32-bit size, so there is nothing to go by and no record results.
    EXPECT_FALSE(ExportW2Adjustment(w2.left(3), 1, 1));
}

} // namespace
