/*
 * Exercises the whole life of a stored password: it is made with a chosen iteration count,
 * recognised by its form, and compared with a candidate. Most tests make a real stored form first
 * and then vary either the candidate or the form, so a refusal can be put down to one change. The
 * form is four fields joined by dollar signs, and a password may contain that sign itself.
 */
#include "users/PasswordVerifier.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The smallest count that make accepts keeps the key derivation quick; one less is refused, as the
// last test shows.
constexpr int kFast = PasswordVerifier::kMinIterations;

TEST(PasswordVerifier, MatchesOnlyThePasswordItWasMadeFrom) {
    const QString stored = PasswordVerifier::make(QStringLiteral("Clo$ed\u00e9"), kFast);
    ASSERT_TRUE(PasswordVerifier::isWellFormed(stored));
    // Searches for the part before the accented letter, so the encoding of that letter cannot hide
    // a password kept in the clear.
    EXPECT_FALSE(stored.contains(QStringLiteral("Clo$ed")));
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("Clo$ed\u00e9"), stored));
    // Differs from the password only by the accent, and the next candidate only by the case of its
    // first letter.
    EXPECT_FALSE(PasswordVerifier::verify(QStringLiteral("Clo$ede"), stored));
    EXPECT_FALSE(PasswordVerifier::verify(QStringLiteral("clo$ed\u00e9"), stored));
    EXPECT_FALSE(PasswordVerifier::verify(QString(), stored));
    // A fresh salt each time: the same password never gives the same stored form.
    EXPECT_NE(stored, PasswordVerifier::make(QStringLiteral("Clo$ed\u00e9"), kFast));
}

TEST(PasswordVerifier, DefaultStrengthRoundTrips) {
    const QString stored = PasswordVerifier::make(QStringLiteral("1234567890"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$310000$")));
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("1234567890"), stored));
}

TEST(PasswordVerifier, MalformedStoredFormsMatchNothing) {
    const QString good = PasswordVerifier::make(QStringLiteral("pw"), kFast);
    const QStringList parts = good.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    // Works on a copy of the parts, so each case differs from the good form in a single field.
    const auto with = [&](int index, const QString& value) {
        QStringList changed = parts;
        changed[index] = value;
        return changed.join(QLatin1Char('$'));
    };
    const QString cases[] = {
        QString(),
        QStringLiteral("pw"), // a password kept in the clear by an older file
        with(0, QStringLiteral("pbkdf2-sha1")),
        with(1, QStringLiteral("999")),
        with(1, QStringLiteral("10000001")),
        with(1, QStringLiteral("abc")),
        with(2, QStringLiteral("!!!")),
        with(2, QStringLiteral("AAAA")), // salt too short
        with(3, parts[3].left(20)),      // hash cut short
        good + QStringLiteral("$extra"),
    };
    for (const QString& stored : cases) {
        EXPECT_FALSE(PasswordVerifier::isWellFormed(stored)) << stored.toStdString();
        // The candidate is the password behind the good form, so only the damaged form can cause
        // the refusal.
        EXPECT_FALSE(PasswordVerifier::verify(QStringLiteral("pw"), stored)) << stored.toStdString();
    }
}

TEST(PasswordVerifier, RefusesIterationCountsOutOfBounds) {
    EXPECT_TRUE(PasswordVerifier::make(QStringLiteral("pw"), kFast - 1).isEmpty());
    EXPECT_TRUE(PasswordVerifier::make(QStringLiteral("pw"), PasswordVerifier::kMaxIterations + 1).isEmpty());
}

} // namespace
