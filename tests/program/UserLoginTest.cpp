// A company file that lists users opens through the login window: File ▸ Open Company…, the name and
// password typed by keys. Three wrong passwords leave the file closed and as it was, with the login's
// error shown; the right one opens it as that user.

#include "support/ProgramCompany.h"

#include "app/document/AppDelegate.h"
#include "app/ui/UserLoginWindow.h"
#include "store/Store.h"
#include "support/Screenshot.h"
#include "users/UserLogin.h"
#include "users/UsersMgr.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QUuid>

using namespace programtest;

namespace {

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // Without TF_SCREENSHOT_DIR the pictures go to the system's temporary folder.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Hashes the whole file, so a change to any byte between two calls shows.
QByteArray Digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Each call makes a new UUID, so two calls with the same name give two distinct users.
TFUserMO User(const char* name) {
    TFUserMO u;
    u.userUUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    u.userID = QString::fromLatin1(name);
    return u;
}

// The base fixture leaves the company open, so a test calls giveTheFileUsers() first, which closes
// it, and then openFromMenu() with a callback that answers the login.
class UserLogin : public ProgramCompany {
protected:
    // The company closed, then two users written into its metadata through the store.
    void giveTheFileUsers() {
        // The company is closed before its metadata is rewritten underneath it, and so that the
        // menu command has a closed file to open.
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        QVariantMap metadata;
        store::Error error;
        // The existing metadata is read first because the whole map is written back; starting from
        // an empty one would drop the other entries.
        ASSERT_TRUE(store::Store::readMetadata(companyFile(), &metadata, &error));
        metadata.insert(
            QString::fromLatin1(kUsersMetaData),
            QVariantList{
                LoginUserEntry(User("Maria"), QStringLiteral("harbour-7"), PasswordVerifier::kMinIterations),
                LoginUserEntry(User("Tom"), QStringLiteral("ledger"), PasswordVerifier::kMinIterations)});
        ASSERT_TRUE(store::Store::writeMetadata(companyFile(), metadata, &error));
    }
    // File ▸ Open Company… with the company file chosen in the panel; `login` answers the login window
    // (called again after each try while the window stays up).
    void openFromMenu(const std::function<void(UserLoginWindowController*)>& login) {
        QAction* open = main().findChild<QAction*>(QStringLiteral("openCompany"));
        ASSERT_TRUE(open);
        // trigger() does not return while the file panel and the login window run their modal
        // loops, so a timer started beforehand has to answer them from inside.
        QTimer poll;
        poll.setInterval(20);
        QPointer<UserLoginWindowController> answered;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // With the directory set, the bare file name typed below is enough to find the
                // file.
                panel->setDirectory(QFileInfo(companyFile()).absolutePath());
                if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setText(QFileInfo(companyFile()).fileName());
                    QTest::keyClick(name, Qt::Key_Return);
                }
                // While the panel is the active modal widget the login is not looked for; a later
                // tick finds it.
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<UserLoginWindowController*>(w);
                    window && window->isVisible()) {
                    // Runs on each tick that finds the window visible, so one callback answers
                    // every try and must cope with being called again.
                    login(window);
                    return;
                }
        });
        poll.start();
        open->trigger();
        poll.stop();
        for (int i = 0; i < 4; ++i)
            turn();
    }
    // Only the user name is selected and replaced; the password is typed into the field as it
    // stands, so it has to be empty at each try. Return submits the login.
    static void type(UserLoginWindowController* w, const char* name, const char* password) {
        auto* user = w->findChild<QLineEdit*>(QStringLiteral("userName"));
        auto* secret = w->findChild<QLineEdit*>(QStringLiteral("password"));
        ASSERT_TRUE(user && secret);
        user->setFocus();
        user->selectAll();
        QTest::keyClicks(user, QString::fromLatin1(name));
        QTest::keyClick(user, Qt::Key_Tab);
        QTest::keyClicks(secret, QString::fromLatin1(password));
        QTest::keyClick(secret, Qt::Key_Return);
    }
};

TEST_F(UserLogin, ThreeWrongPasswordsLeaveTheFileClosedAndTheRightOneOpensItAsThatUser) {
    giveTheFileUsers();
    // Taken after the users are written, since that step itself changes the file.
    const QByteArray before = Digest(companyFile());
    QStringList messages;
    openFromMenu([&](UserLoginWindowController* w) {
        // No message is visible yet at the first try, so three tries collect two messages: one
        // seen before the second try and one before the third.
        if (auto* message = w->findChild<QLabel*>(QStringLiteral("message")); message && message->isVisible())
            messages << message->text();
        type(w, "Maria", "wrong");
    });
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(messages.size(), 2) << "a message after each of the first two tries";
    // value(1) gives an empty string when there is no second message, so the test fails here
    // instead of reading past the list.
    EXPECT_TRUE(messages.value(1).contains(QStringLiteral("One try is left")))
        << messages.join('|').toStdString();
    // The third failure is reported by an alert, not by the login window's label.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("was not opened")))
        << alerts.shown.front().message.toStdString();
    // Emptied so that the checks after the second login see only its own alerts.
    alerts.shown.clear();
    EXPECT_EQ(Digest(companyFile()), before) << "nothing in the file changed";

    bool shot = false;
    openFromMenu([&](UserLoginWindowController* w) {
        // The picture is taken once, and only under xcb. The name is filled in for it and cleared
        // again before the real typing.
        if (!shot && QGuiApplication::platformName() == QLatin1String("xcb") &&
            QTest::qWaitForWindowExposed(w)) {
            shot = true;
            auto* user = w->findChild<QLineEdit*>(QStringLiteral("userName"));
            user->setText(QStringLiteral("Maria"));
            testsupport::SaveScreenshot(w, {}, screenshotPath("user_login.png"), true);
            user->clear();
        }
        // The name is typed in lower case on purpose: the login accepts it, and the current user
        // still carries the stored spelling, "Maria".
        type(w, "maria", "harbour-7");
    });
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    failShown();
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    ASSERT_TRUE(user && user->userID);
    EXPECT_EQ(*user->userID, QStringLiteral("Maria"));
}

// A cancelled login opens nothing and says nothing; the start window comes back.
TEST_F(UserLogin, ACancelledLoginOpensNothing) {
    giveTheFileUsers();
    bool asked = false;
    openFromMenu([&](UserLoginWindowController* w) {
        // Shows that the login window really came up; without it, the check for no open company
        // would also pass if the menu command did nothing.
        asked = true;
        auto* cancel = w->findChild<QPushButton*>(QStringLiteral("cancel"));
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_TRUE(asked);
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    failShown();
}

} // namespace
