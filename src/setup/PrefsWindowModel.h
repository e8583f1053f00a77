#pragma once

// What the preferences window does without its widgets: the pane numbers, the back and forward history,
// the search of the overview's buttons, the undo steps of preference changes and the closing sequence
// (write the company groups, post one NOTIFY_PREFSCHANGED), and the conversions the panes show.

#include "core/values/BalValue.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Prefs;
class PrefsCompanyConnection;
class UndoManager;

namespace setup {

// Pane numbers: callers elsewhere open the window on these.
namespace prefpane {
inline constexpr int kOverview = 0;
inline constexpr int kCompanyInfo = 1;
inline constexpr int kGeneral = 2;
inline constexpr int kAccounting = 3;
inline constexpr int kChecks = 4;
inline constexpr int kReports = 5;
inline constexpr int kTime = 6;
inline constexpr int kSales = 7;
inline constexpr int kSalesTax = 8;
inline constexpr int k1099 = 9;
inline constexpr int kContactSync = 10;
inline constexpr int kEstimates = 11;
inline constexpr int kUsers = 12;
inline constexpr int kPasswords = 13;
inline constexpr int kProgressInvoicing = 14;
inline constexpr int kReminders = 15;
inline constexpr int kJobs = 16;
inline constexpr int kPurchaseForms = 17;
inline constexpr int kFinanceCharge = 18;
inline constexpr int kSounds = 19;
inline constexpr int kMerchant = 20;
inline constexpr int kBackups = 21;
inline constexpr int kCount = 22;
} // namespace prefpane

// The panes visited: choosing a pane puts the shown one on the back history and keeps the forward one.
class PrefsHistory {
public:
    int shown() const { return m_shown; }
    void choose(int pane);
    // Shows a pane without a history entry (a search result, the search field leaving a pane).
    void show(int pane) { m_shown = pane; }
    // False when there is nowhere to go.
    bool goBack();
    bool goForward();
    bool hasPrevious() const { return !m_back.isEmpty(); }
    bool hasNext() const { return !m_forward.isEmpty(); }
    const QList<int>& back() const { return m_back; }
    const QList<int>& forward() const { return m_forward; }

private:
    int m_shown = prefpane::kOverview;
    QList<int> m_back;
    QList<int> m_forward;
};

// Each word with its first letter in upper case and the rest in lower case.
QString CapitalizeWords(const QString& text);

struct PrefsSearchButton {
    int pane = 0;
    QString title;
};
struct PrefsSearchResult {
    QList<int> highlighted;                   // panes whose buttons light up, in the buttons' order
    QList<std::pair<QString, int>> menuTerms; // search terms of the menu and their panes
};
// The buttons whose title holds the text (capitalised word by word), and those whose search terms hold it
// (without regard to case), whose terms go to the menu.
PrefsSearchResult SearchPrefButtons(const QString& text, const std::vector<PrefsSearchButton>& buttons,
                                    const QVariantMap& searchTerms);

// A property list of the program's bundle as a dictionary; empty when it is missing or not one.
QVariantMap LoadBundleDictionary(const QString& fileName);

// The preference keys whose changes are undoable steps of the window.
const QStringList& PrefsObservedKeys();

// Marks in the store what the user has seen by choosing the pane (company information: the two months;
// reports: the basis; sales tax). False when a value could not be stored.
bool MarkPaneChosen(int pane, PrefsCompanyConnection* connection);

// One editing session of the window over the live object: an undo step per change of an observed key, the
// snapshot the closing notice compares with, and the closing.
class PrefsEditSession {
public:
    PrefsEditSession(Prefs& live, UndoManager& undo, QVariantMap undoTitles);
    ~PrefsEditSession();
    PrefsEditSession(const PrefsEditSession&) = delete;
    PrefsEditSession& operator=(const PrefsEditSession&) = delete;

    // The window opened again: changes so far are no longer changes for the notice.
    void retakeSnapshot();
    const Prefs& snapshot() const { return *m_snapshot; }
    QString undoTitleForSetting(const QString& key) const;
    // Told after each observed change has its undo step.
    std::function<void(const QString& key)> changed;

    // Stops observing, drops the undo steps, writes the company groups and posts NOTIFY_PREFSCHANGED once
    // with the snapshot and the live object. False when the write failed (the notice is posted anyway).
    bool close();
    bool isClosed() const { return m_closed; }

private:
    void observed(const QString& key);
    void stopObserving();

    Prefs& m_live;
    UndoManager& m_undo;
    QVariantMap m_undoTitles;
    std::shared_ptr<Prefs> m_snapshot;
    QVariantMap m_values; // the observed keys' values as last seen
    int m_token = 0;
    bool m_closed = false;
};

// ---- Conversions of the panes

// The default markup as the sales pane shows it ("25.00" for 25 %).
QString MarkupText(const TFBalType& markup);
// The typed percentage as an amount of the previous markup's kind, marked as a percentage; none when the
// text is not a number.
std::optional<TFBalType> MarkupFromText(const QString& text, const TFBalType& previous);

// The income-tax form pop-up of the company pane: 8 entries, 7 the "other" form.
inline constexpr int kPaneTaxFormOther = 7;
int PaneTaxFormIndex(int16_t code);
int16_t PaneTaxFormCode(int index);

// The address lines joined by line feeds (line 0 without one before it; empty lines left out).
QString PaneAddressText(const Prefs& prefs);

// When sales tax is owed: pop-up 0 ↔ 2, 1 ↔ 1, 2 ↔ 0.
int TaxPayableIndex(uint8_t taxCollected);
std::optional<uint8_t> TaxCollectedForIndex(int index);

// The payroll-service choice: the pop-up's index for the stored setting (setting 1 reads as 0), the
// setting an index stores (1 gives 3, any other 2), and the title of the button beside it.
int PayrollMenuIndex(int32_t payrollSetting);
int32_t PayrollSettingForMenuIndex(int index);
QString PayrollButtonTitle(int32_t payrollSetting);

// The automatic backup folder, set to the proposed one when the stored one cannot be found (gone, never set
// or unreadable). True when it was set; an empty proposal sets nothing.
bool ResetMissingBackupFolder(Prefs& prefs, const QString& proposal);

// The checks pane's rows: the use-default flag and default account of four transaction windows, kept in
// the company preferences entity (not in the preference object).
struct DefaultAccountRow {
    const char* box;      // the check box's name
    const char* flag;     // the entity's use-default attribute
    const char* account;  // the entity's default-account attribute
    QList<int16_t> types; // the account types offered
};
const std::vector<DefaultAccountRow>& DefaultAccountRows();
// The warning (group 2000) that refuses an account as default deposit account; 0 when it is taken.
int DepositAccountRefusal(int16_t accountType, uint8_t special);
// Stores one attribute of the entity in a transaction of its own; false when it was not stored.
bool WriteCompanyPreference(PrefsCompanyConnection* connection, const QString& attribute,
                            const QVariant& value);

// The finance-charge pane's rate: the annual rate in percent, and the amount stored for a typed number (a
// quantity marked as a percentage).
double FinanceChargeRatePercent(const TFBalType& rate);
std::optional<TFBalType> FinanceChargeRateFromNumber(double percent);
// The minimum finance charge as the pane shows it ("2.50"), and the money amount of a typed text; none for
// a text that is not an amount of zero or more.
QString MinimumChargeText(const TFBalType& charge);
std::optional<TFBalType> MinimumChargeFromText(const QString& text);
// Writes the finance-charge item (the item of special kind 5) with the finance-charge account as posting
// account and the rate as sales price. True when there is no such item or it was written.
bool WriteFinanceChargeItem(const Prefs& prefs, QString* error);

// The sounds pane: the four kinds, and the choices of one kind (built-in sounds of the kind's folder, then
// the user's own sounds), each with the value stored for it ("BT_KIND/file.wav", "Sounds/file.wav").
inline constexpr const char* kSoundKinds[] = {"BT_RECORD", "BT_TINY", "BT_DELETE", "BT_ANNOUNCE"};
inline constexpr const char* kNoSound = "BT_NONE";
struct SoundChoice {
    QString title;
    QString value;
    bool userSound = false;
};
std::vector<SoundChoice> SoundChoices(const QString& kind, const QString& builtInFolder,
                                      const QString& userSounds);
// The choice to select for the stored value: its index, or the registered default's, or the first built-in
// one; -1 for no sound. `adopt` tells that the registered default is to be stored (a stale choice).
int SoundChoiceIndex(const std::vector<SoundChoice>& choices, const QString& stored,
                     const QString& registered, bool* adopt);

// What the panes ask of areas that fill them in later: the accounts' tax lines set up for a new income-tax
// form, and classes turned off in every custom form style. Unset, they do nothing and answer true.
struct PrefsPaneServices {
    std::function<bool(int16_t form)> setUpIncomeTaxForm;
    std::function<bool()> turnOffClassesInStyles;
};
PrefsPaneServices& PrefsPaneServicesHooks();

// The company logo of the company preferences entity (stored as PNG bytes); an image that is null removes it.
// False when it was not stored.
QImage ReadCompanyLogo(PrefsCompanyConnection* connection);
bool WriteCompanyLogo(PrefsCompanyConnection* connection, const QImage& image);

// The role types whose users may open a pane (the administrator's among them); empty: every user.
QStringList PaneRoleTypes(int pane);

// What the users pane asks 0.2 s after it shows: to edit the administrator's password (sub-pane 1), and,
// in a company without users, to add the first one. The users area fills them; unset, they do nothing.
struct UsersPaneRequests {
    std::function<void()> editForAdminPassword;
    std::function<void()> addUser;
};
UsersPaneRequests& UsersPaneRequestHooks();
inline constexpr int kUsersPaneRequestDelayMs = 200;

// Makes every customer, and every inventory and non-inventory part, taxable or not, in one transaction of
// a new edit connection; deleted entries are left alone. False (error filled) when nothing was written.
bool UpdateExistingTaxable(bool customers, bool parts, QString* error);

} // namespace setup
