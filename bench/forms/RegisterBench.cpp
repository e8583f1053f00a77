// The register's display in company files of 2,000, 5,000, 10,000 and 20,000 lines of one bank account
// (checks and deposits over 300 names, one line in forty dated after today), written in one store
// transaction. For each file it times the first paint (the rebuild with running balances and the first
// draw of a 700x600 view into an image), a page down and repaint at the top, middle and end, counts the
// store's requests per paint (a page drawn again must cost none), and times a plain fetch of the same
// lines sorted by date on a fresh context for comparison.
//
// Then it records one check on the blank line at the end, through the register's save, and times it until
// the register sits on the next blank line: the list takes the new line by its notice, so the time must
// stay flat as the file grows.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT
// lowers the largest file for a quick run.

#include "support/BankLines.h"
#include "support/BenchCompany.h"
#include "support/BridgeDocument.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/RunLoop.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "records/AccountRecords.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "registers/RegObj.h"
#include "store/Context.h"
#include "store/Store.h"
#include "store/StoreEnvironment.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using testsupport::BridgeDocument;

// The drawn list's scroll bar, without a window.
class NullBar : public ListScrollBar {
public:
    void setRange(int32_t, int32_t, int32_t) override {}
    void setPosition(int32_t) override {}
    QRectF frame() const override { return QRectF(0, 0, 15, 0); }
    void setFrame(const QRectF&) override {}
    void setVisible(bool) override {}
    double scrollerWidth() const override { return 15; }
    void close() override {}
};

constexpr int kNames = 300;

using benchsupport::money;

// Accounts 1 bank, 5 expense and 3 income; names alternating customers and vendors.
struct Company : benchsupport::BenchCompany {
    bool open() {
        EdListForgetMakers();
        benchsupport::RegisterPlainLists();
        return BenchCompany::open();
    }
    void seed() { benchsupport::SeedBankCompany(context(), 13, kNames); }
};

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

struct Result {
    int lines = 0;
    double firstPaint = 0, build = 0, plainFetch = 0;
    double page[3] = {};
    double record = 0;
    qint64 buildFetches = 0, firstFetches = 0, pageFetches = 0, repaintFetches = 0, recordFetches = 0;
};

void draw(RegObj* reg, QImage& image) {
    QPainter painter(&image);
    DrawFocusScope scope(painter);
    RegObjDraw(reg, QRectF());
}

Result measure(Company& company, int count) {
    Result r;
    r.lines = count;
    store::Store& st = company.doc->managedObjectContext()->store();
    QImage image(700, 600, QImage::Format_ARGB32_Premultiplied);

    // The plain fetch of the same lines by date, on a context that has seen none of them.
    {
        store::Context fresh(company.doc->store());
        store::FetchRequest request(QStringLiteral("targs"),
                                    store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {1}));
        request.sort = {store::SortDescriptor{QStringLiteral("date"), true, {}}};
        QElapsedTimer t;
        t.start();
        const auto found = fresh.fetch(request);
        r.plainFetch = msSince(t);
        if (int(found.size()) != count)
            std::fprintf(stderr, "plain fetch found %zu lines of %d\n", found.size(), count);
    }

    TCritType crit;
    crit.accntCrit.crit = 1;
    crit.sortBy = 10;
    crit.registerMode = true;
    RegObjCreateArgs args;
    args.rect = QRectF(0, 0, 700, 600);
    args.accnt = 1;
    args.crit = &crit;
    args.frameID = RegRegisterBuiltIns();
    args.connection = &company.doc->connection();
    args.scrollBar = [](TFWindowRef, uint32_t) { return std::make_unique<NullBar>(); };
    const DateType today = GetSystemDate();
    args.regProc = [today](RegObj*, int16_t msg, FormWord a, FormWord) -> FormWord {
        switch (msg) {
        case kRegMsgWantsBlankLine:
            return 1;
        case kRegMsgAllowedFields:
            return 1; // no edit objects: there is no window
        case kRegMsgNewTrans: {
            auto* e = reinterpret_cast<TEditType*>(a);
            e->recMode = 0;
            e->view = e->oldView = 3;
            TransType& t = *e->newT;
            t.date = today;
            t.SetTotTargets(1);
            t.targs[0].accnt = 1;
            e->oldT = std::make_shared<TransType>(t);
            return 0;
        }
        default:
            return 0;
        }
    };
    // The first paint: creation rebuilds the list (order 10, running balances), then the first draw.
    std::unique_ptr<RegObj> reg;
    {
        const qint64 before = st.fetchCount();
        QElapsedTimer t;
        t.start();
        reg = RegObjCreate(std::move(args));
        if (!reg)
            return r;
        r.buildFetches = st.fetchCount() - before;
        r.build = msSince(t);
        draw(reg.get(), image);
        r.firstPaint = msSince(t);
        r.firstFetches = st.fetchCount() - before;
    }
    if (int(reg->txList->count) != count)
        std::fprintf(stderr, "register lists %u lines of %d\n", reg->txList->count, count);
    const int32_t blankRow = int32_t(reg->txList->count) + reg->endTxLines - 1;
    const int32_t places[3] = {0, count / 2, count - 1};
    for (int k = 0; k < 3; ++k) {
        ListObj& l = *reg->listObj;
        ListScrollRows(l, ListItemToRow(l, places[k]) - l.currentTopRow);
        draw(reg.get(), image);
        const qint64 before = st.fetchCount();
        QElapsedTimer t;
        t.start();
        ListDoScroll(l, 4, 0);
        draw(reg.get(), image);
        r.page[k] = msSince(t);
        r.pageFetches = std::max(r.pageFetches, st.fetchCount() - before);
        const qint64 again = st.fetchCount();
        draw(reg.get(), image);
        r.repaintFetches = std::max(r.repaintFetches, st.fetchCount() - again);
    }
    // One check typed on the blank line and recorded, until the register sits on the next blank line.
    GotoRegLine(reg.get(), blankRow, false);
    TFAction::processAllPending();
    if (TEditType* e = RegObjGetTEdit(reg.get()); e && reg->atEndTx) {
        e->newT->targs[0].amount = money(-4321);
        e->newT->targs[0].name = 2;
        e->newT->targs[1].accnt = 5;
        const qint64 before = st.fetchCount();
        QElapsedTimer t;
        t.start();
        const bool recorded = RegObjRecordCurTx(reg.get(), false);
        TFAction::processAllPending();
        draw(reg.get(), image);
        r.record = msSince(t);
        r.recordFetches = st.fetchCount() - before;
        if (!recorded || int(reg->txList->count) != count + 1 || !reg->atEndTx)
            std::fprintf(stderr, "recording at %d: recorded %d, %u lines, on the blank line %d\n", count,
                         int(recorded), reg->txList->count, int(reg->atEndTx));
    } else {
        std::fprintf(stderr, "no blank line at %d\n", count);
    }
    RegObjDestroy(reg.get());
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    CQ_Init();
    TransioInitMod();
    benchsupport::SetAdminUser();
    TxListInit();
    TxListInitMod();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("regbench"));
    const int largest = benchsupport::BenchLineCount(20000);
    const DateType today = GetSystemDate();
    std::vector<Result> results;
    for (int count : {2000, 5000, 10000, 20000}) {
        if (count > largest)
            break;
        Company company;
        company.path = temp.filePath(QStringLiteral("reg%1.tfcompany").arg(count));
        if (!company.open())
            return 1;
        company.seed();
        benchsupport::FillBankLines(company.doc->connection(),
                                    {count,
                                     [count, today](int n) {
                                         return n >= count - count / 40
                                                    ? DateAdd(today, 1 + n % 20)
                                                    : DateSub(today, (count - n) * 2000 / count);
                                     },
                                     kNames, count / 2});
        // Measured on the file as a user opens it.
        company.close();
        if (!company.open())
            return 1;
        {
            BridgeDocument document(*company.doc);
            objects::StoreSaveBridge bridge(document);
            bridge.observeCoreDataContextNotifications();
            results.push_back(measure(company, count));
            RunLoop::drainDeferred();
        }
        company.close();
    }
    std::printf("%8s %12s %10s %10s %10s %10s %10s %10s %8s %8s %8s %8s %10s %8s\n", "lines", "first ms",
                "us/line", "list ms", "plain ms", "pg top", "pg mid", "pg end", "f/list", "f/first", "f/page",
                "f/again", "record ms", "f/rec");
    for (const Result& r : results)
        std::printf(
            "%8d %12.2f %10.3f %10.2f %10.2f %10.3f %10.3f %10.3f %8lld %8lld %8lld %8lld %10.3f %8lld\n",
            r.lines, r.firstPaint, r.firstPaint * 1000 / r.lines, r.build, r.plainFetch, r.page[0], r.page[1],
            r.page[2], (long long)r.buildFetches, (long long)(r.firstFetches - r.buildFetches),
            (long long)r.pageFetches, (long long)r.repaintFetches, r.record, (long long)r.recordFetches);
    if (results.size() >= 2) {
        const Result& a = results.front();
        const Result& b = results.back();
        std::printf("per line, largest / smallest: %.2f (target 1.5); first paint / plain fetch at %d: %.2f "
                    "(target 3); page at end, largest / smallest: %.2f (target 1.5)\n",
                    (b.firstPaint / b.lines) / (a.firstPaint / a.lines), b.lines, b.firstPaint / b.plainFetch,
                    b.page[2] / a.page[2]);
        std::printf("recording one check, largest / smallest: %.2f (target 1.5)\n", b.record / a.record);
    }
    TxListTermMod();
    TxListFini();
    return 0;
}
