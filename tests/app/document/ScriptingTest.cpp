// What scripts see of the program: object identifiers and names, the report commands, the idle test.

#include "app/document/Scripting.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/CollectionExt.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/RunLoop.h"
#include "support/FrontWindowsGlue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Names and identifiers run in separate series. After the reset the two objects are named 1 and 2,
// but their identifiers end in 1 and 3, so neither number can be worked out from the other. The
// process id in the middle ties an identifier to this run of the program.
TEST(Scripting, ObjectsAreNamedAndNumberedInTheirOrder) {
    // The counters are shared by the whole process, so without this reset the expected numbers
    // would depend on which tests ran before.
    TFScripting::resetCounters();
    TFScripting first;
    TFScripting second;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(first.name(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(second.name(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(first.uniqueID(), QStringLiteral("TFM-%1-1").arg(pid));
    EXPECT_EQ(second.uniqueID(), QStringLiteral("TFM-%1-3").arg(pid));
    second.setContainer(&first);
    second.setContainerProperty(QStringLiteral("accounts"));
    // A contained object's specifier holds its own identifier and the container's entire
    // specifier, nested inside.
    EXPECT_TRUE(second.objectSpecifier().contains(second.uniqueID()));
    EXPECT_TRUE(second.objectSpecifier().contains(first.objectSpecifier()));
}

TEST(Scripting, AReportWithNoReportWindowIsNothingAndTheSwitchStays) {
    // Both settings are tried because a command that forced the switch to one fixed value would
    // still pass with the other.
    for (bool on : {false, true}) {
        TFScripting::setSuppressAllDialogs(on);
        EXPECT_FALSE(ScriptCommands::reportAsText());
        EXPECT_FALSE(ScriptCommands::reportAsUrl());
        EXPECT_EQ(TFScripting::suppressAllDialogs(), on);
    }
    TFScripting::setSuppressAllDialogs(false);
    // The command form also marks a script as executing, which setting the switch directly is not
    // checked for here. The switch is static, so it is put back afterwards for the tests that
    // follow.
    ScriptCommands::suppressAllDialogs();
    EXPECT_TRUE(TFScripting::isExecuting());
    TFScripting::setSuppressAllDialogs(false);
}

// The report window prints itself to the file the scripting layer gives, as the print-to-file target does.
WinWord reportWindowProc(TFWindowRef, int16_t message, WinWord, WinWord command, TFDefWindowProc) {
    // Anything but the print command sent during a script returns 0, so a call arriving outside
    // script execution produces no file.
    if (message != kWMCommand || command != ScriptCommands::kPrintReportCommand ||
        !TFScripting::isExecuting())
        return 0;
    const QString path = TFScripting::newSavedReportPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    // The no-break space and the euro sign take two and three bytes in UTF-8, so a reader using
    // another encoding would fail the text comparison.
    file.write(QStringLiteral("Profit & Loss\nIncome\t1\u00a0234,56 \u20ac\n").toUtf8());
    // The path is announced while the file is still open. Buffered bytes are sure to be written
    // only when the QFile is destroyed on return, so the file should be read after this procedure
    // has returned.
    TFScripting::setSavedReportURL(path);
    return 1;
}

TEST(Scripting, TheKeyWindowsReportComesBackAsTextOrAsAnAddress) {
    QObject window;
    AttachWinExtra(&window, std::make_unique<WinExtra>()).proc = reportWindowProc;
    FrontWindowsGlue windowing({&window});

    const std::optional<QString> text = ScriptCommands::reportAsText();
    // The assertion ends the test on an empty optional, before the next line dereferences it.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("Profit & Loss\nIncome\t1\u00a0234,56 \u20ac\n"));
    // The command must leave neither the executing mark nor the saved address behind, or the next
    // command would start with stale state.
    EXPECT_FALSE(TFScripting::isExecuting());
    EXPECT_TRUE(TFScripting::savedReportURL().isEmpty());

    const std::optional<QString> address = ScriptCommands::reportAsUrl();
    ASSERT_TRUE(address);
    const QString path = QUrl(*address).toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(path));
    // The report lies alone in a folder only this user can enter.
    EXPECT_EQ(QFile::permissions(QFileInfo(path).path()) & (QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

// A file that cannot be opened reads as empty. The callers compare with non-empty contents, so a
// missing file still fails their checks.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Scripting, TheReportGoesToTheScriptsFileOnlyWhereThatIsSafe) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Reports"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile company(dir.filePath(QStringLiteral("Books.tf2012")));
    ASSERT_TRUE(company.open(QIODevice::WriteOnly));
    company.write("company");
    company.close();

    QObject window;
    AttachWinExtra(&window, std::make_unique<WinExtra>()).proc = reportWindowProc;
    FrontWindowsGlue windowing({&window});

    struct Refused {
        QString path;
        QString error;
    };
    // An empty path and a relative one share a message. In the "/sub/.." row no "sub" exists, yet
    // the path is reduced to the folder itself and the message names that reduced path.
    const std::vector<Refused> refused = {
        {QString(), QStringLiteral("The report file must be given by its full path.")},
        {QStringLiteral("Reports/out.txt"),
         QStringLiteral("The report file must be given by its full path.")},
        {dir.filePath(QStringLiteral("Missing/out.txt")),
         QStringLiteral("The folder \"%1\" does not exist.").arg(dir.filePath(QStringLiteral("Missing")))},
        {folder, QStringLiteral("\"%1\" is a folder; the report was not written.").arg(folder)},
        {folder + QStringLiteral("/sub/.."),
         QStringLiteral("\"%1\" is a folder; the report was not written.").arg(folder)},
        {company.fileName(), QStringLiteral("\"%1\" is a Tallyfold data file; the report was not written.")
                                 .arg(company.fileName())},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        // The error is static, so clearing it keeps one row's message from satisfying the next.
        TFScriptability::clearError();
        EXPECT_FALSE(ScriptCommands::reportToFile(r.path));
        EXPECT_EQ(TFScriptability::errorNumber(), TFScriptability::kErrFailed);
        EXPECT_EQ(TFScriptability::errorText(), r.error);
    }
    // None of these files exists, so the refusal rests on the name alone, and "Books.TFMB" shows
    // that letter case does not matter.
    for (const char* name : {"Books.tfb", "Books.TFMB", "Books.tfme", "Export.lxf", "Books.tfcache"}) {
        SCOPED_TRACE(name);
        TFScriptability::clearError();
        EXPECT_FALSE(ScriptCommands::reportToFile(dir.filePath(QString::fromLatin1(name))));
        EXPECT_TRUE(TFScriptability::errorText().contains(QStringLiteral("data file")));
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(name))));
    }
    // A harmless name that links to the company file.
    const QString link = dir.filePath(QStringLiteral("Report.txt"));
    ASSERT_TRUE(QFile::link(company.fileName(), link));
    // The link's own ending is harmless, so the refusal depends on looking at the file it leads
    // to.
    EXPECT_FALSE(ScriptCommands::reportToFile(link));
    EXPECT_TRUE(TFScriptability::errorText().contains(QStringLiteral("data file")));
    EXPECT_EQ(contentsOf(company.fileName()), QByteArray("company"));
    EXPECT_TRUE(QDir(folder).isEmpty());

    // A new file, then the same file replaced whole.
    TFScriptability::clearError();
    const QString out = folder + QStringLiteral("/P&L.txt");
    ASSERT_TRUE(ScriptCommands::reportToFile(out));
    EXPECT_EQ(TFScriptability::errorNumber(), 0);
    const QByteArray report = QStringLiteral("Profit & Loss\nIncome\t1\u00a0234,56 \u20ac\n").toUtf8();
    EXPECT_EQ(contentsOf(out), report);
    QFile longer(out);
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    // The report is 35 bytes long, so overwriting these 4096 without truncating would leave 4061
    // of them after it.
    longer.write(QByteArray(4096, 'x'));
    longer.close();
    ASSERT_TRUE(ScriptCommands::reportToFile(out));
    EXPECT_EQ(contentsOf(out), report);
    EXPECT_FALSE(TFScripting::isExecuting());
    EXPECT_TRUE(TFScripting::savedReportURL().isEmpty());

    // Nothing in front prints nothing and writes nothing.
    windowing.windows.clear();
    const QString none = folder + QStringLiteral("/none.txt");
    EXPECT_FALSE(ScriptCommands::reportToFile(none));
    EXPECT_EQ(TFScriptability::errorText(), QStringLiteral("There is no report in front to print."));
    EXPECT_FALSE(QFile::exists(none));
    TFScriptability::clearError();
}

// Asks the idle test while its alert waits for the user.
class AskingPresenter : public ScriptedAlertPresenter {
public:
    // Runs inside DoDialog, so the idle value is sampled while the alert is still unanswered; the
    // base class then supplies the answer.
    AlertResponse present(const AlertRequest& request) override {
        idleWhileShown = ScriptCommands::tallyfoldIdle();
        return ScriptedAlertPresenter::present(request);
    }
    // Starts at -1, which differs from both idle answers, so a presenter that was never called
    // fails the test.
    int idleWhileShown = -1;
};

TEST(Scripting, IdleIsZeroWhileBusyAndOneWhileTheUserIsAsked) {
    // Work left queued by an earlier test would make the first answer 0.
    RunLoop::drainDeferred();
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);

    DoWorking(10, 0, QStringLiteral("Working"));
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 0);
    EndWorking();

    AskingPresenter presenter;
    // Declared after the presenter, so it is destroyed first and never outlives the object it
    // points to.
    ScopedAlertPresenter scoped(&presenter);
    TFStandardAlert alert(TFStandardAlert::kNote, QStringLiteral("Waiting"));
    alert.DoDialog();
    EXPECT_EQ(presenter.idleWhileShown, 1);

    // An error being shown counts once.
    TFDocumentController::willPresentError(TFError::errorWithDescription(QStringLiteral("x")));
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);
    // The flag must be down again once the idle query has answered, so this check has to come
    // second.
    EXPECT_FALSE(TFDocumentController::errorIsPresented());

    // Work queued for a later turn is pending.
    RunLoop::performInDefaultMode([] {});
    // Even an empty function counts as pending until the queue is drained.
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 0);
    RunLoop::drainDeferred();
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);
}

} // namespace
