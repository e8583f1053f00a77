// The register's display on a company file: the rows show the store's lines with their running balances,
// paging shows the next ones, a page drawn again costs no store round trip, the amount columns and the
// account words follow the line's kind, and the first future line is kept through the list's notices.

#include "RegGridSupport.h"
#include "transactions/TxListFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "registers/RegObj.h"
#include "store/Store.h"
#include "support/Screenshot.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QDir>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace txntest;

namespace {

using regtest::NullBar;

// A paint device that keeps what is drawn on it: texts with their positions, lines with their colours and
// the bounds of shapes.
class CaptureEngine : public QPaintEngine {
public:
    // Claiming every feature makes QPainter pass its primitives on as they are instead of
    // emulating them, so text stays text, lines stay lines, and coordinates arrive without the
    // painter's transform applied.
    CaptureEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // A paint engine is told about state only when it changes, so the pen is kept between calls
    // and drawLines reads the colour from that copy.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyPen)
            pen = state.pen();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The stored point is the text's baseline position, not its top left corner; rowsOf allows for
    // that when it looks up the row.
    void drawTextItem(const QPointF& p, const QTextItem& item) override { texts.push_back({p, item.text()}); }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            this->lines.push_back({lines[i], pen.color()});
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            this->lines.push_back({QLineF(lines[i]), pen.color()});
    }
    // Only the bounds are kept, which is enough for a test to ask whether some shape has its
    // centre inside a given cell.
    void drawPath(const QPainterPath& path) override { shapes.push_back(path.boundingRect()); }
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    struct Text {
        QPointF at;
        QString text;
    };
    struct Line {
        QLineF line;
        QColor color;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<QRectF> shapes;
    QPen pen;
};

class CaptureDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // At 72 dots per inch and a pixel ratio of 1, one point is one device unit, so captured
    // positions compare directly with the register's rectangles. The 800 by 700 surface is larger
    // than the 700 by 600 register that open() makes by default.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 700;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    // paintEngine() is const but must hand out a writable engine, hence mutable.
    mutable CaptureEngine engine;
};

// Draws the whole register into a fresh capture.
std::unique_ptr<CaptureDevice> paint(RegObj* reg) {
    auto device = std::make_unique<CaptureDevice>();
    // The painter is declared after the device, so on return it ends its drawing while the device,
    // by then owned by the returned pointer, still exists.
    QPainter painter(device.get());
    DrawFocusScope focus(painter);
    RegObjDraw(reg, QRectF());
    return device;
}

// One transaction as the bank account sees it: negative cents are a payment, positive a deposit,
// and any cleared value other than 0 counts as cleared. Inside the engine class the name Line
// means a drawn line instead.
struct Line {
    int16_t view;
    DateType date;
    int64_t cents;
    int16_t name;
    QString document;
    uint8_t cleared;
    QString memo;
};

// Runs a real register over a company file. Tests add transactions with store(), then call open(),
// paint() the register and compare the captured texts with expected(), which works only from the
// lines vector and so checks the drawing independently.
class RegObjTest : public CritTest {
protected:
    static void SetUpTestSuite() { CQ_Init(); }
    // The base fixture comes first because it provides the document, and the list module must be
    // up before a register opens. TearDown undoes these steps in reverse.
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        // The call also writes the id of the first built-in field dictionary into firstDict, which
        // the owner's callback in open() needs for its answer.
        RegRegisterBuiltIns(&firstDict);
        // Stored sort keys go to a fresh temporary file, so a key written by one test cannot
        // change the order another test opens with.
        defaults.reset(new QTemporaryDir());
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
    }
    void TearDown() override {
        // The register is taken apart while the list module and the document are still up. A test
        // that destroys its register itself must reset the pointer, or it would be destroyed a
        // second time here.
        if (reg)
            RegObjDestroy(reg.get());
        reg.reset();
        TxListTermMod();
        TxListFini();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        CritTest::TearDown();
    }

    // Stores a bank transaction against the expense account; answers the bank line's number.
    uint32_t store(const Line& l) {
        // The numbers are reserved before anything is written because the records point at each
        // other: the master at the bank line, the bank line at the other line, and both lines at
        // the master.
        const uint32_t master = GetNextRecNum();
        const uint32_t bank = GetNextRecNum(), other = GetNextRecNum();
        EXPECT_TRUE(store::BeginTransaction(*edit));
        // Pass 0 writes the bank line on account 1, pass 1 the other side on account 5 with the
        // opposite sign. A check of -1100 cents gives -1100 and +1100, so the transaction sums to
        // zero. Name, number and cleared state go on the bank line only.
        for (int i = 0; i < 2; ++i) {
            Target t;
            t.view = l.view;
            t.date = l.date;
            t.isSource = i == 0;
            t.accnt = i == 0 ? 1 : 5;
            t.siblingAccnt = i == 0 ? 5 : 1;
            t.name = i == 0 ? l.name : 0;
            t.amount = Money(i == 0 ? l.cents : -l.cents);
            t.document = i == 0 ? l.document : EmptyText();
            t.memo = l.memo;
            t.cleared = i == 0 ? l.cleared : 0;
            t.master = int32_t(master);
            t.nextTarg = i == 0 ? int32_t(other) : 0;
            EXPECT_EQ(TargWrite(*edit, i == 0 ? bank : other, t, false), i == 0 ? bank : other);
        }
        Master m;
        m.date = l.date;
        m.firstTarg = int32_t(bank);
        EXPECT_TRUE(MasterWrite(*edit, master, m));
        // The master and both lines are committed together; an error set here means the file does
        // not hold the transaction, and the expectations built on it would mislead.
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        return bank;
    }

    // Thirty lines over April and May: checks with numbers to N3, deposits from N1, some cleared.
    void fillThirty() {
        // Even items are deposits and odd ones checks, two days apart from April 1 to May 29. Item
        // 0 is +5000 cents, item 1 is -1100, item 2 is +5002 and item 3 is -1300. The cleared
        // value cycles through 0, 1 and 2.
        for (int i = 0; i < 30; ++i) {
            Line l;
            const bool check = i % 2 == 1;
            l.view = check ? 3 : 2;
            l.date = DateAdd(DateType(1, 4, 124), i * 2);
            l.cents = check ? -(1000 + i * 100) : 5000 + i;
            l.name = check ? 3 : 1;
            l.document = check ? QString::number(1000 + i) : EmptyText();
            l.cleared = uint8_t(i % 3);
            l.memo = QStringLiteral("memo %1").arg(i);
            // Both vectors grow together and in date order, so index i is also the register's item
            // i.
            lines.push_back(l);
            recNums.push_back(store(l));
        }
    }

    void open(QRectF rect = QRectF(0, 0, 700, 600)) {
        // The callback plays the register's owner. It logs each message, names the field
        // dictionary to use, and copies the ending balance out of the pointer passed in the first
        // word. It captures the fixture, which therefore has to outlive the register.
        reg = regtest::OpenCheckingRegister(
            &doc->connection(),
            [this](RegObj*, int16_t msg, FormWord a, FormWord) -> FormWord {
                messages.push_back(msg);
                if (msg == kRegMsgFieldDict)
                    return firstDict + dict;
                if (msg == kRegMsgEndingBal && a)
                    ending = *reinterpret_cast<const BalType*>(a);
                return 0;
            },
            rect);
        // A fatal assertion leaves only this function, so after a failure here the calling test
        // would carry on with a null register.
        ASSERT_TRUE(reg);
    }

    // The counter keeps running for the whole store, so callers compare two readings rather than
    // testing one.
    int64_t fetches() { return doc->managedObjectContext()->store().fetchCount(); }

    // The texts drawn inside each visible item, by item.
    std::map<int32_t, QStringList> rowsOf(const CaptureDevice& d) {
        std::map<int32_t, QStringList> rows;
        ListObj& l = *reg->listObj;
        for (const auto& t : d.engine.texts) {
            // The lookup point is taken two points above the baseline, to land in the row the text
            // belongs to and not on its lower edge. Text outside the items, such as the header's,
            // gives a negative item and is dropped.
            const int32_t item = ListPointToItem(l, t.at - QPointF(0, 2));
            if (item >= 0)
                rows[item].push_back(t.text);
        }
        return rows;
    }

    // What the bank register's row of item i must show, balances summed from the lines.
    QStringList expected(int i) {
        BalType balance = Money(0);
        for (int k = 0; k <= i; ++k)
            balance = BalAdd(balance, Money(lines[size_t(k)].cents));
        const Line& l = lines[size_t(i)];
        QStringList out = {DateToNSString(l.date), QStringLiteral("N%1").arg(l.name),
                           Money2NSString(BalAbs(Money(l.cents)), 0), Money2NSString(balance, 0), l.memo};
        if (!l.document.isEmpty())
            out.push_back(l.document);
        return out;
    }

    // firstDict + dict is the dictionary id the owner answers with; dict stays 0 in these tests,
    // which selects the first built-in one.
    int32_t firstDict = 0;
    int32_t dict = 0;
    std::unique_ptr<QTemporaryDir> defaults;
    std::unique_ptr<RegObj> reg;
    std::vector<int16_t> messages;
    // The last ending balance the owner was told, kept apart from the getter's answer so that the
    // two can be checked separately.
    BalType ending;
    // Must stay in the register's display order, because expected() treats the index as the item
    // number and adds up everything before it.
    std::vector<Line> lines;
    std::vector<uint32_t> recNums;
};

TEST_F(RegObjTest, TheVisibleRowsShowTheStoredLinesAndPageDownShowsTheNextOnes) {
    fillThirty();
    open();
    ASSERT_EQ(reg->txList->count, 30u);
    EXPECT_EQ(reg->listObj->totalItems, 30);
    EXPECT_EQ(reg->frame.lines, 2);
    // The header is one transaction high and the rows area a whole number of transactions.
    EXPECT_EQ(reg->hdrRect.height(), 2.0 * reg->listObj->rowHeight);
    // A remainder of zero means no transaction is cut off at the bottom of the list.
    EXPECT_EQ(std::fmod(reg->listRect.height(), reg->hdrRect.height()), 0.0);
    BalType sum = Money(0);
    for (const Line& l : lines)
        sum = BalAdd(sum, Money(l.cents));
    // The balance has to be right by both routes: the message sent to the owner and the direct
    // question to the register.
    EXPECT_EQ(BalCompare(ending, sum), 0);
    EXPECT_EQ(BalCompare(RegObjGetEndingBal(reg.get()), sum), 0);

    const int32_t top = ListTopVisibleItem(*reg->listObj);
    const int32_t bottom = ListBottomVisibleItem(*reg->listObj);
    // These bounds are the test's own precondition: the first page must start at item 0 and end
    // before item 29, or there would be no second page to scroll to.
    ASSERT_EQ(top, 0);
    ASSERT_GT(bottom, 3);
    ASSERT_LT(bottom, 29);
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t from = ListTopVisibleItem(*reg->listObj);
        auto device = paint(reg.get());
        std::map<int32_t, QStringList> rows = rowsOf(*device);
        const int32_t to = ListBottomVisibleItem(*reg->listObj);
        for (int32_t i = from; i <= to; ++i) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " item " << i);
            for (const QString& want : expected(int(i)))
                EXPECT_TRUE(rows[i].contains(want))
                    << want.toStdString() << " in " << rows[i].join(u'|').toStdString();
            // Payments are written without a minus; the account column names the other side.
            EXPECT_TRUE(rows[i].contains(QStringLiteral("A5")));
            // This covers the balance column too. Each deposit is at least 5000 cents and the
            // largest check is 3900, so the running balance stays above zero throughout.
            for (const QString& text : rows[i])
                EXPECT_FALSE(text.startsWith(u'-')) << text.toStdString();
        }
        // Nothing may be drawn in the rows just outside the visible range. On the first pass from
        // - 1 is -1, a key rowsOf does not store.
        EXPECT_EQ(rows.count(from - 1), 0u);
        EXPECT_EQ(rows.count(to + 1), 0u);
        // A tick in the cleared cell of the cleared lines, none in the others.
        const QRectF cell = RegObjGetFieldRect(reg.get(), 6);
        ASSERT_FALSE(cell.isNull());
        for (int32_t i = from; i <= to; ++i) {
            // The field's rectangle is relative to its row, so it is moved to the item's top left
            // corner before the search for a tick.
            const QRectF box = cell.translated(ListItemToRect(*reg->listObj, i, 1, false).topLeft());
            const bool ticked = std::any_of(device->engine.shapes.begin(), device->engine.shapes.end(),
                                            [&](const QRectF& s) { return box.contains(s.center()); });
            EXPECT_EQ(ticked, lines[size_t(i)].cleared != 0) << i;
        }
        if (pass == 0) {
            ListDoScroll(*reg->listObj, 4, 0); // Page Down
            // The old bottom row may reappear as the new top row, but no row may be skipped
            // backwards past it.
            EXPECT_GE(ListTopVisibleItem(*reg->listObj), to);
        } else {
            EXPECT_EQ(to, 29); // the last page
        }
    }
}

// The register's list keeps its lines' values only: its elements and running balances, and every cell it
// draws page by page, are those of a list that keeps the same file's lines loaded as store objects.
TEST_F(RegObjTest, TheRowsAndBalancesAreThoseOfAListThatKeepsItsLinesLoaded) {
    fillThirty();
    // A line after today closes the list, past the future-line separator.
    Line future = lines.back();
    // The date comes from the clock, so the line lies after today whenever the test runs.
    future.date = DateAdd(GetSystemDate(), 3);
    lines.push_back(future);
    recNums.push_back(store(future));
    open(QRectF(0, 0, 700, 300));
    // Built from the register's own criteria, so both lists select and sort alike and can be
    // compared index by index.
    std::unique_ptr<TxList> loaded =
        CreateTxList(doc->connection(), *reg->tCrit, {}, {}, {}, nullptr, 0, 0, nullptr, {});
    ASSERT_TRUE(loaded);
    ASSERT_EQ(reg->txList->count, loaded->count);
    for (uint32_t i = 0; i < loaded->count; ++i) {
        EXPECT_EQ(reg->txList->item(i).recNum(), loaded->item(i).recNum()) << i;
        EXPECT_EQ(BalCompare(reg->txList->item(i).amount(), loaded->item(i).amount()), 0) << i;
    }
    const RegFieldDictDef* fields = RegFieldDictForID(firstDict + dict);
    ASSERT_NE(fields, nullptr);
    int32_t shown = 0;
    // The limit of 20 pages makes a list that fails to scroll end in a failed count below instead
    // of an endless loop.
    for (int page = 0; page < 20 && shown < int32_t(loaded->count); ++page) {
        const std::map<int32_t, QStringList> rows = rowsOf(*paint(reg.get()));
        // The bottom visible item can lie beyond the last transaction, so it is capped at the last
        // index the comparison list has.
        const int32_t to = std::min(ListBottomVisibleItem(*reg->listObj), int32_t(loaded->count) - 1);
        for (int32_t i = ListTopVisibleItem(*reg->listObj); i <= to; ++i) {
            Target line;
            ASSERT_TRUE(TxListTargRead(loaded.get(), uint32_t(i), line));
            QStringList want;
            // The wanted texts are formatted from the loaded list's line and balance, following
            // the register's field slots. Slot value 0 holds no field, and the cleared field is
            // drawn as a shape, so neither contributes text.
            for (int k = 0; k < reg->frame.count; ++k) {
                const int16_t f = fields->slots[size_t(k)].fieldID;
                if (f != 0 && f != kRegFieldCleared) {
                    const QString text = RegObjFieldToString(reg.get(), f, line, loaded.get(), i, false).text;
                    if (!text.isEmpty())
                        want.push_back(text);
                }
            }
            ASSERT_FALSE(want.isEmpty());
            const auto drawn = rows.find(i);
            ASSERT_NE(drawn, rows.end()) << i;
            // Comparing the counts catches extra texts in a row, which looking for each wanted
            // text would miss.
            EXPECT_EQ(drawn->second.size(), want.size()) << drawn->second.join(u'|').toStdString();
            for (const QString& text : want)
                EXPECT_TRUE(drawn->second.contains(text)) << text.toStdString() << " in row " << i << ": "
                                                          << drawn->second.join(u'|').toStdString();
        }
        // Pages may overlap, so this records the furthest item reached and not a running sum.
        shown = std::max(shown, to + 1);
        ListDoScroll(*reg->listObj, 4, 0); // Page Down
    }
    EXPECT_EQ(shown, int32_t(loaded->count));
}

TEST_F(RegObjTest, APageDrawnAgainCostsNoFetch) {
    fillThirty();
    open();
    const int64_t beforeFirst = fetches();
    paint(reg.get());
    const int64_t first = fetches() - beforeFirst;
    EXPECT_LE(first, 4) << "a page of rows is read in a few requests";
    const int64_t beforeSecond = fetches();
    paint(reg.get());
    // The second drawing must be served entirely from the row texts kept by the first.
    EXPECT_EQ(fetches(), beforeSecond);
    // A changed line is read again, alone.
    RegObjDropRowTexts(reg.get(), recNums[1]);
    paint(reg.get());
    // Measured from before the second drawing, which cost nothing, so the one permitted fetch
    // belongs to the dropped row.
    EXPECT_LE(fetches() - beforeSecond, 1);
}

TEST_F(RegObjTest, TheStoredSortKeyIsUsedAndTheSeparatorFollowsTheFirstFutureLine) {
    fillThirty();
    open();
    EXPECT_EQ(reg->tCrit->sortBy, 10);
    EXPECT_EQ(RegObjFirstFutureItem(reg.get()), kRegNoFutureItem);
    // Picks the separator out of the captured lines by its colour and answers the heights at which
    // it was drawn.
    auto separators = [&](const CaptureDevice& d) {
        std::vector<double> ys;
        for (const auto& l : d.engine.lines)
            if (l.color == CQ_colorWithPeloraColor(8))
                ys.push_back(l.line.y1());
        return ys;
    };
    EXPECT_TRUE(separators(*paint(reg.get())).empty());

    // Everything after the fourth line is "after today".
    reg->tomorrow = lines[4].date;
    // Changing tomorrow does nothing by itself; the reset works out the first future line again.
    // Lines dated on tomorrow or later count as future, so item 4, whose date was used, is the
    // first.
    EXPECT_FALSE(RegObjReset(reg.get()));
    EXPECT_EQ(RegObjFirstFutureItem(reg.get()), 4);
    const std::vector<double> ys = separators(*paint(reg.get()));
    // The separator is two strokes, 1.5 and 0.5 points above the bottom of item 3, the last line
    // that is not in the future.
    ASSERT_EQ(ys.size(), 2u);
    const QRectF item3 = ListItemToRect(*reg->listObj, 3, 1, false);
    EXPECT_NEAR(ys[0], item3.bottom() - 1.5, 0.01);
    EXPECT_NEAR(ys[1], item3.bottom() - 0.5, 0.01);

    // Every line after today: the first future line is item 0 and no separator is drawn.
    reg->tomorrow = DateType(1, 1, 100);
    RegObjReset(reg.get());
    EXPECT_EQ(RegObjFirstFutureItem(reg.get()), 0);
    // The separator belongs under the line before the first future one, and item 0 has none before
    // it.
    EXPECT_TRUE(separators(*paint(reg.get())).empty());

    // Another stored order has no separator at all.
    UserDefaults::standardUserDefaults().setObject(
        RegSortDefaultsKey(DBReadString(doc->connection(), cCompanySettingsTableID, cCompanyUUIDKey), 1), 3);
    // The sort key is stored per company and account, and the reset is what reads it again.
    RegObjReset(reg.get());
    EXPECT_EQ(reg->tCrit->sortBy, 3);
    EXPECT_EQ(RegObjFirstFutureItem(reg.get()), kRegNoFutureItem);
    // A stored key no order knows falls back to the date order.
    UserDefaults::standardUserDefaults().setObject(
        RegSortDefaultsKey(DBReadString(doc->connection(), cCompanySettingsTableID, cCompanyUUIDKey), 1), 99);
    RegObjReset(reg.get());
    EXPECT_EQ(reg->tCrit->sortBy, 10);
}

TEST_F(RegObjTest, TheFirstFutureLineIsKeptThroughAddsRemovalsAndChanges) {
    open();
    // With this boundary May 1 is past and May 20 is future. The file has no transactions, so the
    // list position and count come from each case alone.
    reg->tomorrow = DateType(10, 5, 124);
    const Target past = [] {
        Target t;
        t.date = DateType(1, 5, 124);
        return t;
    }();
    const Target future = [] {
        Target t;
        t.date = DateType(20, 5, 124);
        return t;
    }();
    // start is the first future item before the notice, n and m are the old and new index, and
    // want is the item expected afterwards.
    struct Case {
        const char* what;
        int32_t start;
        int16_t message;
        int32_t n, m;
        const Target* oldLine;
        const Target* newLine;
        uint32_t countAfter;
        int32_t want;
    };
    const int32_t none = kRegNoFutureItem;
    // An add at 2 pushes the boundary from 5 to 6, and a removal there pulls it back to 4. A move
    // from 2 to 7 into the future takes one line from before the boundary, giving 4, while a move
    // from 7 to 1 puts one there, giving 6. Removing item 9 when 9 lines remain leaves no future
    // line.
    const std::vector<Case> cases = {
        {"added before", 5, kTxListMsgAdd, 2, 2, nullptr, &past, 11, 6},
        {"added at it, dated before", 5, kTxListMsgAdd, 5, 5, nullptr, &past, 11, 6},
        {"added at it, dated after", 5, kTxListMsgAdd, 5, 5, nullptr, &future, 11, 5},
        {"added after", 5, kTxListMsgAdd, 8, 8, nullptr, &future, 11, 5},
        {"none, added last after today", none, kTxListMsgAdd, 10, 10, nullptr, &future, 11, 10},
        {"none, added last before", none, kTxListMsgAdd, 10, 10, nullptr, &past, 11, none},
        {"removed before", 5, kTxListMsgRemove, 2, 2, &past, nullptr, 9, 4},
        {"removed at it, others after", 5, kTxListMsgRemove, 5, 5, &future, nullptr, 9, 5},
        {"removed the last future line", 9, kTxListMsgRemove, 9, 9, &future, nullptr, 9, none},
        {"moved past it into the future", 5, kTxListMsgUpdate, 2, 7, &past, &future, 10, 4},
        {"re-dated into the future in place", 5, kTxListMsgUpdate, 4, 4, &past, &future, 10, 4},
        {"changed in place, same date", 5, kTxListMsgUpdate, 4, 4, &past, &past, 10, 5},
        {"moved back from the future", 5, kTxListMsgUpdate, 7, 1, &future, &past, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bare list of the right size stands in for the company's.
        auto list = std::make_unique<TxList>();
        list->count = c.countAfter;
        // The reference stays valid after the move below, which hands over ownership without
        // moving the list object itself.
        TxList& l = *list;
        reg->txList = std::move(list);
        // The grid starts with the row count from before the change, so an add that ends at 11
        // starts at 10. The listener itself has to bring it to countAfter.
        const int32_t before = c.message == kTxListMsgAdd      ? int32_t(c.countAfter) - 1
                               : c.message == kTxListMsgRemove ? int32_t(c.countAfter) + 1
                                                               : int32_t(c.countAfter);
        ListSetTotalItems(*reg->listObj, before);
        reg->firstFutureItem = c.start;
        TxUpdate notice;
        notice.oldIndex = c.n;
        notice.newIndex = c.message == kTxListMsgAdd ? c.n : c.m;
        notice.oldTarg = c.oldLine;
        notice.newTarg = c.newLine;
        notice.targRecNum = 77;
        // Opening the register and earlier cases also send messages; clearing the log makes the
        // count below cover this notice alone.
        messages.clear();
        EXPECT_EQ(RegObjTxListProc(reg.get(), l, c.message, &notice), 0);
        EXPECT_EQ(reg->firstFutureItem, c.want);
        EXPECT_EQ(reg->listObj->totalItems, int32_t(c.countAfter));
        // The owner hears of the new ending balance after every change.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), kRegMsgEndingBal), 1);
    }
    // A list that is not the register's is not listened to.
    TxList stranger;
    reg->firstFutureItem = 3;
    TxUpdate notice;
    notice.newTarg = &past;
    EXPECT_EQ(RegObjTxListProc(reg.get(), stranger, kTxListMsgAdd, &notice), 0);
    EXPECT_EQ(reg->firstFutureItem, 3);
}

TEST_F(RegObjTest, ANewLineFromTheStoreReachesTheRowsAndTheBalances) {
    fillThirty();
    open();
    // Drawing first fills the kept row texts with the old balances, so the later check also proves
    // that those are not shown again.
    paint(reg.get());
    ASSERT_EQ(reg->rowTexts.count(recNums[0]), 1u);
    // A deposit dated before every line: it comes first and every balance moves.
    Line early{2, DateType(1, 3, 124), 70000, 1, EmptyText(), 0, QStringLiteral("early")};
    const uint32_t added = store(early);
    // The test announces the line itself: it reads the target back, gives it its record number and
    // passes it with its object id to TargAdded as a local change.
    Target t;
    ASSERT_TRUE(TargetForRecNum(*edit, added, t, true));
    TargOwnRecNum(t) = int32_t(added);
    TargAdded(t, int32_t(added), TargetMOForRecNum(*edit, added, true)->objectId(), kNotificationSourceLocal);
    ASSERT_EQ(reg->txList->count, 31u);
    EXPECT_EQ(reg->listObj->totalItems, 31);
    // Keeps expected() in step with the new order: the balances of the first three items become
    // 70000, 75000 and 73900 cents. recNums is not shifted, so its indexes no longer match the
    // items from here on.
    lines.insert(lines.begin(), early);
    auto device = paint(reg.get());
    std::map<int32_t, QStringList> rows = rowsOf(*device);
    for (int32_t i = 0; i <= 2; ++i)
        for (const QString& want : expected(int(i)))
            EXPECT_TRUE(rows[i].contains(want)) << i << " " << want.toStdString();
}

TEST_F(RegObjTest, DestroyingRunsTheQueuedActionsWhileTheRegisterIsWhole) {
    open();
    struct Probe : TFAction {
        RegObj* reg;
        bool* sawList;
        Probe(RegObj* r, bool* s) : reg(r), sawList(s) {}
        // Notes whether the list still existed when the action ran, which is what a queued action
        // working on the register depends on.
        void processMsg() override { *sawList = reg->listObj != nullptr; }
    };
    bool sawList = false;
    TFAction::post(std::make_unique<Probe>(reg.get(), &sawList));
    RegObjDestroy(reg.get());
    EXPECT_TRUE(sawList);
    EXPECT_EQ(TFAction::pendingCount(), 0u);
    // Destroying releases the register's parts but not the RegObj itself, which its owner frees as
    // a separate step.
    EXPECT_FALSE(reg->listObj);
    // Clears the pointer so that TearDown does not destroy the register again.
    reg.reset();
}

// ---- Cell texts

class RegTextTest : public ::testing::Test {
protected:
    static Target line(int16_t view, int64_t cents) {
        Target t;
        t.view = view;
        t.amount = Money(cents);
        return t;
    }
    // A bare register with no connection, list or owner; the text functions tested here get the
    // line as an argument, and each test sets the few register fields that matter to it.
    RegObj reg;
};

TEST_F(RegTextTest, TheAmountColumnsFollowTheSignAndTheKindOfTransaction) {
    struct Case {
        const char* what;
        int16_t view;
        int64_t cents;
        bool customerRegister;
        // Fields 4, 7, 5, 6 (left A, right A, left B, right B).
        bool shows[4];
    };
    // Checks and deposits follow the sign: negative goes to the right columns, positive to the
    // left. A zero shows on the right in pair A but on the left in pair B. A credit memo stays on
    // the left whatever its sign, and a statement charge does so only in a customer register.
    const std::vector<Case> cases = {
        {"negative check", 3, -1250, false, {false, true, false, true}},
        {"deposit", 2, 1250, false, {true, false, true, false}},
        {"zero", 3, 0, false, {false, true, true, false}},
        {"credit memo, negative", 6, -1250, false, {true, false, true, false}},
        {"credit memo, positive", 6, 1250, false, {true, false, true, false}},
        {"statement charge in an account register", 25, -1250, false, {false, true, false, true}},
        {"statement charge in a customer register", 25, -1250, true, {true, false, true, false}},
    };
    const int16_t fields[4] = {4, 7, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reg.fsAccountReg = !c.customerRegister;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(RegObjCanDisplayNegativeDebit(&reg, Money(c.cents), c.view, fields[k]), c.shows[k])
                << "field " << fields[k];
            // The open-balance and "like" fields of each column decide alike.
            const int16_t twin = fields[k] == 4 ? 15 : fields[k] == 7 ? 18 : fields[k] == 5 ? 16 : 17;
            EXPECT_EQ(RegObjCanDisplayNegativeDebit(&reg, Money(c.cents), c.view, twin), c.shows[k]);
        }
    }
    reg.fsAccountReg = true;
    // Field 9 is not one of the amount columns, so the answer is no whatever the sign.
    EXPECT_FALSE(RegObjCanDisplayNegativeDebit(&reg, Money(100), 3, 9));
    // The texts: right columns negated and never red, left columns as they are, red when negative.
    RegCellText check = RegObjFieldToString(&reg, 7, line(3, -1250), nullptr, 0, false);
    EXPECT_EQ(check.text, Money2NSString(Money(1250), 0));
    EXPECT_EQ(check.color, -2);
    EXPECT_EQ(check.just, 3);
    RegCellText memo = RegObjFieldToString(&reg, 4, line(6, -1250), nullptr, 0, false);
    // The left column keeps the sign, so -1250 is written as it is and coloured, whereas the right
    // column above turned the same amount into 1250.
    EXPECT_EQ(memo.text, Money2NSString(Money(-1250), 0));
    EXPECT_EQ(memo.color, 9);
    // The column that does not apply to a line gives an empty text, not a zero.
    EXPECT_TRUE(RegObjFieldToString(&reg, 4, line(3, -1250), nullptr, 0, false).text.isEmpty());
}

TEST_F(RegTextTest, TheNumberAccountAndDueDateWords) {
    const QString toPrint = GetIndNSString(5200, 49);
    // An empty resource string would make the first case pass without proving anything, so its
    // presence is checked first.
    ASSERT_FALSE(toPrint.isEmpty());
    struct Case {
        const char* what;
        bool toPrintFlag;
        QString document;
        int64_t cents;
        QString want;
    };
    // The word appears only when the flag is set, the number is missing and the amount is
    // negative; a number already on the line takes precedence.
    const std::vector<Case> cases = {
        {"to print, no number, negative", true, QString(), -500, toPrint},
        {"to print, no number, positive", true, QString(), 500, QString()},
        {"to print with a number", true, QStringLiteral("1001"), -500, QStringLiteral("1001")},
        {"not to print", false, QString(), -500, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target t = line(3, c.cents);
        t.toPrint = c.toPrintFlag;
        t.document = c.document;
        EXPECT_EQ(RegObjFieldToString(&reg, 2, t, nullptr, 0, false).text, c.want);
    }
    // The owner may supply the number text of a line without one.
    reg.regProc = [](RegObj*, int16_t msg, FormWord, FormWord b) -> FormWord {
        if (msg != kRegMsgNumberText)
            return 0;
        *reinterpret_cast<QString*>(b) = QStringLiteral("EFT");
        return 1;
    };
    EXPECT_EQ(RegObjFieldToString(&reg, 19, line(3, 500), nullptr, 0, false).text, QStringLiteral("EFT"));
    // Removes the owner again so that the checks below get the register's own texts.
    reg.regProc = {};

    const QString split = GetIndNSString(600, 7);
    ASSERT_FALSE(split.isEmpty());
    Target s = line(3, -500);
    s.isSplit = true;
    s.isSource = true;
    EXPECT_EQ(RegObjFieldToString(&reg, 10, s, nullptr, 0, false).text, split);
    // A split line of the other side names its account with the suffix; a deposit to undeposited funds
    // carries the prefix.
    s.isSource = false;
    // There is no account name here to put before it, so the suffix is the whole text.
    EXPECT_EQ(RegObjFieldToString(&reg, 10, s, nullptr, 0, false).text, GetIndNSString(600, 5));
    Target d = line(2, 500);
    d.accnt = 8;
    // The prefix depends on the deposit's account matching this one; both are 8.
    reg.undepositedAccnt = 8;
    EXPECT_EQ(RegObjFieldToString(&reg, 10, d, nullptr, 0, false).text, GetIndNSString(600, 6));
    // The blank line with the split area open shows the split word.
    reg.splitsOn = true;
    EXPECT_EQ(RegObjFieldToString(&reg, 10, line(3, 0), nullptr, 0, true).text, split);
    reg.splitsOn = false;

    Target due = line(4, 500);
    due.dueDate = DateType(5, 6, 124);
    EXPECT_EQ(RegObjFieldToString(&reg, 13, due, nullptr, 0, false).text, DateToNSString(due.dueDate));
    // Once paid, the line shows a word in place of its due date, although the date is still set.
    due.paid = true;
    EXPECT_EQ(RegObjFieldToString(&reg, 13, due, nullptr, 0, false).text, GetIndNSString(5200, 25));
    // The same line with view 14 shows nothing, even though it still has a due date and is marked
    // paid.
    due.view = 14;
    EXPECT_TRUE(RegObjFieldToString(&reg, 13, due, nullptr, 0, false).text.isEmpty());
    // The type of the blank line with no amount yet is empty.
    EXPECT_TRUE(RegObjFieldToString(&reg, 12, line(3, 0), nullptr, 0, true).text.isEmpty());
    // No balance while editing or without a list.
    EXPECT_TRUE(RegObjFieldToString(&reg, 9, line(3, 0), nullptr, 0, false).text.isEmpty());
}

TEST(RegSplitRectsTest, TheSplitAreaTableAndButtonsUnderTheRow) {
    // A row of two text lines of 18 points and eight rows of split area below them.
    const RegSplitRects r = RegObjSplitRects(QRectF(0, 100, 700, 180), QRectF(600, 118, 100, 18));
    EXPECT_EQ(r.area, QRectF(0, 136, 700, 144));
    EXPECT_EQ(r.table, QRectF(18, 154, 599, 108));
    // Close starts 9 points right of the table, 617 + 9 = 626, and ends at 691, 9 short of the
    // area's edge. The buttons step down by 29 points, 20 of height and 9 of gap: 169, 198, 227.
    EXPECT_EQ(r.close, QRectF(626, 169, 65, 20));
    EXPECT_EQ(r.clear.top(), 198);
    EXPECT_EQ(r.recalc.top(), 227);
    EXPECT_EQ(r.recalc.right(), r.area.right() - 9);
}

// ---- A picture of a two-line bank register

class RegisterView : public QWidget {
public:
    // Keeps a reference to the caller's pointer, not a copy, so that pointer variable has to
    // outlive the view.
    explicit RegisterView(RegObj*& reg) : reg_(reg) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        DrawFocusScope focus(painter, this);
        RegObjDraw(reg_, QRectF());
    }

private:
    RegObj*& reg_;
};

TEST_F(RegObjTest, ScreenshotOfATwoLineBankRegister) {
    fillThirty();
    open(QRectF(0, 0, 700, 420));
    // Makes item 6 the first future line, which puts the separator at the bottom of item 5.
    reg->tomorrow = lines[6].date;
    RegObjReset(reg.get());
    RegObjSetColor(reg.get(), 11);
    ListSelectItem(*reg->listObj, 2);
    RegObj* raw = reg.get();
    RegisterView view(raw);
    view.setWindowTitle(QStringLiteral("Checking"));
    view.resize(700, 420);
    view.show();
    // The folder can be set through the environment; without it the picture goes to the system's
    // temporary folder.
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/register_two_line.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(&view, {}, path, true)) << path.toStdString();
    const QImage image = view.grab().toImage();
    // The header's fill, and the blue separator under the last line up to today.
    EXPECT_EQ(image.pixelColor(QPoint(300, 3)), CQ_colorWithPeloraColor(3));
    const QRectF item5 = ListItemToRect(*reg->listObj, 5, 1, false);
    // One point above the bottom of item 5 falls within the two point band of the separator.
    EXPECT_EQ(image.pixelColor(QPoint(300, int(item5.bottom()) - 1)), CQ_colorWithPeloraColor(8));
}

} // namespace
