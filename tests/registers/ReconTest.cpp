// Reconciling the bank account of a company file: the totals follow stored marks, starting and resuming,
// finishing in one store transaction (read back through a connection of its own), and the stored report.

#include "ReconTestSupport.h"
#include "support/SameTransaction.h"

#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/Progress.h"
#include "core/base/RunLoop.h"
#include "core/values/AmountText.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "registers/Recon.h"
#include "registers/ReconReport.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <random>

using namespace objects;
using namespace txntest;

namespace {

using recontest::FakeHost;
using recontest::ReconTest;
using testsupport::BridgeDocument;

// The totals stay what the stored marks say through random marks, unmarks, charges and interest; a
// zero amount, listed on both sides, counts once with the payments.
TEST_F(ReconTest, RandomMarksChargesAndInterestKeepTheTotals) {
    std::vector<uint32_t> lines;
    for (int64_t cents : {-1250, 3000, 0, -999, 45000, 0, -10, 777, -50000, 1})
        lines.push_back(bankLine(cents));
    auto d = ReconNew(1);
    ASSERT_TRUE(d);
    ReconSetEndBal(*d, Money(12345));
    EXPECT_EQ(rowOf(*d, ReconSide::Credits, lines[2]) >= 0 && rowOf(*d, ReconSide::Debits, lines[2]) >= 0,
              true);

    std::mt19937 random(39);
    for (int step = 0; step < 120; ++step) {
        const int what = int(random() % 5);
        if (what <= 2) {
            const uint32_t line = lines[random() % lines.size()];
            mark(*d, line, what != 2);
        } else if (what == 3) {
            d->sCharge = Money(-int64_t(random() % 3) * 500);
            ReconUpdateSCharge(*d);
        } else {
            d->interest = Money(int64_t(random() % 3) * 125);
            ReconUpdateInterest(*d);
        }
        int credits = 0, debits = 0;
        BalType marked = Money(0);
        for (uint32_t line : lines) {
            Target t = this->line(line);
            if (t.cleared != 1)
                continue;
            marked = marked + t.amount;
            (IsGTZero(t.amount) ? debits : credits)++;
        }
        credits += IsZero(d->sCharge) ? 0 : 1;
        debits += IsZero(d->interest) ? 0 : 1;
        ASSERT_EQ(d->cleared, d->openBal + marked + d->sCharge + d->interest) << "step " << step;
        ASSERT_EQ(d->difference, d->endBal - d->cleared) << "step " << step;
        ASSERT_EQ(d->creditCnt, credits) << "step " << step;
        ASSERT_EQ(d->debitCnt, debits) << "step " << step;
    }
    // A reload counts the same from the stored marks.
    const BalType cleared = d->cleared;
    ReconInitTxLists(*d, true);
    EXPECT_EQ(d->cleared, cleared);
}

// Mark All stores what marking each row alone stores, in one save: the same states in the file, the
// same totals and the same transactions told changed; a reconciled line keeps its state. Unmark All
// takes every mark back.
TEST_F(ReconTest, MarkAllStoresWhatMarkingEachRowStores) {
    const uint32_t done = reconciledLine(-700, 2);
    ASSERT_NE(done, 0u);
    std::vector<uint32_t> lines;
    for (int64_t cents : {-1250, 3000, 0, -999, 45000, -10})
        lines.push_back(bankLine(cents, 12));
    std::vector<int32_t> changed;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_TRANSCHANGED, [&](const TFNotice& n) { changed.push_back(int32_t(n.dat1().integerValue())); });
    struct Outcome {
        std::vector<int> states;
        std::vector<int32_t> told;
        BalType cleared, credits, debits, difference;
        int32_t creditCnt = 0, debitCnt = 0;
        bool operator==(const Outcome&) const = default;
    };
    auto d = ReconNew(1);
    ASSERT_TRUE(d);
    ReconSetEndBal(*d, Money(100));
    auto outcome = [&] {
        Outcome o{{}, changed, d->cleared, d->credits, d->debits, d->difference, d->creditCnt, d->debitCnt};
        for (uint32_t line : lines)
            o.states.push_back(storedState(line));
        o.states.push_back(storedState(done));
        std::sort(o.told.begin(), o.told.end());
        changed.clear();
        return o;
    };
    const Outcome unmarked = outcome();
    int saves = 0;
    const auto counting =
        QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave,
                         [&](const store::SaveNotice&) { ++saves; });
    ASSERT_TRUE(ReconToggleAll(*d, true));
    QObject::disconnect(counting);
    EXPECT_EQ(saves, 1);
    const Outcome all = outcome();
    EXPECT_EQ(all.states, (std::vector<int>{1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(all.told.size(), lines.size());
    ASSERT_TRUE(ReconToggleAll(*d, false));
    EXPECT_EQ(outcome().states, unmarked.states);
    for (uint32_t line : lines)
        mark(*d, line);
    EXPECT_EQ(outcome(), all);
    ASSERT_TRUE(ReconToggleAll(*d, false));
    EXPECT_EQ(outcome().states, unmarked.states);
    EXPECT_EQ(d->cleared, unmarked.cleared);
    EXPECT_EQ(d->creditCnt, unmarked.creditCnt);
    EXPECT_EQ(d->debitCnt, unmarked.debitCnt);
    NotificationCenter::defaultCenter().removeObserver(token);
}

// What one step of marking leaves and tells: the lines' rows as stored (a row's version as raised since
// the run began and whether its modification date moved at the step), every other table's rows, the
// changed lines and transactions told with their records before and after, the lists' elements and the
// totals.
struct MarkStep {
    QStringList lines, others, told;
    std::vector<Target> linesWere, linesAre;
    std::vector<TransType> transWere, transAre;
    std::vector<QByteArray> lists;
    std::vector<BalType> totals;
    std::vector<int32_t> counts;
};

class MarkTrace : public TxListNoticeListener {
public:
    void targAdded(const Target&, int32_t recNum, const store::ObjectId&, QStringView) override {
        told << QStringLiteral("added %1").arg(recNum);
    }
    void targUpdated(const Target& was, const Target& now, int32_t recNum, const store::ObjectId&,
                     const Master*, const LinkUpdate*, QStringView, TxList*) override {
        told << QStringLiteral("updated %1").arg(recNum);
        linesWere.push_back(was);
        linesAre.push_back(now);
    }
    void targRemoved(const Target&, int32_t recNum, const store::ObjectId&, const Master&,
                     QStringView) override {
        told << QStringLiteral("removed %1").arg(recNum);
    }
    void linkAdded(const Link&, QStringView) override { told << QStringLiteral("link added"); }
    void linkRemoved(const Link&, QStringView) override { told << QStringLiteral("link removed"); }
    QStringList told;
    std::vector<Target> linesWere, linesAre;
};

// Marks stored through the reconciliation's own connection store, tell and list what marks stored through
// a fresh connection each time do, step by step on the same file: single marks, Mark All and Unmark All,
// over checks, deposits, a zero amount, a reconciled line and a transaction with two lines in the account.
TEST_F(ReconTest, MarksOnTheOwnConnectionStoreAndTellWhatMarksOnAFreshOneDo) {
    const uint32_t done = reconciledLine(-700, 2);
    ASSERT_NE(done, 0u);
    std::vector<uint32_t> lines;
    for (int64_t cents : {-1250, 3000, 0, -999})
        lines.push_back(bankLine(cents, 12));
    TransType split;
    store(3, {{1, -400}, {1, -600}, {5, 1000}}, &split, DateType(14, 4, 124));
    lines.push_back(own(split, 0));
    lines.push_back(own(split, 1));

    auto rowsOf = [&](const QString& sql) {
        QStringList out;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row << QString::fromUtf8(sqlite3_column_name(s, c)) + u'=' +
                           (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            out << row.join(u'|');
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    };
    auto run = [&](bool own) {
        SCOPED_TRACE(own ? "own connection" : "fresh connection");
        ReconMarksOnOwnConnection() = own;
        bridge->setNowFromRecords(own);
        auto d = ReconNew(1);
        EXPECT_TRUE(d);
        std::vector<MarkStep> steps;
        if (!d)
            return steps;
        // Versions and modification dates as the run found them, then as the last step left them.
        QHash<QString, std::pair<qint64, QString>> start, last;
        auto stamps = [&] {
            QHash<QString, std::pair<qint64, QString>> now;
            for (const QString& row : rowsOf(QStringLiteral("SELECT Z_PK, Z_OPT, ZTFMODDATE FROM ZTARGS"))) {
                const QStringList f = row.split(u'|');
                now.insert(f[0], {f[1].section(u'=', 1).toLongLong(), f[2]});
            }
            return now;
        };
        start = last = stamps();
        MarkTrace trace;
        TxListAddNoticeListener(&trace);
        std::vector<std::shared_ptr<TEditType>> edits;
        const auto token =
            NotificationCenter::defaultCenter().addObserver(NOTIFY_TRANSCHANGED, [&](const TFNotice& n) {
                trace.told << QStringLiteral("changed %1").arg(n.dat1().integerValue());
                if (const TEditType* e = n.dat2().pointerAs<TEditType>()) {
                    steps.back().transWere.push_back(*e->oldT);
                    steps.back().transAre.push_back(*e->newT);
                }
            });
        auto step = [&](const std::function<bool()>& act) {
            steps.emplace_back();
            trace.told.clear();
            trace.linesWere.clear();
            trace.linesAre.clear();
            EXPECT_TRUE(act());
            MarkStep& m = steps.back();
            m.told = trace.told;
            m.linesWere = trace.linesWere;
            m.linesAre = trace.linesAre;
            const auto now = stamps();
            for (QString row : rowsOf(QStringLiteral("SELECT * FROM ZTARGS ORDER BY Z_PK"))) {
                QStringList f = row.split(u'|');
                const QString key = f[0];
                for (QString& field : f)
                    if (field.startsWith(QStringLiteral("Z_OPT=")))
                        field = QStringLiteral("raised=%1").arg(now[key].first - start[key].first);
                    else if (field.startsWith(QStringLiteral("ZTFMODDATE=")))
                        field = QStringLiteral("stamped=%1").arg(now[key].second != last[key].second);
                m.lines << f.join(u'|');
            }
            last = now;
            for (const QString& table : rowsOf(QStringLiteral(
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                     "AND name != 'ZTARGS' ORDER BY name")))
                m.others << rowsOf(
                    QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table.section(u'=', 1)));
            for (TxList* list : {d->creditList.get(), d->debitList.get(), d->openBalList.get()}) {
                QByteArray bytes;
                for (uint32_t i = 0; list && i < list->count; ++i)
                    bytes.append(reinterpret_cast<const char*>(list->item(i).bytes()), list->itemSize);
                m.lists.push_back(bytes);
            }
            m.totals = {d->cleared, d->credits, d->debits, d->difference, d->openBal};
            m.counts = {d->creditCnt, d->debitCnt};
        };
        auto markOne = [&](uint32_t line, bool on) {
            return [&, line, on] {
                const ReconSide side =
                    rowOf(*d, ReconSide::Credits, line) >= 0 ? ReconSide::Credits : ReconSide::Debits;
                return ReconMarkTrans(*d, side, rowOf(*d, side, line), on);
            };
        };
        step(markOne(lines[0], true));
        step(markOne(lines[4], true));
        step([&] { return ReconToggleAll(*d, true); });
        step(markOne(lines[1], false));
        step([&] { return ReconToggleAll(*d, false); });
        step(markOne(lines[5], true));
        step([&] { return ReconToggleAll(*d, true); });
        step([&] { return ReconToggleAll(*d, false); });
        NotificationCenter::defaultCenter().removeObserver(token);
        TxListRemoveNoticeListener(&trace);
        return steps;
    };
    const std::vector<MarkStep> fresh = run(false);
    const std::vector<MarkStep> mine = run(true);
    ReconMarksOnOwnConnection() = true;
    bridge->setNowFromRecords(true);
    ASSERT_EQ(fresh.size(), mine.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(i);
        const MarkStep& a = fresh[i];
        const MarkStep& b = mine[i];
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.others, b.others);
        EXPECT_EQ(a.told, b.told);
        EXPECT_FALSE(a.told.isEmpty());
        EXPECT_EQ(a.lists, b.lists);
        EXPECT_EQ(a.totals, b.totals);
        EXPECT_EQ(a.counts, b.counts);
        ASSERT_EQ(a.linesAre.size(), b.linesAre.size());
        for (size_t l = 0; l < a.linesAre.size(); ++l) {
            EXPECT_FALSE(a.linesWere[l].IsDirtyComparedTo(b.linesWere[l])) << l;
            EXPECT_FALSE(a.linesAre[l].IsDirtyComparedTo(b.linesAre[l])) << l;
            EXPECT_EQ(TargOwnRecNum(a.linesAre[l]), TargOwnRecNum(b.linesAre[l])) << l;
        }
        ASSERT_EQ(a.transAre.size(), b.transAre.size());
        for (size_t t = 0; t < a.transAre.size(); ++t) {
            testsupport::ExpectSameTransaction(a.transWere[t], b.transWere[t]);
            testsupport::ExpectSameTransaction(a.transAre[t], b.transAre[t]);
        }
    }
    // The steps did what they say: Mark All marks all but the reconciled line and the one marked
    // already, Unmark All takes every mark back.
    EXPECT_EQ(mine[6].told.filter(QStringLiteral("updated")).size(), qsizetype(lines.size()) - 1);
    EXPECT_EQ(storedState(done), 2);
    for (uint32_t line : lines)
        EXPECT_EQ(storedState(line), 0);
}

// A reconciliation whose connection holds a change of its own stores a mark through a fresh connection:
// its change is neither stored nor lost.
TEST_F(ReconTest, AMarkLeavesTheOwnConnectionsPendingChangeAlone) {
    const uint32_t a = bankLine(-1250), b = bankLine(3000);
    auto d = ReconNew(1);
    ASSERT_TRUE(d);
    store::ObjectPtr other = TargetMOForRecNum(*d->connection, b, true);
    ASSERT_TRUE(other);
    other->setValue(u"memo", QStringLiteral("not yet"));
    mark(*d, a);
    EXPECT_EQ(storedState(a), 1);
    EXPECT_TRUE(other->isUpdated());
    EXPECT_EQ(other->value(u"memo").toString(), QStringLiteral("not yet"));
    EXPECT_NE(line(b).memo, QStringLiteral("not yet"));
    EXPECT_EQ(d->creditCnt, 1);
}

TEST_F(ReconTest, StartingResumingAndRefusing) {
    const uint32_t a = bankLine(-2500);
    bankLine(4000);
    // Receivables (type 1) and undeposited funds (special 5) start with the account that was left.
    PrefGetPref()->setReconAccnt(1);
    ASSERT_TRUE(Reconcile(2));
    ASSERT_TRUE(host.window);
    EXPECT_EQ(host.window->accnt, 1);
    // A second Reconcile brings the window forward and ignores the account.
    EXPECT_TRUE(Reconcile(6));
    EXPECT_EQ(host.broughtForward, 1);
    EXPECT_EQ(host.window->accnt, 1);

    // Leave keeps the marks; Reconcile(0) resumes them.
    mark(*host.window, a);
    ReconLeave(*host.window);
    host.window.reset();
    EXPECT_EQ(host.returned, QStringList{ReconLockName(1)});
    PrefGetPref()->setReconAccnt(0);
    ASSERT_TRUE(Reconcile(8));
    EXPECT_EQ(host.window->accnt, 0);
    host.window.reset();
    PrefGetPref()->setReconAccnt(1);
    ASSERT_TRUE(Reconcile(0));
    EXPECT_EQ(host.window->accnt, 1);
    EXPECT_EQ(host.window->creditCnt, 1);
    EXPECT_EQ(host.window->credits, Money(-2500));
    host.window.reset();

    // A refused lock opens nothing; a refused change keeps the account and says nothing.
    host.refuseLock = true;
    EXPECT_FALSE(Reconcile(1));
    EXPECT_FALSE(host.window);
    auto d = ReconNew(1);
    EXPECT_FALSE(ReconChangeAccnt(*d, 11, true));
    EXPECT_EQ(d->accnt, 1);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_FALSE(ReconChangeAccnt(*d, 2, true));
    EXPECT_EQ(host.warnings.back(), (std::pair<int16_t, int16_t>{kReconWarnBadAccnt, kReconAccntObj}));
    EXPECT_FALSE(ReconChangeAccnt(*d, 0, true));
    EXPECT_EQ(host.warnings.back().first, kReconWarnNoAccnt);
    EXPECT_EQ(ReconCheckOtherAccnt(8), kReconWarnBadOtherAccnt);
    EXPECT_EQ(ReconCheckOtherAccnt(5), 0);
}

TEST_F(ReconTest, TheAccountsThatMayBeReconciled) {
    struct Row {
        int16_t accnt;
        bool can;
        const char* what;
    } rows[] = {{1, true, "bank"},        {2, false, "receivables"}, {4, false, "payables"},
                {6, true, "other asset"}, {8, false, "undeposited"}, {11, true, "credit card"},
                {13, true, "equity"},     {5, false, "expense"},     {3, false, "income"}};
    for (const Row& r : rows)
        EXPECT_EQ(ReconAccntCanRecon(r.accnt), r.can) << r.what;
}

TEST_F(ReconTest, ProposedChargeDatesAndListShares) {
    store::BeginTransaction(*edit);
    Accnt* a = TransAccnt(*edit, 1);
    ASSERT_TRUE(a);
    a->serviceChargeDate = DateType(31, 1, 124).ToNormalizedNSDate();
    a->interestDate = GetSystemDate().ToNormalizedNSDate();
    a->serviceChargeAccnt = 5;
    TransAccntDirty(*edit, 1);
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    FreeEdlistsForDocument(EdListDocumentTable());
    ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    auto d = ReconNew(1);
    EXPECT_EQ(d->scDate, DateType(29, 2, 124));
    EXPECT_EQ(d->intDate, GetSystemDate());
    EXPECT_EQ(d->scAccnt, 5);

    const ReconListShares shares = ReconShareHeight(10, 100, 50);
    EXPECT_EQ(shares.deposits, 6);
    EXPECT_EQ(shares.payments, 3);
}

namespace {

// The titles of the progress windows shown, each window shown at once.
struct TitleLog : WorkingView {
    explicit TitleLog(QStringList* titles) : titles(titles) {}
    void setShowCancelButton(bool) override {}
    void setIndeterminate() override {}
    void restoreFrame(const QString&) override {}
    void centre() override {}
    void setTitle(const QString& t) override { *titles << t; }
    void setProgressText(const QString&) override {}
    void setBarText(const QString&) override {}
    void setBarPercent(int) override {}
    void showWindow() override {}
    bool runModalSessionOnce() override { return true; }
    void closeWindow() override {}
    QStringList* titles;
};

} // namespace

TEST_F(ReconTest, DifferenceZeroWritesNoTransactionAndReconcilesTheMarks) {
    const uint32_t a = bankLine(-2500), b = bankLine(4000), c = bankLine(-100);
    auto d = ReconNew(1);
    mark(*d, a);
    mark(*d, b);
    ReconSetEndBal(*d, Money(1500));
    ASSERT_TRUE(IsZero(d->difference));
    PrefGetPref()->setReconAccnt(1);
    const int64_t before = masters();
    host.acceptReport = false;
    // The clearing shows its progress window.
    QStringList titles;
    uint32_t tick = 0;
    TFWorking::setTickSource([&tick] { return tick += 1000; });
    const WorkingViewFactory previous =
        TFWorking::setViewFactory([&titles] { return std::make_unique<TitleLog>(&titles); });
    EXPECT_EQ(ReconFinish(*d), 0);
    TFWorking::setViewFactory(previous);
    TFWorking::setTickSource({});
    EXPECT_TRUE(titles.contains(AppServices::localizedString(QStringLiteral("WS_CLEARTRANS"))))
        << titles.join('|').toStdString();
    EXPECT_EQ(masters(), before);
    EXPECT_EQ(storedState(a), 2);
    EXPECT_EQ(storedState(b), 2);
    EXPECT_EQ(storedState(c), 0);
    EXPECT_EQ(PrefGetPref()->reconAccnt(), 0);
    EXPECT_TRUE(host.adjustmentsAsked.empty());
    // The next reconciliation opens with them in its opening balance.
    auto next = ReconNew(1);
    EXPECT_EQ(next->openBal, Money(1500));
}

TEST_F(ReconTest, CancellingTheAdjustmentWritesNothing) {
    const uint32_t a = bankLine(-2500);
    auto d = ReconNew(1);
    mark(*d, a);
    d->sCharge = Money(-700);
    d->scAccnt = 5;
    ReconUpdateSCharge(*d);
    ReconSetEndBal(*d, Money(-1000));
    const BalType cleared = d->cleared, difference = d->difference;
    const int64_t before = masters();
    host.acceptAdjustment = false;
    EXPECT_EQ(ReconFinish(*d), 3);
    EXPECT_EQ(masters(), before);
    EXPECT_EQ(storedState(a), 1);
    EXPECT_EQ(d->cleared, cleared);
    EXPECT_EQ(d->difference, difference);
    EXPECT_EQ(d->sCharge, Money(-700));
    // With a service charge the proposed date is the charge's.
    ASSERT_EQ(host.adjustmentsAsked.size(), 1u);
    EXPECT_EQ(host.adjustmentsAsked[0].adjDate, d->scDate);
    EXPECT_EQ(host.reportsAsked, 0);
}

// The service charge counts once, the adjustment ends reconciled, and the store agrees with the stored
// report: the reconciled sum is the report's cleared balance, the newly reconciled lines are its
// super-section 0 counts and sums.
TEST_F(ReconTest, ChargeAndAdjustmentAreReconciledAndTheReportMatchesTheStore) {
    const uint32_t old = bankLine(10000, 1, 3);
    {
        auto first = ReconNew(1);
        mark(*first, old);
        ReconSetEndBal(*first, Money(10000));
        host.acceptReport = false;
        ASSERT_EQ(ReconFinish(*first), 0);
    }
    const uint32_t a = bankLine(-2500, 5), b = bankLine(4000, 6), z = bankLine(0, 7);
    bankLine(-300, 8);
    auto d = ReconNew(1);
    EXPECT_EQ(d->openBal, Money(10000));
    mark(*d, a);
    mark(*d, b);
    mark(*d, z);
    d->sCharge = Money(-700);
    d->scAccnt = 5;
    d->scDate = DateType(30, 4, 124);
    ReconUpdateSCharge(*d);
    EXPECT_EQ(d->creditCnt, 3);
    ReconSetEndBal(*d, Money(10000 - 2500 + 4000 - 700 - 55));
    ASSERT_EQ(d->difference, Money(-55));
    host.acceptReport = true;
    host.reportType = 2;
    host.reportDate = DateType(30, 4, 124);
    const int64_t before = masters();
    ASSERT_EQ(ReconFinish(*d), 0);
    EXPECT_EQ(masters(), before + 2);
    EXPECT_EQ(d->creditCnt, 4); // a, z, the charge and the adjustment
    EXPECT_EQ(d->credits, Money(-2500 - 700 - 55));
    EXPECT_EQ(host.printed, std::vector<int16_t>{2});
    EXPECT_EQ(PrefGetPref()->reconRptType(), 2);

    // Nothing is left marked; the reconciled sum is the cleared balance.
    EXPECT_EQ(stored(1).first, 0);
    EXPECT_EQ(stored(2).second, d->cleared);
    EXPECT_EQ(stored(2).second, d->endBal);

    // The stored report's super-section 0 counts what this finish reconciled.
    const auto report = ReconReadLastReport(1);
    ASSERT_TRUE(report);
    QStringList counts;
    for (const ReconWalkedLine& l : *report)
        if (l.text && l.formatRef == kRptCountLine)
            counts << PListSplit(*l.text).mid(1).join(QLatin1Char('|'));
    ASSERT_GE(counts.size(), 2);
    const int newlyPayments = 4, newlyDeposits = 1;
    EXPECT_EQ(counts[0],
              QStringLiteral("%1|items|%2").arg(newlyPayments).arg(Money2NSString(Money(-3255), 0)));
    EXPECT_EQ(counts[1],
              QStringLiteral("%1|items|%2").arg(newlyDeposits).arg(Money2NSString(Money(4000), 0)));
    (void)z;
    // The account keeps its charge settings, as the file holds them.
    auto fresh = freshConnection();
    const Accnt* account = TransAccnt(*fresh, 1);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->serviceChargeAccnt, 5);
    EXPECT_EQ(DateType(account->serviceChargeDate), DateType(30, 4, 124));
}

TEST_F(ReconTest, AFailedCommitLeavesStoreAndReconciliationAsBefore) {
    const uint32_t a = bankLine(-2500);
    auto d = ReconNew(1);
    mark(*d, a);
    d->sCharge = Money(-700);
    d->scAccnt = 5;
    ReconUpdateSCharge(*d);
    ReconSetEndBal(*d, Money(-3200));
    PrefGetPref()->setReconAccnt(1);
    const BalType cleared = d->cleared;
    const int32_t credits = d->creditCnt;
    const int64_t before = masters();
    // The file refuses a line turning reconciled.
    const store::Model& model = doc->managedObjectContext()->store().model();
    const QByteArray table = model.entity(cTargsTableID)->table;
    const QByteArray column = model.entity(cTargsTableID)->property(QStringLiteral("cleared"))->column;
    store::Error e;
    ASSERT_TRUE(doc->managedObjectContext()->store().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON " + table + " WHEN NEW." + column +
            " = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END;",
        &e));
    EXPECT_EQ(ReconFinish(*d), 3);
    EXPECT_EQ(masters(), before);
    EXPECT_EQ(storedState(a), 1);
    EXPECT_EQ(d->sCharge, Money(-700));
    EXPECT_EQ(d->cleared, cleared);
    EXPECT_EQ(d->creditCnt, credits);
    EXPECT_EQ(PrefGetPref()->reconAccnt(), 1);
    EXPECT_FALSE(ReconReadLastReport(1));
}

TEST_F(ReconTest, ACardRecordsNoInterestAndOffersNoPaymentForACredit) {
    TransType t;
    store(3, {{11, -5000}, {5, 5000}}, &t, DateType(3, 4, 124));
    const uint32_t charge = own(t, 0);
    auto d = ReconNew(11);
    ASSERT_TRUE(d->isCCAccnt);
    ASSERT_TRUE(d->ccData);
    mark(*d, charge);
    // Interest on a card is counted on the payments side but never recorded.
    d->interest = Money(300);
    ReconUpdateInterest(*d);
    EXPECT_EQ(d->creditCnt, 2);
    ReconSetEndBal(*d, Money(-5300));
    ASSERT_TRUE(IsZero(d->difference));
    const int64_t before = masters();
    host.acceptReport = false;
    EXPECT_EQ(ReconFinish(*d), 0);
    EXPECT_EQ(masters(), before);
    EXPECT_EQ(storedState(charge), 2);
    // An amount owed offers a payment; a credit balance does not.
    EXPECT_EQ(host.paymentsAsked, 1);
    TransType t2;
    store(2, {{11, 9000}, {5, -9000}}, &t2, DateType(4, 4, 124));
    auto credit = ReconNew(11);
    mark(*credit, own(t2, 0));
    ReconSetEndBal(*credit, credit->cleared);
    ASSERT_TRUE(credit->endBal.IsPositive());
    EXPECT_EQ(ReconFinish(*credit), 0);
    EXPECT_EQ(host.paymentsAsked, 1);
}

// A card owing 50.00 with a remembered bank account: the check is prepared from that account for the
// amount owed and, once recorded, the account remembers how it was paid; the bill leaves the bank account
// out; a declined offer prepares nothing and the reconciliation still finishes.
TEST_F(ReconTest, TheCardPaymentOfferTakenAndDeclined) {
    struct Case {
        const char* what;
        bool accept;
        uint8_t type;
    };
    for (const Case& c : {Case{"check", true, 0}, Case{"bill", true, 1}, Case{"declined", false, 0}}) {
        SCOPED_TRACE(c.what);
        TransType t;
        store(3, {{11, -5000}, {5, 5000}}, &t, DateType(3, 4, 124));
        const uint32_t charge = own(t, 0);
        auto d = ReconNew(11);
        ASSERT_TRUE(d->ccData);
        d->ccData->pmtAccnt = 1;
        d->ccData->memo = QStringLiteral("Card payment");
        mark(*d, charge);
        // What is owed: this charge and those of the earlier rounds (a recorded payment stays unmarked).
        ReconSetEndBal(*d, d->cleared);
        ASSERT_TRUE(IsZero(d->difference));
        const BalType owing = d->endBal;
        ASSERT_TRUE(owing.IsNegative());
        host.offered.clear();
        host.presented.reset();
        host.acceptPayment = c.accept;
        host.paymentType = c.type;
        host.acceptReport = false;
        EXPECT_EQ(ReconFinish(*d), 0);
        EXPECT_EQ(storedState(charge), 2);
        ASSERT_EQ(host.offered.size(), 1u);
        EXPECT_EQ(host.offered[0].amount, -owing);
        // A bank account was last used: the check is proposed.
        EXPECT_EQ(host.offered[0].paymentType, 0);
        if (!c.accept) {
            EXPECT_FALSE(host.presented);
            continue;
        }
        ASSERT_TRUE(host.presented);
        TEditType& edit = *host.presented;
        ASSERT_TRUE(edit.newT);
        ASSERT_GE(edit.newT->targs.size(), 2u);
        EXPECT_EQ(edit.view, c.type == 1 ? 9 : 3); // a bill or a check
        const Target& source = edit.newT->targs[0];
        EXPECT_EQ(source.amount, owing);
        EXPECT_EQ(source.memo, QStringLiteral("Card payment"));
        EXPECT_EQ(source.accnt == 1, c.type == 0);
        EXPECT_EQ(edit.newT->targs[1].accnt, 11);
        EXPECT_EQ(edit.newT->targs[1].amount, -owing);
        if (c.type != 0)
            continue;
        // The user records the check: the card remembers the bank account and the memo.
        edit.newT->targs[0].name = 3;
        ASSERT_GT(RecordTrans(*host.paymentConnection, edit, false), 0);
        auto fresh = freshConnection();
        store::ObjectPtr card =
            RecNumToObject(QStringLiteral("accounts"), *fresh->managedObjectContext(), 11);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->value(u"ccPmtAccnt").toInt(), 1);
        EXPECT_EQ(card->value(u"ccPayee").toInt(), 3);
        EXPECT_EQ(accntBal(11), Money(0));
    }
}

// The accounts list's notices: a change of the account retitles, one whose details name the account
// reloads its lines, another account's change does neither; the account's deletion empties the window.
TEST_F(ReconTest, AccountNoticesRetitleReloadAndDrop) {
    bankLine(-2500, 5);
    auto d = ReconNew(1);
    ASSERT_EQ(d->creditList->count, 1u);
    host.reloads = 0;
    EdListChangeNotify change;
    ReconAccntNotice(*d, kReconNoticeListChanged, EdListNoticeValue(3, kAccntsListID), &change);
    EXPECT_EQ(host.retitles, 0);
    EXPECT_EQ(host.reloads, 0);
    ReconAccntNotice(*d, kReconNoticeListChanged, EdListNoticeValue(1, kAccntsListID), &change);
    EXPECT_EQ(host.retitles, 1);
    EXPECT_EQ(host.reloads, 0);
    change.newParent = 1;
    ReconAccntNotice(*d, kReconNoticeListChanged, EdListNoticeValue(12, kAccntsListID), &change);
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(d->creditList->count, 1u);
    // Another list's entry with the same record number is no concern of the window.
    ReconAccntNotice(*d, kReconNoticeListDeleted, EdListNoticeValue(1, kNamesListID), nullptr);
    EXPECT_EQ(d->accnt, 1);
    ReconAccntNotice(*d, kReconNoticeListDeleted, EdListNoticeValue(1, kAccntsListID), nullptr);
    EXPECT_EQ(d->accnt, 0);
    EXPECT_EQ(host.retitles, 2);
    EXPECT_FALSE(d->creditList);
    EXPECT_EQ(d->creditCnt, 0);
    EXPECT_TRUE(IsZero(d->cleared));
    int16_t object = 0;
    EXPECT_EQ(ReconValidate(*d, &object), kReconWarnNoAccnt);
}

TEST_F(ReconTest, StoredReportRangeShapeAndNoReport) {
    EXPECT_FALSE(ReconReadLastReport(1));
    auto d0 = ReconNew(1);
    ReconPrintLastRpt(*d0);
    EXPECT_EQ(host.warnings.back(), (std::pair<int16_t, int16_t>{kReconWarnNoReport, 0}));

    for (int i = 0; i < 3; ++i)
        bankLine(-100 - i, 5 + i);
    bankLine(500, 9);
    auto d = ReconNew(1);
    for (ReconSide side : {ReconSide::Credits, ReconSide::Debits})
        for (int32_t row = 0; row < int32_t(d->list(side)->count); ++row)
            ASSERT_TRUE(ReconMarkTrans(*d, side, row, true));
    ReconSetEndBal(*d, d->cleared);
    host.acceptReport = false; // no report: still stored, dated as the statement (its latest marked line)
    ASSERT_EQ(ReconFinish(*d), 0);
    EXPECT_EQ(PrefGetPref()->reconRptType(), 1);

    ReconRptData header;
    auto fresh = freshConnection();
    ASSERT_EQ(DBReadRecord(*fresh, cReconReportsTableID, 65536u, &header, QStringLiteral("recNum")), 0);
    EXPECT_EQ(header.closeDate, DateType(9, 4, 124));
    EXPECT_EQ(header.rptType, 3);
    const auto lines = ReconReadLastReport(1);
    ASSERT_TRUE(lines);
    // Detail: after the page break, per super-section 5 opening, rows, 2 closing, 2 opening, rows, 6 closing.
    size_t at = 0;
    while (at < lines->size() && (*lines)[at].special != kPListSpecialPageBreak)
        ++at;
    ASSERT_LT(at, lines->size());
    ++at;
    const int rows[3][2] = {{3, 1}, {0, 0}, {0, 0}};
    for (int ss = 0; ss < 3; ++ss) {
        for (int sec = 0; sec < 2; ++sec) {
            const int intro = sec == 0 ? 5 : 2, closing = sec == 0 ? 2 : 6;
            for (int i = 0; i < intro + rows[ss][sec] + closing; ++i, ++at) {
                ASSERT_LT(at, lines->size());
                const ReconWalkedLine& l = (*lines)[at];
                const bool isRow = i >= intro && i < intro + rows[ss][sec];
                EXPECT_EQ(l.formatRef == kRptDetailRow && l.text.has_value(), isRow)
                    << "super-section " << ss << " section " << sec << " line " << i;
            }
        }
    }
    ASSERT_LT(at, lines->size());
    EXPECT_FALSE((*lines)[at].text);
    EXPECT_EQ((*lines)[at].special, kPListSpecialData);

    // The records run from the header to the end marker.
    PListItemAttr end;
    uint32_t last = 65537;
    while (DBReadRecord(*fresh, cReconRptAttributesTableID, last, &end, QStringLiteral("recNum")) != 0 ||
           end.special != kPListSpecialEnd) {
        ASSERT_LT(++last, 65536u * 2);
    }
    EXPECT_GT(last, 65536u + 40);

    // A shorter report of the same account ends at its own marker; the old records past it stay unread.
    auto shorter = ReconNew(1);
    ReconSetEndBal(*shorter, shorter->cleared);
    host.acceptReport = true;
    host.reportType = 2;
    ASSERT_EQ(ReconFinish(*shorter), 0);
    const auto again = ReconReadLastReport(1);
    ASSERT_TRUE(again);
    EXPECT_LT(again->size(), lines->size());
    EXPECT_FALSE(again->back().text);
}

// Each of the detail pages walks both lists again: every row is shown on its own page with its own
// amount, payments and deposits apart.
TEST_F(ReconTest, TheDetailPagesShowEachRowOfEachListWhereItBelongs) {
    const uint32_t cleared = bankLine(-100, 5), open = bankLine(-200, 6);
    const uint32_t later = bankLine(300, 25), laterCheck = bankLine(-400, 26);
    auto d = ReconNew(1);
    mark(*d, cleared);
    mark(*d, later);
    (void)open;
    (void)laterCheck;
    ReconSetEndBal(*d, d->cleared);
    host.acceptReport = true;
    host.reportType = 2;
    host.reportDate = DateType(20, 4, 124);
    ASSERT_EQ(ReconFinish(*d), 0);
    const auto lines = ReconReadLastReport(1);
    ASSERT_TRUE(lines);
    size_t at = 0;
    while (at < lines->size() && (*lines)[at].special != kPListSpecialPageBreak)
        ++at;
    QStringList amounts;
    for (; at < lines->size(); ++at)
        if ((*lines)[at].formatRef == kRptDetailRow && (*lines)[at].text)
            amounts << PListSplit(*(*lines)[at].text).last();
    // Reconciled (whatever the date: the deposit after the close date too, payments before deposits), not
    // cleared by the close date, not cleared after it: each line once.
    EXPECT_EQ(amounts, (QStringList{Money2NSString(Money(-100), 0), Money2NSString(Money(300), 0),
                                    Money2NSString(Money(-200), 0), Money2NSString(Money(-400), 0)}));
}

// The detail report as a PDF: pdftotext finds the title, a row's columns and the totals.
TEST_F(ReconTest, TheReportAsAPdf) {
    const uint32_t a = bankLine(-2500, 5);
    bankLine(4000, 6);
    auto d = ReconNew(1);
    mark(*d, a);
    ReconSetEndBal(*d, Money(-2500));
    auto state = ReconNewReport(*d, 3, DateType(30, 4, 124));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(PListResPrint(
        kReconRptLayout,
        [&](int16_t message, int32_t index, PListItemAttr* attr) {
            return RecRptPrintProc(*state, message, index, attr);
        },
        kPListAllLines, kReconRptTitle, QString(), PListDestination{PListDestKind::Pdf, path}));
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("A1 Reconciliation Report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cleared Balance")));
    EXPECT_TRUE(text.contains(QStringLiteral("04/05/24")));
    EXPECT_TRUE(text.contains(Money2NSString(Money(-2500), 0)));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Uncleared Deposits and Other Credits")));
}

} // namespace
