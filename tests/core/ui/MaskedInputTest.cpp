/*
 * Checks how digits are laid into a mask of X slots and literal characters. The formatter is
 * tested alone first, with whole values and with the partial check that rewrites a text and its
 * selection in place. Then key events are sent to a QLineEdit with a MaskedInput attached, which
 * shows the formatted text while its value stays plain digits. A short last test covers the look
 * of the link button.
 */
#include "core/ui/MaskedInput.h"
#include "core/ui/LinkButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

MaskedFormatter withMask(const char* mask) {
    MaskedFormatter f;
    f.setMask(QString::fromLatin1(mask));
    return f;
}

// Types the text into the field as one key press (one character, or a pasted run).
void type(QLineEdit& edit, const QString& text) {
    // No key code is given, so the line edit goes by the event's text. sendEvent delivers at once,
    // which lets the caller read the field on the next line and lets the event live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
}

} // namespace

TEST(MaskedFormatterTest, DigitsLaidIntoTheMask) {
    const MaskedFormatter plain;
    // Without setMask the formatter has 32 slots and no literals, which is why the first case
    // loses its last two digits.
    EXPECT_EQ(plain.mask(), QString(32, QLatin1Char('X')));
    const MaskedFormatter ssn = withMask("XXX-XX-XXXX"), phone = withMask("(XXX) XXX-XXXX");
    // A literal appears once a digit follows it: 123 stays 123, and the fourth digit brings the
    // dash, 123-4. Letters are skipped and surplus digits dropped. A number instead of a string
    // gives an empty text.
    struct Case {
        // Bound inside a braced initialiser, so the temporary formatter in the last case lives as
        // long as the array.
        const MaskedFormatter& formatter;
        QVariant value;
        QString shown;
    } cases[] = {
        {plain, QStringLiteral("1234567890123456789012345678901234"),
         QStringLiteral("12345678901234567890123456789012")},
        {plain, QStringLiteral("12a3"), QStringLiteral("123")},
        {plain, QVariant(1234), QStringLiteral("")},
        {ssn, QStringLiteral("1234"), QStringLiteral("123-4")},
        {ssn, QStringLiteral("123"), QStringLiteral("123")},
        {ssn, QStringLiteral("1234567890"), QStringLiteral("123-45-6789")},
        {phone, QStringLiteral("5551"), QStringLiteral("(555) 1")},
        {phone, QStringLiteral("5551234567"), QStringLiteral("(555) 123-4567")},
        {withMask("XX-"), QStringLiteral("123"), QStringLiteral("12")}, // no slot after the last literal
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.formatter.stringForObjectValue(c.value), c.shown) << c.value.toString().toStdString();

    QVariant value;
    EXPECT_TRUE(plain.getObjectValue(&value, QStringLiteral("12a3")));
    EXPECT_EQ(value.toString(), QStringLiteral("123"));
}

TEST(MaskedFormatterTest, PartialCheckMovesTheSelection) {
    const MaskedFormatter ssn = withMask("XXX-XX-XXXX");
    // Typing at the end puts the cursor after the formatted text.
    QString text = QStringLiteral("1234");
    TextRange selection{4, 0};
    // False means the text was replaced by its formatted form. The dash inserted before the fourth
    // digit pushes the cursor from 4 to 5.
    EXPECT_FALSE(ssn.isPartialStringValid(&text, &selection, QStringLiteral("123"), {3, 0}));
    EXPECT_EQ(text, QStringLiteral("123-4"));
    EXPECT_EQ(selection, (TextRange{5, 0}));
    // A full mask stands as typed.
    text = QStringLiteral("123-45-6789");
    selection = {11, 0};
    // All nine slots are filled and the dashes are in place, so nothing has to change and the
    // answer is true.
    EXPECT_TRUE(ssn.isPartialStringValid(&text, &selection, QStringLiteral("123-45-678"), {10, 0}));
    // A selection past the formatted end is cut back to it.
    text = QStringLiteral("12a");
    selection = {1, 5};
    // Dropping the letter leaves two characters. The selection starts at 1 and would run to 6, so
    // its length shrinks from 5 to 1.
    EXPECT_FALSE(ssn.isPartialStringValid(&text, &selection, QStringLiteral("12"), {1, 1}));
    EXPECT_EQ(text, QStringLiteral("12"));
    EXPECT_EQ(selection, (TextRange{1, 1}));
}

TEST(MaskedInputTest, FieldShowsTheMaskAsDigitsAreTyped) {
    QLineEdit edit;
    auto formatter = std::make_shared<MaskedFormatter>(withMask("XXX-XX-XXXX"));
    auto* input = new MaskedInput(&edit, formatter);
    edit.show();

    // The letter in the fifth step leaves 123-4 as it was, and the next digit carries on from
    // there.
    const std::pair<const char*, const char*> steps[] = {{"1", "1"},       {"2", "12"},    {"3", "123"},
                                                         {"4", "123-4"},   {"a", "123-4"}, {"5", "123-45"},
                                                         {"6", "123-45-6"}};
    for (auto [key, shown] : steps) {
        type(edit, QString::fromLatin1(key));
        EXPECT_EQ(edit.text(), QString::fromLatin1(shown)) << key;
        EXPECT_EQ(edit.cursorPosition(), edit.text().size()) << key;
    }
    EXPECT_EQ(input->value(), QStringLiteral("123456"));

    // A digit typed in the middle keeps the cursor right after it.
    edit.setCursorPosition(2);
    // The digits become 1293456 and are laid out afresh, so the dashes move although the typing
    // happened before them.
    type(edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("129-34-56"));
    EXPECT_EQ(edit.cursorPosition(), 3);

    // Pasting a whole number formats it; a tenth digit is dropped.
    edit.selectAll();
    type(edit, QStringLiteral("123456789"));
    EXPECT_EQ(edit.text(), QStringLiteral("123-45-6789"));
    EXPECT_EQ(input->value(), QStringLiteral("123456789"));
    type(edit, QStringLiteral("0"));
    EXPECT_EQ(edit.text(), QStringLiteral("123-45-6789"));

    // A value set from code goes through the mask as well: 98765 shows as 987-65.
    input->setValue(QStringLiteral("98765"));
    EXPECT_EQ(edit.text(), QStringLiteral("987-65"));
}

TEST(LinkButtonTest, StaysBlueAndUnderlinedWithThePointingHand) {
    LinkButton button(QStringLiteral("Learn more"));
    // The title is replaced before the checks, so the underline and colour have to survive a
    // change of text.
    button.setTitle(QStringLiteral("Open the web page"));
    EXPECT_EQ(button.text(), QStringLiteral("Open the web page"));
    EXPECT_TRUE(button.font().underline());
    EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}
