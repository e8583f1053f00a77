/*
 * Drives edit fields through a fake viewer, so typing, focus and storing can be checked without a
 * window. A test makes a field bound to one member of a shared entry, gives it the focus and sends
 * it keys or pastes. Each key is offered to the field first, and the fixture edits the text only
 * if the field did not consume it. The text changes at once, while the entry is checked after the
 * field is left. Beeps, warnings and the notices sent to the owner show what was refused.
 */
#include "FakeViewer.h"
#include "FormTestSupport.h"

#include "controls/FOEdit.h"
#include "core/TextFormsTestSupport.h"
#include "core/values/AmountText.h"
#include "printing/engine/DrawText.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    BalType amount = DollarType();
    QString memo;
    DateType date;
    int16_t number = 0;
    int32_t mark = 0;
};

class EditFieldTest : public ::testing::Test {
protected:
    EditFieldTest() { InitFormEngineOnce(); }

    // Builds a shown field of the given type on one member of entry. A maxChars of 0 leaves the
    // size to the type, as the number test shows with 3. textLimit goes to the binder and is
    // separate from the limit on typing.
    template <class M>
    std::shared_ptr<FOEdit> make(int16_t type, M Entry::*member, int32_t maxChars = 0, int32_t maxLines = 0,
                                 uint32_t flags = 0, int16_t textLimit = 0) {
        FormObjInit init;
        init.id = 11;
        // Going through uint16_t keeps the type in the low 16 bits; a negative value would
        // otherwise spread into the upper style bits.
        init.style = static_cast<uint16_t>(type);
        init.rect = {0, 0, 120, 18};
        // Logs each notice and answers 0, except when a key is about to leave the field: there
        // refuseLeave decides, and a nonzero value keeps the focus.
        init.proc = [this](FormObj*, int16_t message, FormWord d1, FormWord d2, FormWord) -> FormWord {
            notices.push_back({message, d1, d2});
            return message == EditNotify::kLeaveWithKey ? refuseLeave : 0;
        };
        init.dataBinder =
            FODataBinder::dataBinderWithData(member, QStringLiteral("f"), textLimit, FormDataRef::of(&entry));
        FOEditParams params;
        params.maxChars = maxChars;
        params.maxLines = maxLines;
        params.formatInfo = flags;
        auto edit = FOEdit::make(init, params);
        edit->show();
        return edit;
    }
    // Gives the viewer made last, so after a second make() the first field's viewer is no longer
    // reached this way. At least one field must exist.
    FakeViewer& viewer() { return *factory.made.back(); }

    // A key as the text control sends it: offered to the field, then (when not consumed) edited in.
    void type(FOEdit& edit, uint16_t key) {
        if (edit.handleTypedKey(key, 0))
            return;
        FormTextState s = edit.textState();
        // Removes the selection if there is one, otherwise the character before the caret. At the
        // start of the text with nothing selected it changes nothing.
        if (key == EditKey::kBackspace) {
            if (s.selEnd > s.selStart)
                s.text.remove(s.selStart, s.selEnd - s.selStart);
            else if (s.selStart > 0)
                s.text.remove(--s.selStart, 1);
            s.selEnd = s.selStart;
        } else if (key == FormKey::kReturn || (key >= 0x20 && key < 0xF700)) {
            // Codes from 0x20 up to but not including 0xF700 count as text, and Return becomes a
            // line break. Other keys the field did not consume are dropped.
            const QString ch = key == FormKey::kReturn ? QStringLiteral("\n") : QString(QChar(key));
            s.text.replace(s.selStart, s.selEnd - s.selStart, ch);
            // Puts the caret behind the new character and closes the selection: typing over
            // characters 2 to 5 leaves both ends at 3.
            s.selEnd = ++s.selStart;
        } else {
            return;
        }
        edit.setTextState(s);
    }
    void type(FOEdit& edit, const char* text) {
        for (const char* c = text; *c; ++c)
            type(edit, static_cast<uint16_t>(*c));
    }
    int countNotices(int16_t message) const {
        return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                              [message](const auto& n) { return n.message == message; }));
    }

    struct Notice {
        int16_t message;
        FormWord d1, d2;
    };
    std::vector<Notice> notices;
    FormWord refuseLeave = 0;
    Entry entry;
    FakeViewerFactory factory;
    UsAmountFormats formats;
    WarningRecorder warnings;
};

TEST_F(EditFieldTest, TheLengthLimitKeepsKeysOutButNotEditing) {
    auto memo = make(2, &Entry::memo, 10, 0, 0, 10);
    memo->fieldSetFocus(1);
    type(*memo, "abcdefghij");
    EXPECT_EQ(memo->stringValue(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(viewer().beeps_, 0);
    type(*memo, 'x');
    EXPECT_EQ(memo->stringValue(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(viewer().beeps_, 1);
    type(*memo, EditKey::kBackspace);
    EXPECT_EQ(memo->stringValue(), QStringLiteral("abcdefghi"));
    type(*memo, "j");
    // Selects everything. The field is full at ten characters, yet x is accepted because it
    // replaces the selection and the result is shorter than the limit.
    memo->setSelect(0, -1);
    type(*memo, 'x');
    EXPECT_EQ(memo->stringValue(), QStringLiteral("x"));

    // A typed Armenian letter is text, whatever its code.
    type(*memo, uint16_t(0x0550));
    EXPECT_EQ(memo->stringValue(), QStringLiteral("x\u0550"));
}

TEST_F(EditFieldTest, FocusTypesPlaceTheSelection) {
    auto memo = make(2, &Entry::memo, 20, 0, 0, 20);
    memo->setStringValue(QStringLiteral("hello"));
    // For the five letters of hello, type 1 puts the caret at the start, 2 selects all and 3 puts
    // it at the end.
    const std::pair<int16_t, std::pair<int, int>> cases[] = {{1, {0, 0}}, {2, {0, 5}}, {3, {5, 5}}};
    for (const auto& [focusType, sel] : cases) {
        EXPECT_TRUE(memo->fieldSetFocus(focusType));
        EXPECT_EQ(memo->textState().selStart, sel.first) << focusType;
        EXPECT_EQ(memo->textState().selEnd, sel.second) << focusType;
    }
    EXPECT_EQ(countNotices(EditNotify::kGotFocus), 3);

    auto fixed = make(12, &Entry::amount); // display only
    EXPECT_TRUE(fixed->isDisplayOnly());
    EXPECT_FALSE(viewer().editable_);
    EXPECT_FALSE(fixed->fieldSetFocus(1));
}

TEST_F(EditFieldTest, ReturnInFixedLinesStartsALineOrLeaves) {
    auto lines = make(9, &Entry::memo, 10, 3, 0, 40);
    lines->fieldSetFocus(1);
    // Two lines with the caret at 0 and room for three: Return adds a line in front. In the second
    // case all three lines are used and the caret is on the last, so Return leaves and stores the
    // text.
    lines->setTextState({QStringLiteral("a\nb"), 0, 0});
    type(*lines, FormKey::kReturn); // on line 1 of two: a third line
    EXPECT_EQ(lines->stringValue(), QStringLiteral("\na\nb"));
    EXPECT_EQ(lines->lineCount(), 3);
    EXPECT_EQ(countNotices(EditNotify::kLeaveWithKey), 0);

    lines->setTextState({QStringLiteral("a\nb\nc"), 5, 5});
    type(*lines, FormKey::kReturn); // on the last line: leaves the field
    EXPECT_EQ(countNotices(EditNotify::kLeaveWithKey), 1);
    EXPECT_EQ(entry.memo, QStringLiteral("a\nb\nc"));
}

TEST_F(EditFieldTest, MinusIsASignAtTheStartAndATapeKeyAfterDigits) {
    auto amount = make(11, &Entry::amount);
    amount->fieldSetFocus(1);
    type(*amount, '-');
    EXPECT_EQ(amount->stringValue(), QStringLiteral("-"));
    EXPECT_EQ(amount->runcalcRequests(), 0);
    amount->setTextState({QStringLiteral("12"), 2, 2});
    // After 12 the minus is consumed by the field: the text stays as it was and one request for
    // the tape is counted.
    type(*amount, '-');
    EXPECT_EQ(amount->stringValue(), QStringLiteral("12"));
    EXPECT_EQ(amount->runcalcRequests(), 1);
}

TEST_F(EditFieldTest, PastesGoThroughTheFilterAndTheLimit) {
    auto name = make(54, &Entry::memo, 5, 0, 0, 5);
    name->fieldSetFocus(1);
    // The colon is filtered out first, leaving abcdefg, and the limit of 5 cuts that to abcde. The
    // whole paste gives one beep.
    name->insertText(QStringLiteral("ab:cdefg"));
    EXPECT_EQ(name->stringValue(), QStringLiteral("abcde"));
    EXPECT_EQ(viewer().beeps_, 1);

    auto mark = make(33, &Entry::mark);
    mark->fieldSetFocus(1);
    mark->insertText(QStringLiteral("a")); // swallowed
    EXPECT_EQ(mark->stringValue(), QString());
    // A typed x is accepted and shown as a capital; leaving the field then stores it as the number
    // 2.
    type(*mark, 'x');
    EXPECT_EQ(mark->stringValue(), QStringLiteral("X"));
    EXPECT_TRUE(mark->fieldExit(true, true, FormKey::kTab, true, true));
    EXPECT_EQ(entry.mark, 2);
}

TEST_F(EditFieldTest, LeavingStoresTheValueOrKeepsTheFocus) {
    auto amount = make(11, &Entry::amount);
    amount->fieldSetFocus(1);
    type(*amount, "12.50");
    type(*amount, FormKey::kTab);
    EXPECT_EQ(entry.amount, NSString2Bal(QStringLiteral("12.50")));
    EXPECT_EQ(amount->stringValue(), QStringLiteral("12.50"));
    EXPECT_EQ(countNotices(EditNotify::kChanged), 1);

    // Focus type 2 selects the old 12.50, so the new digits replace it and do not follow it.
    amount->fieldSetFocus(2);
    type(*amount, "1.234");
    // Three decimals are refused on leaving, not while typing. The field warns, selects all five
    // characters for retyping and leaves the stored 12.50 untouched.
    EXPECT_FALSE(amount->key(FormKey::kTab, 0)); // refused: the focus stays
    EXPECT_EQ(warnings.take(), std::vector<int>{kWarnTooManyDecimalsMoney});
    EXPECT_TRUE(amount->isCurrentEditField());
    EXPECT_EQ(amount->textState().selEnd, 5); // all selected
    EXPECT_EQ(entry.amount, NSString2Bal(QStringLiteral("12.50")));

    // The owner can keep the focus after a good exit.
    amount->setStringValue(QStringLiteral("3"));
    refuseLeave = 1;
    EXPECT_FALSE(amount->fieldExit(true, true, FormKey::kTab, true, true));
    EXPECT_TRUE(amount->isCurrentEditField());
}

TEST_F(EditFieldTest, DateShortcutsAndNumbersThroughKeys) {
    auto date = make(7, &Entry::date);
    date->fieldSetFocus(1);
    date->setTextState({QStringLiteral("12/31/26"), 8, 8});
    // The date is already the last day of its year, and r moves on to the end of the next one
    // instead of staying put.
    type(*date, 'r');
    EXPECT_EQ(date->stringValue(), QStringLiteral("12/31/27"));

    auto number = make(3, &Entry::number, 0, 0, 0x1);
    EXPECT_EQ(number->maxChars(), 3); // the type's default size
    number->fieldSetFocus(1);
    // Leaving the field empty stores the special value for no number, not 0.
    type(*number, FormKey::kTab);
    EXPECT_EQ(entry.number, kFieldNone16);
    number->fieldSetFocus(1);
    // Three characters fit the limit of 3, so the letter gets in and is caught only on leaving.
    // The entry keeps its earlier value.
    type(*number, "12a");
    EXPECT_FALSE(number->fieldExit(true, true, FormKey::kTab, true, true));
    EXPECT_EQ(warnings.take(), std::vector<int>{kWarnFieldBadInteger});
    EXPECT_EQ(entry.number, kFieldNone16);
}

} // namespace

// Stands after the unnamed namespace but can still use its fixture, because those names are
// visible to the end of the file. A limit of 10 is measured as five zeros plus margins of 34
// across and 4 down, while the date field has a fixed 65 by 18.
TEST_F(EditFieldTest, ThePreferredSizeFitsTwoThirdsOfTheLimitInDigits) {
    auto date = make(7, &Entry::date);
    double width = 0, height = 0;
    ASSERT_TRUE(date->preferredSize(&width, &height, false));
    EXPECT_EQ(QSizeF(width, height), QSizeF(65, 18));
    auto memo = make(2, &Entry::memo, 10);
    ASSERT_TRUE(memo->preferredSize(&width, &height, false));
    const QSizeF five = CQ_StringExtent(QStringLiteral("00000"), std::nullopt, std::nullopt);
    EXPECT_EQ(QSizeF(width, height), QSizeF(five.width() + 34, five.height() + 4));
    // A limit of one leaves no digits: the margins alone.
    auto tiny = make(2, &Entry::memo, 1);
    ASSERT_TRUE(tiny->preferredSize(&width, &height, false));
    EXPECT_EQ(width, CQ_StringExtent(QString(), std::nullopt, std::nullopt).width() + 34);
}
