// The picker's matching, completion, typing rules and pop-up widths over fixed strings.

#include "ComboSupport.h"

#include <gtest/gtest.h>

using namespace entries;
using namespace entriestest;

namespace {

const QString kChecking = QStringLiteral("1000 \u2014 Checking");

// The order matters: later tests name rows by index, such as 2 for Riverside:Kitchen, 3 for the
// Sink entry and 5 for Zephyr:Kite. "kit" begins a level in two branches, Kitchen and Kite.
QStringList Company() {
    return {"Abbott", "Riverside", "Riverside:Kitchen", "Riverside:Kitchen:Sink", "Zephyr", "Zephyr:Kite"};
}

TEST(ComboModel, CompletesTheTypedText) {
    struct Row {
        const char* what;
        QStringList names;
        // Separates colons the user typed from colons a completion inserted. "Riverside:kitz"
        // appears with 0 and with 1, and only this count decides whether the field ends as "kitz"
        // or keeps "Riverside:".
        int typedColons;
        QString typed;
        QString completed;  // empty: nothing completed
        // Empty means the plain remainder of the answer after the typed text.
        QString selected;   // the part the next text change selects
        QString fieldAfter; // the field after a failed completion (null: untouched)
    };
    const Row rows[] = {
        {"a deeper level completes to its full name, typed part as typed",
         {"Riverside", "Riverside:Kitchen"},
         0,
         "kit",
         "Riverside:kitchen",
         "chen",
         {}},
        {"a top-level prefix completes to the first entry beginning with it, a sub-entry too",
         {"Riverside:Kitchen", "Riverside"},
         0,
         "riv",
         "riverside:Kitchen",
         "erside:Kitchen",
         {}},
        {"the first level wins over deeper levels", Company(), 0, "Ze", "Zephyr", "phyr", {}},
        {"an account name completes to its numbered form",
         {kChecking},
         0,
         "che",
         QStringLiteral("1000 \u2014 checking"),
         "cking",
         {}},
        {"a numbered account typed with its number",
         {kChecking},
         0,
         QStringLiteral("1000 \u2014 Ch"),
         QStringLiteral("1000 \u2014 Checking"),
         "ecking",
         {}},
        {"text with a colon completes from full names",
         Company(),
         1,
         "Riverside:Kitchen:s",
         "Riverside:Kitchen:sink",
         {},
         {}},
        {"no match drops the levels a completion put in front",
         Company(),
         0,
         "Riverside:kitz",
         {},
         {},
         "kitz"},
        {"no match keeps the levels the user typed",
         Company(),
         1,
         "Riverside:kitz",
         {},
         {},
         "Riverside:kitz"},
        {"no match with an empty last level completes nothing", Company(), 1, "Nowhere:", {}, {}, {}},
        {"no match drops a number the user did not type",
         {kChecking},
         0,
         QStringLiteral("1000 \u2014 Chx"),
         {},
         {},
         "Chx"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FixedCombo combo(r.names);
        FakeControl field;
        combo.setComboBox(&field);
        combo.loadComboList();
        // The colons the user typed so far.
        field.setText(QString());
        // The count is built up through the should-change and did-change pair, because setting the
        // field's text alone tells the model nothing.
        for (int i = 0; i < r.typedColons; ++i) {
            field.setText(QStringLiteral(":"));
            combo.shouldChangeTextInRange({0, 0}, QStringLiteral(":"));
            combo.controlTextDidChange();
        }
        field.setText(r.typed);
        const QString answer = combo.completedString(r.typed);
        EXPECT_EQ(answer, r.completed);
        if (!r.completed.isEmpty()) {
            field.setText(answer);
            // Imitates a control that shows a completion with everything after the typed length
            // selected. For "kit" and "Riverside:kitchen" that is {3, 14}, which starts inside
            // "Riverside"; the did-change call must move it so that only "chen" is selected.
            field.setSelection({int(r.typed.size()), int(answer.size() - r.typed.size())});
            combo.controlTextDidChange();
            // For "Riverside:Kitchen:s" the 19 typed characters are cut from the 22-character
            // answer, leaving "ink".
            EXPECT_EQ(field.selectedText(), r.selected.isEmpty() ? answer.mid(r.typed.size()) : r.selected);
        }
        // Tests for null, not empty, so rows with {} here make no check of the field.
        if (!r.fieldAfter.isNull()) {
            EXPECT_EQ(field.text(), r.fieldAfter);
        }
    }
}

TEST(ComboModel, TypingAColonTakesTheShownCompletion) {
    FixedCombo combo(Company());
    FakeControl field;
    combo.setComboBox(&field);
    combo.loadComboList();
    field.setText(QStringLiteral("Riv"));
    const QString shown = combo.completedString(QStringLiteral("Riv"));
    ASSERT_EQ(shown, QStringLiteral("Riverside"));
    field.setText(shown);
    // The range covers "erside", the six characters the completion added to "Riv".
    field.setSelection({3, 6});
    ASSERT_TRUE(combo.shouldChangeTextInRange({3, 6}, QStringLiteral(":")));
    // What a control holds once the colon has replaced the selected tail. The did-change call has
    // to bring the completed level back in front of the colon.
    field.setText(QStringLiteral("Riv:"));
    combo.controlTextDidChange();
    EXPECT_EQ(field.text(), QStringLiteral("Riverside:"));
    EXPECT_EQ(combo.userTypedColonCount(), 1);
    // Erasing the colon lowers the count.
    field.setText(QStringLiteral("Riverside"));
    // No should-change call comes first, so the count must fall from 1 to 0 on the did-change call
    // alone.
    combo.controlTextDidChange();
    EXPECT_EQ(combo.userTypedColonCount(), 0);
}

TEST(ComboModel, NarrowsThePopUp) {
    struct Row {
        const char* what;
        bool open;
        QString partial;
        QStringList rows;
    };
    // With the pop-up open, a match brings its parents and sub-entries along: "kit" lists
    // Riverside and Sink around Kitchen, and Zephyr above Kite. Once the text has a colon, the
    // parent itself drops out, so "Riverside:" does not list "Riverside".
    const Row rows[] = {
        {"empty shows all", true, "", Company()},
        {"a dash shows nothing", true, "-", {}},
        {"a level match shows the whole chain",
         true,
         "kit",
         {"Riverside", "Riverside:Kitchen", "Riverside:Kitchen:Sink", "Zephyr", "Zephyr:Kite"}},
        {"a colon narrows to full names",
         true,
         "Riverside:",
         {"Riverside:Kitchen", "Riverside:Kitchen:Sink"}},
        {"single-level names by prefix", true, "ab", {"Abbott"}},
        {"closed: the first match only", false, "kit", {"Riverside:Kitchen"}},
        {"closed: the first prefix match only", false, "Riverside", {"Riverside"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FixedCombo combo(Company());
        FakeControl field;
        combo.setComboBox(&field);
        combo.loadComboList();
        // Closed rows leave the field empty and never announce a pop-up, so the partial string
        // reaches the model only as the argument below.
        if (r.open) {
            field.setText(r.partial);
            combo.comboBoxWillPopUp();
        }
        combo.rebuildListToMatchPartialString(r.partial);
        EXPECT_EQ(combo.comboList(), r.rows);
    }
}

TEST(ComboModel, TheSelectionNarrowsAnOpenPopUp) {
    FixedCombo combo(Company());
    FakeControl field;
    combo.setComboBox(&field);
    combo.loadComboList();
    combo.comboBoxWillPopUp();
    field.setText(QStringLiteral("Riverside:kitchen"));
    field.setSelection({13, 4}); // "chen" selected after the typed "kit"
    // No colon was typed here, so the text before the selection counts as "kit" and the list
    // equals the one for that partial string.
    combo.textviewSelectionDidChange();
    EXPECT_EQ(combo.comboList(), QStringList({"Riverside", "Riverside:Kitchen", "Riverside:Kitchen:Sink",
                                              "Zephyr", "Zephyr:Kite"}));
    // With the whole text selected nothing typed remains in front of the selection, so every entry
    // returns.
    field.setSelection({0, int(field.text().size())});
    combo.textviewSelectionDidChange();
    EXPECT_EQ(combo.comboList(), Company());
}

TEST(ComboModel, TheLengthLimitCountsEachLevelWithoutItsNumber) {
    FixedCombo combo({});
    FakeControl field;
    combo.setComboBox(&field);
    // The limit holds for one level, not for the whole text. No list is loaded, as these checks
    // need only the field's text and the proposed change.
    combo.setMaxLength(31);
    const QString name31(31, u'n');
    field.setText(name31);
    EXPECT_FALSE(combo.shouldChangeTextInRange({31, 0}, QStringLiteral("x"))) << "a 32-character level";
    EXPECT_TRUE(combo.shouldChangeTextInRange({31, 0}, QStringLiteral(":"))) << "a new level starts";
    // The field has 7 + 30 = 37 characters, yet one more is allowed because the name alone reaches
    // just 31. Two more would make 32 and are refused.
    field.setText(QStringLiteral("1000 \u2014 ") + name31.left(30));
    EXPECT_TRUE(combo.shouldChangeTextInRange({int(field.text().size()), 0}, QStringLiteral("x")))
        << "a number in front of a 31-character name";
    EXPECT_FALSE(combo.shouldChangeTextInRange({int(field.text().size()), 0}, QStringLiteral("xy")));
}

TEST(ComboModel, PopUpWidths) {
    struct Row {
        const char* what;
        QStringList names;
        QHash<QString, QString> kinds;
        double fieldWidth;
        // At 7 a character, a top-level name takes its own width plus one indent of 21. The margin
        // of 24 goes to the last column in use: "Acme" alone in the first column is 28 + 21, and
        // "Customer" beside it is 56 + 24.
        float col1, col2;
    };
    QStringList many;
    // Padding to two digits keeps all 99 names at 6 characters, or 42 wide. The long name would
    // measure 420, but it is one of 100 and so lies above the 95th percentile.
    for (int i = 0; i < 99; ++i)
        many << QStringLiteral("Name%1").arg(i, 2, 10, QChar(u'0')); // 6 characters
    many << QString(60, u'L');                                       // one very long name
    const Row rows[] = {
        {"an empty list: the margin", {}, {}, 0, 24, 0},
        {"an empty list in a wide field: the field", {}, {}, 200, 200, 0},
        // "Kitchen" 49 + two levels of three blanks 2 x 21
        {"a sub-entry: its last level and one indent per level",
         {"Riverside:Kitchen"},
         {},
         0,
         49 + 42 + 24,
         0},
        {"the second column measures Customer:Job as Customer",
         {"Acme"},
         {{"Acme", "Customer:Job"}},
         0,
         28 + 21,
         56 + 24},
        {"the second column takes the rest of a wide field",
         {"Acme"},
         {{"Acme", "Vendor"}},
         300,
         49,
         300 - 49},
        {"the 95th percentile leaves out one very long name", many, {}, 0, 42 + 21 + 24, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FixedCombo combo(r.names, r.kinds);
        FakeControl field;
        // The field width acts as a minimum for the total: 200 replaces the bare margin of 24,
        // while 0 leaves the measured widths alone.
        field.width = r.fieldWidth;
        combo.setComboBox(&field);
        combo.setWidthFunction(SevenPerCharacter);
        combo.loadComboList();
        EXPECT_FLOAT_EQ(combo.col1Width(), r.col1);
        EXPECT_FLOAT_EQ(combo.col2Width(), r.col2);
    }
}

TEST(ComboModel, EndOfEditing) {
    FixedCombo combo(Company());
    FakeControl field;
    combo.setComboBox(&field);
    combo.loadComboList();

    field.setText(QStringLiteral("   "));
    EXPECT_TRUE(combo.controlTextShouldEndEditing()) << "white space only is an empty field";
    EXPECT_EQ(field.text(), QString());

    field.setText(QStringLiteral("kitchen"));
    EXPECT_TRUE(combo.textShouldEndEditing()) << "any level names an entry";
    // "kitchen" matches the last level of row 2 regardless of case.
    EXPECT_EQ(combo.lastSelectedItemIndex(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("Riverside:Kitchen")) << "and the field shows its full name";
    EXPECT_EQ(combo.fullyQualifiedNameForName(QStringLiteral("SINK")),
              QStringLiteral("Riverside:Kitchen:Sink"));
    // A beginning of a full name is enough, and a name that matches nothing comes back unchanged.
    EXPECT_EQ(combo.fullyQualifiedNameForName(QStringLiteral("Zephyr:K")), QStringLiteral("Zephyr:Kite"));
    EXPECT_EQ(combo.fullyQualifiedNameForName(QStringLiteral("Nobody")), QStringLiteral("Nobody"));

    field.setText(QStringLiteral("Nobody"));
    combo.controlTextDidChange();
    // Unknown text refuses the end of editing and stays in the field for the user to correct.
    EXPECT_FALSE(combo.controlTextShouldEndEditing()) << "the base adds nothing";
    EXPECT_EQ(field.text(), QStringLiteral("Nobody"));

    // A picked row puts its full name into the field.
    field.setText(QString());
    combo.comboBoxWillPopUp();
    // The field was emptied before the pop-up opened, so row 3 counts in the full list. Its name
    // has two colons, and they count as typed by the user.
    combo.selectionIndexDidChange(3);
    EXPECT_EQ(combo.userTypedColonCount(), 2);
    combo.comboBoxWillDismiss();
    EXPECT_EQ(field.text(), QStringLiteral("Riverside:Kitchen:Sink"));
    EXPECT_TRUE(combo.controlTextShouldEndEditing());
    // After a picked row the index is -1, unlike the typed name above, which left 2.
    EXPECT_EQ(combo.lastSelectedItemIndex(), -1);
}

TEST(ComboModel, DefaultAndOnlyEntryAreSelectedOnLoad) {
    {
        FixedCombo combo({"Only"});
        FakeControl field;
        combo.setComboBox(&field);
        // Set before the load, since loading is what selects the row. The fake control starts at
        // row -1, so 0 proves a selection was made.
        combo.setMSelectOnlyItemInList(true);
        combo.loadComboList();
        EXPECT_EQ(field.selectedRow(), 0);
        EXPECT_EQ(combo.lastSelectedItemIndex(), 0);
    }
    FixedCombo combo(Company());
    FakeControl field;
    combo.setComboBox(&field);
    // Written in lower case to show that the default finds row 5, "Zephyr:Kite", whatever the
    // case.
    combo.setMDefaultEdlistItemString(QStringLiteral("zephyr:kite"));
    combo.loadComboList();
    EXPECT_EQ(field.selectedRow(), 5);
    // An index past the six rows must give an empty string.
    EXPECT_EQ(combo.objectValueForItemAtIndex(99), QString());
}

} // namespace
