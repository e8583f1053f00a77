// The menu actions that need no company document: web pages, the time-tracking program, the bundle's
// PDFs, a new company and a restore. Every web address is a setting; an action without one does nothing.

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Folders.h"
#include "core/base/Messages.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Carries out menu actions by turning them into web addresses, program launches, PDF copies or
// calls to hooks that other areas install. Web actions go from a name through a table to a setting
// and then to openURL, and an empty setting ends them quietly. The company actions test their hook
// first and show a notice when it is absent. Opening and launching methods return whether the step
// succeeded, which lets the caller react.
QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QString setting(const QString& key) {
    // Trimming makes a setting of nothing but spaces count as unset.
    return UserDefaults::standardUserDefaults().stringForKey(key).trimmed();
}

struct WebPage {
    const char* settingKey;
    const char* path; // added to the setting's address; nullptr: the address as it stands
};

// Keys are matched exactly, including the trailing colon that most of them carry. Several actions
// share one setting and differ only in the path, so a changed shop address takes effect for all
// four order pages.
const QHash<QString, WebPage>& webPages() {
    static const QHash<QString, WebPage> pages = {
        {QStringLiteral("processPaymentsOnlineMenu:"), {"TFProcessPaymentsOnlineMenuUrl", nullptr}},
        {QStringLiteral("handleLearnAboutProcessingOptions"), {"TFLearnAboutProcessingOptsUrl", nullptr}},
        {QStringLiteral("signUpForTimeTracker:"), {"TimeTracker Signup URL", nullptr}},
        {QStringLiteral("showUserGuide:"), {"kUserGuideURL", nullptr}},
        {QStringLiteral("gotoLocalExpert:"), {"TFLocalSupportUrl", nullptr}},
        {QStringLiteral("gotoPrivacyStatement:"), {"TFPrivacyPolicyUrl", nullptr}},
        {QStringLiteral("gotoCommunity:"), {"TFCommunityUrl", nullptr}},
        {QStringLiteral("gotoCustomerSupport:"), {"TF support url", nullptr}},
        {QStringLiteral("orderFormsViaWeb:"), {"TFWebShopURL", "/TFMacTaxForms"}},
        {QStringLiteral("orderDepositSlipsViaWeb:"), {"TFWebShopURL", "/TFMacDepositSlips"}},
        {QStringLiteral("orderEnvelopesViaWeb:"), {"TFWebShopURL", "/TFMacEnvelopes"}},
        {QStringLiteral("orderChecksViaWeb:"), {"TFWebShopURL", "/TFMacChecks"}},
        {QStringLiteral("showTFTraining:"), {"TFTrainingURL", "/LTFMac"}},
        {QStringLiteral("downloadTickwell:"), {"TFMakerSiteURL", "/TickwellDownload"}},
        {QStringLiteral("checkForUpdates:"), {"TFDownloadPageURL", nullptr}},
    };
    return pages;
}

// The marker that sends merchant-service pages to the partner's centre.
bool hasPartnerBreadcrumb() {
    return QFileInfo::exists(QStringLiteral(":/bundle/masptc.zak"));
}

bool queryClose(ShellHooks& hooks) {
    // An installed hook replaces the real close and backup question; both receive the same three
    // arguments.
    return hooks.queryCloseSystemAndBackup ? hooks.queryCloseSystemAndBackup(true, true, false)
                                           : QueryCloseSystemAndBackup(true, true, false);
}

} // namespace

QString TFAppDelegate::webPageAddress(const QString& action) {
    // Handled outside the table because its setting depends on whether the marker file is present,
    // which is tested on each call.
    if (action == QLatin1String("handleTillhaven"))
        return setting(hasPartnerBreadcrumb() ? QStringLiteral("TFMerchantServiceCenterUrl_ptc")
                                              : QStringLiteral("TFMerchantServiceCenterUrl"));
    const auto page = webPages().constFind(action);
    if (page == webPages().constEnd())
        return QString();
    QString address = setting(QString::fromLatin1(page->settingKey));
    if (address.isEmpty())
        return QString();
    if (page->path) {
        // All trailing slashes are removed because each path brings its own: an address ending in
        // "shop//" with "/TFMacChecks" ends in "shop/TFMacChecks". An address without a path is
        // left as it was set.
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        address += QString::fromLatin1(page->path);
    }
    return address;
}

bool TFAppDelegate::openWebPage(const QString& action) {
    const QString address = webPageAddress(action);
    return !address.isEmpty() && openURL(QUrl(address));
}

bool TFAppDelegate::provideFeedback() {
    const QString pattern = setting(QStringLiteral("kGiveFeedbackURL"));
    if (pattern.isEmpty())
        return false;
    const bool opened = openURL(QUrl(FillURLPattern(pattern, QStringLiteral("4"), QStringLiteral("Pro"))));
    // Only a failed opening is announced to the user; an unset address returned false above
    // without a message.
    if (!opened)
        TFWarnMsg(683);
    return opened;
}

namespace {
QString timeTrackerProgram() {
    const QString program = setting(QStringLiteral("TFTimeTrackerProgram"));
    // Empty unless the setting names an executable file. The menu title and the action both ask
    // here, so they follow the same condition.
    return !program.isEmpty() && QFileInfo(program).isExecutable() ? program : QString();
}
} // namespace

QString TFAppDelegate::downloadTickwellTitle() const {
    return timeTrackerProgram().isEmpty() ? loc("Download Tickwell") : loc("Launch Tickwell");
}

bool TFAppDelegate::downloadTickwell() {
    const QString program = timeTrackerProgram();
    // Once a program is found the web page is no longer a fallback: a missing launch hook or a
    // failed launch returns false.
    if (!program.isEmpty())
        return hooks_.launchProgram && hooks_.launchProgram(program, {});
    return openWebPage(QStringLiteral("downloadTickwell:"));
}

bool TFAppDelegate::PDFLaunch(const QString& name) {
    // The file name itself goes through localization, so a translation can select a different PDF.
    const QString resource =
        QStringLiteral(":/bundle/") + AppServices::localizedString(name) + QStringLiteral(".pdf");
    if (!QFileInfo(resource).isFile()) {
        // The document's own name in words ("IndustryGuide" reads "Industry Guide").
        QString title = AppServices::localizedString(name);
        // The pattern matches the gap between a lower-case and an upper-case letter and consumes
        // neither, so only a space is added. "USGuide" stays as it is, because a capital comes
        // before the G.
        title.replace(QRegularExpression(QStringLiteral("(?<=[a-z])(?=[A-Z])")), QStringLiteral(" "));
        TFWarnMsg(loc("kMissingPDFFile").replace(QStringLiteral("%1"), title));
        return false;
    }
    // The viewer needs a real file: a copy in a private folder of this run.
    const QString folder = MakeNewTemporaryDirectory();
    const QString copy = folder.isEmpty() ? QString() : QDir(folder).filePath(QFileInfo(resource).fileName());
    // The steps run in order and stop at the first failure, so the viewer is never given a path
    // whose copy failed. QFile::copy does not overwrite an existing file, which the new folder for
    // each call avoids.
    const bool opened = !copy.isEmpty() && QFile::copy(resource, copy) && openURL(QUrl::fromLocalFile(copy));
    if (!opened)
        TFWarnMsg(loc("kCantOpenPDFFile").replace(QStringLiteral("%1"), name));
    return opened;
}

void TFAppDelegate::newCompanySetupAssistant() {
    if (hooks_.startupInterview)
        hooks_.startupInterview(0);
    else
        ShowStepNotAvailable("NewCompanyInterviewNotAvailableTitle");
}

void TFAppDelegate::newCompany() {
    closeNCOWindow();
    // The open company stays open while the interview runs: it closes when the new company is made.
    const TFCompanyFileDoc* open = TFCompanyFileDoc::currentCompanyDoc();
    // Recorded before the interview is scheduled, so it is already set when the interview starts.
    // It is empty when no company is open.
    interviewReturnFile_ = open ? open->fileURL() : QString();
    // The hook is tested when this runs, not when it is queued, so one installed in between is
    // still used.
    auto start = [this] {
        if (hooks_.startupInterview)
            hooks_.startupInterview(1);
        else
            ShowStepNotAvailable("NewCompanyInterviewNotAvailableTitle");
    };
    if (hooks_.performLater)
        hooks_.performLater(0, start);
    else
        QTimer::singleShot(0, this, start);
}

void TFAppDelegate::restoreFileFromDisk() {
    // A command that cannot run says so before it changes anything: the company stays open.
    const DocumentKindHooks& kinds = documentKindHooks();
    // Both hooks are needed, since choosing an archive is of no use without a way to restore it.
    if (!kinds.getRestoreName || !kinds.doRestore) {
        ShowStepNotAvailable("RestoreNotAvailableTitle");
        return;
    }
    // The restore closes the open company itself, once the user has chosen what to restore and where.
    const QString archive = kinds.getRestoreName();
    // An empty name means nothing was chosen, and the command ends without a message.
    if (!archive.isEmpty())
        kinds.doRestore(archive);
}

void TFAppDelegate::restoreFileFromCoinstead() {
    // Holds its own copy of the function, so the one tested here is the one called after the close
    // question, even if the hook changes meanwhile.
    const std::function<void()> convert = companyShellHooks().newCompanyFromPersonalFinance;
    if (!convert) {
        ShowStepNotAvailable("RestoreNotAvailableTitle");
        return;
    }
    // Unlike the restore from disk, the close question comes before the conversion, and a refusal
    // leaves everything as it was.
    if (queryClose(hooks_))
        convert();
}

void TFAppDelegate::printTF() {
    if (canPrintTF() && hooks_.printKeyWindow)
        hooks_.printKeyWindow();
}

QString TFAppDelegate::aboutTallyfoldForSKU() const {
    // The three-argument form of arg fills all places in one pass, so a percent sign followed by a
    // digit in the product name is not replaced again.
    return QStringLiteral("%1 %2%3").arg(loc("About"), UtilGetProdName(false, false), loc("Ellipses"));
}
