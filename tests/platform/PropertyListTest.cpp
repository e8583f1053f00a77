#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

TEST(PropertyList, ReadsEveryKindOfValue) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name</key><string>Profit &amp; Loss</string>
  <key>id</key><integer>-12</integer>
  <key>rate</key><real>2.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2013-12-15T10:00:00Z</date>
  <key>bytes</key><data>AQID</data>
  <key>list</key><array><string>a</string><dict/><array/></array>
  <key>empty</key><string></string>
</dict></plist>)";
    QString error;
    const QVariantMap map = ReadPropertyList(xml, &error).toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(map.value("name").toString(), QStringLiteral("Profit & Loss"));
    EXPECT_EQ(map.value("id").toLongLong(), -12);
    EXPECT_DOUBLE_EQ(map.value("rate").toDouble(), 2.5);
    EXPECT_EQ(map.value("on"), QVariant(true));
    EXPECT_EQ(map.value("off"), QVariant(false));
    EXPECT_EQ(map.value("when").toDateTime(), QDateTime(QDate(2013, 12, 15), QTime(10, 0), QTimeZone::utc()));
    EXPECT_EQ(map.value("bytes").toByteArray(), QByteArray("\x01\x02\x03"));
    const QVariantList list = map.value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toString(), QStringLiteral("a"));
    EXPECT_TRUE(list[1].toMap().isEmpty());
    EXPECT_TRUE(map.contains("empty"));
}

TEST(PropertyList, RefusesWhatIsNotAPropertyListWithTheLine) {
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"<plist><dict><string>a</string></dict></plist>", "without its key"},
        {"<plist><integer>1x</integer></plist>", "not an integer"},
        {"<plist><blob/></plist>", "unknown element"},
        {"<other/>", "not a plist"},
        {"<plist><string>a</string><string>b</string></plist>", "more than one"},
        {"<plist><string>open</plist>", "line 1"},
        {"<!DOCTYPE plist [<!ENTITY x \"boom\">]><plist><string>&x;</string></plist>", "entity"},
        {"", "line 1"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadPropertyList(QByteArray(c.xml), &error).isValid()) << c.xml;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << c.xml << " -> " << error.toStdString();
    }
    QString deep;
    QByteArray nested = "<plist>";
    for (int i = 0; i < 100; ++i)
        nested += "<array>";
    EXPECT_FALSE(ReadPropertyList(nested, &deep).isValid());
}
