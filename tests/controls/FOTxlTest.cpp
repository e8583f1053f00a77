// The transaction-list object over a fake list and a fake list field: the column layout, marks by click,
// drag and Return, the selected line through the list's notices, redraws after a rename, and drawing.

#include "FormTestSupport.h"

#include "controls/FOTxl.h"
#include "forms/FormMgr.h"
#include "printing/engine/DrawContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for a transaction list with lines and flag words held in memory. It never sends
// notices itself, so a test that changes it must call FOTxlTxListProc, or the stored notice proc,
// by hand.
class FakeTxList : public FOTxlTxList {
public:
    // The flags are sized from lines_, not from the parameter, which is already moved from by
    // then. This depends on lines_ being declared before flags_, since members are initialised in
    // declaration order.
    explicit FakeTxList(std::vector<FOTxlLine> lines) : lines_(std::move(lines)), flags_(lines_.size(), 0) {}
    int32_t count() const override { return int32_t(lines_.size()); }
    // The index is not checked here or in the two flag accessors. Calls with an index outside the
    // list, such as the click on item 9 of 5, rely on the object to stop them first.
    int32_t recNum(int32_t index) const override { return lines_[size_t(index)].recNum; }
    uint16_t itemFlags(int32_t index) const override { return flags_[size_t(index)]; }
    void setItemFlags(int32_t index, uint16_t flags) override { flags_[size_t(index)] = flags; }
    bool readLine(int32_t index, FOTxlLine* line) const override {
        if (index < 0 || index >= count())
            return false;
        // Counts successful reads only; an index out of range returns before this. It is mutable
        // because readLine is const.
        ++reads;
        *line = lines_[size_t(index)];
        return true;
    }
    // Erases the line and its flag word together so that later marks stay with their own lines.
    // Call it before sending the removal notice, because the object reads the list as it stands
    // when the notice arrives.
    void remove(int32_t index) {
        lines_.erase(lines_.begin() + index);
        flags_.erase(flags_.begin() + index);
    }

    mutable int reads = 0;

private:
    std::vector<FOTxlLine> lines_;
    std::vector<uint16_t> flags_;
};

// Records what the object tells its list field, as pairs: index and count for added and deleted
// lines, old and new index for changed ones. The selection and top line are plain values that a
// test sets and the object reads back; -1 means nothing is selected.
class FakeListField : public FOTxlListField {
public:
    QRectF bodyRect() const override { return body; }
    int32_t selection() const override { return sel; }
    int32_t topVisibleItem() const override { return top; }
    void itemAdded(int32_t index, int32_t count, bool) override { added.push_back({index, count}); }
    void itemDeleted(int32_t index, int32_t count) override { deleted.push_back({index, count}); }
    void itemChanged(int32_t oldIndex, int32_t newIndex, bool) override {
        changed.push_back({oldIndex, newIndex});
    }
    void refresh() override { ++refreshes; }
    QColor eraseColor() const override { return Qt::white; }
    TFWindowRef fieldWindow() const override { return nullptr; }

    QRectF body{0, 0, 248, 100};
    int32_t sel = -1;
    int32_t top = 0;
    std::vector<std::pair<int32_t, int32_t>> added, deleted, changed;
    int refreshes = 0;
};

FOTxlLine line(int32_t recNum, int32_t account = 0, const QString& memo = {}) {
    FOTxlLine l;
    l.recNum = recNum;
    l.accountRec = account;
    l.memo = memo;
    return l;
}

class FOTxlTest : public ::testing::Test {
protected:
    FOTxlTest() { InitFormEngineOnce(); }
    // An object over a list of record numbers 100, 101, ...
    void make(uint32_t flags, int lines) {
        std::vector<FOTxlLine> made;
        for (int i = 0; i < lines; ++i)
            made.push_back(line(100 + i));
        makeWith(flags, std::move(made));
    }
    // Puts the list straight into the object, bypassing the installed maker. The object owns the
    // list, and the raw pointer kept here is valid only until the object drops or replaces it. The
    // columns are laid out from the field's body, so a test that needs another body must set it
    // before the object is created.
    void makeWith(uint32_t flags, std::vector<FOTxlLine> lines) {
        object = FOTxlCreate(&field, flags, nullptr, {});
        auto owned = std::make_unique<FakeTxList>(std::move(lines));
        list = owned.get();
        object->txList = std::move(owned);
    }
    // Messages that carry a structure pass its address as a FormWord, so the structure must stay
    // alive for the call, and the handler may write its answer into it.
    FormWord msg(int16_t message, FormWord d1 = 0, FormWord d2 = 0) {
        return FOTxlMsgHandler(object.get(), nullptr, message, d1, d2);
    }

    // Declared before the object, which holds its address, so that the object is destroyed first.
    FakeListField field;
    std::unique_ptr<FOTxl> object;
    FakeTxList* list = nullptr;
};

TEST_F(FOTxlTest, ColumnsStretchToTheBodyByTheirShare) {
    struct Case {
        uint32_t flags;
        double bodyWidth;
        std::vector<FOTxlLayout> layout;
    };
    // Each column starts 3 after the end of the one before. In the first case the date keeps its
    // 57, the number column grows from 45 to 54 and the memo from 100 to 124, which puts the memo
    // at 60 + 54 + 3 = 117.
    const std::vector<Case> cases = {
        // Date, number and memo with column lines: 40 more than their widths and gaps.
        {0x10026000, 248, {{kTxlColDate, 0, 57}, {kTxlColNumber, 60, 54}, {kTxlColMemo, 117, 124}}},
        // Exactly their widths and gaps: nothing stretches.
        {0x10026000, 208, {{kTxlColDate, 0, 57}, {kTxlColNumber, 60, 45}, {kTxlColMemo, 108, 100}}},
        // No stretchable column: the widths stand whatever the body.
        {0x1000 | 0x2000 | 0x80000,
         400,
         {{kTxlColMark, 0, 20}, {kTxlColDate, 23, 57}, {kTxlColAmount, 83, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyWidth);
        field.body = QRectF(0, 0, c.bodyWidth, 100);
        object = FOTxlCreate(&field, c.flags, nullptr, {});
        ASSERT_EQ(object->colCount, int16_t(c.layout.size()));
        for (size_t i = 0; i < c.layout.size(); ++i) {
            EXPECT_EQ(object->layout[i].colID, c.layout[i].colID) << i;
            EXPECT_EQ(object->layout[i].x, c.layout[i].x) << i;
            EXPECT_EQ(object->layout[i].width, c.layout[i].width) << i;
        }
    }
    // The body's left edge starts the first column; a setter relays out, column 11 is ignored.
    field.body = QRectF(30, 0, 208, 100);
    object = FOTxlCreate(&field, 0x10026000, nullptr, {});
    EXPECT_EQ(object->layout[0].x, 30);
    // The last argument asks for the new layout at once. With the body still 208 wide, the wider
    // date column takes its room from the others, and the number column falls from 45 to 38.
    FOTxlSetColWidth(object.get(), kTxlColDate, 67, true);
    EXPECT_EQ(object->layout[0].width, 67);
    EXPECT_EQ(object->layout[1].width, 38); // the stretchable columns give up the 10 by their share
    FOTxlSetColWidth(object.get(), 11, 500, true);
    FOTxlSetColTitle(object.get(), 11, 1, 1);
    EXPECT_EQ(object->layout[0].width, 67);
}

TEST_F(FOTxlTest, AClickTogglesAndADragGivesEveryLineTheFirstLinesState) {
    make(0x1000 | 0x2000, 5);
    FOTxlSetCheck(object.get(), 2, true);
    // The second value is 1 for the press and 0 for each line dragged over. The press toggles its
    // own line, and the state it reaches is what later drag messages apply, so the press has to
    // come first.
    EXPECT_EQ(msg(31, 0, 1), 1); // press on line 0
    for (int32_t item : {1, 2, 3})
        EXPECT_EQ(msg(31, item, 0), 1);
    for (int32_t item : {0, 1, 2, 3})
        EXPECT_TRUE(FOTxlGetCheck(object.get(), item)) << item;
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 4));
    // A press on a marked line unmarks it and the lines dragged over.
    msg(31, 3, 1);
    msg(31, 2, 0);
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 3));
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 2));
    EXPECT_TRUE(FOTxlGetCheck(object.get(), 1));
    // Items outside the list are no error.
    EXPECT_EQ(msg(31, 9, 1), 1);
}

TEST_F(FOTxlTest, ReturnTogglesTheSelectedLineAndMovesDown) {
    make(0x1000, 3);
    // The handler answers by rewriting this record: Return becomes a down arrow and back-Return an
    // up arrow, which moves the selection on. Without a selection, or for another key, the record
    // is left as it was.
    FormKeyRecord key{FormKey::kReturn, 0};
    msg(25, reinterpret_cast<FormWord>(&key)); // no selection: nothing
    EXPECT_EQ(key.key, FormKey::kReturn);
    field.sel = 1;
    msg(25, reinterpret_cast<FormWord>(&key));
    EXPECT_TRUE(FOTxlGetCheck(object.get(), 1));
    EXPECT_EQ(key.key, FormKey::kDownArrow);
    FormKeyRecord back{FormKey::kBackReturn, 0};
    msg(25, reinterpret_cast<FormWord>(&back));
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 1));
    EXPECT_EQ(back.key, FormKey::kUpArrow);
    FormKeyRecord other{'a', 0};
    msg(25, reinterpret_cast<FormWord>(&other));
    EXPECT_EQ(other.key, 'a');
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 1));
}

TEST_F(FOTxlTest, TheSelectedLineFollowsRemovalsAndChanges) {
    make(0x2000, 3);
    field.sel = 1;
    // Message 12 makes the object take up the field's selection, caching the record number and the
    // line read at that index. Setting field.sel alone changes nothing in the object.
    msg(12);
    EXPECT_EQ(object->selRecNum, 101);
    EXPECT_EQ(object->selLine.recNum, 101);
    // The selected line goes: the line now at its index is read.
    list->remove(1);
    FOTxlTxListProc(object.get(), list, kTxListLineRemoved, 101, 1, 0);
    EXPECT_EQ(field.deleted.back(), std::make_pair(1, 1));
    EXPECT_EQ(object->selRecNum, 102);
    EXPECT_EQ(object->selLine.recNum, 102);
    // A removal of another line keeps it.
    list->remove(0);
    field.sel = 0;
    FOTxlTxListProc(object.get(), list, kTxListLineRemoved, 100, 0, 0);
    EXPECT_EQ(object->selRecNum, 102);
    // The last line goes.
    list->remove(0);
    // With the list empty there is no line to fall back on, so the cached selection becomes -1,
    // while FOTxlGetRecNum answers 0 for a line that does not exist.
    field.sel = -1;
    FOTxlTxListProc(object.get(), list, kTxListLineRemoved, 102, 0, 0);
    EXPECT_EQ(object->selRecNum, -1);
    EXPECT_EQ(object->selLine.recNum, -1);
    EXPECT_EQ(FOTxlGetItemCount(object.get()), 0);
    EXPECT_EQ(FOTxlGetRecNum(object.get(), 0), 0);
}

TEST_F(FOTxlTest, AddedAndChangedLinesReachTheListField) {
    make(0x2000, 3);
    field.sel = 2;
    msg(12);
    const int before = list->reads;
    // The values after the notice are the record number, the old index and the new index. The
    // object matches the record number with its selected one, so 102 causes one more read and 100
    // below causes none.
    FOTxlTxListProc(object.get(), list, kTxListLineChanged, 102, 2, 0);
    EXPECT_EQ(list->reads, before + 1); // the selected line read again
    EXPECT_EQ(field.changed.back(), std::make_pair(2, 0));
    FOTxlTxListProc(object.get(), list, kTxListLineChanged, 100, 0, 1);
    EXPECT_EQ(list->reads, before + 1);
    FOTxlTxListProc(object.get(), list, kTxListLineAdded, 103, 0, 3);
    EXPECT_EQ(field.added.back(), std::make_pair(3, 1));
    // Still 3, because the notice alone did not grow the fake list; the count comes from the list
    // and not from the notices.
    EXPECT_EQ(msg(15), 3);
}

TEST_F(FOTxlTest, RenamingAnAccountRedrawsTheVisibleLinesShowingIt) {
    // With the top line at 1, index 0 shows account 7 but is scrolled out of view, index 2 shows
    // account 8 and index 4 has none. That leaves 1 and 3 to redraw.
    makeWith(0x10000, {line(1, 7), line(2, 7), line(3, 8), line(4, 7), line(5, 0)});
    field.top = 1;
    FormNotify notice;
    // The record number sits in the high 16 bits and the list's number in the low 16, so both must
    // match before a line is redrawn.
    notice.lData1 = (7 << 16) | 1; // account 7 of the accounts list
    msg(23, 11, reinterpret_cast<FormWord>(&notice));
    EXPECT_EQ(field.changed, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 3}}));
    // Another list's record 7, or another notice, redraws nothing.
    field.changed.clear();
    notice.lData1 = (7 << 16) | 2;
    msg(23, 11, reinterpret_cast<FormWord>(&notice));
    notice.lData1 = (7 << 16) | 1;
    msg(23, 12, reinterpret_cast<FormWord>(&notice));
    EXPECT_TRUE(field.changed.empty());
}

TEST_F(FOTxlTest, NewCriteriaMakeANewListThroughTheMaker) {
    FOTxlListRequest seen;
    // The maker is shared by all objects and this one captures a local by reference, so the
    // previous maker must be put back before the test ends.
    FOTxlListMaker previous =
        SetFOTxlListMaker([&seen](FOTxlListRequest request) -> std::unique_ptr<FOTxlTxList> {
            seen = request;
            return std::make_unique<FakeTxList>(std::vector<FOTxlLine>{line(9), line(10)});
        });
    object = FOTxlCreate(&field, 0x2000, nullptr, {});
    EXPECT_EQ(FOTxlGetItemCount(object.get()), 0);
    const std::any criteria = QStringLiteral("deposits");
    EXPECT_EQ(msg(32, reinterpret_cast<FormWord>(&criteria), 4), 0);
    EXPECT_EQ(std::any_cast<QString>(seen.criteria), QStringLiteral("deposits"));
    EXPECT_EQ(seen.growth, 20);
    EXPECT_EQ(seen.options, 4);
    EXPECT_EQ(seen.refCon, object.get());
    EXPECT_EQ(msg(15), 2);
    EXPECT_EQ(FOTxlGetRecNum(object.get(), 1), 10);
    // The list's notices come back to the object.
    seen.noticeProc(FOTxlGetTxList(object.get()), kTxListLineAdded, 11, 0, 2);
    EXPECT_EQ(field.added.back(), std::make_pair(2, 1));
    CloseFOTxlTxList(object.get(), true);
    EXPECT_EQ(FOTxlGetTxList(object.get()), nullptr);
    // The count runs from the start of the test, so 1 also shows that making the list through
    // message 32 did not refresh the field; only the close did.
    EXPECT_EQ(field.refreshes, 1);
    SetFOTxlListMaker(std::move(previous));
}

TEST_F(FOTxlTest, LinesDrawTheirMarksTextsAndColumnLines) {
    FOTxlLine first = line(1, 0, QStringLiteral("Deposit"));
    makeWith(0x10000000 | 0x1000 | 0x20000, {first});
    FOTxlSetCheck(object.get(), 0, true);
    // The pixel positions below rest on this width: the mark column covers 0 to 19, the column
    // line falls in the gap at 21, and the memo starts at 23.
    ASSERT_EQ(object->layout[0].width, 20);
    QImage image(248, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read or filled again. The focus
        // scope, declared after the painter, is released before it.
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        FOTxlDrawItem item;
        item.lineRect = QRectF(0, 0, 248, 20);
        item.element = 0;
        item.needsErasing = true;
        msg(17, reinterpret_cast<FormWord>(&item));
    }
    // A column line after the mark column, none after the last; ink in the mark box and the memo.
    EXPECT_EQ(image.pixelColor(21, 10), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(247, 10), QColor(Qt::black));
    // The upper bound is exclusive. The ranges used below, 2 to 18 and 25 to 79, keep clear of the
    // column line at 21, which would otherwise count as ink.
    const auto inked = [&image](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(2, 19));
    EXPECT_TRUE(inked(25, 80));
    // An unmarked line leaves the mark box empty.
    FOTxlSetCheck(object.get(), 0, false);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        FOTxlDrawItem item;
        item.lineRect = QRectF(0, 0, 248, 20);
        item.element = 0;
        msg(17, reinterpret_cast<FormWord>(&item));
    }
    EXPECT_FALSE(inked(2, 19));
}

} // namespace
