// Mail merge from the program's start-up: a new company with customers, jobs, vendors and employees,
// File > Mail Merge..., form 14400 driven by keys, the save panel answered as the user would, and the file
// read back with python's csv module (excel-tab).

#include "../../support/ProgramCompany.h"

#include "app/ui/SavePanel.h"
#include "entries/MailMerge.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "support/Screenshot.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QProcess>

// Adds names to a new company through the list engine and follows them through the mail merge:
// which names a criterion chooses, what the written file holds, and the whole way from the menu
// command through the form and the save panel to the file on disk. An observer plays the user in
// the save panel, and Python's csv module reads the result back, so the format is judged by a
// reader that shares no code with the writer. PrintTo stands in the global namespace, where
// QString is declared, so that GoogleTest finds it and prints strings readably.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using programtest::turn;

class MailMergeTest : public programtest::ProgramCompanyBase {
protected:
    // The observers capture variables of the test body, which has returned by now, so they are
    // removed before the program shuts down and could show another panel.
    void TearDown() override {
        TFSavePanelHelper::setRunObserver({});
        ProgramCompanyBase::TearDown();
    }
    // Adds one name and returns its record number. A parent of 0 makes a top-level name and any
    // other number a job one level below it. Without an address the name gets a telephone number
    // alone, which makes it one the merge skips.
    int16_t addName(const char* name, int16_t kind, int16_t parent = 0, bool withAddress = true) {
        Name n(kind);
        n.name = QString::fromUtf8(name);
        n.parent = parent;
        n.subLevel = parent ? 1 : 0;
        if (withAddress) {
            n.companyName = QString::fromUtf8(name);
            n.addr[0] = QString::fromUtf8(name);
            n.addr[1] = QStringLiteral("1 Quay Street");
            n.city[0] = QStringLiteral("Wellington");
            n.postalCode[0] = QStringLiteral("6011");
        } else {
            n.tel1 = QStringLiteral("555-0100");
        }
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // The 0 before the name stands for a new record; the file test below passes an existing
        // number in the same place to overwrite that record.
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        // Gives the program a turn after the commit, before the caller reads the list again.
        turn();
        return int16_t(rec);
    }
    // A record that is missing or is not a Name gives an empty string, which then shows up as a
    // mismatch in the expected list and not as a crash.
    static QString nameOf(int16_t rec) {
        const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
        return n ? n->name : QString();
    }
    QStringList chosen(int16_t kind, bool jobs) {
        MailMergeRequest r;
        r.nameCrit.crit = kind;
        r.exportJobs = jobs;
        QStringList out;
        for (int16_t rec : MailMergeChooseNames(r))
            out << nameOf(rec);
        return out;
    }
    // The file's rows as python's csv module reads them (excel-tab), one row a line, fields joined by "|".
    static QString csvRows(const QString& path) {
        QProcess p;
        // The path goes in as an argument of its own, so no quoting is needed. newline='' leaves
        // line ends to the csv module, and every row is printed behind its field count, as in "26
        // Salutation|First Name|...".
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='', "
                                "encoding='utf-8'), dialect='excel-tab'):\n    print(len(r), '|'.join(r))"),
                 path});
        p.waitForFinished(20000);
        // Error output is joined on, so a Python traceback appears in the text of the failing
        // check.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }
};

TEST_F(MailMergeTest, TheCriterionKindsChooseTheirNames) {
    const int16_t cafe = addName("Harbour Cafe", 0);
    addName("Fit-out", 0, cafe);
    addName("Paper Mill", 1);
    const int16_t ann = addName("Ann Baker", 2);
    addName("Owner", 3);
    struct Case {
        int16_t kind;
        bool jobs;
        QStringList names;
    };
    // The expected lists show the scheme: 3 to 6 pick the stored kinds 0 to 3, 0 picks all names
    // and 2 none. From 7 up the number means one name, 7 plus its record number, so record 4 would
    // be asked for as 11. The jobs flag takes "Fit-out" out of the customers when it is false.
    const Case cases[] = {
        {0, true, {"Ann Baker", "Fit-out", "Harbour Cafe", "Owner", "Paper Mill"}},
        {3, true, {"Fit-out", "Harbour Cafe"}},
        {3, false, {"Harbour Cafe"}},
        {4, true, {"Paper Mill"}},
        {5, true, {"Ann Baker"}},
        {6, true, {"Owner"}},
        {2, true, {}},
        {int16_t(7 + ann), true, {"Ann Baker"}},
    };
    for (const Case& c : cases) {
        QStringList got = chosen(c.kind, c.jobs);
        // The expected names are written in alphabetical order; sorting the result leaves the
        // order of choice untested.
        got.sort();
        EXPECT_EQ(got, c.names) << c.kind << " " << c.jobs;
    }
    EXPECT_EQ(MailMergeBytesNeeded(10), 6468);
}

TEST_F(MailMergeTest, TheFileReadsAsTabDelimitedAndAFailedWriteKeepsTheOldFile) {
    const int16_t cafe = addName("Harbour Cafe", 0);
    const int16_t phone = addName("Phone Only", 0, 0, false);
    {
        // Works on a copy, because the element belongs to the list; the change reaches the list
        // through the write below.
        Name n = *dynamic_cast<const Name*>(gpNameList()->GetElement(cafe));
        // The tab is the file's field separator and the line feed two lines down its row
        // separator. Left in the values, they would split this name into more fields and rows than
        // the header has.
        n.contact1 = QStringLiteral("Ann\tBaker");
        n.addr[2] = QStringLiteral("Level 2\nRear");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, cafe, n), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    const QString path = dir.filePath(QStringLiteral("merge.txt"));
    MailMergeOutcome out = WriteMailMergeFile(path, {cafe, phone});
    ASSERT_TRUE(out.written) << out.error.toStdString();
    // The telephone-only name is counted as skipped and is not an error: the file is still
    // written.
    EXPECT_EQ(out.skipped, 1);
    EXPECT_EQ(out.exported, 1);
    const QString rows = csvRows(path);
    const QStringList lines = rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header and one name. A line feed left inside a value would be printed as an extra line
    // and break this count.
    ASSERT_EQ(lines.size(), 2) << rows.toStdString();
    // 25 fields and the empty one after the trailing tab.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("26 Salutation|First Name|"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("26 "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("|Ann Baker|"))) << "a tab inside a value is a space";
    EXPECT_TRUE(lines[1].contains(QStringLiteral("|Level 2 Rear|")));
    // The empty place between the city and the postal code is a column with nothing stored: a
    // blank value keeps its place, so later columns do not shift.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("|Harbour Cafe|Wellington||6011|")));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    raw.close();
    // Each row closes with a tab before its line feed, which is where the 26th, empty field comes
    // from.
    EXPECT_TRUE(bytes.endsWith("\t\n"));

    // A write that fails keeps the old file and says so with its name.
    MailMergeFailNextWrite() = true;
    out = WriteMailMergeFile(path, {phone});
    EXPECT_FALSE(out.written);
    // The message names the file, so the user can tell which one was not replaced.
    EXPECT_TRUE(out.error.contains(QStringLiteral("merge.txt"))) << out.error.toStdString();
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Compared byte for byte with the first file, so neither a truncated nor a half-written file
    // would pass.
    EXPECT_EQ(raw.readAll(), bytes);
}

TEST_F(MailMergeTest, FileMailMergeWritesTheFileOfTheChosenNames) {
    addName("Harbour Cafe", 0);
    addName("Ann Baker", 2);
    addName("Phone Only", 2, 0, false);
    const QString path = dir.filePath(QStringLiteral("letters.txt"));
    // Runs while the panel is open and does what a user would: sets the folder, types the name,
    // presses Save. An ASSERT in here leaves the lambda alone, not the test, so the checks after
    // the form still run.
    TFSavePanelHelper::setRunObserver([path](QFileDialog& panel) {
        QLineEdit* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        panel.setDirectory(QFileInfo(path).absolutePath());
        // Typed without its suffix: "letters" goes in and "letters.txt" is expected on disk, so
        // the suffix is added on the way from the panel to the file.
        name->setText(QFileInfo(path).completeBaseName());
        QDialogButtonBox* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
        box->button(QDialogButtonBox::Save)->click();
    });
    // The first function opens the form and the second acts on it while it is modal. The result
    // tells whether the form appeared at all.
    bool seen = withModalForm(
        [] { DoMenuCommand(308, nullptr); },
        [&](FormWinType* form) {
            type(form, 14401, QStringLiteral("All employees"));
            // The picture is taken only when a folder for it is given; the test's checks are the
            // same without it.
            if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
                QDir().mkpath(qEnvironmentVariable("TF_SCREENSHOT_DIR"));
                auto* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
                w->repaint();
                turn();
                EXPECT_TRUE(testsupport::SaveScreenshot(w, {},
                                                        qEnvironmentVariable("TF_SCREENSHOT_DIR") +
                                                            QStringLiteral("/mail_merge_dialog.png"),
                                                        true));
            }
            click(form, 51);
        });
    ASSERT_TRUE(seen);
    turn();
    ASSERT_TRUE(QFile::exists(path));
    const QStringList lines = csvRows(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Harbour Cafe is a customer and is not chosen. Phone Only is an employee but has no address,
    // so Ann Baker is the one row below the header.
    ASSERT_EQ(lines.size(), 2) << "the header and the employee with an address";
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Ann Baker"))) << lines[1].toStdString();
    // The one-time message for the name left out, then the saved message.
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_TRUE(alerts.shown.back().message.contains(QStringLiteral("saved")) ||
                alerts.shown.back().informativeText.contains(QStringLiteral("saved")));
}

TEST_F(MailMergeTest, AFileThatCannotBeOpenedIsAskedForAgain) {
    addName("Ann Baker", 2);
    // The first choice names a link into a folder that does not exist: no file can be opened there.
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    // A dangling link: the folder "locked" exists and can be chosen in the panel, but opening the
    // file follows the link into "missing", which does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing/letters.txt")),
                            QDir(locked).filePath(QStringLiteral("letters.txt"))));
    const QString good = dir.filePath(QStringLiteral("letters.txt"));
    int runs = 0;
    TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
        QLineEdit* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        // The first run gets the folder with the link and later runs the good one, so the count
        // also says how often the panel came up.
        panel.setDirectory(++runs == 1 ? locked : dir.path());
        name->setText(QStringLiteral("letters"));
        QDialogButtonBox* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
        box->button(QDialogButtonBox::Save)->click();
    });
    const bool seen = withModalForm([] { DoMenuCommand(308, nullptr); },
                                    [&](FormWinType* form) {
                                        type(form, 14401, QStringLiteral("All employees"));
                                        click(form, 51);
                                    });
    ASSERT_TRUE(seen);
    turn();
    EXPECT_EQ(runs, 2) << "the panel again after the file could not be opened";
    ASSERT_FALSE(alerts.shown.empty());
    // The first alert is the one about the failed open; messages about the later, successful file
    // follow it.
    EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("could not be opened")) ||
                alerts.shown.front().informativeText.contains(QStringLiteral("could not be opened")));
    // The failed attempt must not create the missing folder to make the link work.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(QFile::exists(good));
}

} // namespace
