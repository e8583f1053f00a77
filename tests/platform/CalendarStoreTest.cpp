// The calendar folder read as another program wrote it: an item whose identifier holds a line break is
// saved back under the identifier it was read with, so a change to it reaches the same item.

#include "platform/CalendarStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CalendarStore, AnItemReadWithALineBreakInItsIdentifierIsSavedBackUnderTheSameOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::CalendarStore store(dir.filePath(QStringLiteral("Calendars")));
    {
        QFile f(QDir(store.folder()).filePath(QStringLiteral("C.ics")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:ab\rc\r\n"
                "DTSTART;VALUE=DATE:20270110\r\nSUMMARY:Call the bank\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    const QList<platform::CalendarItem> items = store.items(QStringLiteral("C"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().uid, QStringLiteral("abc"));
    platform::CalendarItem changed = items.front();
    changed.title = QStringLiteral("Call the bank again");
    ASSERT_TRUE(store.saveItem(QStringLiteral("C"), changed));
    const QList<platform::CalendarItem> after = store.items(QStringLiteral("C"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.front().uid, QStringLiteral("abc"));
    EXPECT_EQ(after.front().title, QStringLiteral("Call the bank again"));
    EXPECT_EQ(after.front().date, QDate(2027, 1, 10));
}

} // namespace
