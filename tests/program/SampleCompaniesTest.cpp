// The sample companies the program ships, as a user meets them: listed under "Sample Files" on the start
// window, opened from there as a copy in the program's folder, with the sample-data warning, on the sample
// date, their books balanced and their profit and loss the one their source states. The copy is no
// recent file. What they show of open items agrees with their balance sheets: the reminders, the ageing
// summaries, Pay Bills and Pay Sales Tax. Every recorded form reopens as recorded and closes without a
// question; the forms' side panels and the Payroll Item List show their texts whole; the start window keeps
// the companies closed and dates a sample by its copy; New Company leaves the open company open until the
// interview is done.

#include "FileMenuRebuild.h"
#include "ProgramWalk.h"

#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/CompanyUI.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "centers/reminders/ReminderGroups.h"
#include "centers/reminders/ui/RemindersWindow.h"
#include "centers/sources/TransCenterSources.h"
#include "centers/transwindows/ui/TransDetailPanel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/StringExt.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "entries/ui/TFComboBox.h"
#include "forms/TEditForms.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "lists/kinds/EdListName.h"
#include "maintenance/Verify.h"
#include "payroll/items/PayItem.h"
#include "platform/CalendarStore.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillForm.h"
#include "purchases/PurchItemTable.h"
#include "purchases/PurchaseForm.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportLayout.h"
#include "sales/other/PayTax.h"
#include "sales/other/PayTaxForm.h"
#include "sales/payments/Deposit.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesTemplates.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/salvage/Salvage.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/CutTexts.h"
#include "support/DamagedPages.h"
#include "support/FormEngineUI.h"
#include "support/ProgramCompany.h"
#include "support/SaidNumbers.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

#include "controls/FOPick.h"
#include "controls/LegacyToolbar.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <sqlite3.h>

namespace {

using programtest::turn;

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

struct Sample {
    const char* file;
    const char* company;
    // The profit and loss for the sample year, as the source's opening comment states it.
    const char* income;
    const char* cogs;
    const char* expense;
    const char* net;
};

const Sample kSamples[] = {
    {"Sample Fernhill Garden Design", "Fernhill Garden Design", "14,871.50", "", "13,126.90", "1,744.60"},
    {"Sample Copperleaf Tea Company", "Copperleaf Tea Company", "13,071.00", "5,563.75", "6,130.25",
     "1,377.00"},
};

// A form the menu command opens, the name typed into its name field.
struct NamedForm {
    const Sample& sample;
    int32_t command;
    centers::TransKind kind;
    int16_t nameField;
    const char* name;
};

int32_t commandOfReport(int16_t reportId) {
    for (int32_t command = 1; command < 2000; ++command)
        if (ReportForMenuCommand(command) == reportId)
            return command;
    return 0;
}

TFWindowRef frontReport() {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            return w;
    return nullptr;
}

// The rows of the report by their labels: the texts of each row's amounts, left to right.
std::map<QString, QStringList> reportRows(ReportDefType* report) {
    std::map<QString, QStringList> out;
    const Report* r = static_cast<const Report*>(report->tree->view);
    if (!r || !r->strings())
        return out;
    for (int32_t row = 0; row < int32_t(r->rows.size()); ++row) {
        QStringList cells;
        for (int32_t col = 0; col < int32_t(r->cols.size()); ++col)
            if (r->cols[size_t(col)].shown && r->cols[size_t(col)].kind != kEntryHeading)
                if (const QString text = FormatCellValue(r, row, col); !text.isEmpty())
                    cells << text;
        out[r->strings()->GetNSString(r->rows[size_t(row)].label).trimmed()] = cells;
    }
    return out;
}

// Chooses the period of the report's filter bar as a click on its menu does.
void choosePeriod(ReportDefType* report, int32_t code) {
    auto* pick = report->toolbar ? dynamic_cast<FOPick*>(ToolbarGetObj(report->toolbar.get(), 1)) : nullptr;
    ASSERT_NE(pick, nullptr);
    auto* combo = qobject_cast<QComboBox*>(pick->viewer());
    ASSERT_NE(combo, nullptr);
    const int16_t index = pick->pickList()->IDToItem(code);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    turn();
}

class SampleCompanies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        platform::CalendarStore::setSharedFolder(dir.filePath(QStringLiteral("Calendars")));
        documents = dir.filePath(QStringLiteral("Documents"));
        TFCompanyFiles::setDocumentsFolder(documents);
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        program.finishLaunching({});
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                turn();
                return TheStartWindow().isVisible();
            },
            10000))
            << "a first start shows the start window";
    }
    void TearDown() override {
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        TheStartWindow().closeTheDispatchWindow();
        program.terminate();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QStringList filesOfGroup(int group) {
        QStringList names;
        DispatchWindowModel& model = TheStartWindow().model();
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data().toString();
        return names;
    }
    // Opens the report from the Reports menu for this calendar year to date and answers its rows.
    std::map<QString, QStringList> runReport(int16_t id) {
        const int32_t command = commandOfReport(id);
        EXPECT_GT(command, 0);
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TFWindowRef window = frontReport();
        EXPECT_TRUE(window);
        if (!window)
            return {};
        auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
        EXPECT_TRUE(report);
        if (!report)
            return {};
        choosePeriod(report, kDTCritThisYTD);
        EXPECT_EQ(report->dateCrit.from, DateType(1, 1, 113));
        EXPECT_EQ(report->dateCrit.to, kSampleCompanyToday);
        EXPECT_TRUE(RptStabalize(report));
        std::map<QString, QStringList> rows = reportRows(report);
        WinClose(window);
        turn();
        return rows;
    }

    // Opens the sample from the start window's Sample Files, as a click on Open does.
    void openSample(const Sample& sample) {
        DispatchWindowController& start = TheStartWindow();
        const QString bundled = QDir(TFCompanyFiles::appPackageSampleDir())
                                    .filePath(QString::fromLatin1(sample.file) + ".tf2012");
        const QModelIndex row = start.indexOfFile(bundled);
        ASSERT_TRUE(row.isValid());
        start.outline()->setCurrentIndex(row);
        start.openButton()->click();
        for (int i = 0; i < 4; ++i)
            turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    // The sample open in a main window as wide as a 1920x1200 screen.
    void openSampleOnAWideScreen(const Sample& sample) {
        ASSERT_NO_FATAL_FAILURE(openSample(sample));
        program.mainWindow().resize(1920, 1160);
        program.mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainWindow()));
    }
    // The open company closed: the start window comes back.
    void closeToTheStartWindow() {
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                turn();
                return TheStartWindow().isVisible();
            },
            10000));
    }
    // The report from the Reports menu as it opens, its rows by their labels.
    std::map<QString, QStringList> openReport(int16_t id) {
        EXPECT_TRUE(DoMenuCommand(commandOfReport(id), nullptr));
        turn();
        TFWindowRef window = frontReport();
        auto* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
        EXPECT_TRUE(report && RptStabalize(report));
        std::map<QString, QStringList> rows = report ? reportRows(report) : std::map<QString, QStringList>{};
        if (window)
            WinClose(window);
        turn();
        return rows;
    }

    // The form of the menu command with its name typed into its name field and left with Tab, as a user
    // does; nullptr when the form did not open.
    static centers::TransWindowController* formWithName(int32_t command, centers::TransKind kind,
                                                        int16_t nameField, const char* name) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        centers::TransWindowController* w =
            centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), kind);
        QLineEdit* field =
            w && w->formWin() ? testsupport::LineEditOf(FormWinGetObj(w->formWin(), nameField)) : nullptr;
        EXPECT_TRUE(field) << command;
        if (!field)
            return nullptr;
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(name));
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
        return w;
    }
    static centers::TransWindowController* formWithName(const NamedForm& form) {
        return formWithName(form.command, form.kind, form.nameField, form.name);
    }

    void failShown() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }

    QTemporaryDir dir;
    QString documents;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    program::Program program;
};

// A sample's accounts' pages zeroed with every page of their indexes (the tea shop's pages 10, 11 and 13):
// no index is left to count them, and the loss is said by the keys the pages may have held, never as
// "every record".
TEST_F(SampleCompanies, TheAccountsLostWithTheirIndexesAreSaidLost) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        const QString path = dir.filePath(QString::fromLatin1(sample.file) + ".tf2012");
        ASSERT_TRUE(QFile::copy(QDir(TFCompanyFiles::appPackageSampleDir())
                                    .filePath(QString::fromLatin1(sample.file) + ".tf2012"),
                                path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const qint64 accounts = qint64(testsupport::rowsOf(path, QStringLiteral("ZACCOUNTS")).size());
        ASSERT_GT(accounts, 0);
        std::vector<int> zeroed;
        for (const auto& [key, row] : testsupport::rowsOf(path, QStringLiteral("sqlite_master")))
            if (row.section(u'|', 2, 2) == QStringLiteral("'ZACCOUNTS'"))
                for (const auto& p :
                     testsupport::damagedpages::tablePages(path, row.section(u'|', 1, 1).remove(u'\'')))
                    if (p.type != "overflow")
                        zeroed.push_back(p.page);
        ASSERT_GT(zeroed.size(), 1u);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            for (int page : zeroed) {
                ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
                ASSERT_EQ(f.write(QByteArray(4096, '\0')), 4096);
            }
        }
        store::SalvageReport report;
        store::Error error;
        ASSERT_TRUE(store::salvageStoreFile(
            path, path + QStringLiteral(".salvaged"), *store::CoreDataSimpleDocument::currentModel(),
            TFCompanyFileDoc::storeOptionsForPath(path).configuration, &report, &error))
            << error.description().toStdString();
        const QString said = report.lostSentence();
        EXPECT_FALSE(said.contains(QStringLiteral("Every record"))) << said.toStdString();
        const auto loss = std::find_if(report.losses.begin(), report.losses.end(),
                                       [](const auto& l) { return l.entity == QStringLiteral("accounts"); });
        ASSERT_NE(loss, report.losses.end()) << said.toStdString();
        // Those the lines kept name are known lost; the bound is every account.
        EXPECT_LE(loss->rows, accounts) << said.toStdString();
        EXPECT_EQ(loss->rowsAtMost == 0 ? loss->rows : loss->rowsAtMost, accounts) << said.toStdString();
    }
}

// Runs of eight zeroed pages over a whole sample, from its second page on, whatever tables and indexes
// they take: every table's loss is said, the rows known lost no more than are missing and the most there
// can be no fewer; no row comes back changed but one kept cut where the damage began; a run that takes the
// company's own description gives no copy.
TEST_F(SampleCompanies, RunsOfZeroedPagesSayEveryLossWithinABoundThatHolds) {
    const Sample& sample = kSamples[1];
    const QString source = dir.filePath(QStringLiteral("source.tf2012"));
    ASSERT_TRUE(QFile::copy(
        QDir(TFCompanyFiles::appPackageSampleDir()).filePath(QString::fromLatin1(sample.file) + ".tf2012"),
        source));
    std::map<QString, std::map<qint64, QString>> before;
    for (const auto& [key, row] : testsupport::rowsOf(source, QStringLiteral("sqlite_master"))) {
        const QString name = row.section(u'|', 1, 1).remove(u'\'');
        if (row.startsWith(QStringLiteral("'table'")) && name.startsWith(u'Z') && name != "Z_PRIMARYKEY" &&
            name != "Z_METADATA")
            before[name] = testsupport::rowsOf(source, name);
    }
    const int metadata =
        testsupport::damagedpages::tablePages(source, QStringLiteral("Z_METADATA")).front().page;
    const QByteArray bytes = testsupport::damagedpages::readPages(source).bytes;
    const int pages = int(bytes.size() / 4096);
    for (int start = 2; start <= pages; ++start) {
        SCOPED_TRACE(start);
        const QString path = dir.filePath(QStringLiteral("run.tf2012"));
        const QString salvaged = path + QStringLiteral(".salvaged");
        QFile::remove(path);
        QFile::remove(salvaged);
        QByteArray damaged = bytes;
        damaged.replace(qint64(start - 1) * 4096, std::min(8, pages - start + 1) * 4096,
                        QByteArray(std::min(8, pages - start + 1) * 4096, '\0'));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(damaged) == damaged.size());
        }
        store::SalvageReport report;
        store::Error error;
        const bool ok = store::salvageStoreFile(
            path, salvaged, *store::CoreDataSimpleDocument::currentModel(),
            TFCompanyFileDoc::storeOptionsForPath(path).configuration, &report, &error);
        EXPECT_EQ(ok, metadata < start || metadata >= start + 8) << error.description().toStdString();
        if (!ok)
            continue;
        const QString said = report.lostSentence();
        for (const auto& [table, rows] : before) {
            SCOPED_TRACE(table.toStdString());
            const auto after = testsupport::rowsOf(salvaged, table);
            QSet<qint64> cut;
            for (const store::SalvageKept& k : report.kept)
                if (const auto* e = store::CoreDataSimpleDocument::currentModel()->entity(k.entity);
                    e && QString::fromUtf8(e->table) == table)
                    cut = QSet<qint64>(k.cut.begin(), k.cut.end());
            qint64 lost = 0;
            for (const auto& [key, row] : rows) {
                const auto it = after.find(key);
                lost += it == after.end() ? 1 : 0;
                if (it != after.end() && !cut.contains(key)) {
                    EXPECT_EQ(it->second.toStdString(), row.toStdString()) << key;
                }
            }
            EXPECT_LE(after.size() + size_t(lost), rows.size()) << "rows the file did not hold";
            if (lost == 0)
                continue;
            EXPECT_FALSE(said.contains(QStringLiteral("Every record"))) << said.toStdString();
            const auto loss = std::find_if(report.losses.begin(), report.losses.end(), [&](const auto& l) {
                const auto* e = store::CoreDataSimpleDocument::currentModel()->entity(l.entity);
                return e ? QString::fromUtf8(e->table) == table : l.entity == table;
            });
            ASSERT_NE(loss, report.losses.end()) << lost << " lost, none said: " << said.toStdString();
            EXPECT_LE(loss->rows, lost) << said.toStdString();
            if (loss->rowsAtMost == 0) {
                EXPECT_EQ(loss->rows, lost) << said.toStdString();
            } else if (loss->rowsAtMost > 0) {
                EXPECT_GE(loss->rowsAtMost, lost) << said.toStdString();
            }
        }
    }
}

// A sound company file salvaged gives every row of every table as it is and says nothing lost or kept: the
// salvage holds each value to what its attribute can hold, and the program's own files hold nothing else.
TEST_F(SampleCompanies, EachSalvagesWholeAsItIsSound) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        const QString path = dir.filePath(QString::fromLatin1(sample.file) + ".tf2012");
        ASSERT_TRUE(QFile::copy(QDir(TFCompanyFiles::appPackageSampleDir())
                                    .filePath(QString::fromLatin1(sample.file) + ".tf2012"),
                                path));
        const QString salvaged = path + QStringLiteral(".salvaged");
        store::SalvageReport report;
        store::Error error;
        ASSERT_TRUE(store::salvageStoreFile(path, salvaged, *store::CoreDataSimpleDocument::currentModel(),
                                            TFCompanyFileDoc::storeOptionsForPath(path).configuration,
                                            &report, &error))
            << error.description().toStdString();
        EXPECT_EQ(report.lostSentence().toStdString(), "Every record could be read from it.");
        qint64 rows = 0;
        for (const auto& [key, table] : testsupport::rowsOf(path, QStringLiteral("sqlite_master"))) {
            const QString name = table.section(u'|', 1, 1).remove(u'\'');
            if (!table.startsWith(QStringLiteral("'table'")) || name.startsWith(QStringLiteral("sqlite_")))
                continue;
            const auto before = testsupport::rowsOf(path, name);
            EXPECT_TRUE(before == testsupport::rowsOf(salvaged, name)) << name.toStdString();
            rows += qint64(before.size());
        }
        EXPECT_EQ(report.rowsCopied, rows);
    }
}

TEST_F(SampleCompanies, EachOpensFromTheStartWindowBalancedWithItsStatedProfitAndLoss) {
    DispatchWindowController& start = TheStartWindow();
    ASSERT_TRUE(start.isVisible());
    EXPECT_EQ(filesOfGroup(2), (QStringList{QStringLiteral("Sample Copperleaf Tea Company"),
                                            QStringLiteral("Sample Fernhill Garden Design")}));
    start.outline()->expandAll();
    testsupport::SaveScreenshot(&start, {}, screenshotPath("start-window-samples.png"), true);
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        const QString bundled = QDir(TFCompanyFiles::appPackageSampleDir())
                                    .filePath(QString::fromLatin1(sample.file) + ".tf2012");
        const QModelIndex row = start.indexOfFile(bundled);
        ASSERT_TRUE(row.isValid());
        start.outline()->setCurrentIndex(row);
        ASSERT_TRUE(start.openButton()->isEnabled());
        start.openButton()->click();
        for (int i = 0; i < 4; ++i)
            turn();
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
        ASSERT_TRUE(doc);
        // The copy in the program's folder is what opened.
        EXPECT_EQ(QFileInfo(doc->fileURL()).absolutePath(),
                  QFileInfo(QDir(documents).filePath(QStringLiteral("Tallyfold"))).absoluteFilePath());
        EXPECT_TRUE(doc->isSampleData());
        EXPECT_EQ(GetSystemDate(), kSampleCompanyToday);
        QWidget* warning = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SampleFileWarning") && w->isVisible())
                warning = w;
        ASSERT_TRUE(warning) << "the sample-data warning";
        testsupport::SaveScreenshot(warning, {}, screenshotPath("sample-warning.png"), true);

        // The profit and loss of the sample year (report 0), as the source states it.
        std::map<QString, QStringList> pl = runReport(0);
        auto one = [](const char* text) {
            return *text ? QStringList{QString::fromLatin1(text)} : QStringList{};
        };
        EXPECT_EQ(pl[QStringLiteral("Total Income")], one(sample.income));
        EXPECT_EQ(pl[QStringLiteral("Total Cost of Goods Sold")], one(sample.cogs));
        EXPECT_EQ(pl[QStringLiteral("Total Expense")], one(sample.expense));
        EXPECT_EQ(pl[QStringLiteral("Net Income")], one(sample.net));
        // The trial balance (report 27): debits and credits agree.
        const QStringList total = runReport(27)[QStringLiteral("TOTAL")];
        ASSERT_EQ(total.size(), 2);
        EXPECT_EQ(total[0], total[1]);

        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return start.isVisible();
            },
            10000));
        // The copy is listed with the samples only.
        EXPECT_TRUE(filesOfGroup(0).isEmpty()) << filesOfGroup(0).join(u',').toStdString();
    }
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
}

// Every payment of a sample is applied: its open items are the ones its balance sheet holds, wherever the
// program lists them.
// Each sample's federal payroll taxes are paid to their agency, a vendor of the sample: Pay All of Pay
// Liabilities finds every tax item with its agency.
TEST_F(SampleCompanies, EachPaysItsFederalPayrollTaxesToTheirAgency) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        openSample(sample);
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        alerts.shown.clear();
        int16_t agency = 0;
        for (int16_t rec = 1; rec < gpNameList()->GetElementsSize(); ++rec)
            if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
                n && n->type == kNameVendor && n->name == QStringLiteral("Internal Revenue Service"))
                agency = rec;
        ASSERT_GT(agency, 0);
        for (int16_t special = 1; special <= 6; ++special) {
            const int16_t item = FindSpecialPayItem(special);
            ASSERT_GT(item, 0) << special;
            EXPECT_EQ(CPayItem::GetTaxAuthority(item), agency) << special;
        }
        EXPECT_TRUE(QueryCloseSystem(false, true, false));
        turn();
    }
}

TEST_F(SampleCompanies, EachListsTheOpenItemsItsBalanceSheetHolds) {
    const auto money = [](const QString& text) { return QString(text).remove(u',').toDouble(); };
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        openSample(sample);
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        alerts.shown.clear();
        std::map<QString, QStringList> sheet = openReport(5);
        const auto held = [&](const char* account) {
            const QStringList& cells = sheet[QString::fromLatin1(account)];
            return cells.isEmpty() ? 0.0 : money(cells.back());
        };
        const double receivables = held("Accounts Receivable");
        const double payables = held("Accounts Payable");
        EXPECT_GT(receivables, 0);
        EXPECT_GT(payables, 0);
        EXPECT_EQ(held("Undeposited Funds"), 0);

        // The ageing summaries total what the balance sheet holds, no bucket below zero.
        for (const auto& [id, total] :
             {std::pair{int16_t(12), receivables}, std::pair{int16_t(15), payables}}) {
            SCOPED_TRACE(id);
            std::map<QString, QStringList> aging = openReport(id);
            ASSERT_FALSE(aging[QStringLiteral("TOTAL")].isEmpty());
            EXPECT_DOUBLE_EQ(money(aging[QStringLiteral("TOTAL")].back()), total);
            for (const auto& [label, cells] : aging)
                for (const QString& cell : cells)
                    EXPECT_FALSE(cell.contains(u'-') || cell.contains(u'('))
                        << label.toStdString() << ": " << cell.toStdString();
        }

        // The reminders: nothing waits for deposit, the bills to pay are owed, each once.
        ASSERT_TRUE(DoMenuCommand(168, nullptr));
        turn();
        centers::RemindersListWindowController* reminders =
            centers::RemindersListWindowController::openList();
        ASSERT_TRUE(reminders);
        const centers::ReminderGroup* deposits = reminders->model().group(centers::reminder::kDeposits);
        EXPECT_TRUE(!deposits || deposits->rows.empty()) << deposits->rows.size();
        const centers::ReminderGroup* bills = reminders->model().group(centers::reminder::kBillsToPay);
        ASSERT_TRUE(bills);
        EXPECT_EQ(bills->rows.size(), 1u);
        EXPECT_DOUBLE_EQ(money(centers::AmountText(bills->amount())), payables);
        const centers::ReminderGroup* overdue = reminders->model().group(centers::reminder::kOverdueInvoices);
        ASSERT_TRUE(overdue);
        double overdueTotal = 0;
        for (const centers::ReminderRow& r : overdue->rows) {
            EXPECT_GT(money(centers::AmountText(r.amount())), 0) << r.title().toStdString();
            overdueTotal += money(centers::AmountText(r.amount()));
        }
        EXPECT_LT(overdueTotal, receivables + 0.005);
        reminders->close();
        turn();

        // Pay Bills with every bill shown lists the open bills once each, owing what the balance sheet holds.
        ASSERT_TRUE(DoMenuCommand(137, nullptr));
        turn();
        FormObj* showAll =
            PayBillFindWindow() ? FormWinGetObj(PayBillFindWindow(), kPayBillShowAllObj) : nullptr;
        auto* showAllButton = showAll ? qobject_cast<QAbstractButton*>(showAll->viewer()) : nullptr;
        ASSERT_TRUE(showAllButton);
        QTest::mouseClick(showAllButton, Qt::LeftButton);
        turn();
        PayBill* pay = PayBillCurrent();
        ASSERT_TRUE(pay);
        EXPECT_TRUE(pay->showAllBills);
        double owed = 0;
        QStringList listed;
        for (const PayBillRow& row : pay->rows) {
            EXPECT_FALSE(listed.contains(row.billNo)) << row.billNo.toStdString();
            listed << row.billNo;
            EXPECT_LT(Bal2Double(row.amtDue), 0) << row.billNo.toStdString();
            owed -= Bal2Double(row.amtDue);
        }
        EXPECT_NEAR(owed, payables, 0.001);
        WinClose(FormWinGetWindow(PayBillFindWindow()));
        turn();

        // Pay Sales Tax through the year's end owes what Sales Tax Payable holds.
        if (PrefGetPref()->salesTaxEnabled()) {
            ASSERT_TRUE(DoMenuCommand(254, nullptr));
            turn();
            FormWinType* form = PayTaxFindWindow();
            ASSERT_TRUE(form);
            FormObj* dateField = FormWinGetObj(form, kPayTaxTaxDateObj);
            QLineEdit* date =
                dateField ? qobject_cast<QWidget*>(dateField->viewer())->findChild<QLineEdit*>() : nullptr;
            if (!date && dateField)
                date = qobject_cast<QLineEdit*>(dateField->viewer());
            ASSERT_TRUE(date);
            date->setFocus();
            date->selectAll();
            QTest::keyClicks(date, QStringLiteral("12/31/2013"));
            QTest::keyClick(date, Qt::Key_Tab);
            turn();
            PayTax* tax = PayTaxCurrent();
            ASSERT_TRUE(tax);
            EXPECT_EQ(tax->taxDate, DateType(31, 12, 113));
            ASSERT_EQ(tax->rows.size(), 1u);
            EXPECT_EQ(tax->rows[0].itemName, QStringLiteral("County Sales Tax"));
            EXPECT_NEAR(Bal2Double(tax->rows[0].amtDue), held("Sales Tax Payable"), 0.001);
            EXPECT_GT(held("Sales Tax Payable"), 0);
            WinClose(FormWinGetWindow(form));
            turn();
        }
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
        closeToTheStartWindow();
    }
}

// A new invoice of the tea shop as a user types it: the product template, the customer's tax item and rate,
// the tax of a line, the customer messages to choose from; the tax field left, typed and picked by mouse.
TEST_F(SampleCompanies, TheTeaShopsNewInvoiceTaxesItsTaxableCustomer) {
    openSample(kSamples[1]);
    alerts.shown.clear();
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    turn();
    centers::TransWindowController* w = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    ASSERT_TRUE(w && w->formWin());
    FormWinType* form = w->formWin();
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    auto* templates = dynamic_cast<FOPick*>(FormWinGetObj(form, kTemplatePickObj));
    auto* templateBox = templates ? qobject_cast<QComboBox*>(templates->viewer()) : nullptr;
    ASSERT_TRUE(templateBox);
    EXPECT_TRUE(templateBox->currentText().contains(QStringLiteral("Product")))
        << templateBox->currentText().toStdString();

    const auto type = [](QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    };
    type(testsupport::LineEditOf(FormWinGetObj(form, 603)), QStringLiteral("Bluebell Cafe"));
    auto* gridObj = dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID));
    ASSERT_TRUE(gridObj && gridObj->peloraTable());
    PeloraTable* grid = gridObj->peloraTable();
    QLineEdit* tax = testsupport::LineEditOf(TableGetFtrFieldObj(grid, InvoiceFooter::kTaxItem));
    FormObj* rateObj = TableGetFtrFieldObj(grid, InvoiceFooter::kTaxRate);
    auto* rate = rateObj ? qobject_cast<QLabel*>(rateObj->viewer()) : nullptr;
    QLineEdit* taxTotal = testsupport::LineEditOf(TableGetFtrFieldObj(grid, InvoiceFooter::kTaxTotal));
    ASSERT_TRUE(tax && rate && taxTotal);
    const int16_t county = edit->newT->taxItem;
    EXPECT_GT(county, 0);
    EXPECT_EQ(tax->text(), QStringLiteral("County Sales Tax"));
    EXPECT_EQ(rate->text(), QStringLiteral("8.0%"));

    // Two tins: the tax is 8% of 36.00.
    if (grid->textRow == -1) {
        QLineEdit* last = testsupport::LineEditOf(FormWinGetObj(form, 637));
        ASSERT_TRUE(last);
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Tab);
        turn();
    }
    ASSERT_EQ(grid->textRow, 0);
    const auto cell = [&](int16_t column) {
        return testsupport::LineEditOf(TableGetObj(grid, GetFieldIndex(grid, column)));
    };
    type(cell(InvoiceColumn::kQuantity), QStringLiteral("2"));
    type(cell(InvoiceColumn::kItem), QStringLiteral("Assam Breakfast Tin"));
    EXPECT_EQ(taxTotal->text(), QStringLiteral("2.88"));

    // The customer messages are there to choose.
    FormObj* message = TableGetFtrFieldObj(grid, InvoiceFooter::kMessage);
    auto* messages = message ? qobject_cast<entries::TFComboBox*>(message->viewer()) : nullptr;
    ASSERT_TRUE(messages && messages->dataSource());
    messages->setFocus();
    messages->setExpanded(true);
    turn();
    EXPECT_TRUE(messages->dataSource()->comboList().contains(QStringLiteral("Thank you for your business.")))
        << messages->dataSource()->comboList().join(u',').toStdString();
    messages->setExpanded(false);
    turn();

    // Leaving the tax field, a name typed in part and a pick by mouse keep the tax and its rate.
    tax->setFocus();
    QTest::keyClick(tax, Qt::Key_Tab);
    turn();
    type(tax, QStringLiteral("County"));
    EXPECT_EQ(edit->newT->taxItem, county);
    EXPECT_EQ(tax->text(), QStringLiteral("County Sales Tax"));
    EXPECT_EQ(rate->text(), QStringLiteral("8.0%"));
    auto* taxBox =
        qobject_cast<entries::TFComboBox*>(TableGetFtrFieldObj(grid, InvoiceFooter::kTaxItem)->viewer());
    ASSERT_TRUE(taxBox && taxBox->dataSource());
    const int pick = int(taxBox->dataSource()->comboList().indexOf(QStringLiteral("County Sales Tax")));
    ASSERT_GE(pick, 0);
    QTest::mouseClick(taxBox, Qt::LeftButton);
    taxBox->setExpanded(true);
    turn();
    QTreeView* popUp = taxBox->popUpView();
    ASSERT_TRUE(popUp && popUp->isVisible());
    const QModelIndex row = popUp->model()->index(pick, 0);
    popUp->scrollTo(row);
    QTest::mouseClick(popUp->viewport(), Qt::LeftButton, {}, popUp->visualRect(row).center());
    turn();
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(edit->newT->taxItem, county);
    EXPECT_EQ(rate->text(), QStringLiteral("8.0%"));
    EXPECT_EQ(taxTotal->text(), QStringLiteral("2.88"));
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    alerts.shown.clear();
}

// A check and an item receipt to a vendor of the samples, the lines filled from the vendor's last one: the
// vendor is the payee, never the lines' customer or job.
TEST_F(SampleCompanies, AVendorsNewCheckAndItemReceiptLeaveTheLinesCustomerJobEmpty) {
    struct Case {
        const Sample& sample;
        int32_t command;
        centers::TransKind kind;
        const char* vendor;
        const char* item; // typed on the item tab's first row; none: the vendor's last lines fill it
    };
    const Case cases[] = {
        {kSamples[0], 138, centers::TransKind::Check, "Kestrel Fuel", nullptr},
        {kSamples[1], 265, centers::TransKind::Bill, "Misty Ridge Growers", "Sencha Green Tin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        openSample(c.sample);
        alerts.shown.clear();
        centers::TransWindowController* w = formWithName(c.command, c.kind, PurchObj::kPayee, c.vendor);
        ASSERT_TRUE(w);
        if (c.item) {
            auto* items = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), PurchObj::kItemTable));
            PeloraTable* grid = items ? items->peloraTable() : nullptr;
            ASSERT_TRUE(grid && grid->selectRow(0, true, ItemColumn::kItem));
            turn();
            QLineEdit* field = testsupport::LineEditOf(TableGetObj(grid, ItemColumn::kItem));
            ASSERT_TRUE(field);
            field->setFocus();
            QTest::keyClicks(field, QString::fromLatin1(c.item));
            QTest::keyClick(field, Qt::Key_Tab);
            turn();
        }
        TEditType* edit = TEditFormToTEdit(w->formWin());
        ASSERT_TRUE(edit && edit->newT);
        const TransType& t = *edit->newT;
        ASSERT_GT(t.targs[0].name, 0);
        int filled = 0;
        for (int16_t i = 1; i <= t.lastTarg; ++i) {
            filled += t.targs[size_t(i)].accnt != 0;
            EXPECT_EQ(t.targs[size_t(i)].name, 0) << "line " << i;
        }
        EXPECT_GT(filled, 0) << "the vendor's last lines fill the new one";
        alerts.shown.clear();
        closeToTheStartWindow();
    }
}

// A new invoice to a customer of the samples and a new check to a vendor: the name leads the address, then
// the street and the town, as for a name set up in the program.
TEST_F(SampleCompanies, ANewInvoiceAndCheckAddressTheNameFirst) {
    struct Case {
        NamedForm form;
        const char* address; // the address's lines, joined by "|"
    };
    const Case cases[] = {
        {{kSamples[0], 132, centers::TransKind::Invoice, 603, "Coleman, Ruth"},
         "Ruth Coleman|8 Quarry Road|Millbrook, OR 97000"},
        {{kSamples[0], 138, centers::TransKind::Check, PurchObj::kPayee, "Kestrel Fuel"},
         "Kestrel Fuel|77 Depot Street|Millbrook, OR 97000"},
        {{kSamples[1], 132, centers::TransKind::Invoice, 603, "Bluebell Cafe"},
         "Bluebell Cafe|31 Harbor Street|Easton, WA 98002"},
        {{kSamples[1], 138, centers::TransKind::Check, PurchObj::kPayee, "Printwell Packaging"},
         "Printwell Packaging|55 Mill Road|Easton, WA 98002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        openSample(c.form.sample);
        alerts.shown.clear();
        centers::TransWindowController* w = formWithName(c.form);
        ASSERT_TRUE(w);
        TEditType* edit = TEditFormToTEdit(w->formWin());
        ASSERT_TRUE(edit && edit->newT);
        QStringList lines;
        for (const QString& line : edit->newT->addr)
            if (!line.isEmpty())
                lines << line;
        EXPECT_EQ(lines.join(u'|').toStdString(), c.address);
        alerts.shown.clear();
        closeToTheStartWindow();
    }
}

// The forms' side panels of both samples on a 1920x1200 screen, with the names of their longest texts: the
// name, telephone, e-mail and figures show whole (a name goes on at its words, a number never breaks), and
// so do the recent transactions' dates, kinds and amounts.
TEST_F(SampleCompanies, TheFormsSidePanelsShowTheirNamesAndFiguresWhole) {
    struct Case {
        NamedForm form;
        const char* phone;
        const char* balance;
    };
    const Case cases[] = {
        {{kSamples[1], 138, centers::TransKind::Check, PurchObj::kPayee, "Highland Leaf Importers"},
         "555-0120",
         "0.00"},
        {{kSamples[1], 136, centers::TransKind::Bill, PurchObj::kPayee, "Misty Ridge Growers"},
         "555-0145",
         "1,435.25"},
        {{kSamples[1], 260, centers::TransKind::PurchaseOrder, 603, "Highland Leaf Importers"},
         "555-0120",
         "0.00"},
        {{kSamples[1], 132, centers::TransKind::Invoice, 603, "Bluebell Cafe"}, "555-0131", nullptr},
        {{kSamples[0], 138, centers::TransKind::Check, PurchObj::kPayee, "Paper Lantern Stationers"},
         "555-0184",
         nullptr},
        {{kSamples[0], 132, centers::TransKind::Invoice, 603, "Dunmore Public Library"}, "555-0193", nullptr},
    };
    const Sample* open = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form.command << " " << c.form.name);
        if (open != &c.form.sample) {
            if (open)
                closeToTheStartWindow();
            ASSERT_NO_FATAL_FAILURE(openSampleOnAWideScreen(c.form.sample));
            open = &c.form.sample;
        }
        alerts.shown.clear();
        centers::TransWindowController* w = formWithName(c.form);
        ASSERT_TRUE(w);
        centers::DetailPanelViewController* panel = w->detailPanelViewController();
        ASSERT_TRUE(panel && panel->isVisible());
        const auto shown = [panel](const char* key) {
            QLabel* label = panel->valueLabel(QString::fromLatin1(key));
            return label ? label->text().toStdString() : std::string("(none)");
        };
        EXPECT_EQ(shown("detailPathName"), c.form.name);
        EXPECT_EQ(shown("detailPhone"), c.phone);
        if (c.balance) {
            EXPECT_EQ(shown("detailOpenBalance"), c.balance);
        }
        EXPECT_EQ(testsupport::cutTexts(panel).join(QStringLiteral(", ")).toStdString(), "");
        QTableWidget* recent = panel->recentTransactionsTableView();
        ASSERT_TRUE(recent);
        EXPECT_GT(recent->rowCount(), 0);
        EXPECT_EQ(testsupport::cutCells(recent).join(QStringLiteral(", ")).toStdString(), "");
        if (qEnvironmentVariableIsSet("TF_SCREENSHOT_DIR"))
            testsupport::SaveScreenshot(
                CompanyWindowArea::frameOf(w->widget()), {},
                screenshotPath(QStringLiteral("side_panel_%1_%2.png")
                                   .arg(c.form.command)
                                   .arg(QString::fromLatin1(c.form.name).section(u' ', 0, 0))
                                   .toLatin1()
                                   .constData()),
                true);
        WinClose(CompanyWindowArea::frameOf(w->widget()));
        turn();
        alerts.shown.clear();
    }
}

// Lists > Payroll Item List of both samples: the window opens wide enough for every column, the accounts'
// names whole in theirs.
TEST_F(SampleCompanies, ThePayrollItemListShowsEveryColumnWhole) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.company);
        ASSERT_NO_FATAL_FAILURE(openSampleOnAWideScreen(sample));
        alerts.shown.clear();
        QAction* list = walk::menuAction(program.mainWindow(), QStringLiteral("payrollItemList:"));
        ASSERT_TRUE(list);
        list->trigger();
        turn();
        auto* window = centers::FindListWindow<centers::PayItemListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc());
        QTreeView* outline = window ? window->outline() : nullptr;
        ASSERT_TRUE(outline && outline->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QHeaderView* header = outline->header();
        QStringList past;
        for (int c = 0; c < header->count(); ++c)
            if (header->sectionViewportPosition(c) < 0 ||
                header->sectionViewportPosition(c) + header->sectionSize(c) > outline->viewport()->width())
                past << outline->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(past.join(QStringLiteral(", ")).toStdString(), "") << "columns past the window's edge";
        EXPECT_EQ(testsupport::cutCells(outline).join(QStringLiteral(", ")).toStdString(), "");
        if (qEnvironmentVariableIsSet("TF_SCREENSHOT_DIR"))
            testsupport::SaveScreenshot(
                CompanyWindowArea::frameOf(outline->parentWidget()), {},
                screenshotPath(QStringLiteral("payroll_item_list_%1.png")
                                   .arg(QString::fromLatin1(sample.company).section(u' ', 0, 0))
                                   .toLatin1()
                                   .constData()),
                true);
        alerts.shown.clear();
        closeToTheStartWindow();
    }
}

// Every recorded form of the samples opened as a list opens it (Edit Transaction on its source line),
// shows the total it was recorded with and closes by Escape without a question, the file unchanged.
TEST_F(SampleCompanies, EachRecordedFormReopensAsRecordedAndClosesUnchanged) {
    const auto sqlite = [](const QString& file, const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString everything =
        QStringLiteral("SELECT * FROM ZMASTERS ORDER BY Z_PK; SELECT * FROM ZTARGS ORDER BY "
                       "Z_PK; SELECT * FROM ZNAMES ORDER BY Z_PK;");
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        openSample(sample);
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc);
        alerts.shown.clear();
        const QString file = doc->fileURL();
        const QString before = sqlite(file, everything);
        ASSERT_FALSE(before.isEmpty());
        const QStringList sources =
            sqlite(file,
                   QStringLiteral("SELECT t.ZRECNUM, m.ZRECNUM, t.ZVIEW FROM ZTARGS t JOIN ZMASTERS m ON "
                                  "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 ORDER BY m.ZRECNUM;"))
                .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GT(sources.size(), 30);
        const store::TFCoreDataAccessHelper::Ptr reader = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(reader);
        int opened = 0;
        for (const QString& row : sources) {
            const QStringList cells = row.split(u'|');
            ASSERT_EQ(cells.size(), 3);
            const uint32_t line = cells[0].toUInt();
            const uint32_t master = cells[1].toUInt();
            SCOPED_TRACE(QStringLiteral("transaction %1, view %2").arg(master).arg(cells[2]).toStdString());
            // A sales-tax payment is edited in its account's register only.
            if (cells[2].toInt() == 16)
                continue;
            TransType stored;
            ASSERT_EQ(ReadTrans(*reader, master, stored, false), 1);
            TFWindowRef ref = EditTransOfLine(line);
            turn();
            auto* window = qobject_cast<QWidget*>(ref);
            FormWinType* form = window ? FormWinFromWindow(ref) : nullptr;
            if (!form)
                continue; // a register line: no form of its own
            ++opened;
            // A transaction window shows the total its form computed from the lines read.
            for (int kind = 0; kind < centers::kTransKindCount; ++kind)
                if (centers::TransWindowController* w =
                        centers::TransWindowController::windowOfKind(doc, centers::TransKind(kind));
                    w && w->formWin() == form) {
                    TEditType* edit = TEditFormToTEdit(form);
                    ASSERT_TRUE(edit && edit->newT);
                    EXPECT_EQ(Bal2Double(edit->newT->targs[0].amount), Bal2Double(stored.targs[0].amount))
                        << "the total shown";
                }
            if (stored.targs[0].document == QLatin1String("3008"))
                testsupport::SaveScreenshot(window, {}, screenshotPath("sample-invoice-reopened.png"), true);
            QWidget* top = window->window();
            top->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(top));
            QWidget* at = QApplication::focusWidget();
            if (!at || !window->isAncestorOf(at))
                at = window;
            QTest::keyClick(at, Qt::Key_Escape);
            turn();
            for (const AlertRequest& shown : alerts.shown)
                ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
            alerts.shown.clear();
            EXPECT_FALSE(FormWinFromWindow(ref) == form && window->isVisible()) << "Escape closes the form";
        }
        EXPECT_GT(opened, 30);
        EXPECT_EQ(sqlite(file, everything), before) << "nothing of the file changed";
        closeToTheStartWindow();
    }
}

// The start window after companies were opened and closed: a company made through New Company and closed
// is a recent file, opened again from there; a sample opened and closed shows its copy's date.
TEST_F(SampleCompanies, TheStartWindowListsTheCompaniesClosedAndTheSampleCopysDate) {
    DispatchWindowController& start = TheStartWindow();
    // The interview's stand-in file names no company behind it; cancelled, the start window is back.
    bool ran = false;
    testsupport::whenModalRuns<setup::NewCompanyInterview>(
        [](QWidget* w) { return qobject_cast<setup::NewCompanyInterview*>(w); },
        [&](setup::NewCompanyInterview& window) {
            ran = true;
            EXPECT_EQ(program.mainWindow().windowTitle().toStdString(), "Tallyfold");
            window.close();
        });
    start.newButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            turn();
            return ran && start.isVisible() && !TFCompanyFileDoc::currentCompanyDoc();
        },
        10000));
    EXPECT_TRUE(filesOfGroup(0).isEmpty()) << filesOfGroup(0).join(u',').toStdString();
    ASSERT_TRUE(walk::newCompanyByInterview([&] { start.newButton()->click(); }, QStringLiteral("Acme")));
    const QString acme = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    const auto closeCompany = [&] {
        QAction* close = walk::menuAction(program.mainWindow(), QStringLiteral("closeCompany"));
        ASSERT_TRUE(close && close->isEnabled());
        close->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return start.isVisible() && !TFCompanyFileDoc::currentCompanyDoc();
            },
            10000));
    };
    closeCompany();
    EXPECT_EQ(filesOfGroup(0), QStringList{QStringLiteral("Acme")});
    EXPECT_TRUE(start.outline()->isExpanded(start.model().index(0, 0))) << "the recent files are shown";
    EXPECT_FALSE(start.outline()->visualRect(start.indexOfFile(acme)).isEmpty());

    // Opened again from the recent files and closed, it stays there; the sample's copy joins the samples.
    const QModelIndex recent = start.indexOfFile(acme);
    ASSERT_TRUE(recent.isValid());
    start.outline()->setCurrentIndex(recent);
    start.openButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            turn();
            return TFCompanyFileDoc::currentCompanyDoc() != nullptr;
        },
        10000));
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->fileURL(), acme);
    closeCompany();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        openSample(kSamples[0]);
        const QString copy = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
        alerts.shown.clear();
        closeCompany();
        EXPECT_EQ(filesOfGroup(0), QStringList{QStringLiteral("Acme")});
        const QString bundled = QDir(TFCompanyFiles::appPackageSampleDir())
                                    .filePath(QString::fromLatin1(kSamples[0].file) + ".tf2012");
        const DispatchItem* sample = start.model().itemAt(start.indexOfFile(bundled));
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->date, QFileInfo(copy).lastModified()) << "the copy's date, not the bundled one";
        // The next round's copy is written at a later second.
        QTest::qWait(1100);
    }
    failShown();
}

// File > New Company with a company open: the company stays open and titles the main window while the
// interview runs; cancelled, the interview leaves it as it was; finished, the new company takes its place
// and the company that was open keeps its own name.
TEST_F(SampleCompanies, NewCompanyKeepsTheOpenCompanyUntilTheInterviewIsDone) {
    openSample(kSamples[1]);
    alerts.shown.clear();
    const QString copy = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    const QString title = program.mainWindow().windowTitle();
    ASSERT_EQ(title, QStringLiteral("Copperleaf Tea Company \u2014 Tallyfold"));
    QAction* make = walk::menuAction(program.mainWindow(), QStringLiteral("newCompany"));
    ASSERT_TRUE(make && make->isEnabled());
    bool ran = false;
    testsupport::whenModalRuns<setup::NewCompanyInterview>(
        [](QWidget* w) { return qobject_cast<setup::NewCompanyInterview*>(w); },
        [&](setup::NewCompanyInterview& window) {
            ran = true;
            const TFCompanyFileDoc* open = TFCompanyFileDoc::currentCompanyDoc();
            EXPECT_TRUE(open && open->fileURL() == copy) << "the open company stays open";
            EXPECT_EQ(program.mainWindow().windowTitle().toStdString(), title.toStdString());
            window.close();
        });
    make->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            turn();
            return ran;
        },
        10000));
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->fileURL().toStdString(), copy.toStdString());
    EXPECT_EQ(PrefGetPref()->companyName().toStdString(), "Copperleaf Tea Company");
    EXPECT_EQ(program.mainWindow().windowTitle().toStdString(), title.toStdString());
    failShown();

    ASSERT_TRUE(walk::newCompanyByInterview([&] { make->trigger(); }, QStringLiteral("Retail")));
    EXPECT_EQ(QFileInfo(TFCompanyFileDoc::currentCompanyDoc()->fileURL()).fileName().toStdString(),
              "Retail.tf2012");
    EXPECT_TRUE(program.mainWindow().windowTitle().startsWith(QStringLiteral("Retail")))
        << program.mainWindow().windowTitle().toStdString();
    alerts.shown.clear();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    openSample(kSamples[1]);
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->fileURL(), copy);
    EXPECT_EQ(PrefGetPref()->companyName().toStdString(), "Copperleaf Tea Company")
        << "the company closed by the new one keeps its own preferences";
    alerts.shown.clear();
}

// File > New Company over a company with a window open: cancelled on its first page the company keeps its
// icon bar and its window; from the second page on the main window names no company until Finish, and a
// cancel there brings the company back with both; the company finished opens with its icon bar.
TEST_F(SampleCompanies, NewCompanyLeavesTheIconBarAndTheWindowsAsTheyWere) {
    openSample(kSamples[1]);
    alerts.shown.clear();
    const QString title = program.mainWindow().windowTitle();
    // The icon bar as the main window shows it: the bar that holds it.
    const auto iconBar = [this] {
        const auto* bar = program.mainWindow().findChild<QToolBar*>(QStringLiteral("companyToolbarBar"));
        return bar && bar->isVisible() && NorvaneToolbarController::sharedInstance().toolbarVisible();
    };
    const auto invoiceOpen = [] {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        const centers::TransWindowController* w =
            doc ? centers::TransWindowController::windowOfKind(doc, centers::TransKind::Invoice) : nullptr;
        return w && !w->isClosed() && w->widget()->isVisible();
    };
    ASSERT_TRUE(DoMenuCommand(132, nullptr)); // Customers > Create Invoices
    turn();
    ASSERT_TRUE(invoiceOpen());
    ASSERT_TRUE(iconBar());
    QAction* make = walk::menuAction(program.mainWindow(), QStringLiteral("newCompany"));
    ASSERT_TRUE(make && make->isEnabled());
    // The interview run to `pages` pages past the first, then cancelled.
    const auto cancelledAfter = [&](int pages) {
        bool ran = false;
        QString titleInside;
        testsupport::whenModalRuns<setup::NewCompanyInterview>(
            [](QWidget* w) { return qobject_cast<setup::NewCompanyInterview*>(w); },
            [&](setup::NewCompanyInterview& window) {
                ran = true;
                auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
                auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancel"));
                auto* name = window.findChild<QLineEdit*>(QStringLiteral("companyName"));
                ASSERT_TRUE(next && cancel && name);
                if (pages > 0) {
                    name->setFocus();
                    QTest::keyClicks(name, QStringLiteral("Retail"));
                    auto* form = window.findChild<QComboBox*>(QStringLiteral("taxForm"));
                    ASSERT_TRUE(form);
                    form->setFocus();
                    for (int i = 0; i < 7; ++i)
                        QTest::keyClick(form, Qt::Key_Down);
                }
                for (int page = 0; page < pages; ++page) {
                    QTest::mouseClick(next, Qt::LeftButton);
                    turn();
                }
                titleInside = program.mainWindow().windowTitle();
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
        make->trigger();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return ran && TFCompanyFileDoc::currentCompanyDoc();
            },
            10000));
        for (int i = 0; i < 4; ++i)
            turn();
        return titleInside;
    };
    EXPECT_EQ(cancelledAfter(0).toStdString(), title.toStdString());
    EXPECT_TRUE(iconBar()) << "cancelled on the first page";
    if (qEnvironmentVariableIsSet("TF_SCREENSHOT_DIR"))
        testsupport::SaveScreenshot(&program.mainWindow(), {}, screenshotPath("new-company-cancelled.png"),
                                    true);
    EXPECT_TRUE(invoiceOpen()) << "cancelled on the first page";
    EXPECT_EQ(program.mainWindow().windowTitle().toStdString(), title.toStdString());

    EXPECT_EQ(cancelledAfter(1).toStdString(), "Tallyfold") << "the new company is not made before Finish";
    EXPECT_EQ(program.mainWindow().windowTitle().toStdString(), title.toStdString());
    EXPECT_TRUE(iconBar()) << "cancelled on the second page";
    EXPECT_TRUE(invoiceOpen()) << "cancelled on the second page";
    failShown();

    ASSERT_TRUE(walk::newCompanyByInterview([&] { make->trigger(); }, QStringLiteral("Retail")));
    for (int i = 0; i < 4; ++i)
        turn();
    EXPECT_TRUE(program.mainWindow().windowTitle().startsWith(QStringLiteral("Retail")))
        << program.mainWindow().windowTitle().toStdString();
    EXPECT_TRUE(iconBar()) << "the company finished";
    if (qEnvironmentVariableIsSet("TF_SCREENSHOT_DIR"))
        testsupport::SaveScreenshot(&program.mainWindow(), {}, screenshotPath("new-company-finished.png"),
                                    true);
    alerts.shown.clear();
}

} // namespace

// File > Rebuild Company Data, with the Option key held, on the sample open in the main window.
class SampleRebuild : public SampleCompanies {
protected:
    QString openTeaShop() {
        openSample(kSamples[1]);
        alerts.shown.clear();
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc ? doc->store()->path() : QString();
    }
    // What the rebuild said when it was done.
    QString rebuild() {
        alerts.shown.clear();
        programtest::rebuildFromTheMenu(program.mainWindow(), alerts);
        const QString done = GetIndNSString(5100, 22);
        QString said;
        for (const AlertRequest& a : alerts.shown)
            for (const QString& text : {a.message, a.informativeText, a.detailedText})
                if (text.contains(done))
                    said = text;
        alerts.shown.clear();
        return said;
    }
    // Runs SQL on the company file; the first value of the first row.
    static QString sql(const QString& path, const QByteArray& statement) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* s = nullptr;
        QString out;
        if (sqlite3_prepare_v2(db, statement.constData(), -1, &s, nullptr) != SQLITE_OK)
            out = QString::fromUtf8(sqlite3_errmsg(db));
        else if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
};

// The sample's stored balances are what its lines make them (a customer's its receivable lines, a vendor's
// its payable and sales tax lines), so a rebuild of it changes no row and says only that it is done.
TEST_F(SampleRebuild, TheSoundTeaShopRebuiltChangesNothing) {
    const QString path = openTeaShop();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(sql(path,
                  "SELECT group_concat(n.ZNAME || ' ' || ifnull(n.ZENDINGBAL, 0), '; ') FROM ZNAMES n "
                  "WHERE abs(ifnull(CAST(n.ZENDINGBAL AS REAL), 0) - ifnull((SELECT sum(CAST(t.ZAMOUNT "
                  "AS REAL)) FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE t.ZNAMEMO = "
                  "n.Z_PK AND ifnull(t.ZNOPOST, 0) = 0 AND ((n.ZTYPE = 0 AND a.ZTYPE = 1) OR (n.ZTYPE = "
                  "1 AND (a.ZTYPE = 5 OR a.ZSPECIAL = 4)))), 0)) > 0.001")
                  .toStdString(),
              "");
    std::map<QString, std::map<qint64, QString>> before;
    for (const char* table : {"ZACCOUNTS", "ZNAMES", "ZITEMS", "ZMASTERS", "ZTARGS", "ZLINKS", "ZPAYITEMS"})
        before[QString::fromLatin1(table)] = testsupport::rowsOf(path, QString::fromLatin1(table));
    EXPECT_EQ(rebuild().toStdString(), GetIndNSString(5100, 22).toStdString());
    for (const auto& [table, rows] : before) {
        const std::map<qint64, QString> after = testsupport::rowsOf(path, table);
        for (const auto& [key, row] : rows)
            EXPECT_EQ((after.count(key) ? after.at(key) : QString()).toStdString(), row.toStdString())
                << table.toStdString() << " " << key;
        EXPECT_EQ(after.size(), rows.size()) << table.toStdString();
    }
}

// Receivables, payables and sales tax payable lost from the tea shop's file: the rebuild makes each again
// and gives every line the account its transaction's kind and its role name (an invoice's and a payment's
// customer side receivables, a bill's and its payment's vendor side payables, the tax lines and the tax
// payment sales tax payable), the sales tax item its account, and says which transactions' lines moved.
TEST_F(SampleRebuild, LostReceivablesPayablesAndSalesTaxAreGivenBackToTheirLines) {
    const QString path = openTeaShop();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    struct Lost {
        const char* account;
        int16_t type, special;
        std::set<qint64> lines, numbers;
    };
    std::vector<Lost> lost = {{"Accounts Payable", 5, 3, {}, {}},
                              {"Accounts Receivable", 1, 2, {}, {}},
                              {"Sales Tax Payable", 7, 4, {}, {}}};
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT a.ZNAME, t.Z_PK, m.ZTRANSNUM FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = "
                           "t.ZACCNTMO JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO",
                           -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (Lost& l : lost)
                if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == l.account) {
                    l.lines.insert(sqlite3_column_int64(s, 1));
                    l.numbers.insert(sqlite3_column_int64(s, 2));
                }
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    for (const Lost& l : lost)
        ASSERT_FALSE(l.lines.empty()) << l.account;
    EXPECT_EQ(sql(path, "DELETE FROM ZACCOUNTS WHERE ZNAME IN ('Accounts Receivable', 'Accounts Payable', "
                        "'Sales Tax Payable')"),
              QString());
    program.delegate().applicationOpenFile(path);
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    const QString said = rebuild();
    ASSERT_FALSE(said.isEmpty());

    size_t moved = 0;
    QStringList parts;
    for (const Lost& l : lost) {
        SCOPED_TRACE(l.account);
        moved += l.lines.size();
        QStringList keys;
        for (qint64 key : l.lines)
            keys << QString::number(key);
        EXPECT_EQ(
            sql(path, "SELECT group_concat(DISTINCT a.ZNAME || '/' || a.ZTYPE || '/' || a.ZSPECIAL) FROM "
                      "ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE t.Z_PK IN (" +
                          keys.join(u',').toUtf8() + ")"),
            QStringLiteral("%1/%2/%3").arg(QLatin1String(l.account)).arg(l.type).arg(l.special));
        parts << QStringLiteral("%1 to %2 of %3 transaction%4 (number%4 %5)")
                     .arg(l.lines.size())
                     .arg(QLatin1String(l.account))
                     .arg(l.numbers.size())
                     .arg(l.numbers.size() == 1 ? QString() : QStringLiteral("s"),
                          StringExt::numberRunsText({l.numbers.begin(), l.numbers.end()}));
    }
    EXPECT_TRUE(said.contains(QStringLiteral("%1 transaction lines moved for the accounts they lost: %2")
                                  .arg(moved)
                                  .arg(parts.join(u", "))))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Uncategorized"))) << said.toStdString();
    EXPECT_EQ(sql(path,
                  "SELECT a.ZNAME FROM ZITEMS i JOIN ZACCOUNTS a ON a.Z_PK = i.ZPOSTACCNTMO WHERE i.ZNAME "
                  "= 'County Sales Tax'"),
              QStringLiteral("Sales Tax Payable"));
    EXPECT_EQ(sql(path,
                  "SELECT count(*) FROM ZTARGS t WHERE t.ZISSOURCE = 0 AND t.ZSIBLINGACCNTMO IS NOT (SELECT "
                  "s.ZACCNTMO FROM ZTARGS s WHERE s.ZMASTERMO = t.ZMASTERMO AND s.ZISSOURCE = 1)"),
              QStringLiteral("0"));
    alerts.shown.clear();
    maintenance::TFVerify verify;
    EXPECT_TRUE(verify.VerifyData(false, true));
}

// The tea shop's payments awaiting deposit and its payroll accounts and tax agency lost, after a deposit
// that was not there yet: every line of a payment's or a receipt's deposit side is given the payments
// awaiting deposit again, those no deposit took yet can still be deposited, each payroll item is given the
// payroll account its role names and its agency cleared, all of it said, and a verify then finds nothing.
TEST_F(SampleRebuild, LostUndepositedFundsAndPayrollAccountsAreGivenBackByRole) {
    const QString path = openTeaShop();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    const QString last = sql(path, "SELECT max(ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 2 AND ZACCNTMO = 4");
    ASSERT_FALSE(last.isEmpty());
    // The payments that deposit took: after the damage none has taken them.
    const QString waiting =
        sql(path, "SELECT group_concat(ZRECNUM) FROM (SELECT s.ZRECNUM FROM ZLINKS k JOIN "
                  "ZTARGS s ON s.Z_PK IN (k.ZTONEMO, k.ZTTWOMO) JOIN ZTARGS d ON d.Z_PK "
                  "IN (k.ZTONEMO, k.ZTTWOMO) WHERE k.ZTYPE = 9 AND s.ZISSOURCE = 1 AND "
                  "d.ZMASTERMO = " +
                      last.toUtf8() + " GROUP BY s.ZRECNUM ORDER BY s.ZRECNUM)");
    ASSERT_EQ(waiting.count(u','), 1) << waiting.toStdString();
    const QByteArray lastMaster = last.toUtf8();
    EXPECT_EQ(sql(path, "DELETE FROM ZLINKS WHERE ZTYPE = 9 AND (ZTONEMO IN (SELECT Z_PK FROM ZTARGS WHERE "
                        "ZMASTERMO = " +
                            lastMaster + ") OR ZTTWOMO IN (SELECT Z_PK FROM ZTARGS WHERE ZMASTERMO = " +
                            lastMaster + "))"),
              QString());
    EXPECT_EQ(sql(path, "UPDATE ZTARGS SET ZISDEPOSITED = 0, ZCLEARED = 0 WHERE ZRECNUM IN (" +
                            waiting.toUtf8() + ")"),
              QString());
    EXPECT_EQ(sql(path, "DELETE FROM ZTARGS WHERE ZMASTERMO = " + lastMaster), QString());
    EXPECT_EQ(sql(path, "DELETE FROM ZMASTERS WHERE Z_PK = " + lastMaster), QString());
    const QString undeposited =
        sql(path, "SELECT group_concat(Z_PK) FROM ZTARGS WHERE ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS "
                  "WHERE ZSPECIAL = 5)");
    ASSERT_EQ(undeposited.count(u','), 17) << undeposited.toStdString();
    const auto items = [&path](const char* column, const char* special) {
        return sql(path, QByteArray("SELECT group_concat(ZRECNUM) FROM ZPAYITEMS WHERE ") + column +
                             " = (SELECT ZRECNUM FROM ZACCOUNTS WHERE ZSPECIAL = " + special + ")");
    };
    const QString expensed = items("ZEXPENSEACCOUNT", "12"), owed = items("ZLIABILITYACCOUNT", "11");
    const QString agency = sql(path, "SELECT group_concat(ZRECNUM) FROM ZPAYITEMS WHERE ZTAXAUTHORITY <> 0");
    ASSERT_FALSE(expensed.isEmpty() || owed.isEmpty() || agency.isEmpty());
    EXPECT_EQ(sql(path, "DELETE FROM ZNAMES WHERE ZRECNUM IN (SELECT ZTAXAUTHORITY FROM ZPAYITEMS)"),
              QString());
    EXPECT_EQ(sql(path, "DELETE FROM ZACCOUNTS WHERE ZSPECIAL IN (5, 11, 12)"), QString());
    program.delegate().applicationOpenFile(path);
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    const QString said = rebuild();
    ASSERT_FALSE(said.isEmpty());

    EXPECT_EQ(
        sql(path, "SELECT group_concat(DISTINCT ifnull(a.ZSPECIAL, 0)) FROM ZTARGS t LEFT JOIN ZACCOUNTS a "
                  "ON a.Z_PK = t.ZACCNTMO WHERE t.Z_PK IN (" +
                      undeposited.toUtf8() + ")"),
        QStringLiteral("5"));
    const QString funds = sql(path, "SELECT ZNAME FROM ZACCOUNTS WHERE ZSPECIAL = 5");
    EXPECT_TRUE(said.contains(QStringLiteral("18 transaction lines")) &&
                said.contains(QStringLiteral("moved to %1 for the accounts they lost").arg(funds)))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Uncategorized"))) << said.toStdString();
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TransType> deposit = NewTransType();
        ASSERT_TRUE(deposit && deposit->SetTotTargets(0));
        SelPayToDep sel;
        ASSERT_TRUE(PayToDepBuild(*c, *deposit, sel));
        QStringList lines;
        for (const PayToDepRow& r : sel.rows)
            lines << QString::number(r.line);
        EXPECT_EQ(lines.join(u','), waiting) << "the payments awaiting deposit";
    }
    for (const auto& [column, special, expected, words] :
         {std::tuple{"ZEXPENSEACCOUNT", "12", expensed, "Payroll Expenses"},
          std::tuple{"ZLIABILITYACCOUNT", "11", owed, "Payroll Liabilities"}}) {
        EXPECT_EQ(items(column, special), expected) << column;
        EXPECT_TRUE(said.contains(QStringLiteral("%1 payroll items given %2 for an account they lost")
                                      .arg(expected.count(u',') + 1)
                                      .arg(QLatin1String(words))))
            << said.toStdString();
    }
    EXPECT_EQ(sql(path, "SELECT count(*) FROM ZPAYITEMS WHERE ZTAXAUTHORITY <> 0"), QStringLiteral("0"));
    EXPECT_TRUE(said.contains(QStringLiteral("the agency cleared on %1 payroll items for the name they lost")
                                  .arg(agency.count(u',') + 1)))
        << said.toStdString();
    alerts.shown.clear();
    maintenance::TFVerify verify;
    EXPECT_TRUE(verify.VerifyData(false, true));
}

// The tea shop's file cut short at a quarter, half, three quarters and nine tenths of its pages and near
// its end, each rebuilt into a copy at the open: the message names every lost transaction's number that a
// whole page or index gives and says how many have none known, and a verify of the copy finds nothing the
// rebuild's checks left broken.
TEST_F(SampleRebuild, TheTeaShopCutShortIsRebuiltIntoACopyItsVerifyFindsSound) {
    const QString path = openTeaShop();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    const QString sound = dir.filePath(QStringLiteral("sound.tf2012"));
    ASSERT_TRUE(QFile::copy(path, sound));
    const auto numbersOf = [](const QString& file) {
        std::map<qint64, qint64> out; // key: number
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT Z_PK, ZTRANSNUM FROM ZMASTERS", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out[sqlite3_column_int64(s, 0)] = sqlite3_column_int64(s, 1);
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    };
    const std::map<qint64, qint64> before = numbersOf(sound);
    const QDir folder = QFileInfo(path).dir();
    const qint64 pages = QFileInfo(sound).size() / 4096;
    static const QRegularExpression transactions(
        QStringLiteral("(\\d+) transactions? \\(numbers? [\\d, -]+(?:; (\\d+) of no known number)?\\)"));
    // The last two lose lines of inventory parts: their histories are made again once the lines are mended.
    for (const qint64 keep : {pages / 4, pages / 2, pages * 3 / 4, pages * 9 / 10, pages - 8, pages - 2}) {
        SCOPED_TRACE(keep);
        if (TFCompanyFileDoc::currentCompanyDoc()) {
            ASSERT_TRUE(QueryCloseSystem(false, false, false));
            turn();
        }
        const QString stem = QFileInfo(path).completeBaseName();
        for (const QString& name : folder.entryList(QDir::Files))
            if (name.startsWith(stem))
                QFile::remove(folder.filePath(name));
        ASSERT_TRUE(QFile::copy(sound, path));
        ASSERT_TRUE(QFile::resize(path, keep * 4096));
        alerts.shown.clear();
        alerts.answer(1); // Rebuild a copy
        program.delegate().applicationOpenFile(path);
        for (int i = 0; i < 3; ++i)
            turn();
        QString said;
        for (const AlertRequest& a : alerts.shown)
            if (a.message.contains(QStringLiteral("was rebuilt into")))
                said = a.informativeText;
        ASSERT_FALSE(said.isEmpty());
        TFCompanyFileDoc* open = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(open);
        const QString copy = open->store()->path();
        const std::map<qint64, qint64> now = numbersOf(copy);
        std::set<qint64> lost;
        for (const auto& [key, number] : before)
            if (!now.count(key))
                lost.insert(number);
        ASSERT_FALSE(lost.empty());
        // The loss and what the checks removed, not what they changed in the transactions they kept.
        const QString lossSaid = said.left(said.indexOf(QStringLiteral("The rebuild's checks also changed")));
        for (const qint64 n : testsupport::numbersSaid(lossSaid))
            EXPECT_TRUE(lost.count(n)) << n << " is not lost: " << said.toStdString();
        // Every transaction of the part is named, or counted among those of no known number.
        for (auto m = transactions.globalMatch(lossSaid); m.hasNext();) {
            const QRegularExpressionMatch part = m.next();
            const QSet<qint64> named = testsupport::numbersSaid(part.captured(0));
            EXPECT_EQ(part.captured(1).toLongLong(), named.size() + part.captured(2).toLongLong())
                << said.toStdString();
        }
        alerts.shown.clear();
        QFile log(DebugLogPath());
        const qint64 mark = log.exists() ? log.size() : 0;
        maintenance::TFVerify verify;
        const bool sound = verify.VerifyData(false, true);
        QString found;
        if (log.open(QIODevice::ReadOnly) && log.seek(mark))
            found = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(sound) << found.toStdString() << "\n" << said.toStdString();
    }
}
