// The list object against a recording owner and fake viewers: the bound row or item id, the focus of a
// display-only list, refreshes, a drag that stores on release, keys and the wheel.

#include "FakeViewer.h"
#include "FormTestSupport.h"

#include "controls/FOList.h"
#include "forms/PickList.h"

#include <gtest/gtest.h>

namespace {

struct Choice {
    int32_t row = 0;   // 32-bit field
    int16_t small = 0; // 16-bit field
};

class FakeBar : public ListScrollBar {
public:
    void setRange(int32_t, int32_t, int32_t) override {}
    void setPosition(int32_t) override {}
    QRectF frame() const override { return {0, 0, 15, 0}; }
    void setFrame(const QRectF&) override {}
    void setVisible(bool) override {}
    double scrollerWidth() const override { return 15; }
    void close() override {}
};

class FOListTest : public ::testing::Test {
protected:
    FOListTest() { InitFormEngineOnce(); }
    ~FOListTest() override { SetFOListScrollBarFactory(previousBars_); }

    // A list of 10 rows of 10 points at the origin, bound to the 32-bit field.
    std::shared_ptr<FOList> make(uint32_t style, std::shared_ptr<PickList> pick = nullptr,
                                 bool withBar = false) {
        previousBars_ = SetFOListScrollBarFactory(
            withBar ? FOListScrollBarFactory([](FormObj&, std::function<ListObj*()>, uint32_t) {
                return std::make_unique<FakeBar>();
            })
                    : FOListScrollBarFactory());
        FormObjInit init;
        init.id = 21;
        init.style = style;
        init.rect = {0, 0, 200, 100};
        init.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            notices.push_back({message, d1, d2});
            if (message == ListNotify::kFocusRequest)
                return refuseFocus;
            if (message == ListNotify::kItemCount)
                return clientItems;
            if (message == ListNotify::kSearchKey)
                return clientSearch;
            return 0;
        };
        init.dataBinder = FODataBinder::dataBinderWithData(&Choice::row, QStringLiteral("row"), 0,
                                                           FormDataRef::of(&choice));
        auto list = FOList::make(init, std::move(pick));
        list->show();
        list->listObj()->rowHeight = 10;
        return list;
    }
    static std::shared_ptr<PickList> pickOf(std::initializer_list<std::pair<int32_t, const char*>> items) {
        auto pick = std::make_shared<PickList>();
        for (const auto& [id, text] : items)
            pick->AddItem(id, QString::fromUtf8(text));
        return pick;
    }
    int count(int16_t message) const {
        return int(std::count_if(notices.begin(), notices.end(),
                                 [message](const Notice& n) { return n.message == message; }));
    }
    static FormEvent pressAt(const ListObj& l, int32_t row) {
        FormEvent e;
        e.location = ListItemToRect(l, row, 1, true).center();
        return e;
    }

    struct Notice {
        int16_t message;
        FormWord d1, d2;
    };
    std::vector<Notice> notices;
    FormWord refuseFocus = 0;
    FormWord clientItems = 0;
    FormWord clientSearch = -1;
    Choice choice;
    FakeViewerFactory viewers;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};

private:
    FOListScrollBarFactory previousBars_;
};

} // namespace

TEST_F(FOListTest, ADisplayOnlyListChangesItsValueWithoutTakingTheFocus) {
    auto list = make(ListStyle::kDisplayOnly);
    clientItems = 5;
    list->refresh();
    notices.clear();
    const FormEvent click = pressAt(*list->listObj(), 3);
    list->click(&click);
    list->trackReleased(click.location);
    EXPECT_EQ(choice.row, 3);
    EXPECT_EQ(count(ListNotify::kChanged), 1);
    EXPECT_EQ(count(ListNotify::kFocusRequest), 0);
    EXPECT_EQ(count(ListNotify::kGotFocus), 0);
    EXPECT_FALSE(list->isListActive());
    EXPECT_FALSE(list->isSelectable());
    EXPECT_FALSE(list->select(kSelectForward, kFocusTypeMove));
    EXPECT_FALSE(list->isAcceleratable());

    // A list that may take the focus asks for it first; a refusal leaves the click unhandled.
    auto other = make(0);
    other->refresh();
    refuseFocus = 1;
    choice.row = 0;
    other->click(&click);
    EXPECT_EQ(choice.row, 0);
    EXPECT_FALSE(other->isListActive());
    refuseFocus = 0;
    EXPECT_TRUE(other->select(kSelectForward, kFocusTypeMove));
    EXPECT_TRUE(other->isListActive());
}

TEST_F(FOListTest, RefreshShowsTheStoredRowAndAnEmptyListStoresNoChoice) {
    // Rows of a pick list show item ids; the stored id 30 is the third row.
    choice.row = 30;
    auto pick = pickOf({{10, "Cash"}, {20, "Check"}, {30, "Card"}});
    auto list = make(0, pick);
    list->refresh();
    EXPECT_EQ(list->listObj()->totalItems, 3);
    EXPECT_EQ(list->listObj()->selection, 2);
    EXPECT_EQ(count(ListNotify::kChanged), 0);

    // Choosing a row stores its id; the row already stored sends nothing.
    list->setHilight(0);
    EXPECT_EQ(choice.row, 10);
    EXPECT_EQ(count(ListNotify::kChanged), 1);
    list->storeRow(0);
    EXPECT_EQ(count(ListNotify::kChanged), 1);
    // Undo shows the stored row again.
    list->listObj()->selection = 1;
    list->objUndo();
    EXPECT_EQ(list->listObj()->selection, 0);

    // The owner's list with no items stores -1.
    auto empty = make(0);
    choice.row = 4;
    notices.clear();
    empty->refresh();
    EXPECT_EQ(choice.row, -1);
    EXPECT_EQ(count(ListNotify::kItemCount), 1);
    EXPECT_EQ(count(ListNotify::kChanged), 1);
}

TEST_F(FOListTest, ADragStoresOnceOnRelease) {
    auto list = make(0);
    clientItems = 8;
    list->refresh();
    ListObj& l = *list->listObj();
    notices.clear();
    const FormEvent press = pressAt(l, 1);
    list->click(&press);
    ListTrackMoved(l, pressAt(l, 2).location);
    ListTrackMoved(l, pressAt(l, 4).location);
    EXPECT_EQ(l.selection, 4);
    EXPECT_EQ(count(ListNotify::kChanged), 0);
    EXPECT_EQ(choice.row, 0);
    list->trackReleased(pressAt(l, 4).location);
    EXPECT_EQ(choice.row, 4);
    EXPECT_EQ(count(ListNotify::kChanged), 1);
    // Outside tracking a selection change stores at once.
    ListSelectItem(l, 6);
    EXPECT_EQ(choice.row, 6);
    EXPECT_EQ(count(ListNotify::kChanged), 2);
}

TEST_F(FOListTest, KeysSearchLeaveOrGoToTheList) {
    auto pick = pickOf({{0, "Apple"}, {1, "Banana"}, {2, "Blueberry"}, {3, "Cherry"}});
    auto list = make(0, pick);
    list->refresh();
    list->select(kSelectForward, kFocusTypeMove);
    ListObj& l = *list->listObj();
    struct Case {
        uint16_t key;
        bool used;
        int32_t selection;
        int32_t stored;
    };
    const std::vector<Case> cases = {
        {'b', true, 1, 1}, // the first item starting with the letter
        {'B', true, 2, 2}, // the next one from the selected row
        {'z', true, 2, 2}, // no match: the selection stays, the key is still used
        {FormKey::kDownArrow, true, 3, 3},
        {FormKey::kDownArrow, false, 3, 3}, // the last row: the list does not use it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list->key(c.key, 0), c.used) << c.key;
        EXPECT_EQ(l.selection, c.selection) << c.key;
        EXPECT_EQ(choice.row, c.stored) << c.key;
    }
    // The unused key went on to the owner.
    EXPECT_EQ(count(ListNotify::kOtherKey), 1);

    // Tab leaves the list with the key.
    notices.clear();
    EXPECT_TRUE(list->key(FormKey::kTab, 0));
    ASSERT_EQ(count(ListNotify::kLeaveWithKey), 1);
    EXPECT_FALSE(list->isListActive());

    // Without a pick list the owner finds the row; -1 keeps the selection.
    auto own = make(0);
    clientItems = 5;
    own->refresh();
    clientSearch = 3;
    EXPECT_TRUE(own->key('q', 0));
    EXPECT_EQ(own->listObj()->selection, 3);
    clientSearch = -1;
    EXPECT_TRUE(own->key('r', 0));
    EXPECT_EQ(own->listObj()->selection, 3);
}

TEST_F(FOListTest, TheWheelScrollsOneRowWhateverItsDelta) {
    auto list = make(0, nullptr, true);
    clientItems = 40;
    list->refresh();
    ListObj& l = *list->listObj();
    FormEvent wheel;
    wheel.kind = FormEvent::Kind::ScrollWheel;
    EXPECT_FALSE(list->scrollWheelWithEvent(&wheel)); // no vertical delta
    wheel.delta = QPointF(0, -360);
    EXPECT_TRUE(list->scrollWheelWithEvent(&wheel));
    EXPECT_EQ(l.currentTopRow, 1);
    wheel.delta = QPointF(0, 1);
    EXPECT_TRUE(list->scrollWheelWithEvent(&wheel));
    EXPECT_EQ(l.currentTopRow, 0);
}

TEST_F(FOListTest, AFramedListWithATitleRowLiesInsideItsFrame) {
    auto list = make(ListStyle::kFramed | ListStyle::kTitleRow | ListStyle::kClientDraws);
    const QRectF inner = list->listObj()->listRect;
    EXPECT_GT(inner.top(), 0);
    EXPECT_LT(inner.width(), 200);
    EXPECT_EQ(list->frameRect(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(list->rect(), list->frameRect());
    // Positioning at the same area again does not shrink the list; moving the object by its rectangle,
    // as the form's layouts do, moves the list with it.
    list->refresh();
    list->refresh();
    EXPECT_EQ(list->listObj()->listRect, inner);
    list->setPosition(list->rect().translated(10, 20));
    EXPECT_EQ(list->frameRect(), QRectF(10, 20, 200, 100));
    EXPECT_EQ(list->listObj()->listRect, inner.translated(10, 20));
    EXPECT_EQ(list->bodyRect(true).width(), inner.width());
    EXPECT_EQ(list->bodyRect(false).width(), inner.width() - 14);
    EXPECT_EQ(list->borders(), QRectF(4, 4, 0, 0));
}
