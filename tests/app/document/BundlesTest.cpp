// Plug-in bundles: a bundle in the user's folder adds its item to the "Bundles" menu; one that others may
// change is refused; a library that is no bundle is passed by.

#include "app/base/Bundles.h"
#include "app/document/AppDelegate.h"
#include "app/ui/AppShellUI.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Copies of built libraries are placed in a temporary user folder and local folder, and the tests
// see which of them TFBundles loads. loadTFBundles searches the folders, tfBundles then holds what
// was loaded, and InstallBundlesMenu turns that list into a menu. The search folders are set for
// the whole class, not for one object, so SetUp sets them before any TFBundles is made and
// TearDown clears them.
class BundlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set here; the folder is left unmade so that a test can see the loading
        // make it.
        user = dir.filePath(QStringLiteral("user/Tallyfold/TFBundles"));
        local = dir.filePath(QStringLiteral("local/Tallyfold/TFBundles"));
        TFBundles::setSearchFolders({user, local});
    }
    void TearDown() override { TFBundles::setSearchFolders({}); }
    // Copies a built library into a folder below the bundle folder.
    QString place(const QString& built, const QString& folder, const QString& name) {
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a QString does not allow.
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(name);
        EXPECT_TRUE(QFile::copy(testsupport::BesideTest(built), target));
        // QFile::copy takes over the permissions of the built library, which depend on the build.
        // Setting them to the owner alone gives each test the same start, since a file that others
        // may write is refused.
        QFile::setPermissions(target,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return target;
    }

    QTemporaryDir dir;
    QString user;
    QString local;
};

TEST_F(BundlesTest, NoBundlesNoMenuAndTheUserFolderIsMade) {
    TFBundles bundles;
    QObject delegate;
    EXPECT_TRUE(bundles.loadTFBundles(&delegate).empty());
    EXPECT_TRUE(QFileInfo(user).isDir());
    QMainWindow window;
    // With nothing loaded there is no menu at all, rather than an empty one.
    EXPECT_EQ(InstallBundlesMenu(window.menuBar(), bundles.tfBundles()), nullptr);
    EXPECT_TRUE(window.menuBar()->actions().isEmpty());
}

TEST_F(BundlesTest, ABundleInASubFolderAddsItsItemAndOtherLibrariesArePassedBy) {
    place(QStringLiteral("libapp_test_bundle.so"), user + QStringLiteral("/Reports"),
          QStringLiteral("libreports.so"));
    // This one has the same ending as a bundle and is a real library, so the name alone cannot
    // decide; the text file covers the case of no library at all.
    place(QStringLiteral("libapp_not_a_bundle.so"), user, QStringLiteral("libplain.so"));
    QFile text(QDir(user).filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not code");
    text.close();

    TFBundles bundles;
    QObject delegate;
    ASSERT_EQ(bundles.loadTFBundles(&delegate).size(), 1u);
    EXPECT_EQ(bundles.tfBundles()[0]->name(), QStringLiteral("Test Bundle"));
    QMainWindow window;
    // A menu that is already there shows that "Bundles" is added after it.
    window.menuBar()->addMenu(QStringLiteral("File"));
    QMenu* menu = InstallBundlesMenu(window.menuBar(), bundles.tfBundles());
    ASSERT_TRUE(menu);
    EXPECT_EQ(window.menuBar()->actions().back()->text(), QStringLiteral("Bundles"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Test Bundle Item"));
}

TEST_F(BundlesTest, ABundleOthersMayChangeIsRefused) {
    const QString shared = local + QStringLiteral("/shared");
    const QString inShared =
        place(QStringLiteral("libapp_test_bundle.so"), shared, QStringLiteral("libshared.so"));
    // The library keeps its owner-only permissions and just its folder is opened to the group.
    // That is enough to refuse it, since whoever may write in a folder can replace the files in
    // it.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::WriteGroup | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup);
    const QString writable =
        place(QStringLiteral("libapp_test_bundle.so"), user, QStringLiteral("libwritable.so"));
    // The opposite case: the file itself may be written by others.
    QFile::setPermissions(writable, QFile::permissions(writable) | QFileDevice::WriteOther);
    EXPECT_FALSE(TFBundles::isTrustedLocation(inShared, local));
    EXPECT_FALSE(TFBundles::isTrustedLocation(writable, user));
    // A link is not followed.
    const QString link = QDir(user).filePath(QStringLiteral("liblink.so"));
    ASSERT_TRUE(QFile::link(testsupport::BesideTest(QStringLiteral("libapp_test_bundle.so")), link));
    EXPECT_FALSE(TFBundles::isTrustedLocation(link, user));

    TFBundles bundles;
    QObject delegate;
    EXPECT_TRUE(bundles.loadTFBundles(&delegate).empty());

    // Closed to others again, the same file loads.
    QFile::setPermissions(writable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(TFBundles::isTrustedLocation(writable, user));
    TFBundles again;
    // The link and the library in the shared folder are still in place, so a count of one shows
    // that both are still left out.
    EXPECT_EQ(again.loadTFBundles(&delegate).size(), 1u);
}

} // namespace
