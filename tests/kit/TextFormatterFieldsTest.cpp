// The text formatters in this program's fields: the validator on a line field and the address limit on a
// multi-line field, with the program's beep, strings and tool tip; and the library's line splitter
// against the program's own.

#include "kit/TextFormatterFields.h"

#include "core/base/AlertSounds.h"
#include "core/base/StringExt.h"
#include "palette/FormatterHost.h"
#include "palette/FormatterValidators.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class CountingAudio : public AlertAudio {
public:
    bool hasOutputDevice() const override { return true; }
    bool play(const QString&, float, std::function<void()> finished) override {
        finished();
        return true;
    }
    void stop() override {}
    void systemBeep() override { ++beeps; }
    int beeps = 0;
};

class TextFormatterFields : public ::testing::Test {
protected:
    void SetUp() override {
        TFAlerts::setAudio(audio);
        InstallTextFormatterHost();
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        QToolTip::hideText();
        palette::setFormatterHost({});
        TFAlerts::setAudio(nullptr);
    }
    void paste(QWidget* field, const QString& text) {
        QApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }

    std::shared_ptr<CountingAudio> audio = std::make_shared<CountingAudio>();
    QWidget window;
};

TEST_F(TextFormatterFields, LineFieldKeepsItsLimit) {
    auto* field = new QLineEdit(&window);
    palette::LengthLimitFormatter limit = palette::LengthLimitFormatter::initWithMaxLength(10);
    limit.setMaximumLines(1);
    field->setValidator(new palette::LengthLimitValidator(std::move(limit), field));
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abcdefghij"));
    EXPECT_EQ(audio->beeps, 0);
    // An 11th character only beeps.
    QTest::keyClicks(field, QStringLiteral("k"));
    EXPECT_EQ(field->text(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(audio->beeps, 1);
    EXPECT_FALSE(QToolTip::isVisible());
    // A paste in the middle to 13 keeps the first 10 of what it would give, caret at the end, with the
    // message at the field.
    field->setText(QStringLiteral("abcdefg"));
    field->setCursorPosition(3);
    paste(field, QStringLiteral("XYZ123"));
    EXPECT_EQ(field->text(), QStringLiteral("abcXYZ123d"));
    EXPECT_EQ(field->cursorPosition(), 10);
    EXPECT_EQ(audio->beeps, 2);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("3 characters could not be pasted."));
    // A line feed is refused and the text kept.
    field->setText(QStringLiteral("ab"));
    paste(field, QStringLiteral("c\nd"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(audio->beeps, 3);
    // A paste too long with a line feed in what would be kept: both limits beep, and the shortened text,
    // which still holds the line feed, is not shown either.
    field->clear();
    paste(field, QStringLiteral("abcde\nfghijklmn"));
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(audio->beeps, 5);
}

TEST_F(TextFormatterFields, MultiLineFieldKeepsItsAddressLimits) {
    auto* field = new QPlainTextEdit(&window);
    palette::TFAddressFormatter formatter = palette::TFAddressFormatter::initWithMaxLength(8);
    formatter.setMaxLines(3);
    new AddressTextLimit(std::move(formatter), field);
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12 Pipe"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("Unit 4"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("Town"));
    EXPECT_EQ(audio->beeps, 0);
    // A line end after the third line is refused: three lines stay, with the message.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("12 Pipe\nUnit 4\nTown"));
    EXPECT_EQ(audio->beeps, 1);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("The maximum number of lines is 3"));
    // A character past the line's limit is cut, with a beep.
    QTest::keyClicks(field, QStringLiteral("ship"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("12 Pipe\nUnit 4\nTownship"));
    QTest::keyClicks(field, QStringLiteral("s"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("12 Pipe\nUnit 4\nTownship"));
    EXPECT_EQ(audio->beeps, 2);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("The maximum number of characters per line is 8"));
}

TEST(TextFormatterLines, LibrarySplitsAsTheProgramDoes) {
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("a\n"),
        QStringLiteral("\n"),
        QStringLiteral("a\r\nb\rc\n\rd"),
        QStringLiteral("a") + QChar(0x0085) + QStringLiteral("b") + QChar(0x2028) + QChar(0x2029),
        QStringLiteral("\r\n\r\n"),
    };
    for (const QString& text : texts)
        EXPECT_EQ(palette::componentsSeparatedByLineSeparators(text),
                  StringExt::componentsSeparatedByLineSeparators(text))
            << text.toStdString();
}

} // namespace
