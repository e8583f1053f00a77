// Writing a value the settings hold already: nothing changes, and a value of another type still replaces
// the stored one.

#include "core/UserDefaults.h"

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

} // namespace
