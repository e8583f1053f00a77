/*
 * Checks how separators and the currency sign are read from a time text or a locale and narrowed
 * to a char or a few UTF-8 bytes, on a metrics object whose four values are saved first and set
 * back at the end.
 */
#include "core/base/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemMetricsTest, TimeSeparatorFromTheShortTimeText) {
    EXPECT_EQ(SystemMetrics::timeSeparatorFromText("10.30"), ".");
    EXPECT_EQ(SystemMetrics::timeSeparatorFromText("10:30 PM"), ":");
    EXPECT_EQ(SystemMetrics::timeSeparatorFromText("10 h 30"), ":");
    EXPECT_EQ(SystemMetrics::timeSeparatorFromText(""), ":");
}

TEST(SystemMetricsTest, SeparatorsOfALocale) {
    SystemMetrics* m = TFGetSystemMets();
    const QString thou = m->thouSep(), dec = m->decimal(), cur = m->currency(), time = m->time();

    m->readLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(m->decimalChar(), ',');
    EXPECT_EQ(m->thouSepUtf8(), ".");
    EXPECT_EQ(m->currencyUtf8(), "\xE2\x82\xAC");
    EXPECT_EQ(m->timeChar(), ':');

    // A separator outside ASCII is kept whole: one character, never its first byte alone.
    m->setThouSep(QString(QChar(0x202F)));
    EXPECT_EQ(m->thouSepUtf8(), "\xE2\x80\xAF");
    m->setDecimal(QString(QChar(0x066B)));
    // U+066B does not fit in one char, so the answer falls back to a point.
    EXPECT_EQ(m->decimalChar(), '.');
    // CHF takes 3 bytes and the euro sign 3 more; 6 exceeds the 5 allowed, so the sign goes.
    m->setCurrency(QStringLiteral("CHF\u20AC"));
    EXPECT_EQ(m->currencyUtf8(), "CHF"); // whole characters within 5 bytes

    m->setThouSep(thou);
    m->setDecimal(dec);
    m->setCurrency(cur);
    m->setTime(time);
}

} // namespace
