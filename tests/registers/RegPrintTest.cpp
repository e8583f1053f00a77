// Printing a register through the list printer: the lines within the dates, split lines and separators,
// dates given in the wrong order, the options dialog's defaults, and the printed file.

#include "RegGridSupport.h"
#include "transactions/TxListFixture.h"

#include "FormTestSupport.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "core/values/DateRanges.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/PrintEngineView.h"
#include "records/RecordIO.h"
#include "registers/RegObj.h"
#include "registers/RegPrint.h"
#include "store/Store.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace txntest;

namespace {

using regtest::NullBar;

// One printed line as the callback answered it.
struct Printed {
    int16_t special = 0;
    int16_t formatRef = 0;
    QStringList values;
};

class RegPrintTest : public CritTest {
protected:
    static void SetUpTestSuite() { CQ_Init(); }
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        RegRegisterBuiltIns(&firstDict);
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // A deposit, a check split over two accounts, and a plain check.
        transaction(2, DateType(1, 12, 113), {{1, 50000, 0, 0, 0, EmptyText(), 0, "opening"}, {5, -50000}});
        transaction(3, DateType(5, 12, 113),
                    {{1, -12000, 3, 0, 0, "1001", 0, "split check"},
                     {5, 7000, 0, 0, 0, EmptyText(), 0, "paper"},
                     {12, 5000, 0, 0, 0, EmptyText(), 0, "toner"}});
        transaction(3, DateType(20, 12, 113), {{1, -2500, 3, 0, 0, "1002", 0, "stamps"}, {5, 2500}});
        open();
    }
    void TearDown() override {
        if (reg)
            RegObjDestroy(reg.get());
        reg.reset();
        TxListTermMod();
        TxListFini();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        CritTest::TearDown();
    }

    // Stores a transaction as recording does; more than two lines make it a split transaction.
    void transaction(int16_t view, DateType date, const std::vector<LineShape>& lines) {
        std::vector<uint32_t> numbers;
        put(view, date, lines, &numbers);
        if (lines.size() <= 2)
            return;
        ASSERT_TRUE(store::BeginTransaction(*edit));
        for (uint32_t n : numbers) {
            Target t;
            ASSERT_TRUE(TargetForRecNum(*edit, n, t, true));
            t.isSplit = true;
            ASSERT_EQ(TargWrite(*edit, n, t, false), n);
        }
        ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    }

    void open() {
        reg = regtest::OpenCheckingRegister(&doc->connection(),
                                            [this](RegObj*, int16_t msg, FormWord, FormWord) -> FormWord {
                                                return msg == kRegMsgFieldDict ? firstDict : 0;
                                            });
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg->txList->count, 3u);
    }

    // Runs the callback as the list printer does, up to its end mark.
    std::vector<Printed> run(RegPrintInfo info) {
        info.reg = reg.get();
        std::vector<Printed> out;
        RegPrintProc(info, kPListMsgRestart, 0, nullptr);
        for (int32_t i = 0; i < 100; ++i) {
            PListItemAttr attr;
            const PListText text = RegPrintProc(info, kPListMsgLine, i, &attr);
            if (!text && attr.special == 0)
                break;
            out.push_back({attr.special, attr.formatRef, text ? PListSplit(*text) : QStringList()});
        }
        return out;
    }

    static RegPrintInfo dates(DateType from, DateType to, bool splits) {
        RegPrintInfo info;
        info.startDate = from;
        info.endDate = to;
        info.showSplits = splits;
        return info;
    }

    QTemporaryDir dir;
    int32_t firstDict = 0;
    std::unique_ptr<RegObj> reg;
};

TEST_F(RegPrintTest, LinesWithinTheDatesPrintInTheAccountLayout) {
    const auto printed = run(dates(DateType(1, 12, 113), DateType(10, 12, 113), false));
    ASSERT_EQ(printed.size(), 2u);
    for (const Printed& p : printed) {
        EXPECT_EQ(p.special, 0);
        EXPECT_EQ(p.formatRef, kRegPrintAccountLine);
        ASSERT_EQ(p.values.size(), 8);
    }
    EXPECT_EQ(printed[0].values[0], DateToNSString(DateType(1, 12, 113)));
    EXPECT_EQ(printed[0].values[4], "opening");
    EXPECT_EQ(printed[0].values[5], Money2NSString(Money(50000), 0));
    EXPECT_EQ(printed[1].values[1], "1001");
    EXPECT_EQ(printed[1].values[2], "N3");
    EXPECT_EQ(printed[1].values[5], Money2NSString(Money(-12000), 0)); // a payment out of the bank
}

TEST_F(RegPrintTest, SplitsFollowTheirLineAndEveryLineGetsASeparator) {
    const auto printed = run(dates(DateType(1, 12, 113), DateType(31, 12, 113), true));
    std::vector<std::pair<int16_t, int16_t>> shape;
    for (const Printed& p : printed)
        shape.emplace_back(p.special, p.formatRef);
    const std::vector<std::pair<int16_t, int16_t>> expected = {
        {0, 101}, {1, 0},                     // a two-line deposit: a separator, no split lines
        {0, 101}, {0, 103}, {0, 103}, {1, 0}, // the split check: its other lines, then a separator
        {0, 101}, {1, 0},
    };
    EXPECT_EQ(shape, expected);
    ASSERT_EQ(printed[3].values.size(), 4);
    EXPECT_EQ(printed[3].values[0], "");
    EXPECT_EQ(printed[3].values[1], "A5");
    EXPECT_EQ(printed[3].values[2], "paper");
    // The split line's amount as the register account sees it, negated: 70.00 of the 120.00 paid.
    EXPECT_EQ(printed[3].values[3], Money2NSString(Money(-7000), 0));
    EXPECT_EQ(printed[4].values[1], "A12");
}

TEST_F(RegPrintTest, LinesAllOutsideTheDatesPrintNothingToAFile) {
    const QString path = dir.filePath("outside.txt");
    const RegPrintInfo info = dates(DateType(1, 1, 114), DateType(31, 1, 114), true);
    EXPECT_TRUE(run(info).empty());
    // The register's title line heads the pages of a file, but with no line nothing is printed: the
    // engine says so and removes the empty file.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    EXPECT_FALSE(RegPrint(reg.get(), &info, PListDestination{PListDestKind::TextFile, path}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(RegPrintTest, DatesInTheWrongOrderAreSwapped) {
    const QString path = dir.filePath("swapped.txt");
    const RegPrintInfo info = dates(DateType(31, 12, 113), DateType(2, 12, 113), false);
    ASSERT_TRUE(RegPrint(reg.get(), &info, PListDestination{PListDestKind::TextFile, path}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("1001"));
    EXPECT_TRUE(text.contains("1002"));
    EXPECT_FALSE(text.contains("opening"));
    for (const char* title : {"Date", "Number", "Payee", "Account", "Memo", "Amount", "Clr", "Balance"})
        EXPECT_TRUE(text.contains(title)) << title;

    // The options dialog starts from January 1 to today without splits, and swaps what the user typed.
    RegPrintInfo options;
    options.showSplits = true;
    DateType shownStart, shownEnd;
    bool shownSplits = true;
    const bool ok = RegGetPrintInfo(&options, nullptr, [&](RegPrintInfo& o) {
        shownStart = o.startDate;
        shownEnd = o.endDate;
        shownSplits = o.showSplits;
        o.startDate = DateType(31, 12, 113);
        o.endDate = DateType(1, 12, 113);
        return 51;
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(shownEnd, GetSystemDate());
    EXPECT_EQ(shownStart, BeginningOfYear(GetSystemDate(), 0));
    EXPECT_FALSE(shownSplits);
    EXPECT_EQ(options.startDate, DateType(1, 12, 113));
    EXPECT_EQ(options.endDate, DateType(31, 12, 113));
    EXPECT_FALSE(RegGetPrintInfo(&options, nullptr, [](RegPrintInfo&) { return 2; }));
}

// A print host that sends printer jobs and files to the test's folder.
struct FileHost : PListPrintHost {
    QString printed, file;
    int fileAsked = 0;
    std::optional<PListDestination> chooseDestination(const QString&) override {
        return PListDestination{PListDestKind::TextFile, printed};
    }
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
    std::optional<QString> chooseTextFile(const QString&, const QString&) override {
        ++fileAsked;
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    }
};

TEST_F(RegPrintTest, TheRegisterCommandsAskTheOptionsThenPrint) {
    FileHost host;
    host.printed = dir.filePath("printer.txt");
    host.file = dir.filePath("file.txt");
    PListSetPrintHost(&host);
    const auto december = [](RegPrintInfo& o) {
        o.startDate = DateType(1, 12, 113);
        o.endDate = DateType(31, 12, 113);
        return 51;
    };
    EXPECT_TRUE(RegPrintCommand(reg.get(), kRegCmdPrint, nullptr, december));
    EXPECT_TRUE(QFile::exists(host.printed));
    EXPECT_TRUE(RegPrintCommand(reg.get(), kRegCmdPrintToFile, nullptr, december));
    EXPECT_EQ(host.fileAsked, 1);
    QFile f(host.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("1002"));

    // Cancelling the options prints nothing; without a mail program e-mail is not offered; other
    // commands are not these.
    QFile::remove(host.printed);
    EXPECT_TRUE(RegPrintCommand(reg.get(), kRegCmdPrint, nullptr, [](RegPrintInfo&) { return 52; }));
    EXPECT_FALSE(QFile::exists(host.printed));
    EXPECT_TRUE(RegPrintCommand(reg.get(), kRegCmdEmail, nullptr, december));
    EXPECT_FALSE(QFile::exists(host.printed));
    EXPECT_FALSE(RegPrintCommandEnabled(kRegCmdEmail));
    EXPECT_TRUE(RegPrintCommandEnabled(kRegCmdPrint));
    EXPECT_FALSE(RegPrintCommand(reg.get(), 110, nullptr, december));
    // With one, the register goes out as a PDF of its own.
    QString mailed;
    PrintEngineView::SetMailHandOff([&mailed](const QString& pdf) {
        mailed = pdf;
        return true;
    });
    EXPECT_TRUE(RegPrintCommandEnabled(kRegCmdEmail));
    EXPECT_TRUE(RegPrintCommand(reg.get(), kRegCmdEmail, nullptr, december));
    PrintEngineView::SetMailHandOff(nullptr);
    ASSERT_FALSE(mailed.isEmpty());
    EXPECT_TRUE(mailed.endsWith(QStringLiteral(".pdf")));
    EXPECT_GT(QFileInfo(mailed).size(), 0);
    QDir(QFileInfo(mailed).path()).removeRecursively();
    PListSetPrintHost(nullptr);
}

} // namespace

namespace {

// The options form built from its resource, with the program's form objects, takes the dialog's three
// binders in order and shows the bound dates.
TEST(RegPrintFormTest, TheOptionsFormTakesItsBinders) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    InitFormEngineOnce();
    InstallWindowGlueUI();
    InstallFormsUI();
    InstallQtFormViewers();
    InstallQtControlViewers();
    InstallEditFieldCreators();
    RegisterSimpleFormObjects();
    RegPrintInfo info;
    info.startDate = DateType(1, 1, 113);
    info.endDate = DateType(15, 12, 113);
    const FormWinProc proc = [](FormWinType*, int16_t, FormObj*, int16_t, FormWord, FormWord,
                                FormWord) -> FormWord { return 0; };
    FormWinType* form = FormWinCreate(nullptr, kRegPrintOptionsForm, proc, FormDataRef::of(&info), 0, nullptr,
                                      0, 0, &info, false, nullptr, RegPrintOptionsArgs());
    EXPECT_TRUE(alerts.shown.isEmpty());
    ASSERT_NE(form, nullptr);
    std::vector<int16_t> ids;
    for (const FormObjInfo& o : FormWinGetMgr(form)->state->objInfos())
        ids.push_back(o.formObj()->objID());
    EXPECT_EQ(ids, (std::vector<int16_t>{9404, 9401, 9405, 9402, 9403, 52, 51}));
    EXPECT_EQ(FormWinGetMgr(form)->defaultBtnID, 51);
    FormWinDestroy(form);
    QApplication::processEvents();
    for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
        SetFormObjCreator(kind, {});
    SetFormWindowHost(nullptr);
}

} // namespace
