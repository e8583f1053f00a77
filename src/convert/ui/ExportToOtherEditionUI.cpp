#include "convert/ui/ExportToOtherEditionUI.h"

#include "app/document/AppObject.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/SavePanel.h"
#include "convert/export/ExportToOtherEdition.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Keychain.h"
#include "core/base/Messages.h"
#include "prefs/PrefUpkeep.h"
#include "prefs/Prefs.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Store.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace convert {

namespace {

constexpr int32_t kWarnChoseOpenCompany = 689;
constexpr int32_t kHelpTopicExport = 2087;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The export's failure: the company is reopened and the file the user chose is as it was.
void warnExportFailed(const QString& reason) {
    TFStandardAlert alert(TFStandardAlert::kCaution, loc("ExportToTFWinFailed"), reason);
    alert.DoDialog();
}

QString chooseExportFile(const QString& companyFile) {
    const QFileInfo company(companyFile);
    const QString proposed = company.completeBaseName() + QStringLiteral(".tfb");
    // Other extensions stay as typed: the name then receives the legacy file itself.
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        loc("PromptForWinBackupLocation"), loc("PromptForWinBackupLocationExplanation"), proposed,
        kWarnChoseOpenCompany, QString(), true);
    QFileDialog* panel = helper->panel();
    panel->setObjectName(QStringLiteral("ExportForOtherEditionPanel"));
    panel->setNameFilters({QStringLiteral("*.tfb"), QStringLiteral("*")});
    panel->setDirectory(company.absolutePath());
    panel->selectFile(proposed);
    QString chosen = helper->doOnceAndReturnURL();
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".tfb");
    return chosen;
}

// The memorized reports the file could not take, by name and why, before the file is reported saved.
void showLeftOut(const QStringList& leftOut) {
    if (leftOut.isEmpty())
        return;
    TFStandardAlert alert(TFStandardAlert::kCaution, loc("ExportLeftOutMemRpts"),
                          leftOut.join(QLatin1Char('\n')));
    alert.DoDialog();
}

void showResult(const QString& chosen) {
    const QFileInfo file(chosen);
    const bool tfw = file.suffix().compare(QLatin1String("tfw"), Qt::CaseInsensitive) == 0;
    for (;;) {
        TFStandardAlert alert(TFStandardAlert::kNote,
                              loc("I_WinSaveOK").replace(QLatin1String("%1"), file.suffix()),
                              loc(tfw ? "I_OpenTFWin" : "I_RestoreTFWin"), GetIndNSString(5100, 1));
        alert.SetOKButtonString(loc("OK"));
        alert.SetCancelButtonString(loc("Help"));
        alert.SetOtherButtonString(loc("ShowFileInFinder"));
        alert.SetHasHelp(false, 0);
        const int16_t answer = alert.DoDialog();
        if (answer == 2) {
            TFApplicationShowHelp(HelpSender::number(kHelpTopicExport));
        } else if (answer == 3) {
            // The file manager cannot select the file; it opens the folder that holds it.
            LaunchAppWithDoc(QUrl::fromLocalFile(file.absolutePath()), 0, 0);
        } else {
            return;
        }
        if (TFScripting::isExecuting())
            return;
    }
}

EdListMetaDataMap gatherMetaData(const QString& storePath) {
    store::StoreOptions options;
    options.create = false;
    options.readOnly = true;
    store::Error error;
    auto s = store::Store::open(storePath, store::CoreDataSimpleDocument::currentModel(), options, &error);
    if (!s)
        return {};
    store::Context context(s);
    return DBToCIndex::gatherEdListMetaData(context);
}

} // namespace

RoundTripPasswordWindowController::RoundTripPasswordWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RoundTripPasswordWindow"));
    setWindowTitle(loc("RoundTripPasswordTitle"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(loc("RoundTripPasswordMessage"), this);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* form = new QFormLayout;
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("confirmation"));
    m_confirm->setEchoMode(QLineEdit::Password);
    form->addRow(loc("RoundTripPasswordLabel"), m_password);
    form->addRow(loc("RoundTripPasswordConfirmLabel"), m_confirm);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_ok->isEnabled())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_password, &QLineEdit::textChanged, this, &RoundTripPasswordWindowController::update);
    connect(m_confirm, &QLineEdit::textChanged, this, &RoundTripPasswordWindowController::update);
    update();
}

QString RoundTripPasswordWindowController::password() const {
    return m_password->text();
}

void RoundTripPasswordWindowController::update() {
    m_ok->setEnabled(m_password->text() == m_confirm->text());
    m_ok->setDefault(m_ok->isEnabled());
}

QString WriteExportInstructions(const QString& chosenFile) {
    const QFileInfo chosen(chosenFile);
    const QString path = chosen.absoluteDir().filePath(
        loc("%@ Instructions.pdf").replace(QLatin1String("%@"), chosen.completeBaseName()));
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return QString();
    {
        QPdfWriter writer(path);
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        QTextDocument document;
        document.setPlainText(loc("ExportToWinInstructions").replace(QLatin1String("%1"), chosen.fileName()));
        document.print(&writer);
    }
    if (QFileInfo(path).size() == 0) {
        ConsoleLog(QStringLiteral("The instructions %1 could not be written.").arg(path));
        return QString();
    }
    return path;
}

bool ExportToTFWin(bool silent, bool restoreDesktop, bool accountantsCopy) {
    const bool wasOpen = SystemIsOpen();
    const QString company = wasOpen ? CurDataURL() : QString();
    if (company.isEmpty())
        return false;
    const QString chosen = chooseExportFile(company);
    if (chosen.isEmpty())
        return false;

    // Reopening must neither show reminders nor enter memorized transactions.
    const std::shared_ptr<Prefs> prefs = PrefSharedPref();
    const bool remindOnStart = prefs->remindOnStart();
    const bool putStandingOnStart = prefs->putStandingOnStart();
    prefs->setRemindOnStart(false);
    prefs->setPutStandingOnStart(false);
    const EdListMetaDataMap metaData = wasOpen ? gatherMetaData(company) : EdListMetaDataMap();
    if (wasOpen && !QueryCloseSystem(true, true, false)) {
        prefs->setRemindOnStart(remindOnStart);
        prefs->setPutStandingOnStart(putStandingOnStart);
        if (!silent)
            warnExportFailed(QString());
        return false;
    }

    bool ok = false;
    QString reason;
    QStringList leftOut;
    RoundTripPasswordWindowController sheet;
    if (sheet.exec() == QDialog::Accepted) {
        ExportRequest request;
        request.storePath = company;
        request.chosenPath = chosen;
        request.rtPass = sheet.password();
        request.accountantsCopy = accountantsCopy;
        request.metaData = metaData;
        const ExportOutcome outcome = ExportCompanyToOtherEdition(request);
        ok = outcome.ok;
        reason = outcome.reason;
        leftOut = outcome.leftOut;
    }
    if (ok)
        WriteExportInstructions(chosen);
    if (!silent) {
        if (ok) {
            showLeftOut(leftOut);
            showResult(chosen);
        } else {
            warnExportFailed(reason);
        }
    }
    if (wasOpen) {
        TFError error;
        if (!TFCompanyFileDoc::openDocumentWithContentsOfURL(company, false, true, QString(), restoreDesktop,
                                                             nullptr, &error))
            PresentError(error);
    }
    TFAction::post(std::make_unique<WindowsRestorePrefsMsg>(prefs, remindOnStart, putStandingOnStart));
    return ok;
}

void InstallExportToOtherEdition() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("ExportToTFWin"),
                                             [](int32_t) { ExportToTFWin(false, true, false); });
}

} // namespace convert
