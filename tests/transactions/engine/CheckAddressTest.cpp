/*
 * Checks how CheckFillAddr replaces a buffer's address with the payee's, and that it returns true
 * when the address ends up empty.
 */
#include "transactions/engine/CheckAddress.h"
#include "records/AccountRecords.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace {

std::array<QString, 5> lines(const QString& a, const QString& b = {}) {
    return {a, b, QString(), QString(), QString()};
}

TEST(CheckAddressTest, CopiesThePayeesLinesCutToWholeCharacters) {
    TEditType edit;
    edit.newT = std::make_shared<TransType>();
    edit.newT->addr = lines(QStringLiteral("typed"), QStringLiteral("by hand"));
    Name payee;
    // 40 letters and a character outside the basic plane make 41 characters: the pair is kept whole.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    payee.addr =
        lines(QString(40, QLatin1Char('a')) + smile + QStringLiteral("tail"), QStringLiteral("Main St"));
    EXPECT_FALSE(CheckFillAddr(edit, &payee));
    // In UTF-16 the last character takes two units, so the kept text is 42 units long. Cutting at
    // 41 units would split the pair.
    EXPECT_EQ(edit.newT->addr, lines(QString(40, QLatin1Char('a')) + smile, QStringLiteral("Main St")));

    payee.addr = lines(QString());
    EXPECT_TRUE(CheckFillAddr(edit, &payee));
    // Without a payee a typed line is cleared too.
    edit.newT->addr[2] = QStringLiteral("typed");
    EXPECT_TRUE(CheckFillAddr(edit, nullptr));
    EXPECT_EQ(edit.newT->addr, lines(QString()));

    // A buffer without lines is left as it is.
    edit.newT->lastTarg = -1;
    edit.newT->addr[0] = QStringLiteral("kept");
    EXPECT_FALSE(CheckFillAddr(edit, &payee));
    EXPECT_EQ(edit.newT->addr[0], QStringLiteral("kept"));
}

} // namespace
