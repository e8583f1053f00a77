// Formwright with the real main program: a company opened through Tallyfold's own start-up, its designer
// server starting the built Formwright (copied beside this test) or, for the window tests, Formwright's
// start-up run in this process over the same link.

#include "../../support/ProgramCompany.h"

#include "FormwrightTestSupport.h"

#include "app/FormwrightServer.h"
#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "centers/TransWindowModel.h"
#include "centers/ui/TransWindowController.h"
#include "designer/PrintedField.h"
#include "designer/Table.h"
#include "designer/ui/TemplateBrowser.h"
#include "designer/ui/TemplateWindows.h"
#include "forms/FormWin.h"
#include "records/RecordIO.h"
#include "sales/SalesTemplates.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace designer;

class FormwrightCompanyTest : public programtest::ProgramCompany {
protected:
    TFFormwrightServer& server() { return *TFCompanyFileDoc::currentCompanyDoc()->formwrightServer(); }
    // A Formwright this process started that still runs.
    static bool childFormwrightRuns() {
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QString line = QString::fromLatin1(stat.readAll());
            const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
            const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
            if (line.contains(QLatin1String("(Formwright)")) && rest.size() > 1 &&
                rest[0] != QLatin1String("Z") && rest[1].toLongLong() == QCoreApplication::applicationPid())
                return true;
        }
        return false;
    }
    QString sql(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), companyFile(), query});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    // An estimate template whose table prints the field the estimate repair swaps.
    static QByteArray estimateNeedingRepair() {
        SKTDrawDocument estimate(kEstimate);
        estimate.fieldWithNumber(66)->setPrint(true);
        return estimate.documentDataForSaving();
    }
    // Formwright's start-up in this process, linked to the company's server through the relay it started.
    std::unique_ptr<FormwrightProgram> linkInProcess() {
        const QString relay = dir.filePath(QStringLiteral("relay.txt"));
        qputenv("TF_RELAY_FILE", relay.toUtf8());
        server().setDesignerProgram(QStringLiteral("formwright-token-relay"));
        server().openFormwrightAndBringToFront();
        QStringList lines;
        formwrighttest::waitFor([&] {
            QFile f(relay);
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return lines.size() == 2;
        });
        if (lines.size() != 2)
            return nullptr;
        auto program = std::make_unique<FormwrightProgram>();
        program->start(lines[0], QByteArray::fromHex(lines[1].toLatin1()));
        formwrighttest::waitFor([&] { return server().remoteServerConnected(); });
        programtest::turn();
        return program;
    }
    void SetUp() override {
        programtest::ProgramCompany::SetUp();
        SKTDrawAppDelegate::tallyfoldIsRunningCheck() = [] { return true; };
        FormwrightProgram::exitProcess() = [](int) {};
    }
    void TearDown() override {
        SKTDrawAppDelegate::tallyfoldIsRunningCheck() = nullptr;
        programtest::ProgramCompany::TearDown();
        qunsetenv("TF_RELAY_FILE");
    }
};

TEST_F(FormwrightCompanyTest, TheBuiltDesignerRepairsUserEstimatesWhenTheFileOpens) {
    const int32_t quote =
        server().saveFormObjects(QStringLiteral("Quote"), kEstimate, estimateNeedingRepair());
    ASSERT_GE(quote, 1000);
    ASSERT_EQ(DBWriteBOOL(*server().cdConnection(), cCompanySettingsTableID,
                          QStringLiteral("cEstimateTemplatesNeedFixing"), true),
              1);
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    program.delegate().applicationOpenFile(companyFile());
    programtest::turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    // The real Formwright connects, re-saves the template and is told to quit.
    ASSERT_TRUE(formwrighttest::waitFor([&] { return server().remoteServerConnected(); }, 15000));
    ASSERT_TRUE(formwrighttest::waitFor([&] { return !server().isFormwrightRunning(); }, 15000));
    // Told to quit, it ends at once.
    EXPECT_TRUE(formwrighttest::waitFor([] { return !childFormwrightRuns(); }, 5000));

    const QString xml = sql(QStringLiteral("SELECT ZXML FROM ZFORMTEMPLATE WHERE ZRECNUM = %1;").arg(quote));
    SKTDrawDocument repaired(kEstimate);
    ASSERT_TRUE(repaired.readFromData(xml.toUtf8())) << xml.left(200).toStdString();
    ASSERT_NE(repaired.getTheTable(), nullptr);
    EXPECT_EQ(repaired.getTheTable()->getOneColumnBody(0)->fieldNumber(), 70);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZCOMPANYSETTINGS WHERE ZKEY = "
                                 "'cEstimateTemplatesNeedFixing';")),
              "0");
}

TEST_F(FormwrightCompanyTest, NewTemplateFromCreateInvoicesStartsTheBuiltDesignerUntilTheCompanyCloses) {
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    programtest::turn();
    centers::TransWindowController* w = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    ASSERT_TRUE(w);
    FormObj* pick = FormWinGetObj(w->formWin(), kTemplatePickObj);
    ASSERT_TRUE(pick && pick->viewer());
    auto* combo = pick->viewer()->findChild<QComboBox*>();
    if (!combo)
        combo = qobject_cast<QComboBox*>(pick->viewer());
    ASSERT_NE(combo, nullptr);
    const int newTemplate = combo->findText(QStringLiteral("New Template..."));
    ASSERT_GE(newTemplate, 0);
    combo->setFocus();
    combo->setCurrentIndex(newTemplate);
    combo->activated(newTemplate);
    programtest::turn();
    ASSERT_TRUE(formwrighttest::waitFor([&] { return server().remoteServerConnected(); }, 15000));
    ASSERT_TRUE(server().isFormwrightRunning());
    ASSERT_TRUE(childFormwrightRuns());
    // Past its watchdog's first tick it still runs: its parent is the main program.
    formwrighttest::waitFor([] { return false; }, 2500);
    ASSERT_TRUE(childFormwrightRuns());
    EXPECT_TRUE(server().remoteServerConnected());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    EXPECT_TRUE(formwrighttest::waitFor([] { return !childFormwrightRuns(); }, 5000));
}

TEST_F(FormwrightCompanyTest, OpenAndDeleteTemplateWorkOnTheCompanysTemplates) {
    TFFormwrightServer& s = server();
    SKTDrawDocument page(kInvoice);
    const QByteArray text = page.documentDataForSaving();
    const int32_t mine = s.saveFormObjects(QStringLiteral("Mine"), kInvoice, text);
    const int32_t spare = s.saveFormObjects(QStringLiteral("Spare"), kInvoice, text);
    ASSERT_GE(mine, 1000);
    ASSERT_GE(spare, 1000);
    // Two transactions print on "Mine".
    store::Context& own = *s.cdConnection()->managedObjectContext();
    for (int n = 0; n < 2; ++n) {
        store::ObjectPtr h = own.insert(QStringLiteral("masters"));
        h->setValue(u"recNum", qint64(700 + n));
        h->setToOne(u"templateMO", s.getTemplate(mine));
    }
    ASSERT_TRUE(s.writeTemplate());
    ASSERT_EQ(s.formUsedByRecords(mine), 2);
    std::unique_ptr<FormwrightProgram> fw = linkInProcess();
    ASSERT_TRUE(fw);
    // Brought to the front with no template open, it shows its Open Template window.
    ASSERT_TRUE(formwrighttest::waitFor([] { return TFOpenTemplateWindowController::shared() != nullptr; }));
    TFOpenTemplateWindowController* open = TFOpenTemplateWindowController::shared();
    TFTemplateViewController& b = open->browser();
    b.sourceList()->setCurrentItem(b.sourceList()->topLevelItem(1));
    int row = -1;
    for (int r = 0; r < b.arrangedModel().rowCount(); ++r)
        if (b.arrangedModel().index(r).data().toString() == QLatin1String("Mine"))
            row = r;
    ASSERT_GE(row, 0);
    b.selectRow(row);
    open->chooseButton()->click();
    ASSERT_TRUE(formwrighttest::waitFor([&] { return !fw->delegate().allDocuments().empty(); }));
    EXPECT_EQ(fw->delegate().allDocuments().front()->formRecNum(), mine);
    fw->delegate().closeDocument(fw->delegate().allDocuments().front());

    // Delete "Mine", moving what uses it onto "Spare".
    ASSERT_TRUE(fw->perform(QStringLiteral("deleteTemplate:")));
    TFDeleteTemplateWindowController* del = TFDeleteTemplateWindowController::shared();
    ASSERT_NE(del, nullptr);
    TFTemplateViewController& db = del->browser();
    for (int r = 0; r < db.arrangedModel().rowCount(); ++r)
        if (db.arrangedModel().index(r).data().toString() == QLatin1String("Mine"))
            db.selectRow(r);
    // Used: no delete until a replacement is chosen, by keys in the list of the other invoice templates.
    EXPECT_FALSE(del->deleteButton()->isEnabled());
    QListWidget* list = del->reassignTable();
    ASSERT_GE(list->count(), 2);
    EXPECT_TRUE(list->findItems(QStringLiteral("Mine"), Qt::MatchExactly).isEmpty());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    while (list->currentItem() && list->currentItem()->text() != QLatin1String("Spare") &&
           list->currentRow() < list->count() - 1)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(), "Spare");
    ASSERT_TRUE(del->deleteButton()->isEnabled());
    formwrighttest::clickWhenModal(QStringLiteral("deleteQuestion"), QStringLiteral("Delete"));
    QTest::mouseClick(del->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZFORMTEMPLATE WHERE ZRECNUM = %1;").arg(mine)), "0");
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZFORMTEMPLATE WHERE ZRECNUM = %1;").arg(spare)), "1");
    EXPECT_EQ(
        sql(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS m JOIN ZFORMTEMPLATE t ON m.ZTEMPLATEMO = t.Z_PK "
                           "WHERE t.ZRECNUM = %1 AND m.ZRECNUM IN (700, 701);")
                .arg(spare)),
        "2");
    del->close();
    fw.reset();
}

} // namespace
