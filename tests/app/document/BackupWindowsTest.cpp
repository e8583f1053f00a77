// The online backup's windows and the sample-file warning, by their controls.

#include "app/ui/BackupWindows.h"
#include "app/base/BackupPrompts.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/NotificationBus.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests work the windows through their own controls and never enter a modal loop. A password
// leaves its window only through thePasswordString, which OK fills and Cancel leaves alone. The
// progress window reports a cancel as a notification carrying its own address, and the sample-file
// warning lives in its document's list of window controllers until it is closed. Some tests send
// deferred deletes by hand, as no event loop is running to do it.
TEST(BackupWindowsTest, OKOnlyForTwoEqualNonEmptyPasswords) {
    struct Row {
        const char* what;
        const char* password;
        const char* confirmation;
        bool enabled;
    };
    // The accepted row stands among refused ones, and one window serves them all, so the button
    // has to go off, on and off again as the texts change.
    const Row rows[] = {
        {"both empty", "", "", false},
        {"only the first", "Secret", "", false},
        {"only the second", "", "Secret", false},
        {"the same", "Secret", "Secret", true},
        {"one character differs", "Secret", "Secreu", false},
        {"case differs", "Secret", "secret", false},
        {"a trailing blank", "Secret ", "Secret", false},
    };
    DotMacPasswordWinCont window;
    for (const Row& row : rows) {
        window.passwordField()->setText(QString::fromUtf8(row.password));
        window.confirmPasswordField()->setText(QString::fromUtf8(row.confirmation));
        EXPECT_EQ(window.okButton()->isEnabled(), row.enabled) << row.what;
    }
    EXPECT_EQ(window.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.confirmPasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
}

TEST(BackupWindowsTest, OKHandsThePasswordToTheCallerAndCancelLeavesIt) {
    DotMacPasswordWinCont window;
    // A known earlier value tells a password left alone from one that was cleared.
    window.setThePasswordString(QStringLiteral("before"));
    window.show();
    QTest::keyClicks(window.passwordField(), QStringLiteral("s3cret!"));
    QTest::keyClicks(window.confirmPasswordField(), QStringLiteral("s3cret"));
    // The texts differ only by the last "!". ok is then called directly, as a click on a disabled
    // button would do nothing, so the window must refuse by itself.
    EXPECT_FALSE(window.okButton()->isEnabled());
    // Return with a password that cannot be confirmed takes nothing.
    window.ok();
    EXPECT_EQ(window.thePasswordString(), QStringLiteral("before"));
    window.cancel();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(window.thePasswordString(), QStringLiteral("before"));
    EXPECT_TRUE(window.passwordField()->text().isEmpty());

    // The same window is used again. Typed keys are added to what a field holds, so this works
    // only because Cancel emptied both fields.
    window.show();
    QTest::keyClicks(window.passwordField(), QStringLiteral("s3cret!"));
    QTest::keyClicks(window.confirmPasswordField(), QStringLiteral("s3cret!"));
    window.addPasswordToKeychainCheckbox()->click();
    ASSERT_TRUE(window.okButton()->isEnabled());
    window.okButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.thePasswordString(), QStringLiteral("s3cret!"));
    EXPECT_TRUE(window.savePasswordInKeychain());
    // The fields keep no copy once the window is done.
    EXPECT_TRUE(window.passwordField()->text().isEmpty());
    EXPECT_TRUE(window.confirmPasswordField()->text().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

TEST(BackupWindowsTest, TheProgressWindowNamesTheFileAndCancelPostsOncePerClick) {
    // The name takes the place of %@ and the text around it stays as it is.
    EXPECT_EQ(BackupProgressTitle(QStringLiteral("Backing up %@ now"), QStringLiteral("Books")),
              QStringLiteral("Backing up Books now"));
    DotMacProgressWindowController window(QStringLiteral("Books"));
    EXPECT_EQ(window.backupFileTitle()->text(), QStringLiteral("Backing up \u201CBooks\u201D"));
    EXPECT_EQ(window.fileNameToBackUp(), QStringLiteral("Books"));

    // Past 2 GiB the bar still follows.
    window.setMaxProgressValue(int64_t(6) << 30);
    // 3 << 30 is 3,221,225,472 and the maximum twice that, both beyond the 2,147,483,647 a
    // QProgressBar can hold. The bar therefore runs on a scale of its own, and only the
    // proportion, one half, can be compared.
    window.updateProgress(int64_t(3) << 30);
    EXPECT_EQ(window.progressBar()->value(), window.progressBar()->maximum() / 2);

    std::vector<void*> cancels;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        kDotMacCancelAction, [&cancels](const TFNotice& n) { cancels.push_back(n.object.pointerValue()); });
    window.show();
    window.cancelButton()->click();
    window.cancelButton()->click();
    // The observer holds a reference to cancels, so it is removed before that list goes out of
    // scope.
    NotificationCenter::defaultCenter().removeObserver(token);
    // Each click posts one notice with the window as its object. The window does not close itself,
    // so the second click still counts.
    EXPECT_EQ(cancels, (std::vector<void*>{&window, &window}));
    EXPECT_TRUE(window.isVisible());
}

TEST(BackupWindowsTest, TheSampleFileWarningBelongsToTheDocument) {
    TFCompanyFileDoc doc;
    auto* warning = TFSampleFileWarningController::showForDocument(doc);
    // A QPointer turns null when its object is destroyed, so it can be tested after the warning is
    // gone.
    QPointer<TFSampleFileWarningController> guard(warning);
    EXPECT_EQ(warning->widget()->windowTitle(), QStringLiteral("Sample File"));
    ASSERT_EQ(doc.windowControllers().size(), 1u);
    EXPECT_EQ(doc.windowControllers()[0], warning);
    // Closing it leaves the document's windows and lets it go.
    warning->close();
    EXPECT_TRUE(doc.windowControllers().empty());
    QCoreApplication::processEvents();
    // Outside an event loop processEvents leaves deferred deletes waiting, so they are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST(BackupWindowsTest, ASampleFilesNoticeBringsUpTheWarningForTheOpenCompany) {
    InstallSampleFileWarning();
    NotifyAll(true, u"TFIsSampleData"); // no company: nothing to warn about
    TFCompanyFileDoc doc;
    // The notice names no document; the warning goes to whichever one is current.
    TFCompanyFileDoc::setCurrentDoc(&doc);
    NotifyAll(true, u"TFIsSampleData");
    ASSERT_EQ(doc.windowControllers().size(), 1u);
    auto* warning = dynamic_cast<TFSampleFileWarningController*>(doc.windowControllers()[0]);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->widget()->windowTitle(), QStringLiteral("Sample File"));
    warning->close();
    // doc is a local object, so the current document must be cleared before it is destroyed.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BackupWindowsTest, PasswordScreenshot) {
    DotMacPasswordWinCont window;
    window.show();
    QTest::keyClicks(window.passwordField(), QStringLiteral("hunter22"));
    QTest::keyClicks(window.confirmPasswordField(), QStringLiteral("hunter22"));
    // Lets pending layout and painting finish before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::SaveScreenshot(
        &window, {}, testsupport::BesideTest(QStringLiteral("backup-password-window.png")), true));
}

} // namespace
