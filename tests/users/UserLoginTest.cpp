/*
 * Runs logins against a list of user entries that hold a password verifier in place of the
 * password. Small helpers build a user, turn it into an entry and put two of them in a list, which
 * a client then receives on construction. The client carries state between calls: the count of
 * tries, the logged-in user and the final error. Tests that are not about that count therefore
 * begin with a new client or stay below the limit.
 */
#include "users/UserLogin.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Each call makes a new UUID, so two users built with the same name are still distinct. The admin
// role is given to everybody, whatever the isAdmin flag says.
TFUserMO User(const char* name, bool admin = false) {
    TFUserMO u;
    u.userUUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    u.userID = QString::fromLatin1(name);
    u.isAdmin = admin;
    u.roles = {{QStringLiteral("admin"), QStringLiteral("Administrator")}};
    return u;
}

// The minimum iteration count keeps the tests quick, as an entry is derived anew on every call.
QVariantMap Entry(const char* name, const char* password, bool admin = false) {
    return LoginUserEntry(User(name, admin), QString::fromLatin1(password), PasswordVerifier::kMinIterations);
}

QVariantList TwoUsers() {
    return {Entry("Maria", "harbour-7", true), Entry("Tom", "ledger")};
}

} // namespace

// The listed users log in by name in any case and their own password; nothing else does.
TEST(UserLogin, AListedUserLogsInWithTheirOwnPassword) {
    struct Case {
        const char* name;
        const char* password;
        bool in;
    };
    const Case cases[] = {{"Maria", "harbour-7", true},  {"  maria ", "harbour-7", true},
                          {"Tom", "ledger", true},       {"Tom", "harbour-7", false},
                          {"Maria", "Harbour-7", false}, {"Nobody", "ledger", false},
                          {"Maria", "", false}};
    for (const Case& c : cases) {
        // A new client for each case, or the wrong tries would add up and end the login before the
        // later cases.
        UserLoginClient client(TwoUsers());
        EXPECT_EQ(client.logIn(QString::fromLatin1(c.name), QString::fromLatin1(c.password)), c.in) << c.name;
        EXPECT_EQ(bool(client.user()), c.in) << c.name;
        if (c.in) {
            EXPECT_EQ(
                client.user()->userID->compare(QString::fromLatin1(c.name).trimmed(), Qt::CaseInsensitive),
                0);
            EXPECT_TRUE(client.user()->lastLogIn.isValid());
        }
        // Holds for the refused cases too: a single wrong try is not yet an error.
        EXPECT_FALSE(client.error()) << c.name;
    }
    UserLoginClient client(TwoUsers());
    ASSERT_TRUE(client.logIn(QStringLiteral("Maria"), QStringLiteral("harbour-7")));
    EXPECT_TRUE(client.user()->isAdmin);
    ASSERT_EQ(client.user()->roles.size(), 1);
    EXPECT_EQ(client.user()->roles.front().roleType, QStringLiteral("admin"));
    // The entry keeps a verifier, never the password.
    EXPECT_FALSE(TwoUsers().front().toMap().values().contains(QStringLiteral("harbour-7")));
}

// The third wrong try ends the login with its error; later tries change nothing.
TEST(UserLogin, ThreeWrongTriesEndTheLogin) {
    UserLoginClient client(TwoUsers());
    // The error is looked for before each try, so it must still be absent after the second and can
    // appear only with the last.
    for (int i = 1; i <= UserLoginClient::kMaxAttempts; ++i) {
        EXPECT_FALSE(client.error().has_value()) << i;
        EXPECT_FALSE(client.logIn(QStringLiteral("Maria"), QStringLiteral("wrong")));
        EXPECT_EQ(client.attempts(), i);
    }
    ASSERT_TRUE(client.failed());
    EXPECT_FALSE(client.error()->localizedDescription().isEmpty());
    // The right password comes too late here: once the login has failed it is refused as well, and
    // no user is set.
    EXPECT_FALSE(client.logIn(QStringLiteral("Maria"), QStringLiteral("harbour-7")));
    EXPECT_FALSE(client.user());
}

// Entries without a UUID, a name or a sound verifier let nobody in.
TEST(UserLogin, MalformedEntriesAreLeftOut) {
    // Each bad entry starts as a valid one and is spoiled in one field, so that field alone
    // explains why it is left out.
    QVariantMap noUuid = Entry("Ann", "pw");
    noUuid.remove(QStringLiteral("userUUID"));
    QVariantMap noName = Entry("Bob", "pw");
    noName.insert(QStringLiteral("userID"), QStringLiteral("  "));
    QVariantMap clearPassword = Entry("Cy", "pw");
    clearPassword.insert(QStringLiteral("passwordVerifier"), QStringLiteral("pw"));
    // The plain string stands for a list element that is not a map at all; it is passed over
    // without disturbing the entries around it.
    UserLoginClient client({noUuid, noName, clearPassword, QStringLiteral("text"), Entry("Dee", "pw")});
    EXPECT_EQ(client.userNames(), QStringList{QStringLiteral("Dee")});
    // The password equals the clear text in the entry, so a direct comparison would let Cy in.
    // This one refusal stays below the limit, and Dee can still log in with the same client.
    EXPECT_FALSE(client.logIn(QStringLiteral("Cy"), QStringLiteral("pw")));
    EXPECT_TRUE(client.logIn(QStringLiteral("Dee"), QStringLiteral("pw")));
}
