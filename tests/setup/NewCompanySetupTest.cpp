// Creating and building a new company on real files in a temporary company folder: file names, the
// placeholder and temporary files, a failed creation; the build of accounts, lists and items checked
// with sqlite3 on the file, a second build after going back, every industry with every form, and a
// commit that fails.

#include "setup/NewCompanySetup.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/ListKindHooks.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/ListTextLimits.h"
#include "setup/NewCompanyDocuments.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace setup;

// Handling an event can defer work, and deferred work can post new events, so a single round may
// leave something pending. Five rounds follow such chains a few steps while keeping the wait
// bounded.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// The rows sqlite3 prints for the query, one text per row (columns joined by "|").
QStringList query(const QString& path, const QString& sql) {
    // A separate process reads the file, so the tests see what was really committed and not the
    // program's objects in memory. The arguments go as a list without a shell, so the SQL needs no
    // extra quoting.
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, sql});
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The output "1|1\n2|0\n" splits into "1|1", "2|0" and an empty text, which is removed. A row
    // that prints as nothing, such as a single null column, is lost in the same way, so queries
    // that care ask for IS NULL.
    QStringList rows = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    rows.removeAll(QString());
    return rows;
}

// The lists' display orders the program keeps in its settings folder: left by one company, they are read
// and written again at every later open, so each pass starts without them.
void forgetListOrders() {
    // The result of remove is ignored, since there may be no such file yet.
    QFile::remove(QDir(UserDefaults::standardUserDefaults().settingsFolder())
                      .filePath(QStringLiteral("com.norvane.Tallyfold.ListOrder.ini")));
}

// The texts of the file longer than the limit their list keeps them to (and Verify Data reports), each as
// "table.column: text"; every table and column of the limits must be in the file.
QStringList textsOverTheirLimits(const QString& path) {
    using namespace listlimits;
    struct Limit {
        const char* table;
        const char* column;
        int limit;
    } limits[] = {
        {"ZACCOUNTS", "ZNAME", kAccountName},
        {"ZACCOUNTS", "ZNUMBER", kAccountNumber},
        {"ZACCOUNTS", "ZBANKNUM", kAccountBankNumber},
        {"ZACCOUNTS", "ZDESC", kAccountDesc},
        {"ZNAMES", "ZNAME", kName},
        {"ZNAMES", "ZFIRST", kNameFirst},
        {"ZNAMES", "ZMI", kNameMiddle},
        {"ZNAMES", "ZLAST", kNameLast},
        {"ZNAMES", "ZINITIALS", kNameInitials},
        {"ZNAMES", "ZADDR0", kNameAddressLine},
        {"ZNAMES", "ZADDR1", kNameAddressLine},
        {"ZNAMES", "ZTEL1", kNamePhone},
        {"ZNAMES", "ZCONTACT1", kNameContact},
        {"ZNAMES", "ZTAXID", kNameTaxID},
        {"ZITEMS", "ZNAME", kItemName},
        {"ZITEMS", "ZDESC", kItemDesc},
        {"ZITEMS", "ZTAXDISTRICT", kItemTaxDistrict},
        {"ZPAYITEMS", "ZNAME", kPayItemName},
        {"ZCUSTOMERTYPES", "ZNAME", kTreeName},
        {"ZCLASSES", "ZNAME", kTreeName},
    };
    QStringList sql;
    // The first entry gives SELECT 'ZACCOUNTS.ZNAME: ' || ZNAME FROM ZACCOUNTS WHERE length(ZNAME)
    // > the limit. A null text has a null length and is not reported. A table or column the file
    // lacks makes sqlite3 exit with an error, which fails the check in query.
    for (const Limit& l : limits)
        sql << QStringLiteral("SELECT '%1.%2: ' || %2 FROM %1 WHERE length(%2) > %3")
                   .arg(QLatin1String(l.table), QLatin1String(l.column))
                   .arg(l.limit);
    return query(path, sql.join(QStringLiteral(" UNION ALL ")));
}

// The table may be a whole join, as it is pasted after FROM, and the default condition 1 counts
// all rows. A query that gave no row returns -1, so a failure is not mistaken for an empty table.
int count(const QString& path, const QString& table, const QString& where = QStringLiteral("1")) {
    const QStringList rows =
        query(path, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
    return rows.isEmpty() ? -1 : rows.front().toInt();
}

// Gives each test its own settings, documents folder and company folder below one temporary
// directory. Much of what it sets is static and outlives the test, so TearDown has to undo it.
class NewCompanySetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Comes before the preferences and the folders are set up, so that they work with the
        // temporary settings file rather than the user's own.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        documents = dir.filePath(QStringLiteral("Documents"));
        TFCompanyFiles::setDocumentsFolder(documents);
        folder = TFCompanyFiles::tallyfoldDir();
        RegisterCompanyOpenClose(delegate);
        // The company's lists are made when it opens: new entries take their numbers from them.
        EdListInitMod();
        forgetListOrders();
    }
    void TearDown() override {
        // The hook is static: left in place, it would make the commits of later tests fail too.
        NewCompanySetupController::failCommitForTesting() = {};
        // Several tests have closed their company already or never opened one, so the document is
        // tested first.
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystem(true, true, false);
        // Runs what closing left pending while the folders and settings it may need are still the
        // test's own.
        settle();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
        EdListForgetMakers();
        forgetListOrders();
    }

    // The answers of the identity page.
    void answer(const QString& name, int16_t form) {
        // The legal name is derived once: "Acme" gives "Acme LLC". A test that later changes the
        // company name alone keeps this legal name, and can so tell that the answers were carried
        // over.
        Prefs* prefs = PrefGetPref();
        prefs->setCompanyName(name);
        prefs->setLegalName(name + QStringLiteral(" LLC"));
        prefs->setIncomeTaxForm(form);
        SetCompanyAddressText(*prefs, QStringLiteral("1 Main Street\nSpringfield"));
    }
    // Creates the company and builds it for the industry; the file is closed again.
    QString build(NewCompanySetupController& c, const QString& industry, int16_t form, bool close = true) {
        // The order matters: the answers come first because the file is named after the company,
        // the documents are loaded before an industry is picked from them, and the file must exist
        // before saveTab2 builds into it.
        answer(QStringLiteral("Acme"), form);
        c.loadDocuments();
        QString error;
        EXPECT_TRUE(c.createNewCompany(&error)) << error.toStdString();
        c.pickIndustry(industry);
        EXPECT_TRUE(c.saveTab2(&error)) << error.toStdString();
        settle();
        const QString path = c.newFileURL;
        if (close) {
            // Tests that look only at the finished file close it here; with close false the
            // company stays open, so that saveTab2 can be run again on it.
            EXPECT_TRUE(QueryCloseSystem(true, true, false));
            settle();
        }
        return path;
    }
    // The one-byte file is no company; it just occupies a name in the company folder.
    void touch(const QString& name) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Declared first and so destroyed last, after the members that may still refer to files in it.
    QTemporaryDir dir;
    QString documents;
    QString folder;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    TFAppDelegate delegate;
};

TEST(NewCompanyNamesTest, TheFileNameIsCleanShortAndNeverEmpty) {
    struct Row {
        const char* what;
        QString name;
        QString base;
    } rows[] = {
        {"plain", QStringLiteral("Acme Plumbing"), QStringLiteral("Acme Plumbing")},
        {"path characters", QStringLiteral("../a/b"), QStringLiteral("-a-b")},
        {"empty", QString(), QStringLiteral("Temp")},
        {"only dots and spaces", QStringLiteral(" .. "), QStringLiteral("Temp")},
    };
    // In "../a/b" the leading dots go and each slash becomes a hyphen, which leaves "-a-b" and no
    // way out of the folder. A name of which nothing remains becomes "Temp".
    for (const Row& row : rows)
        EXPECT_EQ(CompanyFileBaseName(row.name), row.base) << row.what;
    // 150 characters of two bytes make 300 bytes. The limit is 200 bytes of UTF-8, so 100
    // characters stay and none is split in the middle.
    const QString longName = QString(150, QChar(0x00e9)); // two bytes each
    const QString cut = CompanyFileBaseName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_EQ(cut, QString(100, QChar(0x00e9)));
    // Index and code convert back and forth without loss. A code that is not in the table gives
    // index 0.
    EXPECT_EQ(TaxFormIndexForCode(TaxFormCodeForIndex(7)), 7);
    EXPECT_EQ(TaxFormIndexForCode(42), 0);
}

TEST(NewCompanyFieldsTest, FederalIDsAndAddressLines) {
    // An empty ID is accepted, as are nine digits plain or with hyphens in either of the two usual
    // places.
    for (const char* good : {"", "123456789", "123-45-6789", "12-3456789"})
        EXPECT_TRUE(FederalIDIsValid(QString::fromLatin1(good))) << good;
    // The last one has nine good digits and a newline: a pattern that ends in $ would let it
    // through, so the whole text has to match.
    for (const char* bad : {"12345678", "1234-56789", "x123456789", "123456789\n"})
        EXPECT_FALSE(FederalIDIsValid(QString::fromLatin1(bad))) << bad;
    Prefs lf;
    Prefs cr;
    SetCompanyAddressText(lf, QStringLiteral("a\nb\nc\nd\ne\nsixth"));
    SetCompanyAddressText(cr, QStringLiteral("a\rb\rc\rd\re\rsixth"));
    // Line feeds and carriage returns must split alike. Of the six lines five are kept and "sixth"
    // is dropped; reading the address back joins the lines with carriage returns.
    for (int line = 0; line < Prefs::kAddrLineCount; ++line)
        EXPECT_EQ(lf.addrLine(line), cr.addrLine(line));
    EXPECT_EQ(CompanyAddressText(lf), QStringLiteral("a\rb\rc\rd\re"));
}

TEST_F(NewCompanySetupTest, FreeNamesTempFilesAndAnotherPass) {
    // With Acme and Acme1 taken, the first free name is Acme2, which is expected below.
    touch(QStringLiteral("Acme.tf2012"));
    touch(QStringLiteral("Acme1.tf2012"));
    NewCompanySetupController c;
    // The placeholder of an interview started without a company.
    PrefsDefaultAll();
    // An empty company name leads to the file name Temp, by the same rule as in the name test
    // above.
    PrefGetPref()->setCompanyName(QString());
    QString error;
    ASSERT_TRUE(c.createNewCompany(&error)) << error.toStdString();
    // Set by the test itself, as it called createNewCompany directly; saveTab1 is then expected to
    // put a file with the real name in the placeholder's place.
    c.createdNewFile = true;
    const QString placeholder = c.newFileURL;
    EXPECT_EQ(QFileInfo(placeholder).fileName(), QStringLiteral("Temp.tf2012"));

    answer(QStringLiteral("Acme"), 3);
    ASSERT_TRUE(c.saveTab1(&error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(c.newFileURL).fileName(), QStringLiteral("Acme2.tf2012"));
    EXPECT_FALSE(QFileInfo::exists(placeholder));
    // The answers were given while the placeholder was open, so they must have been carried into
    // the new company.
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme"));

    // Back to the identity page and forward again: the first file goes, the answers come along.
    const QString first = c.newFileURL;
    // Changes the name alone. The checks on legal name, form and address below then show that the
    // other answers moved from the first file to the second.
    PrefGetPref()->setCompanyName(QStringLiteral("Acme Plumbing"));
    ASSERT_TRUE(c.saveTab1(&error)) << error.toStdString();
    settle();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(QFileInfo(c.newFileURL).fileName(), QStringLiteral("Acme Plumbing.tf2012"));
    EXPECT_EQ(PrefGetPref()->legalName(), QStringLiteral("Acme LLC"));
    EXPECT_EQ(PrefGetPref()->incomeTaxForm(), 3);
    EXPECT_EQ(PrefGetPref()->addrLine(1), QStringLiteral("Springfield"));
    EXPECT_FALSE(RecentCompanyFiles().contains(first));

    // Cancelling removes the file, and no Temp file is left.
    c.windowWillClose(false);
    // Deferred work has to run before the folder is looked at.
    settle();
    EXPECT_FALSE(QFileInfo::exists(c.newFileURL));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Temp*")}), QStringList());
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
}

TEST_F(NewCompanySetupTest, ACreationWithoutAFolderFails) {
    QFile blocker(QDir(documents).filePath(QStringLiteral("Tallyfold")));
    // The folder has to go before a plain file can be created under its name. With that file in
    // the way the company folder cannot be made again, so creating the company must fail.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    NewCompanySetupController c;
    answer(QStringLiteral("Acme"), 3);
    QString error;
    EXPECT_FALSE(c.createNewCompany(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
}

TEST_F(NewCompanySetupTest, TheBuildMakesTheChartListsAndItemsOnce) {
    NewCompanySetupController c;
    // Left open for the second pass at the end. The queries in between still work, as they read
    // what has been committed to the file.
    const QString path = build(c, QStringLiteral("Construction contractor"), 3, false);
    // Every core account with its number; a core sub-account under its parent, an optional one absent.
    EXPECT_EQ(
        query(path,
              "SELECT ZNUMBER, ZTYPE, ZDESC FROM ZACCOUNTS WHERE ZNAME = 'Vehicles' AND ZTFDELETED = 0"),
        QStringList({"1500|3|Trucks and vans"}));
    // ZPARENTMO holds the parent's Z_PK, so joining the table to itself checks the link as well as
    // the name and the level.
    EXPECT_EQ(count(path, "ZACCOUNTS a JOIN ZACCOUNTS p ON a.ZPARENTMO = p.Z_PK",
                    "a.ZNAME = 'Labor Income' AND p.ZNAME = 'Construction Income' AND a.ZSUBLEVEL = 1"),
              1);
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZNAME IN ('Subcontracted Work Income', 'Payroll Checking')"), 0);
    // Tax lines of the sole proprietor's form; special kinds once each; the owner's equity.
    EXPECT_EQ(query(path, "SELECT ZTAXLINEID FROM ZACCOUNTS WHERE ZNAME = 'Fuel'"), QStringList({"1005"}));
    // Exactly one of each: a missing special account fails this as much as a doubled one.
    for (int kind : {1, 8, 11, 12})
        EXPECT_EQ(count(path, "ZACCOUNTS", QStringLiteral("ZSPECIAL = %1").arg(kind)), 1) << kind;
    // The expected row depends on the file: without an account named Retained Earnings the owner's
    // equity holds this kind with number 3000; otherwise Retained Earnings holds it, with an empty
    // number, hence the bare "|" at the end.
    EXPECT_EQ(query(path, "SELECT ZNAME, ZNUMBER FROM ZACCOUNTS WHERE ZSPECIAL = 8"),
              count(path, "ZACCOUNTS", "ZNAME = 'Retained Earnings'") == 0
                  ? QStringList({"Owners Equity|3000"})
                  : QStringList({"Retained Earnings|"}));
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZNAME = 'Owners Draw'"), 1);
    // The base lists and the industry's own payment method.
    EXPECT_EQ(count(path, "ZPAYMENTTERMS"), 5);
    // The columns are due days, discount percent and discount days, so "2% 10 Net 30" reads
    // 30|2|10.
    EXPECT_EQ(
        query(path, "SELECT ZDUEDAYS, ZDISCPERC, ZDISCDAYS FROM ZPAYMENTTERMS WHERE ZNAME = '2% 10 Net 30'"),
        QStringList({"30|2|10"}));
    // Five from the base file and one of the industry's own make six.
    EXPECT_EQ(count(path, "ZPAYMETHODS"), 6);
    EXPECT_EQ(count(path, "ZSHIPTYPES"), 5);
    EXPECT_EQ(count(path, "ZCUSTOMERTYPES"), 4);
    EXPECT_EQ(query(path, "SELECT ZRECNUM, ZISTAXABLE FROM ZSALESTAXCODES ORDER BY ZRECNUM"),
              QStringList({"1|1", "2|0"}));
    // Items with their posting accounts; the group without an account; a sub-item without one left out.
    EXPECT_EQ(query(path, "SELECT a.ZNAME FROM ZITEMS i JOIN ZACCOUNTS a ON i.ZPOSTACCNTMO = a.Z_PK "
                          "WHERE i.ZNAME = 'Change Order'"),
              QStringList({"Change Order Income"}));
    // The second column is the result of IS NULL, so 1 means that the group has no posting
    // account.
    EXPECT_EQ(query(path, "SELECT ZTYPE, ZPOSTACCNTMO IS NULL FROM ZITEMS WHERE ZNAME = 'Kitchen Remodel'"),
              QStringList({"7|1"}));
    EXPECT_EQ(count(path, "ZITEMS i JOIN ZITEMS p ON i.ZPARENTMO = p.Z_PK", "p.ZNAME = 'Kitchen Remodel'"),
              2);
    EXPECT_EQ(count(path, "ZITEMS", "ZNAME IN ('Disposal Fee', 'Permit Fee')"), 0);
    // Sales tax, estimates, progress invoicing and time tracking on for this industry.
    const Prefs* prefs = PrefGetPref();
    EXPECT_TRUE(prefs->salesTaxEnabled() && prefs->isEstimatingActive() && prefs->isProgressInvoiceActive() &&
                prefs->isTimeTrackingActive());

    // Back from the sales-tax page and forward: only chosen accounts that are missing are added.
    const int accounts = count(path, "ZACCOUNTS");
    // Counted before the second pass, which has to leave the items as they are and add a single
    // account.
    const int items = count(path, "ZITEMS");
    // Puts the controller in the state it has after the user went back from a later page.
    c.didExitAdvanced = true;
    // Searches the controller's own rows, not a copy, so ticking the row found changes what the
    // next saveTab2 builds.
    auto unticked = std::find_if(c.accountRows().begin(), c.accountRows().end(),
                                 [](const NewCompanyAccount& row) { return !row.selected; });
    // The iterator is dereferenced next, which would be undefined at the end of the rows.
    ASSERT_NE(unticked, c.accountRows().end());
    unticked->selected = true; // one more, not yet made
    QString error;
    ASSERT_TRUE(c.saveTab2(&error)) << error.toStdString();
    settle();
    // The rows ticked in the first pass are still ticked, so a rise of exactly one shows that
    // existing accounts are recognised and not made again.
    EXPECT_EQ(count(path, "ZACCOUNTS"), accounts + 1);
    EXPECT_EQ(count(path, "ZITEMS"), items);
    EXPECT_EQ(count(path, "ZPAYMENTTERMS"), 5);
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZNAME = 'Owners Draw'"), 1);
}

TEST_F(NewCompanySetupTest, ExistingAccountsFormsWithoutLinesAndIndustriesWithoutSettings) {
    NewCompanySetupController c;
    // For this form no account may get a tax line, which the count of nonzero ZTAXLINEID below
    // confirms.
    answer(QStringLiteral("Acme"), 9990);
    c.loadDocuments();
    QString error;
    ASSERT_TRUE(c.createNewCompany(&error)) << error.toStdString();
    // An account of a starter account's name and type is there already.
    {
        // The inner scope releases the connection before the build opens its own work on the file.
        const auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
        quint32 recNum = 0;
        quint32 delCount = 0;
        // The number is drawn from the store rather than made up, so it does not clash with the
        // accounts that creating the company made.
        ASSERT_TRUE(store::TFCoreDataAccessHelper::getRecNum(&recNum, &delCount, QStringLiteral("accounts")));
        const store::ObjectPtr account =
            connection->managedObjectContext()->insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", qint64(recNum));
        account->setValue(u"name", QStringLiteral("Office Equipment"));
        account->setValue(u"type", 3);
        // The returned error being unset means that the transaction ended well; without this check
        // the test could go on without the account it is about.
        ASSERT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, true).isSet());
    }
    c.pickIndustry(QStringLiteral("Professional services"));
    // Cleared after pickIndustry, so that picking cannot fill it again. The build then has to cope
    // with a null pointer and leave the optional features off.
    c.curIndustryPrefs = nullptr; // an industry without default settings
    ASSERT_TRUE(c.saveTab2(&error)) << error.toStdString();
    settle();
    const QString path = c.newFileURL;
    // The existing account is taken as it is: no second one of that name appears, while other
    // starter accounts such as Consulting Income are still made.
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZNAME = 'Office Equipment'"), 1);
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZNAME IN ('Equipment Cost', 'Accumulated Depreciation')"), 0);
    EXPECT_GT(count(path, "ZACCOUNTS", "ZNAME = 'Consulting Income'"), 0);
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZTAXLINEID != 0"), 0);
    const Prefs* prefs = PrefGetPref();
    EXPECT_FALSE(prefs->salesTaxEnabled() || prefs->isEstimatingActive() ||
                 prefs->isProgressInvoiceActive() || prefs->isTimeTrackingActive());
}

TEST_F(NewCompanySetupTest, RetailTurnsOnlySalesTaxOnAndCorporationsRenumberRetainedEarnings) {
    NewCompanySetupController c;
    const QString path = build(c, QStringLiteral("Retail shop"), 1000);
    // For this form the special account keeps its name and takes number and description from the
    // starter data, where the sole proprietor's test expects Owners Equity with 3000. The count
    // below shows that it was changed in place and not joined by a second one.
    EXPECT_EQ(query(path, "SELECT ZNAME, ZNUMBER, ZDESC FROM ZACCOUNTS WHERE ZSPECIAL = 8"),
              QStringList({"Retained Earnings|3900|Earnings kept in the company"}));
    EXPECT_EQ(count(path, "ZACCOUNTS", "ZNAME = 'Retained Earnings'"), 1);
    EXPECT_EQ(query(path, "SELECT ZTAXLINEID FROM ZACCOUNTS WHERE ZNAME = 'Merchandise Sales'"),
              QStringList({"2001"}));
    const Prefs* prefs = PrefGetPref();
    EXPECT_TRUE(prefs->salesTaxEnabled());
    EXPECT_FALSE(prefs->isEstimatingActive() || prefs->isProgressInvoiceActive() ||
                 prefs->isTimeTrackingActive());
}

TEST_F(NewCompanySetupTest, EveryIndustryWithEveryFormHasOneAccountPerKindUniqueNamesAndTextsInTheirLimits) {
    // Used for the industry names alone. Each build gets a controller of its own, so no state
    // passes from one combination to the next.
    NewCompanySetupController probe;
    probe.loadDocuments();
    for (const QString& industry : probe.industryNames())
        for (int index = 1; index < kTaxFormCount; ++index) {
            SCOPED_TRACE((industry + QStringLiteral(" form ") + QString::number(TaxFormCodeForIndex(index)))
                             .toStdString());
            NewCompanySetupController c;
            const QString path = build(c, industry, TaxFormCodeForIndex(index));
            // Returns the kinds held by more than one account, so an empty result is a pass.
            // Deleted accounts do not count.
            EXPECT_EQ(query(path, "SELECT ZSPECIAL FROM ZACCOUNTS WHERE ZSPECIAL != 0 AND ZTFDELETED = 0 "
                                  "GROUP BY ZSPECIAL HAVING count(*) > 1"),
                      QStringList());
            // A name may repeat under different parents but not under the same one. ifnull puts
            // the top-level accounts, which have no parent, together in group 0.
            EXPECT_EQ(query(path, "SELECT ZNAME FROM ZACCOUNTS WHERE ZTFDELETED = 0 "
                                  "GROUP BY ZNAME, ifnull(ZPARENTMO, 0) HAVING count(*) > 1"),
                      QStringList());
            // Every entry the build made, special accounts included, has a record number of its own.
            QStringList duplicates;
            // Deleted rows are included here, as they too hold a number. A number below 1 is
            // reported even if it occurs once, and each row starts with its table's name so that a
            // failure says where to look.
            for (const char* table : {"ZACCOUNTS", "ZITEMS", "ZPAYMENTTERMS", "ZPAYMETHODS"})
                duplicates << QStringLiteral("SELECT '%1', ZRECNUM FROM %1 GROUP BY ZRECNUM "
                                             "HAVING count(*) > 1 OR ZRECNUM < 1")
                                  .arg(QLatin1String(table));
            EXPECT_EQ(query(path, duplicates.join(QStringLiteral(" UNION ALL "))), QStringList());
            // What the interview writes passes Verify Data's length checks.
            const QStringList over = textsOverTheirLimits(path);
            EXPECT_TRUE(over.isEmpty()) << over.join(u'\n').toStdString();
            // Every pass names its company Acme, so a file left behind would push the next one to
            // another name and fill the folder.
            QFile::remove(path);
            forgetListOrders();
        }
}

TEST_F(NewCompanySetupTest, AnIndustryWithoutStarterFileOffersNoAccountsAndStillBuilds) {
    QTemporaryDir documents;
    // All the documents but Interview.adr are the shipped ones, so the odd industry below is the
    // single difference.
    for (const char* name : {"interviewFilesMapping.xml", "starterFilesMapping.xml",
                             "busTypeFilesMapping.xml", "StarterFiles.adr", "BusType.adr"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(":/bundle/") + QLatin1String(name),
                                documents.filePath(QLatin1String(name))));
    QFile interview(documents.filePath(QStringLiteral("Interview.adr")));
    ASSERT_TRUE(interview.open(QIODevice::WriteOnly));
    // The industry is well-formed, but its chart name matches no starter file.
    interview.write(
        R"(<AppDef><Industries><Industry name="Odd"><Chart name="NoSuchChart"/></Industry></Industries></AppDef>)");
    interview.close();
    NewCompanyXMLImportController::defaultController().setDocumentFolder(documents.path());
    NewCompanySetupController c;
    answer(QStringLiteral("Acme"), 3);
    c.loadDocuments();
    // Put back right after loading and before the next ASSERT, which could leave the test early
    // with the shared controller still on the temporary folder. The controller c has read its
    // documents by then.
    NewCompanyXMLImportController::defaultController().setDocumentFolder({});
    ASSERT_EQ(c.industryNames(), QStringList({"Odd"}));
    QString error;
    ASSERT_TRUE(c.createNewCompany(&error)) << error.toStdString();
    c.pickIndustry(QStringLiteral("Odd"));
    EXPECT_TRUE(c.accountRows().empty());
    // No starter file was found, so the pointer is null, and saveTab2 must not rely on it.
    EXPECT_FALSE(c.currentIndustry);
    ASSERT_TRUE(c.saveTab2(&error)) << error.toStdString();
    settle();
    EXPECT_EQ(count(c.newFileURL, "ZPAYMENTTERMS"), 0);
    // Owners Draw is made even so, which shows that it does not depend on the industry's chart;
    // the payment terms do, and stay at none.
    EXPECT_EQ(count(c.newFileURL, "ZACCOUNTS", "ZNAME = 'Owners Draw'"), 1);
}

TEST_F(NewCompanySetupTest, AFailedCommitLeavesTheFileWithoutTheBuild) {
    NewCompanySetupController c;
    answer(QStringLiteral("Acme"), 3);
    c.loadDocuments();
    QString error;
    ASSERT_TRUE(c.createNewCompany(&error));
    c.pickIndustry(QStringLiteral("Retail shop"));
    const QString path = c.newFileURL;
    // Creating the company may already have made accounts, so the comparison is with this number
    // and not with zero.
    const int accounts = count(path, "ZACCOUNTS");
    // Returning true makes the commit fail. The hook stays set until TearDown clears it.
    NewCompanySetupController::failCommitForTesting() = [] { return true; };
    EXPECT_FALSE(c.saveTab2(&error));
    EXPECT_FALSE(error.isEmpty());
    settle();
    // Accounts, terms and items are checked separately, because the build writes to all of these
    // tables and a failed commit must leave none of it behind.
    EXPECT_EQ(count(path, "ZACCOUNTS"), accounts);
    EXPECT_EQ(count(path, "ZPAYMENTTERMS"), 0);
    EXPECT_EQ(count(path, "ZITEMS", "ZNAME = 'Merchandise'"), 0);
}

TEST_F(NewCompanySetupTest, WithoutTheCompanysListsNoNumberIsGuessedAndNothingIsWritten) {
    // Undoes what SetUp registered. It has to happen before the company is created, because the
    // lists are made when the company opens.
    EdListForgetMakers();
    NewCompanySetupController c;
    answer(QStringLiteral("Acme"), 3);
    c.loadDocuments();
    QString error;
    // Creating the file still works without the lists; it is the build that needs new record
    // numbers and has to refuse.
    ASSERT_TRUE(c.createNewCompany(&error)) << error.toStdString();
    c.pickIndustry(QStringLiteral("Retail shop"));
    const int accounts = count(c.newFileURL, "ZACCOUNTS");
    EXPECT_FALSE(c.saveTab2(&error));
    // The message is checked as well, so that a failure for some other reason does not pass for
    // this one.
    EXPECT_TRUE(error.contains(QStringLiteral("No record number"))) << error.toStdString();
    settle();
    EXPECT_EQ(count(c.newFileURL, "ZACCOUNTS"), accounts);
    EXPECT_EQ(count(c.newFileURL, "ZPAYMENTTERMS"), 0);
}

} // namespace
