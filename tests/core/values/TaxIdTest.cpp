/*
 * Checks employer numbers, social security numbers and the type that accepts either. Each object
 * is built on a pointer to a QString: m_Verify tells whether the text is acceptable and shows a
 * warning unless asked to be quiet, Validate gives a code, and m_Format rewrites the caller's
 * string in place. The tests reuse one recorder across rows, so take() has to leave it empty for
 * the next check.
 */
#include "core/values/TaxId.h"

#include <gtest/gtest.h>

#include "../TextFormsTestSupport.h"

namespace {

struct Case {
    const char* text;
    bool ok;
    int warning; // shown when not quiet and not ok
    int code;    // Validate
};

TEST(TaxIdTest, EmployerIdentificationNumbers) {
    // Apart from empty text, nine digits are needed among the first ten characters: 12345678901
    // has ten there and fails. Code 3 goes to a text of seven characters, code 4 to 12-345678,
    // which has nine characters but eight digits.
    const Case cases[] = {
        {"12-3456789", true, 0, 0}, {"123456789", true, 0, 0},     {"12 3456789", true, 0, 0},
        {"", true, 0, 0},           {"07-1234567", false, 371, 2}, {"90-1234567", false, 371, 2},
        {"1234567", false, 370, 3}, {"12-345678", false, 370, 4},  {"12345678901", false, 370, 4},
        {"123456789x", true, 0, 0}, // only the first ten characters count
    };
    WarningRecorder warnings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString number = QString::fromLatin1(c.text);
        FederalIDType id(&number);
        EXPECT_EQ(id.m_Verify(true), c.ok);
        // From the second row on, this also catches a warning shown by the previous row's
        // Validate.
        EXPECT_TRUE(warnings.take().empty());
        EXPECT_EQ(id.m_Verify(false), c.ok);
        EXPECT_EQ(warnings.take(), c.ok ? std::vector<int>{} : std::vector<int>{c.warning});
        EXPECT_EQ(id.Validate(), c.code);
    }
    QString number = QStringLiteral("123456789");
    FederalIDType id(&number);
    EXPECT_TRUE(id.m_Format());
    EXPECT_EQ(number, "12-3456789");
}

TEST(TaxIdTest, AppliedForTextStandsInForTheNumber) {
    const QString applied = FederalIDType::AppliedForText();
    ASSERT_FALSE(applied.isEmpty());
    const QString firstWord = applied.section(u' ', 0, 0);
    // Case does not matter and the first word alone is enough, yet m_Format writes the full text
    // back.
    for (const QString& typed : {applied, applied.toUpper(), firstWord.toLower()}) {
        SCOPED_TRACE(typed.toStdString());
        QString number = typed;
        FederalIDType id(&number);
        EXPECT_TRUE(id.m_Verify(true));
        EXPECT_EQ(id.Validate(), 0);
        EXPECT_TRUE(id.m_Format());
        EXPECT_EQ(number, applied);
    }
}

TEST(TaxIdTest, SocialSecurityNumbers) {
    // Unlike with employer numbers, a stray tenth character fails here. Warning 387 answers one
    // digit repeated throughout, 388 a number that starts with 000.
    const Case cases[] = {
        {"123-45-6789", true, 0, 0},    {"123456789", true, 0, 0},    {"", true, 0, 0},
        {"123456789x", false, 386, 4},  {"12345678", false, 386, 3},  {"123-45-678-", false, 386, 4},
        {"111-11-1111", false, 387, 5}, {"333333333", false, 387, 5}, {"000-12-3456", false, 388, 6},
    };
    WarningRecorder warnings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString number = QString::fromLatin1(c.text);
        SSNType id(&number);
        EXPECT_EQ(id.m_Verify(false), c.ok);
        EXPECT_EQ(warnings.take(), c.ok ? std::vector<int>{} : std::vector<int>{c.warning});
        EXPECT_EQ(id.Validate(), c.code);
    }
    QString number = QStringLiteral("123 45 6789");
    SSNType id(&number);
    EXPECT_TRUE(id.m_Format());
    EXPECT_EQ(number, "123-45-6789");
}

TEST(TaxIdTest, EitherKindTriesEmployerNumberFirst) {
    struct Row {
        const char* text;
        bool ok;
        const char* formatted; // null: m_Format writes nothing
        int code;
    };
    // 071234567 fails as an employer number because of its 07 prefix and is then accepted as a
    // social security number. 000-12-3456 fails both checks, and its code 6 is the one the social
    // security check gives.
    const Row rows[] = {
        {"071234567", true, "071-23-4567", 0},
        {"12-3456789", true, "12-3456789", 0},
        {"123-45-6789", true, "123-45-6789", 0}, // eight digits in its first ten: not an employer number
        {"", true, nullptr, 0},
        {"000-12-3456", false, nullptr, 6},
    };
    WarningRecorder warnings;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        QString number = QString::fromLatin1(r.text);
        FederalIDOrSSNType id(&number);
        EXPECT_EQ(id.m_Verify(true), r.ok);
        EXPECT_EQ(id.Validate(), r.code);
        EXPECT_EQ(id.m_Format(), r.formatted != nullptr);
        // When m_Format returns false, the caller's string must be left as it was.
        EXPECT_EQ(number, r.formatted ? QString::fromLatin1(r.formatted) : QString::fromLatin1(r.text));
    }
    EXPECT_TRUE(warnings.take().empty());
    QString number = QStringLiteral("12-345678");
    FederalIDOrSSNType id(&number);
    EXPECT_FALSE(id.m_Verify(false));
    EXPECT_EQ(warnings.take(), std::vector<int>{370}); // the employer check speaks for both
}

} // namespace
