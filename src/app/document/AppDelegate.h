#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct TFError;
class ErrorRecoveryAttempter;
class TFBundleProtocol;
class TFBundles;
class UserLoginClient;

// Classes of files (classifyDocument): not a company file, a backup archive, an older or foreign company
// file (kinds 2 to 5; the stand-in answers kOlderCompanyFile for all of them), a current company store.
enum DocumentClass : int {
    kNotACompanyFile = 0,
    kBackupArchiveFile = 1,
    kOlderCompanyFile = 3,
    kCurrentCompanyStore = 6
};
inline bool isOlderCompanyKind(int kind) {
    return kind >= 2 && kind <= 5;
}
enum class CompanyDocumentState { None, Opening, Open };

// The type of company files (also of their cached copies) and of the other document kinds.
inline constexpr char kCompanyFileType[] = "com.norvane.tallyfold.company-file.mac.2012";
inline constexpr char kCacheExtension[] = "tfcache";
inline constexpr char kInterchangeExtension[] = "lxf";
// Scheme of shared company files.
inline constexpr char TFMacScheme[] = "tfmac";
// The store metadata entry that lists the company file's users.
inline constexpr char kUsersMetaData[] = "kUsersMetaData";

// What the start-up and the quit need of other parts of the program. Each is registered by the part that
// provides it; until then the default answers (no company open, nothing to show).
struct ShellHooks {
    std::function<void()> startCrashHandler;
    // Whether the Option key is held right now (the start window is then shown instead of the last company).
    std::function<bool()> optionKeyHeld;
    std::function<bool()> modalWindowIsUp;
    std::function<void()> showWelcomeScreenOnLaunch;
    // The start-window check (no company open). The delegate's own four-pass check unless replaced.
    std::function<void()> noCompanyOpenChecker;
    // Shows the start window, or another suitable window, when no company is open.
    std::function<void()> showDispatcherOrOtherWindow;
    // Closes the start window (a company is being opened).
    std::function<void()> closeNCOWindow;
    // Opens the last company at launch, or a file chosen in the start window. The delegate's own unless
    // replaced.
    std::function<void(const QString& url, bool startup)> loadCompany;
    std::function<void()> displayUpgradeNotice;
    std::function<void()> downloadFiDir;
    std::function<bool()> systemIsOpen;
    // Asks the open company to close, with the backup offers; false when the user cancelled.
    std::function<bool(bool, bool, bool)> queryCloseSystemAndBackup;
    // Closes the open company without questions or backups (the program is ending).
    std::function<void()> closeSystemAtExit;
    std::function<void()> startTimerServer;
    std::function<void()> stopTimerServer;
    // Opens an address in the user's browser (or a file in its program); false when it could not.
    std::function<bool(const QUrl& url)> openURL;
    std::function<void()> beep;
    // Whether the open company file is shared (its errors then keep their multi-user texts).
    std::function<bool()> companyIsShared;

    // ---- Opening documents
    // The login window over the file's users, run modally: non-zero when a user logged in (the client
    // then holds the user), 0 when the login was cancelled or failed (the client's error says which).
    std::function<int(UserLoginClient& client)> runUserLogin;
    // Opens a current company store as the open company; false with the error when it did not open.
    std::function<bool(const QString& path, TFError* error)> openCompanyStore;
    // The company document: none, still opening, or open (finished opening).
    std::function<CompanyDocumentState()> companyDocumentState;
    std::function<bool()> applicationIsHidden;
    std::function<bool()> newCompanyInterviewOpen;
    // Runs the function on the main thread on a later turn of the event loop, now or after the delay.
    std::function<void(int delayMs, std::function<void()> fn)> performLater;

    // ---- Menu actions
    // Starts a program with an argument list; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> launchProgram;
    // The new-company interview (0: from the assistant item, 1: after closing the company); empty: not
    // available yet.
    std::function<void(int kind)> startupInterview;
    // Whether the key window can print its contents, and printing them.
    std::function<bool()> keyWindowCanPrint;
    std::function<void()> printKeyWindow;
};

// Registers the program's default user preferences.
void RegisterDefaults();

// The application's delegate: starts the program, keeps the day counter and decides on quitting. It lives
// for the whole process; the Qt interface makes one before the first window.
class TFAppDelegate : public QObject {
    Q_OBJECT
    Q_PROPERTY(int upDays READ upDays NOTIFY upDaysChanged)
public:
    TFAppDelegate();
    ~TFAppDelegate() override;

    static TFAppDelegate* getAppDelegate();
    // Once per process: the default user preferences.
    static void initialize();

    ShellHooks& hooks() { return hooks_; }

    // Before the first window: folders, the modules in their order, the day counter. False when the
    // start-up failed (already reported through the error service). Ends the process with status 11
    // when the program's strings are damaged.
    bool applicationWillFinishLaunching();
    // After launch: the welcome screen, then (unless files were given to open) the start window or the
    // last company file.
    void applicationDidFinishLaunching(bool openLastCompany = true);
    // True: quit now; false: the user cancelled.
    bool applicationShouldTerminate() { return AttemptQuitSelf(); }
    bool AttemptQuitSelf();
    // Ends the modules in reverse order (the process is about to end).
    void applicationWillTerminate();

    // Counts one more day and schedules itself for the start of the next day (UTC).
    void pingNewDay();
    int upDays() const { return upDays_; }
    // Milliseconds from now to the start of the next day in UTC.
    static qint64 msecsUntilTomorrow(const QDateTime& now);

    // On the first run of the user account: the program's folders in the user's documents folder.
    void DoFirstLaunchHousekeeping();
    // Where the user's documents folder is (tests put it elsewhere).
    void setDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }

    bool autoUpdateCheckDone() const { return autoUpdateCheckDone_; }
    bool isQuitting() const { return quitting_; }
    const QString& appURL() const { return appURL_; }
    QDate newTransDate() const { return newTransDate_; }
    // The answers are always NO, whatever was set.
    bool shouldBypassPassword() const { return false; }
    void setShouldBypassPassword(bool on) { shouldBypassPassword_ = on; }
    bool shouldSavePredefinedTemplatesInPlace() const { return false; }
    void setShouldSavePredefinedTemplatesInPlace(bool on) { shouldSavePredefinedTemplatesInPlace_ = on; }

    // ---- Error presentation
    // The error with our own texts in place, chosen by domain and code.
    TFError willPresentError(const TFError& error);
    // An error of the write token with the "More Info" option added (the same error for codes without a
    // help page).
    TFError updateVeravorAvidaErrorWithMoreInfo(const TFError& error);
    // The attempter behind "More Info": opens the help page, or passes other options to the attempter
    // the error had before.
    bool attemptRecoveryFromError(const TFError& error, int optionIndex);
    // Opens the address through the hook; false without one or when it failed.
    bool openURL(const QUrl& url);
    void beep();

    // ---- Opening documents
    // The login window over the file's users, run modally: non-zero when a user logged in (the client
    // then holds the user), 0 when the login was cancelled or failed (the client's error says which).
    std::function<int(UserLoginClient& client)> runUserLogin;
    static int classifyDocument(const QString& path);
    // Opens the file as its class asks; false (with the error unless the user cancelled) when it did not.
    bool openDocumentWithContentsOfURL(const QString& path, bool display, TFError* error);
    // The type of the file; empty (with the error) when it has none.
    static QString typeForContentsOfURL(const QString& path, TFError* error);
    // True when the file may be opened by this user: files without users need no login.
    bool runLoginWithFileMetaData(const QVariantList& users, TFError* error);
    // A file given by the desktop or on the command line: opened, or refused with a beep. Always true.
    bool applicationOpenFile(const QString& path);
    // Asked when a company file is refused as damaged: rebuild a copy of it, or open a backup.
    bool offerDamagedFileRescue(const QString& path, const TFError& error);
    bool applicationPrintFile(const QString&) { return false; }
    void noteNewRecentDocumentURL(const QString& path);
    // The start-window check: with pass 0 it starts over (a pending check is dropped); the start window
    // is shown on the fourth pass after it, when nothing else is on screen.
    void noCompanyOpenChecker(int pass = 0);
    void loadCompany(const QString& url) { loadCompany(url, false); }
    void loadCompany(const QString& url, bool startup);
    void closeNCOWindow();
    bool someWindowIsVisible() const;
    // There is no server: shared files are never opened.
    bool isMultiUserCapable() const { return false; }
    const QString& loginUserID() const { return loginUserID_; }
    void setLoginUserID(const QString& id) { loginUserID_ = id; }
    bool isWorking() const { return working_; }
    const QString& documentsFolder() const { return documentsFolder_; }

    // ---- Menu actions
    // Opens the configured web page of a menu action; nothing (false) when the action has no address set.
    bool openWebPage(const QString& action);
    // The address a menu action opens; empty when none is set.
    static QString webPageAddress(const QString& action);
    bool provideFeedback();
    // The time-tracking program when one is configured and installed, else its download page.
    bool downloadTickwell();
    QString downloadTickwellTitle() const;
    bool checkForUpdates() { return openWebPage(QStringLiteral("checkForUpdates:")); }
    // Opens the bundle's PDF named by the localised text of the name; warns when it is missing or cannot
    // be opened.
    bool PDFLaunch(const QString& name);
    bool showIndustryGuide() { return PDFLaunch(QStringLiteral("IndustryFile")); }
    void newCompanySetupAssistant();
    void newCompany();
    // The company file New Company closed before its interview ran (empty when none was open); taken
    // once, by the interview that returns to it when it is cancelled.
    QString takeInterviewReturnFile() { return std::exchange(interviewReturnFile_, QString()); }
    void restoreFileFromDisk();
    void restoreFileFromCoinstead();
    bool canPrintTF() const { return hooks_.keyWindowCanPrint && hooks_.keyWindowCanPrint(); }
    void printTF();
    QString aboutTallyfoldForSKU() const;

    // ---- Plug-in bundles
    // Loads the bundles once, during start-up; later calls answer the same set.
    const std::vector<TFBundleProtocol*>& loadTFBundles();
    const std::vector<TFBundleProtocol*>& tfBundles() const;

Q_SIGNALS:
    void upDaysChanged(int upDays);

private:
    void checkLocalizedStrings();
    void doLaunchUpdateCheck();

    ShellHooks hooks_;
    std::shared_ptr<ErrorRecoveryAttempter> recoveryAttempter_;
    std::unique_ptr<TFBundles> bundles_;
    QString loginUserID_;
    bool working_ = false;
    int checkerGeneration_ = 0;
    QTimer dayTimer_;
    QString appURL_;
    QString documentsFolder_;
    QString interviewReturnFile_;
    QDate newTransDate_;
    int upDays_ = 0;
    bool autoUpdateCheckDone_ = false;
    bool quitting_ = false;
    bool shouldBypassPassword_ = false;
    bool shouldSavePredefinedTemplatesInPlace_ = false;
};

// Keys of the program preferences used here.
inline constexpr char kPrefLastDataURL[] = "lastDataURL";
inline constexpr char kPrefLastBackup[] = "lastBackup";
inline constexpr char kPrefFirstTime[] = "first time";
inline constexpr char kPrefFirstLaunchDone[] = "TFFirstLaunchHousekeepingDone";
