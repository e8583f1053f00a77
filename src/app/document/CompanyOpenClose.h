#pragma once

// Opening and closing the company file: the program's one open company document, the services of the
// open and the close that the interface and the areas not built yet fill in, the close with its backup
// offers, the recent company files and the file's version history.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace store {
class Context;
class TFCoreDataAccess;
} // namespace store
class TFAppDelegate;
class TFCompanyFileDoc;
struct TFError;

// What the open and the close ask of others. Each has a default that lets the open and the close run
// without the part that provides it.
struct CompanyShellHooks {
    // The owner's password for the login of a company with an owner password; none when cancelled.
    std::function<std::optional<QString>()> askOwnerPassword;
    // The file of a new company (a save panel); empty when the user cancelled.
    std::function<QString(const QString& title, const QString& message, const QString& proposedName,
                          const QString& folder)>
        chooseNewCompanyFile;
    // Whether this user may write the file or folder (the read's refusals).
    std::function<bool(const QString& path)> isWritable;
    // Bytes of physical memory; the background line loader starts only above 1 GiB.
    std::function<int64_t()> physicalMemory;
    // The transaction-list registry and printing of the open company.
    std::function<void()> txListInit;
    std::function<void()> txListFini;
    std::function<void()> printInit;
    std::function<void()> printTerm;
    // Writes what payroll keeps in memory for the open company (the service items' payroll items), while
    // the lists are still there.
    std::function<void()> itemToPayItemTerm;
    // The company toolbar: its company name, showing it and saving its configuration.
    std::function<void(const QString& companyName)> companyToolbarSetName;
    std::function<void()> showCompanyToolbar;
    std::function<void()> saveCompanyToolbarConfig;
    // Start-up procedures when an open finishes: reminders, the payroll notice, standing orders.
    std::function<void()> remindersStart;
    std::function<void()> payrollNotice;
    std::function<void()> standingOrdersStart;
    // A numbered menu command (the home page is 1800); nothing until the dispatch exists.
    std::function<void(int32_t tag)> handleMenuCommand;
    // Backups due on close: whether an automatic backup or a reminder is due (asked before the close), and
    // making them of the file just closed; the automatic backup answers whether its archive was written.
    std::function<bool()> isTimeToAutoBackup;
    std::function<bool()> isTimeToRemindBackup;
    std::function<bool(const QString& companyFile)> doAutoBackup;
    std::function<void(const QString& companyFile)> remindBackup;
    // The online backup on close: its archive's place, made while the company is open, and the backup of
    // the closed file there.
    std::function<QString()> prepareOnlineBackup;
    std::function<void(const QString& companyFile, const QString& archive)> onlineBackupOnClose;
    // The title of the main menu's item with the tag, searched through every submenu; empty for none.
    std::function<QString(int32_t tag)> menuItemTitleForTag;
    // Whether a volume holding the path is mounted (the backup drive check).
    std::function<bool(const QString& path)> volumeMounted;
    // A remote reopen: the multi-user client's browsing for servers (started, then stopped once the server
    // is found), and its splash told how the reopen went.
    std::function<void(bool browse)> multiUserBrowsing;
    std::function<void(const TFError& error)> delayedOpenCompleted;
    // File > New Company from Personal-Finance File..., run once the open company is closed.
    std::function<void()> newCompanyFromPersonalFinance;
    // Automatic import: started by the open of a single-user company with its preference on, ended by the
    // close.
    std::function<void()> autoImportStart;
    std::function<void()> autoImportStop;
    // The rebuild's record checks (relationships, links, balances) on a copy rebuilt from a damaged file,
    // run once it is open as the company: what they came to, in a sentence for the message's summary, and
    // every change they made for its details. Empty when none.
    struct RebuiltCopyChecks {
        QString summary;
        QString details;
    };
    std::function<RebuiltCopyChecks()> checkRebuiltCopy;
};
CompanyShellHooks& companyShellHooks();
// Shows the company toolbar with the company's name.
void ShowCompanyToolbarOf(const TFCompanyFileDoc& doc);

// The open company document, owned by the program; nullptr when none is open.
TFCompanyFileDoc* OpenCompanyDocument();

// Closes the open company, first offering the backups due on close to an administrator of a
// single-user company. True when no company is open any more (also when none was open).
bool QueryCloseSystemAndBackup(bool ask, bool allowWrite, bool quitting);
// Closes the open company without the backup offers.
bool QueryCloseSystem(bool ask, bool allowWrite, bool quitting);
// An "Error" alert with the text, unless a close is under way.
void ShowErrIfNotClosing(const QString& text);

// The company files opened lately that still exist, the latest first.
QStringList RecentCompanyFiles();
void NoteRecentCompanyFile(const QString& path);
inline constexpr char kRecentCompanyFilesKey[] = "TFRecentCompanyFiles";
// The user default that names the data-sync agent program; no setting, no agent.
inline constexpr char kDataSyncAgentPathKey[] = "TFDataSyncAgentPath";

// Registers the open and the close with the delegate's hooks (loading a company at start-up, whether
// one is open, closing it when quitting) and with the deferred close.
void RegisterCompanyOpenClose(TFAppDelegate& delegate);

// The physical memory of this machine in bytes.
int64_t PhysicalMemoryBytes();
// Whether the background line loader starts on a machine with this much memory.
bool ShouldStartLineCacheLoader(int64_t physicalMemory);

// The documents of the newest stored cash sale and finance charge (source lines, newest by creation date
// and then by record number, a line without creation date oldest), each read from the newest line on
// through an index made at the open (without it, by a pass over the lines); none where there is no
// such line.
struct NewestDocuments {
    std::optional<QString> cashSale, finChrg;
};
NewestDocuments NewestSourceDocuments(store::Context& context);

// Inserts the default rates per mile, numbered from the general pool, the first time a company is opened
// with none; a table emptied later stays empty (not committed here).
void checkAndInsertDefaultMileageRatesForDocument(TFCompanyFileDoc& doc, store::TFCoreDataAccess& connection);
// A new company ships under its own name, and to and from its address where none is set yet: the file was
// made, and its first open's repair ran, before the company had them. Written through the preferences' own
// connection, whose object a later write of theirs (the report preferences' sheet) saves again; false when
// the write failed.
bool StoreNewCompanyShipping(const QString& companyName, const QString& address);
// The keyring service of the merchant service's connection ticket.
inline constexpr char kMerchantServiceTicketService[] = "Tallyfold Merchant Services Connection Ticket";
// The merchant service of the open company stays on only while the keyring holds a connection ticket (one
// alert, then off); off, it comes on when the keyring holds this company's ticket. Not committed here.
void checkMerchantServiceTicket(store::TFCoreDataAccess& connection);

// ---- Version history of the file
// Records one use of the file by a version; false when it could not be committed.
bool AddToVersionHistory(store::TFCoreDataAccess& connection, const QString& version,
                         const QString& explanation = QString());
void ClearVersionHistory(store::TFCoreDataAccess& connection);
// The short product name of the version that used the file before: empty with fewer than two entries.
QString GetPreviousVersionAsProductName(store::TFCoreDataAccess& connection);
// The text as a pattern of the store's LIKE that matches only itself.
QString LikePatternForLiteral(const QString& text);
