// Writing a value the settings hold already: nothing changes, and a value of another type still replaces
// the stored one. A change reaches the file a moment later, not at the next turn of the event loop.

#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UserDefaultsTest, AnEqualValueIsKeptAndAnotherTypeReplacesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    defaults.setObject(QStringLiteral("frame"), QStringLiteral("1 2 3 4"));
    defaults.synchronize();
    // Read back from the file: the settings hold a text now.
    defaults.setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    struct Case {
        QVariant written;
        QMetaType::Type type;
    };
    const Case cases[] = {
        {QStringLiteral("1 2 3 4"), QMetaType::QString},
        {QVariant(7), QMetaType::Int},
        {QVariant(7), QMetaType::Int},
        {QStringLiteral("7"), QMetaType::QString},
        {QVariant(true), QMetaType::Bool},
    };
    for (const Case& c : cases) {
        defaults.setObject(QStringLiteral("frame"), c.written);
        const QVariant now = defaults.objectForKey(QStringLiteral("frame"));
        EXPECT_EQ(now.typeId(), int(c.type)) << c.written.toString().toStdString();
        EXPECT_EQ(now, c.written);
    }
    defaults.setStorageFile(QString());
}

TEST(UserDefaultsTest, AChangeIsReadAtOnceAndWrittenAMomentLater) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setStorageFile(file);
    // The file's own text: another QSettings of this process would see the pending changes too.
    const auto onDisk = [&file](const char* key) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(QByteArray(key) + '='))
                return QString::fromLatin1(line.mid(qsizetype(qstrlen(key)) + 1)).trimmed();
        return QString();
    };
    defaults.setObject(QStringLiteral("ShowFilterMenuSelection"), 3);
    defaults.setObject(QStringLiteral("DateFilterMenuSelection"), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("ShowFilterMenuSelection")), QVariant(3));
    EXPECT_TRUE(onDisk("ShowFilterMenuSelection").isEmpty());
    // Both changes in one write, without being asked.
    QDeadlineTimer deadline(10000);
    while (onDisk("DateFilterMenuSelection").isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(onDisk("ShowFilterMenuSelection"), QStringLiteral("3"));
    EXPECT_EQ(onDisk("DateFilterMenuSelection"), QStringLiteral("5"));
    // Asked, at once.
    defaults.setObject(QStringLiteral("ShowFilterMenuSelection"), 4);
    defaults.synchronize();
    EXPECT_EQ(onDisk("ShowFilterMenuSelection"), QStringLiteral("4"));
    defaults.setStorageFile(QString());
}

} // namespace
