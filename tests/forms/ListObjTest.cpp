// The scrolling list against a recording list procedure, a fake view and a fake scroll bar: row
// arithmetic, keeping the selection in step with inserts and deletes, mouse tracking, the key table, the
// scroll bar and drawing.

#include "forms/ListObj.h"
#include "forms/FormObj.h"

#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class FakeView : public ListObjView {
public:
    bool isHidden() const override { return hidden; }
    void setHidden(bool h) override { hidden = h; }
    void setNeedsDisplay(const QRectF& rect) override { dirty.push_back(rect); }
    bool isWindowKey() const override { return key; }
    void makeFirstResponder() override { ++responder; }
    void focusRingNeedsDisplay() override { ++rings; }
    bool hidden = false;
    bool key = true;
    int responder = 0, rings = 0;
    std::vector<QRectF> dirty;
};

class FakeScrollBar : public ListScrollBar {
public:
    void setRange(int32_t maximum, int32_t viewSize, int32_t position) override {
        max = maximum;
        size = viewSize;
        pos = position;
    }
    void setPosition(int32_t position) override { pos = position; }
    QRectF frame() const override { return rect; }
    void setFrame(const QRectF& f) override { rect = f; }
    void setVisible(bool v) override { visible = v; }
    double scrollerWidth() const override { return 15; }
    void close() override { closed = true; }
    int32_t max = -1, size = -1, pos = -1;
    QRectF rect{0, 0, 15, 0};
    bool visible = false, closed = false;
};

// The words are kept raw and the third one is dropped. A word that carries an address, as the one
// sent with kListDrawItem does, is not to be used after the call, so the drawing test copies the
// data out itself.
struct Msg {
    int16_t message;
    FormWord a, b;
};

// Builds lists whose messages land in msgs in the order sent. The list procedure and the bar
// factory capture the fixture, so a list must not outlive it. Lists made in one test share view
// and msgs, and bar points to the newest scroll bar, which its list owns.
class ListObjTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CQ_Init(); }

    // A list of `items` items, 10 rows of 10 pixels in view.
    std::unique_ptr<ListObj> make(int32_t items, uint32_t style = kListHiliteSelection | kListVisible,
                                  bool withBar = true) {
        ListObjCreate c;
        c.listRect = QRectF(0, 0, 200, 100);
        c.totalItems = items;
        c.style = style;
        c.view = &view;
        // kListTrackItem gets the answer a test has set, the other messages get 0. The bar's flag
        // is read during the call, because afterwards a test could not tell whether it was set
        // before or after the owner was told.
        c.proc = [this](ListObj* self, int16_t m, FormWord a, FormWord b, FormWord) -> FormWord {
            msgs.push_back({m, a, b});
            if (m == kListScrollBarShown && self)
                barShownWhenTold.push_back(self->sbVisible);
            return m == kListTrackItem ? trackAnswer : 0;
        };
        if (withBar)
            c.scrollBar = [this](TFWindowRef, uint32_t flags) {
                barFlags = flags;
                auto b = std::make_unique<FakeScrollBar>();
                bar = b.get();
                return b;
            };
        auto l = std::make_unique<ListObj>(c);
        // The row height is set after construction, so the scroll bar must be worked out again:
        // 100 / 10 gives 10 rows in view. Clearing msgs then leaves just what the test itself
        // causes; barShownWhenTold is not cleared.
        l->rowHeight = 10;
        ListFixScrollBar(*l);
        msgs.clear();
        return l;
    }
    std::vector<Msg> of(int16_t message) const {
        std::vector<Msg> out;
        for (const Msg& m : msgs)
            if (m.message == message)
                out.push_back(m);
        return out;
    }
    // The result depends on the current scroll position, so a point has to be taken after any
    // scrolling and not kept across it.
    static QPointF itemPoint(const ListObj& l, int32_t item) {
        return ListItemToRect(l, item, 1, true).center();
    }

    FakeView view;
    FakeScrollBar* bar = nullptr;
    uint32_t barFlags = 0;
    std::vector<Msg> msgs;
    std::vector<bool> barShownWhenTold;
    FormWord trackAnswer = 0;
};

} // namespace

TEST_F(ListObjTest, RowsWithATallerSelectedItem) {
    auto l = make(10);
    ListSelectItem(*l, 2);
    // Item 2 now covers rows 2 to 4 and pushes the later items down by two, so item 3 starts at
    // row 5 and item 9 at row 11. Going back, rows 2, 3 and 4 all give item 2.
    ListSetSelectedItemHeight(*l, 3);
    struct Case {
        int32_t item, row;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {9, 11}};
    for (const Case& c : rows)
        EXPECT_EQ(ListItemToRow(*l, c.item), c.row) << c.item;
    struct Back {
        int32_t row, item;
    } items[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {11, 9}};
    for (const Back& c : items)
        EXPECT_EQ(ListRowToItem(*l, c.row), c.item) << c.row;
    EXPECT_EQ(ListItemHeight(*l, 2), 3);
    EXPECT_EQ(ListItemHeight(*l, 10), 0);
    EXPECT_EQ(ListLastFilledRow(*l), 11);
    EXPECT_EQ(ListItemToRect(*l, 2, 1, false), QRectF(0, 20, 200 - 14, 30)); // the bar is showing
    // The last of the ten rows in view is row 9, which holds item 9 - 2 = 7. That item is wholly
    // in view, which gives 2; item 8 is out of view and gives 0.
    EXPECT_EQ(ListBottomVisibleItem(*l), 7);
    EXPECT_EQ(ListItemIsVisible(*l, 7), 2);
    EXPECT_EQ(ListItemIsVisible(*l, 8), 0);
    // Written directly instead of by a scroll call. Item -1 stands for the selection, here item 2,
    // whose rows 2 to 4 now begin above top row 3.
    l->currentTopRow = 3;
    EXPECT_EQ(ListItemIsVisible(*l, -1), 1); // its first row is above the top
    // Four rows of 10 plus 2 make 42; the taller selected item is not counted in, and 0 rows are
    // treated as one.
    EXPECT_EQ(ListObjIdealHeight(*l, 4), 42);
    EXPECT_EQ(ListObjIdealHeight(*l, 0), 12);
}

TEST_F(ListObjTest, AnEmptyListHasNoSelectionAndNoScrollBar) {
    auto l = make(0);
    EXPECT_EQ(l->selection, -1);
    EXPECT_EQ(ListLastFilledRow(*l), -1);
    EXPECT_FALSE(ListKey(*l, 0xF700));
    EXPECT_FALSE(ListKey(*l, 0xF701));
    EXPECT_FALSE(l->sbVisible);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->visible);
    EXPECT_EQ(barFlags, 5u); // small

    // bar now points to this second list's bar. The style shows it even with no items, at the
    // right edge, 200 - 15 = 185, and over the full height.
    auto always = make(0, kListVisible | kListAlwaysShowScrollBar);
    EXPECT_TRUE(always->sbVisible);
    EXPECT_TRUE(bar->visible);
    EXPECT_EQ(bar->rect, QRectF(185, 0, 15, 100));
}

TEST_F(ListObjTest, ScrollBarFollowsTheFilledRows) {
    auto l = make(5);
    EXPECT_FALSE(l->sbVisible);
    // 25 filled rows less the 10 in view leave 15 as the highest top row, which is also the bar's
    // maximum.
    ListObjItemAdded(*l, 5, 20, false);
    EXPECT_TRUE(l->sbVisible);
    EXPECT_EQ(bar->max, 15);
    EXPECT_EQ(bar->size, 10);
    ASSERT_EQ(of(kListScrollBarShown).size(), 1u);
    EXPECT_EQ(of(kListScrollBarShown)[0].a, 1);

    // A page is the 10 rows in view; the knob position 40 then stops at 15, and one line up gives
    // 14. Each of the three calls changes the top row, so three kListScrolled messages are
    // expected.
    ListScrollBarMessage(*l, 7, 0); // page down
    EXPECT_EQ(l->currentTopRow, 10);
    ListScrollBarMessage(*l, 10, 40); // a knob past the end is clamped
    EXPECT_EQ(l->currentTopRow, 15);
    EXPECT_EQ(bar->pos, 15);
    ListScrollBarMessage(*l, 5, 0); // line up
    EXPECT_EQ(l->currentTopRow, 14);
    EXPECT_EQ(of(kListScrolled).size(), 3u);

    ListSetTotalItems(*l, 3);
    EXPECT_EQ(l->currentTopRow, 0);
    EXPECT_FALSE(l->sbVisible);
    EXPECT_EQ(of(kListScrollBarShown).back().a, 0);
}

TEST_F(ListObjTest, TheOwnerToldOfTheBarFindsItShownAndABarNeededEarlierAppearsWithTheList) {
    // The owner lays its columns out beside the bar when told, so the list already counts it as shown.
    auto l = make(5);
    ListObjItemAdded(*l, 5, 20, false);
    EXPECT_EQ(barShownWhenTold, std::vector<bool>{true});

    // A bar needed while the view was hidden shows once the list is shown, even by way of a view that was
    // made visible before the list was told.
    view.hidden = true;
    auto hidden = make(30);
    EXPECT_TRUE(hidden->sbVisible);
    bar->visible = false; // as a window's widget is until the window shows
    view.hidden = false;
    // ListShow must not return early because the view is already visible, or the bar would stay
    // hidden.
    ListShow(*hidden);
    EXPECT_TRUE(bar->visible);
}

TEST_F(ListObjTest, InsertsBeforeTheSelectionKeepTheSameItems) {
    auto l = make(50);
    ListScrollRows(*l, 20);
    ListSelectItem(*l, 25);
    msgs.clear();
    // Three items inserted at 5, ahead of both the top row and the selection, shift each by 3: 20
    // to 23 and 25 to 28. The index changes but the item does not, hence kListSelectionMoved.
    ListObjItemAdded(*l, 5, 3, false);
    EXPECT_EQ(l->selection, 28);
    ASSERT_EQ(of(kListSelectionChanged).size(), 1u);
    EXPECT_EQ(of(kListSelectionChanged)[0].a, 28);
    EXPECT_EQ(of(kListSelectionChanged)[0].b, kListSelectionMoved);
    EXPECT_EQ(ListTopVisibleItem(*l), 23); // the item that was at 20
    EXPECT_EQ(l->totalItems, 53);

    // Added inside the view, after the selection: nothing moves.
    msgs.clear();
    ListObjItemAdded(*l, 30, 1, false);
    EXPECT_EQ(l->selection, 28);
    EXPECT_TRUE(of(kListSelectionChanged).empty());
    EXPECT_EQ(ListTopVisibleItem(*l), 23);

    // Added with select: the new item is selected and centred.
    ListObjItemAdded(*l, 2, 1, true);
    EXPECT_EQ(l->selection, 2);
    EXPECT_EQ(ListIsSelectionVisible(*l), true);
}

TEST_F(ListObjTest, DeletingTheSelectedItem) {
    auto l = make(5);
    ListSelectItem(*l, 4);
    msgs.clear();
    // Item 4 was the last, so the selection falls back to the new last item, 3. That is a
    // different item, hence kListSelectionReplaced.
    ListObjItemDeleted(*l, 4, 1);
    EXPECT_EQ(l->selection, 3);
    ASSERT_EQ(of(kListSelectionChanged).size(), 1u);
    EXPECT_EQ(of(kListSelectionChanged)[0].a, 3);
    EXPECT_EQ(of(kListSelectionChanged)[0].b, kListSelectionReplaced);

    // Deleting before the selection moves it up.
    msgs.clear();
    ListObjItemDeleted(*l, 0, 2);
    EXPECT_EQ(l->selection, 1);
    EXPECT_EQ(of(kListSelectionChanged)[0].b, kListSelectionMoved);

    auto only = make(1, kListVisible | kListDontAllowNoSelection);
    EXPECT_EQ(only->selection, 0);
    // Even this style has to accept -1 once no item is left, and the change is still reported.
    ListObjItemDeleted(*only, 0, 1);
    EXPECT_EQ(only->selection, -1);
    EXPECT_EQ(only->totalItems, 0);
    ASSERT_EQ(of(kListSelectionChanged).size(), 1u);
    EXPECT_EQ(of(kListSelectionChanged)[0].a, -1);
}

TEST_F(ListObjTest, ItemChangedMovesTheSelectionWithIt) {
    auto l = make(10);
    ListSelectItem(*l, 4);
    msgs.clear();
    // Taking item 2 out and putting it back at 6 shifts items 3 to 6 up by one, so the selected 4
    // becomes 3.
    ListObjItemChanged(*l, 2, 6, false); // an item moved past the selection
    EXPECT_EQ(l->selection, 3);
    EXPECT_EQ(of(kListSelectionChanged)[0].b, kListSelectionMoved);
    ListObjItemChanged(*l, 3, 8, false); // the selected item itself moved
    EXPECT_EQ(l->selection, 8);
    msgs.clear();
    ListObjItemChanged(*l, 8, 8, true); // changed in place: always told
    ASSERT_EQ(of(kListSelectionChanged).size(), 1u);
    EXPECT_EQ(of(kListSelectionChanged)[0].b, kListSelectionReplaced);
}

TEST_F(ListObjTest, ClicksBelowTheLastItem) {
    auto keep = make(3, kListVisible | kListHiliteSelection | kListDontAllowNoSelection);
    ListSelectItem(*keep, 1);
    // Three rows of 10 end at y = 30, so y = 80 is on no item.
    ListContentClick(*keep, QPointF(50, 80), 1, false);
    EXPECT_EQ(keep->selection, 1);

    auto clear = make(3);
    ListSelectItem(*clear, 1);
    msgs.clear();
    ListContentClick(*clear, QPointF(50, 80), 1, false);
    EXPECT_EQ(clear->selection, -1);
    EXPECT_EQ(msgs.front().message, kListWillChange);
    EXPECT_EQ(msgs[1].message, kListPressBegins);
    EXPECT_EQ(msgs.back().message, kListPressEnds);
}

TEST_F(ListObjTest, DoubleClicksOnlyOnTheItemAlreadySelected) {
    auto l = make(6);
    ListSelectItem(*l, 1);
    msgs.clear();
    // A click count of 2 is not enough: the item must have been selected before this click. Item 1
    // was, so the click just selects 3, and the repeat on 3 reports the double click.
    ListContentClick(*l, itemPoint(*l, 3), 2, false);
    EXPECT_EQ(l->selection, 3);
    EXPECT_TRUE(of(kListDoubleClick).empty());

    ListContentClick(*l, itemPoint(*l, 3), 2, false);
    ASSERT_EQ(of(kListDoubleClick).size(), 1u);
    EXPECT_EQ(of(kListDoubleClick)[0].a, 3);

    // Tracking only: nothing is selected and nothing reported.
    msgs.clear();
    ListContentClick(*l, itemPoint(*l, 0), 1, true);
    EXPECT_EQ(l->selection, 3);
    EXPECT_TRUE(of(kListTrackItem).empty());
}

TEST_F(ListObjTest, TrackingFollowsMovesAndScrollsOutsideTheList) {
    auto l = make(40, kListVisible | kListHiliteSelection | kListTrackMouse);
    ListScrollRows(*l, 10);
    msgs.clear();
    ListContentClick(*l, itemPoint(*l, 12), 1, false);
    EXPECT_TRUE(l->tracking.on);
    EXPECT_TRUE(l->trackTimer.isActive());
    ListTrackMoved(*l, itemPoint(*l, 12) + QPointF(3, 0)); // the same item: not reported again
    ListTrackMoved(*l, itemPoint(*l, 15));
    EXPECT_EQ(l->selection, 15);
    const auto reports = of(kListTrackItem);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].a, 12);
    EXPECT_EQ(reports[0].b, 1); // the first report of the press
    EXPECT_EQ(reports[1].a, 15);
    EXPECT_EQ(reports[1].b, 0);

    // Held above the list: each tick scrolls one item up and reports the top item.
    ListTrackMoved(*l, QPointF(50, -5));
    EXPECT_EQ(l->currentTopRow, 9);
    ListTrackTick(*l);
    EXPECT_EQ(l->currentTopRow, 8);
    EXPECT_EQ(of(kListTrackItem).back().a, 8);
    EXPECT_EQ(l->selection, -1);

    ListTrackReleased(*l, QPointF(50, -5));
    EXPECT_FALSE(l->tracking.on);
    EXPECT_FALSE(l->trackTimer.isActive());
    EXPECT_EQ(msgs.back().message, kListPressEnds);
    ListTrackTick(*l);
    EXPECT_EQ(l->currentTopRow, 8);
}

TEST_F(ListObjTest, KeyTable) {
    auto l = make(30);
    l->selection = -1;
    EXPECT_FALSE(ListKey(*l, 0xF700)); // selects the last item, yet leaves the key to the form
    EXPECT_EQ(l->selection, 29);
    EXPECT_TRUE(ListIsSelectionVisible(*l));
    EXPECT_FALSE(ListKey(*l, 0xF701)); // already the last
    EXPECT_TRUE(ListKey(*l, 0xF700));
    EXPECT_EQ(l->selection, 28);

    EXPECT_TRUE(ListKey(*l, 515));
    EXPECT_EQ(l->selection, 0);
    EXPECT_EQ(l->currentTopRow, 0);
    EXPECT_FALSE(ListKey(*l, 0xF700));
    EXPECT_FALSE(ListKey(*l, 0xF72C)); // page up at the first item
    EXPECT_FALSE(ListKey(*l, 521));    // already at the top

    // A screenful is 10 rows, and the selection and the top row move together: 0 to 10 and back.
    EXPECT_TRUE(ListKey(*l, 0xF72D)); // a screenful down
    EXPECT_EQ(l->selection, 10);
    EXPECT_EQ(l->currentTopRow, 10);
    EXPECT_TRUE(ListKey(*l, 0xF72C));
    EXPECT_EQ(l->selection, 0);
    EXPECT_EQ(l->currentTopRow, 0);

    EXPECT_TRUE(ListKey(*l, 516));
    EXPECT_EQ(l->selection, 29);
    EXPECT_TRUE(ListIsSelectionVisible(*l));
    // Selecting the last of 30 items has scrolled to the highest top row, 30 - 10 = 20, so 528 has
    // nowhere to go and returns false. From row 0, further down, it moves one row and returns
    // true.
    EXPECT_FALSE(ListKey(*l, 528));   // at the bottom
    EXPECT_TRUE(ListKey(*l, 0xF729)); // Home scrolls, the selection stays
    EXPECT_EQ(l->currentTopRow, 0);
    EXPECT_EQ(l->selection, 29);
    EXPECT_TRUE(ListKey(*l, 528));
    EXPECT_EQ(l->currentTopRow, 1);
    EXPECT_TRUE(ListKey(*l, 0xF72B));
    EXPECT_EQ(l->currentTopRow, 20);

    trackAnswer = 1;
    msgs.clear();
    // Space sends one kListTrackItem for the selected item, 29, which the procedure now answers
    // with 1.
    EXPECT_TRUE(ListKey(*l, ' '));
    ASSERT_EQ(of(kListTrackItem).size(), 1u);
    EXPECT_EQ(of(kListTrackItem)[0].a, 29);
    EXPECT_FALSE(ListKey(*l, 'x'));
}

TEST_F(ListObjTest, DrawsAScreenfulAndTheRowsBelow) {
    auto l = make(4, kListVisible | kListHiliteSelection | kListAlwaysHilite, false);
    l->lineType = 2;
    ListSelectItem(*l, 1);
    std::vector<ListObjDrawHelper> drawn;
    // Replacing the procedure after the selection is set keeps the setup out of the record. The
    // helper is copied because its address is not to be relied on after the call.
    l->listproc = [&](ListObj*, int16_t m, FormWord a, FormWord, FormWord) -> FormWord {
        if (m == kListDrawItem)
            drawn.push_back(*reinterpret_cast<const ListObjDrawHelper*>(a));
        return 0;
    };
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        ListDraw(*l, QRectF(), false);
    }
    // Four items, then the empty rows to the bottom and one more (clipped away).
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_TRUE(drawn[0].draw);
    EXPECT_FALSE(drawn[0].current);
    EXPECT_TRUE(drawn[1].current);
    EXPECT_EQ(drawn[1].lineRect, QRectF(0, 10, 200, 10));
    EXPECT_FALSE(drawn[4].draw);
    EXPECT_EQ(drawn[4].lineRect, QRectF(0, 40, 200, 10));
    // The selection is hilited, the other rows keep the background; a separator closes each row.
    EXPECT_EQ(image.pixelColor(50, 15).rgb(), SystemHighlightColor(false).rgb());
    EXPECT_EQ(image.pixelColor(50, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 9).rgb(), CQ_colorWithPeloraColor(1).rgb());
}

TEST_F(ListObjTest, TableModeAsksTheFormObjectForEachCell) {
    class RowsObj : public FormObj {
    public:
        explicit RowsObj(const FormObjInit& init) : FormObj(init) {}
    };
    FormObjInit init;
    init.proc = [](FormObj*, int16_t message, FormWord row, FormWord text, FormWord check) -> FormWord {
        // Message 23 passes the row by value and two addresses to fill, a QString and a bool. Row
        // 1 alone is checked.
        if (message == 23) {
            *reinterpret_cast<QString*>(text) = QStringLiteral("Row %1").arg(row);
            *reinterpret_cast<bool*>(check) = row == 1;
        }
        return 0;
    };
    // The list holds a plain pointer to owner, which is declared first and so outlives both the
    // list and the model.
    RowsObj owner(init);
    auto l = make(3, kListVisible, false);
    l->formObj = &owner;
    l->isCocoaList = 1;
    // The column ids decide what a cell gives: checkMark has a check state and no display text,
    // name has the text.
    ListObjTableModel model(*l, {QStringLiteral("checkMark"), QStringLiteral("name")});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("Row 2"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}
