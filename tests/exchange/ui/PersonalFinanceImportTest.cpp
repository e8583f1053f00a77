// A new company made from a personal-finance file through the program: the checks of the file, the
// password, the lists, the register transactions and the memorized ones, as sqlite3 reads the new file,
// and the failures that must leave no company behind and the file untouched.

#include "ExchangeFixture.h"

#include "exchange/PersonalFinanceCommand.h"
#include "exchange/PersonalFinanceSupport.h"
#include "exchange/support/PersonalFinanceBuilder.h"
#include "lists/kinds/EdListMTrans.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "transactions/engine/TransType.h"
#include "users/PasswordVerifier.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>

using namespace exchangetest;
using pfbuilder::Builder;
using pfbuilder::date;
using programtest::turn;

namespace {

class PersonalFinance : public ExchangeCompany {
protected:
    void SetUp() override {
        ExchangeCompany::SetUp();
        exchange::PFCommandHooks& h = exchange::pfCommandHooks();
        saved = h;
        h.preferencesFolder = [this] { return dir.filePath(QStringLiteral("prefs")); };
        h.freeSpace = [this](const QString&) { return freeBytes; };
        h.askPassword = [this](int) -> std::optional<QString> {
            ++prompts;
            if (passwords.isEmpty())
                return std::nullopt;
            return passwords.takeFirst();
        };
        h.chooseReceivables = nullptr;
        QDir().mkpath(dir.filePath(QStringLiteral("prefs")));
    }
    void TearDown() override {
        exchange::pfCommandHooks() = saved;
        ExchangeCompany::TearDown();
    }
    // Runs the command on the builder's package; answers whether the new company was made.
    bool convert(const Builder& b, const QString& name = QStringLiteral("Home")) {
        package = b.save(dir.path(), name);
        EXPECT_FALSE(package.isEmpty());
        before = digest(package);
        newFile = dir.filePath(name + QStringLiteral(" Company.tf2012"));
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) { return newFile; };
        exchange::pfCommandHooks().chooseFile = [this] { return package; };
        EXPECT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        exchange::CMConv();
        turn();
        // The chosen package is only ever read.
        EXPECT_EQ(digest(package), before);
        return exchange::PFLastResult().created;
    }
    static QByteArray digest(const QString& package) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        QDirIterator it(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                h.addData(f.readAll());
        }
        return h.result();
    }
    QString sqlite(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {newFile, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The sum of the account's lines in cents, as sqlite3 reads the file.
    int64_t stored(const QString& account) const {
        return sqlite(QStringLiteral(
                          "SELECT CAST(ROUND(COALESCE(SUM(t.ZAMOUNT), 0) * 100) AS INTEGER) FROM ZTARGS t "
                          "JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK WHERE a.ZNAME = '%1';")
                          .arg(account))
            .toLongLong();
    }
    bool shown(const QString& text) const {
        for (const AlertRequest& a : alerts.shown)
            if (a.message.contains(text) || a.informativeText.contains(text))
                return true;
        return false;
    }
    int shownCount(const QString& text) const {
        int n = 0;
        for (const AlertRequest& a : alerts.shown)
            n += a.message.contains(text) || a.informativeText.contains(text);
        return n;
    }
    void expectSoundFile() {
        EXPECT_EQ(sqlite(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                        "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
                  QString());
    }
    // A small household: two bank accounts, a card, income and expense categories, a class.
    static Builder household() {
        Builder b;
        b.account(0, "Checking", 101, 5001);
        b.account(0, "Savings");
        b.account(3, "Visa", 7, 9);
        const uint16_t salary = b.income("Salary");
        const uint16_t food = b.expense("Food");
        const uint16_t groceries = b.expense("Groceries", food);
        const uint16_t cls = b.addClass("Marketing", "Spring");
        b.tx("Checking", 250000, salary, "Employer", date(2026, 1, 2));
        b.tx("Checking", -4500, groceries, "Grocer", date(2026, 1, 5)).checkText = "1001";
        b.transfer("Savings", "Checking", 50000, date(2026, 1, 10));
        b.tx("Visa", -2599, food, "Cafe", date(2026, 1, 12));
        b.split("Checking", {{food, cls, 0, -1000}, {groceries, 0, 0, -2000}, {salary, 0, 0, 500}}, "Market",
                date(2026, 1, 20));
        b.budget({3, 1, salary, {100000, 100000}});
        b.budget({3, 1, food, {20000}});
        return b;
    }

    exchange::PFCommandHooks saved;
    QString package;
    QString newFile;
    QByteArray before;
    QStringList passwords;
    int prompts = 0;
    qint64 freeBytes = qint64(1) << 40;
};

TEST_F(PersonalFinance, AHouseholdBecomesACompanyWithTheFilesBalances) {
    const Builder b = household();
    ASSERT_TRUE(convert(b));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(exchange::PFLastResult().refused, 0);
    expectSoundFile();
    for (const char* account : {"Checking", "Savings", "Visa"})
        EXPECT_EQ(stored(QString::fromLatin1(account)), b.balance(account)) << account;
    // Income and expense categories became accounts of those types; the sub-category sits under its parent.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT a.ZTYPE FROM ZACCOUNTS a WHERE a.ZNAME = 'Salary';")),
              QStringLiteral("10"));
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT p.ZNAME FROM ZACCOUNTS a JOIN ZACCOUNTS p ON p.Z_PK = a.ZPARENTMO "
                              "WHERE a.ZNAME = 'Groceries';")),
        QStringLiteral("Food"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT a.ZTYPE FROM ZACCOUNTS a WHERE a.ZNAME = 'Visa';")),
              QStringLiteral("6"));
    // The class keeps its description after three spaces.
    EXPECT_GT(find(kClassesListID, QStringLiteral("Marketing   Spring")), 0);
    // The transfer is recorded once: one master holds both bank accounts.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT t.ZMASTERMO) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                                    "t.ZACCNTMO = a.Z_PK WHERE a.ZNAME = 'Savings';")),
              QStringLiteral("1"));
    // Check counters: the next number less one; the card keeps its own.
    const int16_t checking = find(kAccntsListID, QStringLiteral("Checking"));
    ASSERT_GT(checking, 0);
    EXPECT_EQ(entry<Accnt>(kAccntsListID, checking).lastHandDoc, QStringLiteral("100"));
    EXPECT_EQ(entry<Accnt>(kAccntsListID, checking).lastPrintDoc, QStringLiteral("5000"));
    EXPECT_EQ(entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Savings"))).lastHandDoc,
              QStringLiteral("0"));
    EXPECT_NE(entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Visa"))).lastHandDoc,
              QStringLiteral("6"));
    // The names came along as other names.
    EXPECT_GT(find(kNamesListID, QStringLiteral("Grocer"), 4), 0);
    // Budgets: the income one with its sign reversed.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZBUDGETS;")).toInt() > 0, true);
    // Classes are on; a fiscal and tax year from January.
    EXPECT_TRUE(PrefGetPref()->useClasses());
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 1);
    EXPECT_EQ(PrefGetPref()->stmtType(), 4);
    EXPECT_TRUE(PrefGetPref()->ownerPswd().isEmpty());
}

TEST_F(PersonalFinance, FilesTheImportRefusesLeaveNothing) {
    struct Case {
        const char* what;
        std::function<void(Builder&)> change;
        std::function<void(pfbuilder::Bytes&)> damage;
        const char* message;
        // The error handler's report, for a read that fails.
        const char* report = nullptr;
    };
    const Case cases[] = {
        {"a cut header",
         {},
         [](pfbuilder::Bytes& d) { d.resize(100); },
         "damaged or incomplete",
         "C=123, V=0"},
        {"too old", [](Builder& b) { b.version = 12261; }, {}, "too old to be converted"},
        {"too new", [](Builder& b) { b.version = 12265; }, {}, "newer than this program"},
        {"index marker", {}, [](pfbuilder::Bytes& d) { d[202 + 18 + 4] = 0; }, "index is damaged"},
        {"record count past the end",
         {},
         [](pfbuilder::Bytes& d) { pfbuilder::put16(d, 190, 60000); },
         "damaged or incomplete"},
        {"empty resource",
         [](Builder& b) {
             b.extraResources[{exchange::PFType("MCAT"), 150}] = {};
         },
         {},
         "damaged or incomplete"},
        {"header resource",
         [](Builder& b) {
             b.extraResources[{exchange::PFType("DHDR"), 128}] = {0, 0, 0, 0, 0, 1, 0, 0};
         },
         {},
         "damaged or incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Builder b = household();
        if (c.change)
            c.change(b);
        const QString name = QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        if (c.damage) {
            package = b.save(dir.path(), name);
            pfbuilder::Bytes d = b.dataFork();
            c.damage(d);
            ASSERT_TRUE(Builder::write(package + QStringLiteral("/Contents/Data File"), d));
            exchange::pfCommandHooks().chooseFile = [this] { return package; };
            newFile = dir.filePath(name + QStringLiteral(" Company.tf2012"));
            ASSERT_TRUE(QueryCloseSystem(false, false, false));
            alerts.shown.clear();
            exchange::CMConv();
            EXPECT_FALSE(exchange::PFLastResult().created);
        } else {
            alerts.shown.clear();
            EXPECT_FALSE(convert(b, name));
        }
        EXPECT_TRUE(shown(QString::fromLatin1(c.message)));
        EXPECT_EQ(shown(QStringLiteral("C=123,")), c.report != nullptr);
        if (c.report) {
            EXPECT_TRUE(shown(QString::fromLatin1(c.report)));
        }
        EXPECT_FALSE(QFile::exists(newFile));
        EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    }
}

TEST_F(PersonalFinance, WrongPasswordsAreAskedAgainAndTheOwnerGetsAVerifier) {
    Builder b = household();
    b.password = "Hedge";
    passwords = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("hedge")};
    ASSERT_TRUE(convert(b));
    EXPECT_EQ(prompts, 4);
    EXPECT_EQ(shownCount(QStringLiteral("not the personal-finance file's password")), 3);
    EXPECT_TRUE(exchange::PFLastResult().notices & exchange::kPFWrongPassword);
    EXPECT_TRUE(exchange::PFLastResult().message.contains(QStringLiteral("A wrong password was typed")));
    const QString verifier = PrefGetPref()->ownerPswd();
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("HEDGE"), verifier) ||
                PasswordVerifier::verify(QStringLiteral("hedge"), verifier));
    EXPECT_FALSE(verifier.contains(QStringLiteral("hedge"), Qt::CaseInsensitive));

    // Cancelling the password makes nothing.
    passwords.clear();
    EXPECT_FALSE(convert(b, QStringLiteral("Second")));
    EXPECT_FALSE(QFile::exists(newFile));
}

TEST_F(PersonalFinance, DecliningTheNewCompanyOrTheDiskSpaceQuestionMakesNothing) {
    const Builder b = household();
    package = b.save(dir.path(), QStringLiteral("Home"));
    exchange::pfCommandHooks().chooseFile = [this] { return package; };
    companyShellHooks().chooseNewCompanyFile = [](const QString&, const QString&, const QString&,
                                                  const QString&) { return QString(); };
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    exchange::CMConv();
    EXPECT_FALSE(exchange::PFLastResult().created);
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());

    freeBytes = 10;
    alerts.answer(1); // the introduction
    alerts.answer(2); // No to the disk space
    EXPECT_FALSE(convert(b));
    EXPECT_TRUE(shown(QStringLiteral("not be enough disk space")));
    EXPECT_FALSE(shown(QStringLiteral("could not be made")));
    EXPECT_FALSE(QFile::exists(newFile));
}

TEST_F(PersonalFinance, AFailureAtAnyStepLeavesNoCompany) {
    for (const char* step :
         {"accounts", "categories", "classes", "budgets", "transactions", "memorized", "links", "commit"}) {
        SCOPED_TRACE(step);
        Builder b = household();
        b.memorized({0, 0, 0, 1, 0, "", "Rent", "", {{b.expense("Rent"), 0, 0, -90000}}});
        exchange::pfCommandHooks().failAt = QString::fromLatin1(step);
        alerts.shown.clear();
        EXPECT_FALSE(convert(b, QString::fromLatin1(step)));
        EXPECT_TRUE(shown(QStringLiteral("could not be made from the personal-finance file")));
        EXPECT_FALSE(QFile::exists(newFile));
        EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    }
    exchange::pfCommandHooks().failAt.clear();
}

TEST_F(PersonalFinance, PreferencesComeFromTheProductsFileWhenThereIsOne) {
    // Without the file the defaults stay.
    ASSERT_TRUE(convert(household(), QStringLiteral("NoPrefs")));
    const bool warnOnEdit = PrefGetPref()->warnOnEdit();
    const bool autoDecimal = PrefGetPref()->autoDecimal();
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 1);
    // An 11-byte 'GOPT' leaves the automatic decimal point alone.
    const QString prefs = dir.filePath(QStringLiteral("prefs/Coinstead 2006 Preferences"));
    ASSERT_TRUE(Builder::savePreferences(prefs, {uint8_t(!warnOnEdit), 0, 1, 0, 1, 0, 0, 1, 0, 0, 1}, {0}));
    ASSERT_TRUE(convert(household(), QStringLiteral("Short")));
    EXPECT_EQ(PrefGetPref()->warnOnEdit(), !warnOnEdit);
    EXPECT_EQ(PrefGetPref()->autoDecimal(), autoDecimal);
    EXPECT_TRUE(PrefGetPref()->crIsTab());
    EXPECT_TRUE(PrefGetPref()->graphIn2D());
    // Twelve bytes carry it.
    ASSERT_TRUE(
        Builder::savePreferences(prefs, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(!autoDecimal), 0}, {1}));
    ASSERT_TRUE(convert(household(), QStringLiteral("Long")));
    EXPECT_EQ(PrefGetPref()->autoDecimal(), !autoDecimal);
    EXPECT_FALSE(PrefGetPref()->graphIn2D());
}

TEST_F(PersonalFinance, ListsKeepTheirShapeWithinTheProgramsLimits) {
    Builder b;
    b.emptySlot();
    b.account(0, "Checking", 0, 1);
    // Six levels of categories: the sixth is attached one higher.
    uint16_t parent = 0;
    for (const char* name : {"L1", "L2", "L3", "L4", "L5", "L6"})
        parent = b.expense(name, parent);
    // A sub-category before its parent lands under the equity account.
    const uint16_t late = b.expense("Late parent");
    const uint16_t early = b.expense("Early child", late);
    b.moveCategoryFirst(early);
    b.addClass(std::string(27, 'C'), "Spring");
    const uint16_t sales = b.income("Sales");
    const uint16_t rent = b.expense("Rent");
    b.budget({3, 1, sales, {10000}});
    b.budget({3, 1, rent, {5000}});
    b.budget({2, 1, rent, {1}});
    b.tx("Checking", -100, rent, "Landlord");
    ASSERT_TRUE(convert(b));
    expectSoundFile();
    const auto parentOf = [&](const char* name) {
        return sqlite(
            QStringLiteral("SELECT p.ZNAME FROM ZACCOUNTS a JOIN ZACCOUNTS p ON p.Z_PK = a.ZPARENTMO "
                           "WHERE a.ZNAME = '%1';")
                .arg(QString::fromLatin1(name)));
    };
    EXPECT_EQ(parentOf("L5"), QStringLiteral("L4"));
    EXPECT_EQ(parentOf("L6"), QStringLiteral("L4"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZSPECIAL || ' ' || ZTYPE FROM ZACCOUNTS WHERE ZNAME = '%1';")
                         .arg(parentOf("Early child"))),
              QStringLiteral("1 9"))
        << parentOf("Early child").toStdString();
    EXPECT_GT(find(kClassesListID, QString(27, QLatin1Char('C'))), 0);
    // The income budget with its sign reversed, the expense one as it is; the other kind left out.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT a.ZNAME || ' ' || b.ZJAN FROM ZBUDGETS b JOIN ZACCOUNTS a ON "
                                    "b.ZACCOUNT = a.ZRECNUM ORDER BY a.ZNAME;")),
              QStringLiteral("Rent 50.00$\nSales -100.00$"));
    EXPECT_TRUE(exchange::PFLastResult().notices & exchange::kPFBudgetKindSkipped);
    // With the first slot empty the check-counter step does nothing.
    const Accnt& checking = entry<Accnt>(kAccntsListID, find(kAccntsListID, QStringLiteral("Checking")));
    EXPECT_EQ(checking.lastPrintDoc, QString());
    EXPECT_EQ(stored(QStringLiteral("Checking")), b.balance("Checking"));
}

TEST_F(PersonalFinance, MemorizedGroupsAndScheduledTransactions) {
    Builder b;
    b.account(0, "Checking");
    const uint16_t rent = b.expense("Rent");
    const uint16_t power = b.expense("Power");
    const pfbuilder::MemTx& single = b.memorized({0, 0, 0, 1, 0, "", "Landlord", "", {{rent, 0, 0, -90000}}});
    const uint16_t singleNo = single.number;
    pfbuilder::MemTx a{0, 0, 0, 0, 0, "", "Grid", "", {{power, 0, 0, -5000}}};
    const uint16_t aNo = b.memorized(a).number;
    pfbuilder::MemTx bb{0, 0, 0, 0, 0, "", "Water", "", {{power, 0, 0, -2000}}};
    const uint16_t bNo = b.memorized(bb).number;
    // A split count the record cannot hold.
    pfbuilder::MemTx cut{
        0, 0, 0, 1, 0, "", "Cut", "", {{rent, 0, 0, -100}, {power, 0, 0, -200}, {power, 0, 0, -300}}};
    cut.lengthCut = 64;
    b.memorized(cut);
    b.group({"Monthly rent", 6, date(2026, 3, 1), 1, 0, {singleNo}});
    b.group({"Utilities", 0, 0, 0, 0, {aNo, bNo}});
    pfbuilder::Scheduled many{
        6, date(2090, 3, 5), 1000, 3, 5, 0, {0, 0, 0, 0, 0, "", "Insurer", "", {{rent, 0, 0, -1000}}}};
    pfbuilder::Scheduled few{
        6, date(2090, 3, 6), 999, 0, 6, 0, {0, 0, 0, 0, 0, "", "Gym", "", {{rent, 0, 0, -2000}}}};
    b.scheduled(many);
    b.scheduled(few);
    ASSERT_TRUE(convert(b));
    MemTransEdlist* list = gpMTransList();
    ASSERT_TRUE(list);
    const auto byName = [&](const char* name) -> const MTrans* {
        for (int16_t r = 1; r <= list->count; ++r) {
            const MTrans* m = static_cast<const MTrans*>(list->GetElement(r));
            if (m && !m->deleted && m->name == QLatin1String(name))
                return m;
        }
        return nullptr;
    };
    // The one-member group is a plain memorized transaction named like the group; its twin is skipped.
    const MTrans* rentGroup = byName("Monthly rent");
    ASSERT_TRUE(rentGroup);
    EXPECT_FALSE(rentGroup->isGroup);
    EXPECT_EQ(rentGroup->freq, kMTransFreqMonthly);
    EXPECT_FALSE(byName("Landlord"));
    // The group of two with frequency 0 and no automatic bit: not reminded, members under it.
    const MTrans* utilities = byName("Utilities");
    ASSERT_TRUE(utilities);
    EXPECT_TRUE(utilities->isGroup);
    EXPECT_EQ(utilities->enterType, kMTransDontRemind);
    ASSERT_TRUE(byName("Grid"));
    EXPECT_EQ(byName("Grid")->enterType, kMTransWithGroup);
    // Scheduled: 1000 remaining means no limit, 999 stays.
    ASSERT_TRUE(byName("Insurer") && byName("Gym"));
    EXPECT_EQ(byName("Insurer")->numLeft, kMTransNoLimit);
    EXPECT_EQ(byName("Gym")->numLeft, 999);
    EXPECT_EQ(byName("Gym")->enterType, kMTransAutomatic);
    // The record too short for its splits gives one line besides line 0; without a source category the
    // first bank account is the source.
    const MTrans* shortOne = byName("Cut");
    ASSERT_TRUE(shortOne);
    ASSERT_TRUE(shortOne->amount);
    EXPECT_EQ(std::abs(exchange::PFCents(shortOne->amount->bal())), 100);
    EXPECT_EQ(shortOne->sourceAccnt, find(kAccntsListID, QStringLiteral("Checking")));
}

TEST_F(PersonalFinance, NamesAndAccountsFindOrMakeAFreeName) {
    Name vendor(1);
    vendor.name = QStringLiteral("Harbour");
    ASSERT_GT(write(list(kNamesListID), 2, vendor), 0);
    Name other(3);
    other.name = QStringLiteral("Quay");
    const int16_t quay = write(list(kNamesListID), 4, other);
    ASSERT_GT(quay, 0);
    Name longVendor(1);
    longVendor.name = QString(40, QLatin1Char('L'));
    ASSERT_GT(write(list(kNamesListID), 2, longVendor), 0);
    ASSERT_GT(addAccount("Supplies", kAccntExpense), 0);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    {
        exchange::PFCompany company(c.get());
        // A vendor's name wanted as a customer: the customer of the name with its suffix.
        const int16_t harbour = company.UPutName(QStringLiteral(" Harbour "), 0, true);
        ASSERT_GT(harbour, 0);
        EXPECT_EQ(company.findName(QStringLiteral("Harbour_c"), 0), harbour);
        const Name* made = static_cast<const Name*>(list(kNamesListID)->GetElement(harbour, c.get()));
        EXPECT_EQ(made->addr[0], QStringLiteral("Harbour"));
        EXPECT_EQ(company.UPutName(QStringLiteral("Harbour"), 0, true), harbour);
        // An other name becomes the customer.
        EXPECT_EQ(company.UPutName(QStringLiteral("Quay"), 0, true), quay);
        EXPECT_EQ(company.nameType(quay), 0);
        // No room for the suffix.
        EXPECT_EQ(company.UPutName(QString(40, QLatin1Char('L')), 0, true), 0);
        EXPECT_EQ(company.UPutName(QString(), 0, true), 0);
        // Accounts: a name of another type gets a full stop, then two.
        const int16_t asset = company.UCreateAccnt(QStringLiteral("Supplies"), QString(), kAccntOtherAsset);
        EXPECT_EQ(company.accountName(asset), QStringLiteral("Supplies."));
        EXPECT_EQ(company.UCreateAccnt(QStringLiteral("Supplies"), QString(), kAccntOtherAsset), asset);
        const int16_t bank = company.UCreateAccnt(QStringLiteral("Supplies"), QString(), kAccntBank);
        EXPECT_EQ(company.accountName(bank), QStringLiteral("Supplies.."));
        EXPECT_EQ(company.UCreateAccnt(QString(31, QLatin1Char('S')), QString(), kAccntBank) > 0, true);
        EXPECT_EQ(company.UCreateAccnt(QString(31, QLatin1Char('S')), QString(), kAccntIncome), 0);
    }
    c->endTransaction(false); // nothing of it is kept
}

TEST_F(PersonalFinance, TheViewFollowsTheAccountsOfTheFirstTwoLines) {
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    {
        exchange::PFCompany company(c.get());
        const int16_t bank = company.UCreateAccnt(QStringLiteral("Bank"), QString(), kAccntBank);
        const int16_t bank2 = company.UCreateAccnt(QStringLiteral("Bank 2"), QString(), kAccntBank);
        const int16_t card = company.UCreateAccnt(QStringLiteral("Card"), QString(), kAccntCreditCard);
        const int16_t food = company.UCreateAccnt(QStringLiteral("Food"), QString(), kAccntExpense);
        struct Row {
            const char* what;
            int16_t line0, line1;
            int32_t amount0;
            int16_t view;
            int16_t firstAfter; // line 0's account after the choice
        };
        const Row rows[] = {
            {"bank to expense, money out", bank, food, -500, 3, bank},
            {"bank, zero", bank, food, 0, 3, bank},
            {"bank, money in", bank, food, 500, 2, bank},
            {"bank to bank", bank, bank2, -500, 26, bank},
            {"bank paying into the card", bank, card, 500, 1, card},
            {"expense against the bank", food, bank, 500, 3, bank},
            {"card charge", card, food, -500, 1, card},
            {"card refund", card, food, 500, 11, card},
            {"expense to expense", food, food, 500, 8, food},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            std::unique_ptr<TEditType> e = NewTEditType();
            ASSERT_TRUE(e->newT->SetTotTargets(1));
            e->newT->targs[0].accnt = r.line0;
            e->newT->targs[0].amount = exchange::UAmt2PeloraBal(r.amount0);
            e->newT->targs[1].accnt = r.line1;
            e->newT->targs[1].amount = exchange::UAmt2PeloraBal(-r.amount0);
            company.QSetView(*e, QString());
            EXPECT_EQ(e->view, r.view);
            EXPECT_EQ(e->newT->targs[0].accnt, r.firstAfter);
        }
        // Lines that do not balance get one more line to the equity account.
        std::unique_ptr<TEditType> e = NewTEditType();
        ASSERT_TRUE(e->newT->SetTotTargets(1));
        e->newT->targs[0].accnt = bank;
        e->newT->targs[0].amount = exchange::UAmt2PeloraBal(-700);
        e->newT->targs[1].accnt = food;
        e->newT->targs[1].amount = exchange::UAmt2PeloraBal(500);
        e->view = 3;
        ASSERT_TRUE(company.QFinalTouchUpTrans(*e));
        ASSERT_EQ(e->newT->lastTarg, 2);
        EXPECT_EQ(exchange::PFCents(e->newT->targs[2].amount), 200);
        EXPECT_EQ(company.accountSpecial(e->newT->targs[2].accnt), 1);
    }
    c->endTransaction(false); // nothing of it is kept
}

TEST_F(PersonalFinance, TransfersPairOnceAndMissingSidesAreCompensated) {
    Builder b;
    b.account(0, "Checking");
    b.account(0, "Savings");
    b.account(2, "Receivables");
    b.account(5, "Brokerage");
    const uint16_t checkingCat = b.acct("Checking").category;
    const uint16_t savingsCat = b.acct("Savings").category;
    const uint16_t food = b.expense("Food");
    const uint16_t fees = b.income("Fees");
    const uint16_t dividends = b.income("Dividends");
    // A category naming an account the file has no slot for.
    const uint16_t gone = b.category({0, 0, 3, "Old card", "", 9, 3, 0});
    // Two equal transfers of one day pair one to one.
    b.transfer("Checking", "Savings", 10000, date(2026, 2, 1));
    b.transfer("Checking", "Savings", 10000, date(2026, 2, 1));
    // A transfer whose other side is missing in the file.
    b.tx("Checking", -700, savingsCat, "Moved", date(2026, 2, 2)).inIndex = true;
    // A transfer to an account that was not imported.
    b.tx("Checking", -300, gone, "Card", date(2026, 2, 3));
    // Two splits to the same account and class, and the one record on the other side.
    b.split("Checking", {{savingsCat, 0, 0, -300}, {savingsCat, 0, 0, -200}, {food, 0, 0, -50}}, "Split",
            date(2026, 2, 4));
    b.tx("Savings", 500, checkingCat, "Split", date(2026, 2, 4));
    // A void check and an empty payee in a receivables register.
    b.tx("Checking", -100, food, "VOID Smith", date(2026, 2, 5)).memo = "lunch";
    b.tx("Receivables", 2500, fees, "", date(2026, 2, 6));
    // A dividend with only its income.
    pfbuilder::Tx dividend;
    dividend.acctType = 5;
    dividend.acctNum = b.acct("Brokerage").number;
    dividend.action = 5;
    dividend.incAmt = 1234;
    dividend.incCat = dividends;
    dividend.date = date(2026, 2, 7);
    b.raw(dividend);
    b.balanceChange("Brokerage", 1234);
    // Cash moved into the investment account by a transfer action, found on the bank's side.
    pfbuilder::Tx cashIn;
    cashIn.acctType = 5;
    cashIn.acctNum = b.acct("Brokerage").number;
    cashIn.action = 2;
    cashIn.xferAmt = 5000;
    cashIn.xferCat = checkingCat;
    cashIn.date = date(2026, 2, 8);
    b.raw(cashIn);
    b.balanceChange("Brokerage", 5000);
    b.tx("Checking", -5000, b.acct("Brokerage").category, "Broker", date(2026, 2, 8));
    exchange::pfCommandHooks().chooseReceivables =
        [](const std::vector<std::pair<int16_t, QString>>& assets) {
            std::vector<int16_t> chosen;
            for (const auto& [rec, name] : assets)
                if (name == QLatin1String("Receivables"))
                    chosen.push_back(rec);
            return chosen;
        };
    ASSERT_TRUE(convert(b));
    expectSoundFile();
    EXPECT_EQ(exchange::PFLastResult().refused, 0);
    for (const char* account : {"Checking", "Savings", "Receivables", "Brokerage"})
        EXPECT_EQ(stored(QString::fromLatin1(account)), b.balance(account)) << account;
    EXPECT_TRUE(exchange::PFLastResult().notices & exchange::kPFCompensated);
    // Each equal transfer once: two masters on Savings for them, one for the split, one pair for the
    // compensated one.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT t.ZMASTERMO) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                                    "t.ZACCNTMO = a.Z_PK WHERE a.ZNAME = 'Savings' AND t.ZAMOUNT = -100;")),
              QStringLiteral("2"));
    // The split's two lines to Savings took their own amounts from the one other side.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT GROUP_CONCAT(printf('%.2f', t.ZAMOUNT)) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                  "t.ZACCNTMO = a.Z_PK WHERE a.ZNAME = 'Savings' AND t.ZMEMO = '' AND "
                  "t.ZAMOUNT IN (3, 2) ORDER BY t.ZAMOUNT;")),
              QStringLiteral("3.00,2.00"));
    // The void check: the name without the word, the memo with it.
    const int16_t smith = find(kNamesListID, QStringLiteral("Smith"), 4);
    EXPECT_GT(smith, 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZMEMO = 'VOIDlunch';")),
              QStringLiteral("1"));
    // The receivables account took the type, and its invoice the imported customer.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZTYPE FROM ZACCOUNTS WHERE ZNAME = 'Receivables';")),
              QStringLiteral("1"));
    EXPECT_GT(find(kNamesListID, QStringLiteral("Imported Customer"), 1), 0);
    // The dividend: one master of two lines, the investment account and the income.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT COUNT(*) FROM ZTARGS WHERE ZMASTERMO IN (SELECT t.ZMASTERMO FROM "
                  "ZTARGS t JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK WHERE a.ZNAME = 'Dividends');")),
              QStringLiteral("2"));
    // The transfer to the account not imported went to the program's own income or expense account.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT a.ZSPECIAL FROM ZTARGS t JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK "
                              "WHERE t.ZAMOUNT = 3 AND t.ZMASTERMO IN (SELECT ZMASTERMO FROM ZTARGS WHERE "
                              "ZAMOUNT = -3 AND ZDOCUMENT = '');")),
        QStringLiteral("7"));
}

} // namespace
