/*
 * Carries the preferences window's logic, from pane navigation and button search to the conversion
 * between stored values and what the panes show. While a PrefsEditSession lives, a change of an
 * observed key in the live Prefs object comes in through its observer, becomes an undo step and is
 * passed on to the changed callback; close() ends this, writes the company groups and posts the
 * notice. Settings kept outside that object go to the company's preferences entity or the item and
 * name lists, each write in its own transaction and without an undo step here. The two hook
 * functions hand out shared structures that other areas fill in.
 */
#include "setup/PrefsWindowModel.h"

#include "app/base/UndoManager.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "platform/PropertyList.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "users/UserRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <array>
#include <cmath>

namespace setup {

// ---- History

void PrefsHistory::choose(int pane) {
    // With pane 0 shown, choosing 3 and then 5 leaves 0 and 3 in the back list; goBack() then
    // shows 3 and puts 5 in the forward list.
    m_back.append(m_shown);
    m_shown = pane;
}

bool PrefsHistory::goBack() {
    if (m_back.isEmpty())
        return false;
    m_forward.append(m_shown);
    m_shown = m_back.takeLast();
    return true;
}

// Mirrors goBack(): the shown pane moves to the other list before it is replaced, so no visited
// pane is lost in either direction.
bool PrefsHistory::goForward() {
    if (m_forward.isEmpty())
        return false;
    m_back.append(m_shown);
    m_shown = m_forward.takeLast();
    return true;
}

// ---- Search

QString CapitalizeWords(const QString& text) {
    // Only white space starts a new word, and the first character after it uses up the start even
    // if it has no upper case: "SALES tax" becomes "Sales Tax", but "(vat)" stays as it is.
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

PrefsSearchResult SearchPrefButtons(const QString& text, const std::vector<PrefsSearchButton>& buttons,
                                    const QVariantMap& searchTerms) {
    PrefsSearchResult result;
    // Titles and the typed text go through the same capitalisation, so "tax" finds "Sales Tax" at
    // the start of a word, while "ax" turns into "Ax" and is not found in it. The search terms are
    // compared in upper case instead and match anywhere in a word.
    const QString needle = CapitalizeWords(text);
    const QString upperNeedle = text.toUpper();
    if (needle.isEmpty())
        return result;
    for (const PrefsSearchButton& button : buttons) {
        const QString title = CapitalizeWords(button.title);
        if (title.contains(needle)) {
            result.highlighted.append(button.pane);
            // A title hit ends the work on this button, so its search terms stay out of the menu.
            continue;
        }
        bool termFound = false;
        // The dictionary is looked up by the capitalised title, so its keys must be written that
        // way; a title without an entry gives an empty list.
        for (const QVariant& term : searchTerms.value(title).toList()) {
            const QString written = term.toString();
            if (!written.toUpper().contains(upperNeedle))
                continue;
            result.menuTerms.append({written, button.pane});
            termFound = true;
        }
        // Several matching terms each get a menu entry, but the button is highlighted once.
        if (termFound)
            result.highlighted.append(button.pane);
    }
    return result;
}

QVariantMap LoadBundleDictionary(const QString& fileName) {
    QFile file(QStringLiteral(":/bundle/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Content that is not a dictionary turns into an empty map here, the same result as a file
    // that cannot be opened.
    return ReadAnyPropertyList(file.readAll()).toMap();
}

// ---- Observed keys

const QStringList& PrefsObservedKeys() {
    // Of the keys the window observes, the ones the preference object holds; the store-backed defaults of
    // the checks pane are written through the store and have no undo.
    static const QStringList keys = [] {
        static const char* const wanted[] = {"requireAccnts",
                                             "useANumbers",
                                             "showLowestSub",
                                             "useClasses",
                                             "invType",
                                             "autoApply",
                                             "warnDupInv",
                                             "fullVoucher",
                                             "printedCheckDate",
                                             "startPayee",
                                             "warnDupCheck",
                                             "ageFromTxDate",
                                             "cashBasis",
                                             "salesTaxEnabled",
                                             "taxCollected",
                                             "creditIsRefund",
                                             "invoiceToPrint",
                                             "checkToPrint",
                                             "cashSaleToPrint",
                                             "creditMemoToPrint",
                                             "purchaseOrderToPrint",
                                             "trackReimbAccnts",
                                             "customizeOnStart",
                                             "warnDupBill",
                                             "billCheckToPrint",
                                             "vatEnabled",
                                             "auditEnabled",
                                             "reconRptType",
                                             "printFinChrg",
                                             "finChrgAgeFromTx",
                                             "sortEmpByLastName",
                                             "assessFConFC",
                                             "warnDupPO",
                                             "printTaxIndicator",
                                             "tf1099Enabled",
                                             "inventory",
                                             "warnZeroQOH",
                                             "stmtForCustomers",
                                             "stmtPrintOne",
                                             "billDueDateDelay",
                                             "auditTimeStamp",
                                             "defaultFOB",
                                             "defaultShipMeth",
                                             "defaultMarkup",
                                             "percentageRate",
                                             "minFinChrg",
                                             "gracePeriod",
                                             "finChrgAccnt",
                                             "finChrgDocNum",
                                             "taxAppMeth",
                                             "companyName",
                                             "empID",
                                             "fiscalBegin",
                                             "defaultRegEntryDateChoice",
                                             "companyType",
                                             "remindOnStart",
                                             "remindDispUF",
                                             "remindDispBills",
                                             "remindDispChecks",
                                             "remindDispMemTx",
                                             "rptFullMonth",
                                             "saveDesktop",
                                             "crIsTab",
                                             "warnOnDel",
                                             "warnOnEdit",
                                             "showDropBtn",
                                             "autoDecimal",
                                             "autoRecall",
                                             "graphIn2D",
                                             "graphPrnClr",
                                             "graphPatScr",
                                             "remindDispInvoice",
                                             "remindDispCashSale",
                                             "remindDispReorder",
                                             "warnOnZeroQty",
                                             "remindDispInvoiceDue",
                                             "autoDiscount",
                                             "remindDispPOs",
                                             "remindDispPaychecks",
                                             "timeFormat",
                                             "timeUnit",
                                             "remindDispToDo",
                                             "remindBillDays",
                                             "remindCheckDays",
                                             "remindMemTxDays",
                                             "remindInvoiceDays",
                                             "remindCashSaleDays",
                                             "autoBackupFreq",
                                             "remindInvoiceDueDays",
                                             "remindPODays",
                                             "remindPaycheckDays",
                                             "finChrgTitle",
                                             "taxBegin",
                                             "incomeTaxForm",
                                             "country",
                                             "coType",
                                             "legalName",
                                             "rptAccntShow",
                                             "autoBackupOnClose",
                                             "autoBackupEveryNTimes",
                                             "autoBackupSaveNFiles",
                                             "autoBackupPath",
                                             "remindBackupOnClose",
                                             "showAddressDetails",
                                             "autoCalculatePayments",
                                             "printDepositSlip",
                                             "isEstimatingActive",
                                             "isTimeTrackingActive",
                                             "warnDupEstimate",
                                             "firstDayOfWorkWeek",
                                             "defaultTimeSheetType",
                                             "payrollSetting",
                                             "isProgressInvoiceActive",
                                             "doNotPrintZero",
                                             "defaultDepositAccnt"};
        const QSet<QString> held(Prefs::keys().begin(), Prefs::keys().end());
        QStringList out;
        // A key becomes undoable only if it stands in the table above and in Prefs::keys(); a name
        // missing from the latter is dropped silently. The list is built on the first call and
        // keeps the table's order.
        for (const char* key : wanted)
            if (held.contains(QLatin1String(key)))
                out.append(QLatin1String(key));
        return out;
    }();
    return keys;
}

bool MarkPaneChosen(int pane, PrefsCompanyConnection* connection) {
    if (!connection)
        return false;
    QStringList flags;
    if (pane == prefpane::kCompanyInfo)
        flags = {QStringLiteral("firstFiscalMonthWasSet"), QStringLiteral("firstTaxMonthWasSet")};
    else if (pane == prefpane::kReports)
        flags = {QStringLiteral("reportsBasisWasSet")};
    else if (pane == prefpane::kSalesTax)
        flags = {QStringLiteral("salesTaxWasSet")};
    // Most panes have no flag to set; for them success is reported without opening a transaction.
    if (flags.isEmpty())
        return true;
    connection->beginTransaction();
    connection->ensurePreferences();
    for (const QString& flag : flags)
        connection->setPreferencesValue(flag, 1);
    return connection->endTransaction(true);
}

// ---- The session

PrefsEditSession::PrefsEditSession(Prefs& live, UndoManager& undo, QVariantMap undoTitles)
    : m_live(live), m_undo(undo), m_undoTitles(std::move(undoTitles)),
      m_snapshot(std::make_shared<Prefs>(live)) {
    // The values are collected before the observer is added, because observed() ignores keys that
    // are not in this map and needs the old value for the undo step.
    for (const QString& key : PrefsObservedKeys())
        m_values.insert(key, live.value(key));
    m_token = m_live.addObserver([this](const Prefs&, QStringView key) { observed(key.toString()); });
}

// Both the observer and the undo steps hold a bare pointer to this session, so they have to be
// gone before it is. After close() this runs again without effect on the observer, since the token
// is already 0.
PrefsEditSession::~PrefsEditSession() {
    stopObserving();
    m_undo.removeAllActionsWithTarget(this);
}

void PrefsEditSession::stopObserving() {
    if (m_token)
        m_live.removeObserver(m_token);
    m_token = 0;
}

// Makes a new copy instead of assigning into the old one, so whoever still holds the earlier
// snapshot keeps its values. The last seen values need no refresh, as observed() keeps them
// current.
void PrefsEditSession::retakeSnapshot() {
    m_snapshot = std::make_shared<Prefs>(m_live);
}

// A key without a title in the dictionary is shown under its own name, so an undo step never has
// an empty title.
QString PrefsEditSession::undoTitleForSetting(const QString& key) const {
    const QString title = m_undoTitles.value(key).toString();
    return title.isEmpty() ? key : title;
}

// Works out the old value from the map, since the notification brings only the key. If companyName
// goes from "A" to "B", the map still says "A"; it is set to "B" and the undo step gets "A". When
// the undo's setValue() notifies the observer, the same path runs with the roles exchanged and
// registers the opposite step.
void PrefsEditSession::observed(const QString& key) {
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return;
    const QVariant now = m_live.value(key);
    const QVariant before = *it;
    // A notification that leaves the value as it was must not produce an empty undo step.
    if (before == now)
        return;
    *it = now;
    // The step captures its own copy of the old value, because the map entry has already been
    // overwritten.
    m_undo.registerUndo(this, [this, key, before] { m_live.setValue(key, before); });
    m_undo.setActionName(undoTitleForSetting(key));
    // The company name is announced at once and not only with the closing notice.
    if (key == u"companyName")
        NotifyAll(true, NOTIFY_COMPANYNAME_CHANGED);
    if (changed)
        changed(key);
}

bool PrefsEditSession::close() {
    if (m_closed)
        return true;
    // Set before anything else, so that a further call, even one made while the notice is being
    // handled, returns true without writing or posting again.
    m_closed = true;
    m_undo.removeAllActionsWithTarget(this);
    // Observing ends before the write and the notice, so changes made to the live object during
    // either add no undo step to a session that is closing.
    stopObserving();
    const bool written = PrefsWriteAll(kPrefReadCompany);
    NotifyAll(true, NOTIFY_PREFSCHANGED, {}, NoticeValue::holding(m_snapshot),
              NoticeValue::holding(PrefSharedPref()));
    return written;
}

// ---- Conversions

QString MarkupText(const TFBalType& markup) {
    // The amount reads as a fraction, so 0.25 is shown as "25.00"; a value that is not a number is
    // shown as "0.00".
    const double value = Bal2Double(markup.bal());
    return QString::asprintf("%3.2f", std::isnan(value) ? 0.0 : value * 100.0);
}

// The number must be the whole text with a point as decimal separator: " 25 " is taken, while
// "25%" and an empty text give none. Negative numbers are accepted, unlike in
// FinanceChargeRateFromNumber().
std::optional<TFBalType> MarkupFromText(const QString& text, const TFBalType& previous) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    BalType bal = Double2Bal(number, previous.kind(), false);
    if (bal.IsError())
        return std::nullopt;
    // The typed number goes in undivided, 25 for 25 %, and the mark is what makes it a percentage.
    bal.SetPercent(true);
    return TFBalType(bal);
}

namespace {
// The position in this table is the pop-up's index, so the order must match the pop-up's entries
// and the last one must stay at kPaneTaxFormOther.
constexpr std::array<int16_t, 8> kPaneTaxForms = {1000, 1255, 1613, 2000, 2500, 2800, 3, 9990};
}

int PaneTaxFormIndex(int16_t code) {
    for (size_t i = 0; i < kPaneTaxForms.size(); ++i)
        if (kPaneTaxForms[i] == code)
            return int(i);
    // A code outside the table is shown as the last entry; storing that entry again gives 9990 and
    // not the earlier code.
    return kPaneTaxFormOther;
}

// An index outside the table, such as -1, gives 3, the code at index 6.
int16_t PaneTaxFormCode(int index) {
    return index >= 0 && index < int(kPaneTaxForms.size()) ? kPaneTaxForms[size_t(index)] : int16_t(3);
}

QString PaneAddressText(const Prefs& prefs) {
    QString text;
    for (int line = 0; line < Prefs::kAddrLineCount; ++line) {
        const QString value = prefs.addrLine(line);
        // An empty line adds neither text nor a line feed, so "A", "", "C" come out as two rows
        // and not three.
        if (value.isEmpty())
            continue;
        if (line != 0)
            text += QLatin1Char('\n');
        text += value;
    }
    return text;
}

int TaxPayableIndex(uint8_t taxCollected) {
    switch (taxCollected) {
    case 1:
        return 1;
    case 0:
        return 2;
    // Covers the regular value 2 as well as unexpected ones, so the pop-up always has an entry to
    // select.
    default:
        return 0;
    }
}

// Inverse of TaxPayableIndex() for 0 to 2; another index, such as -1, gives no value instead of a
// default that would overwrite the setting.
std::optional<uint8_t> TaxCollectedForIndex(int index) {
    switch (index) {
    case 0:
        return uint8_t(2);
    case 1:
        return uint8_t(1);
    case 2:
        return uint8_t(0);
    default:
        return std::nullopt;
    }
}

// Settings 1 and 2 both select entry 0 and setting 3 selects entry 1. A stored 1 therefore does
// not survive the way back through PayrollSettingForMenuIndex(), which gives 2; only the button's
// title tells the two apart.
int PayrollMenuIndex(int32_t payrollSetting) {
    return payrollSetting == 1 ? 0 : int(payrollSetting) - 2;
}

int32_t PayrollSettingForMenuIndex(int index) {
    return index == 1 ? 3 : 2;
}

QString PayrollButtonTitle(int32_t payrollSetting) {
    switch (payrollSetting) {
    case 2:
        return AppServices::localizedString(QStringLiteral("Edit Account"));
    case 3:
        return AppServices::localizedString(QStringLiteral("Launch"));
    default:
        return AppServices::localizedString(QStringLiteral("Get Started"));
    }
}

bool ResetMissingBackupFolder(Prefs& prefs, const QString& proposal) {
    const QUrl folder = prefs.autoBackupURL();
    // A URL that does not name a local file counts as missing, and so does a path to something
    // other than a folder. An existing folder is kept whatever is proposed.
    if ((folder.isLocalFile() && QFileInfo(folder.toLocalFile()).isDir()) || proposal.isEmpty())
        return false;
    prefs.setAutoBackupURL(QUrl::fromLocalFile(proposal));
    return true;
}

const std::vector<DefaultAccountRow>& DefaultAccountRows() {
    // The deposit row also offers account types 1 and 2, although DepositAccountRefusal() turns
    // down type 1 once it is chosen. The vector is built once, so references to it stay valid.
    static const std::vector<DefaultAccountRow> rows = {
        {"writeChecks", "useDefaultCheckingAccnt", "defaultCheckingAccnt", {0}},
        {"payBills", "useDefaultPayBillAccnt", "defaultPayBillAccnt", {0}},
        {"salesTax", "useDefaultSalesTaxAccnt", "defaultSalesTaxAccnt", {0}},
        {"makeDeposits", "useDefaultDepositAccnt", "defaultDepositAccnt", {0, 1, 2}},
    };
    return rows;
}

// The account type is tested first, so an account of type 1 gets warning 60 whatever its special
// kind is.
int DepositAccountRefusal(int16_t accountType, uint8_t special) {
    constexpr int16_t kReceivable = 1;
    constexpr uint8_t kUndepositedFunds = 5;
    if (accountType == kReceivable)
        return 60;
    if (special == kUndepositedFunds)
        return 166;
    return 0;
}

// An invalid QVariant is passed through as the value; WriteCompanyLogo() uses this to clear its
// attribute.
bool WriteCompanyPreference(PrefsCompanyConnection* connection, const QString& attribute,
                            const QVariant& value) {
    if (!connection)
        return false;
    connection->beginTransaction();
    connection->ensurePreferences();
    connection->setPreferencesValue(attribute, value);
    return connection->endTransaction(true);
}

// Turns the stored fraction into the number shown: 0.18 gives 18, and a value that is not a number
// gives 0.
double FinanceChargeRatePercent(const TFBalType& rate) {
    const double value = Bal2Double(rate.bal());
    return std::isnan(value) ? 0.0 : value * 100.0;
}

std::optional<TFBalType> FinanceChargeRateFromNumber(double percent) {
    if (!std::isfinite(percent) || percent < 0)
        return std::nullopt;
    // The kind is fixed to a quantity here, whereas MarkupFromText() takes over the kind of the
    // previous amount.
    BalType bal = Double2Bal(percent, kBalQty, false);
    if (bal.IsError())
        return std::nullopt;
    bal.SetPercent(true);
    return TFBalType(bal);
}

QString MinimumChargeText(const TFBalType& charge) {
    const double value = Bal2Double(charge.bal());
    return QString::number(std::isnan(value) ? 0.0 : value, 'f', 2);
}

std::optional<TFBalType> MinimumChargeFromText(const QString& text) {
    QString plain = text.trimmed();
    // Dollar signs and commas are removed wherever they stand, so "$1,234.50" is read as 1234.50.
    plain.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.isEmpty() ? 0.0 : plain.toDouble(&ok);
    if ((!ok && !plain.isEmpty()) || !std::isfinite(value) || value < 0 || value >= 1e9)
        return std::nullopt;
    // Rounds to whole cents before splitting: 19.99 * 100 lies just under 1999 in binary, and
    // cutting it off would lose a cent. Here it gives 19 and 99. The limit of 1e9 above keeps the
    // whole part within 32 bits.
    const auto cents = uint64_t(std::llround(value * 100));
    return TFBalType(uint32_t(cents / 100), uint8_t(cents % 100));
}

// Carries the finance-charge account and rate over to the item list, so it has to run after both
// are set in prefs. Having no list or no open store counts as success, and the error text is
// filled only when a write fails.
bool WriteFinanceChargeItem(const Prefs& prefs, QString* error) {
    constexpr int16_t kFinanceChargeItem = 5;
    ItemsEdList* list = gpItemList();
    EdListDocumentStore* store = EdListCurrentStore();
    if (!list || !store)
        return true;
    for (int32_t rec = 1; rec < list->GetElementsSize(); ++rec) {
        const auto* item = dynamic_cast<const Item*>(list->PeekElement(int16_t(rec)));
        if (!item || item->deleted || item->special != kFinanceChargeItem)
            continue;
        // The list's element is left untouched; a copy is changed and handed to the write. The
        // price gets a new object because the copy still shares the old one with the element.
        Item changed = *item;
        changed.postAccnt = prefs.finChrgAccnt();
        changed.salesPrice = std::make_shared<const TFBalType>(prefs.percentageRate());
        std::unique_ptr<EdListConnection> connection = store->newEditConnection();
        connection->beginTransaction();
        const bool written = EdListWriteElement(connection.get(), list, 0, rec, changed) > 0;
        // endTransaction() is called first in the condition, so the transaction is closed after a
        // failed write too, with false as its outcome.
        if (!connection->endTransaction(written) || !written) {
            if (error)
                *error = QStringLiteral("The finance charge item could not be saved.");
            return false;
        }
        // Stops after the first matching item; further items of this kind would stay unchanged.
        return true;
    }
    return true;
}

std::vector<SoundChoice> SoundChoices(const QString& kind, const QString& builtInFolder,
                                      const QString& userSounds) {
    std::vector<SoundChoice> out;
    const QDir builtIn(QDir(builtInFolder).filePath(kind));
    // Built-in sounds come first in the result, and SoundChoiceIndex() relies on this when it
    // looks at the front entry. Their titles drop the last extension, while the user's sounds keep
    // the full file name.
    for (const QFileInfo& f : builtIn.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        out.push_back({f.completeBaseName().trimmed(), kind + QLatin1Char('/') + f.fileName(), false});
    if (userSounds.isEmpty())
        return out;
    const QDir user(userSounds);
    const QStringList playable = {QStringLiteral("*.wav"), QStringLiteral("*.aiff"),
                                  QStringLiteral("*.aif"), QStringLiteral("*.mp3"),
                                  QStringLiteral("*.ogg"), QStringLiteral("*.flac")};
    int count = 0;
    for (const QFileInfo& f :
         user.entryInfoList(playable, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        // At most 1000 of the user's sounds are listed, the first ones by name.
        if (++count > 1000)
            break;
        out.push_back({f.fileName(), user.dirName() + QLatin1Char('/') + f.fileName(), true});
    }
    return out;
}

// Tries the stored value, then the registered default, then the first built-in sound. With
// "BT_TINY/a.wav" and "BT_TINY/b.wav" on offer, a stored "BT_TINY/gone.wav" and a registered
// "BT_TINY/b.wav", the result is 1 and adopt is true.
int SoundChoiceIndex(const std::vector<SoundChoice>& choices, const QString& stored,
                     const QString& registered, bool* adopt) {
    if (adopt)
        *adopt = false;
    const auto find = [&](const QString& value) {
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].value == value)
                return int(i);
        return -1;
    };
    if (const int found = find(stored); found >= 0)
        return found;
    // Has to come before the fallback, or a deliberate choice of no sound would be replaced by the
    // registered default.
    if (stored == QLatin1String(kNoSound))
        return -1;
    if (const int fallback = find(registered); fallback >= 0) {
        if (adopt)
            *adopt = true;
        return fallback;
    }
    // A user sound at the front means there are no built-in ones, so nothing is selected. The
    // adopt flag stays false here, even when index 0 is returned.
    return choices.empty() || choices.front().userSound ? -1 : 0;
}

// One instance for the whole program, created on first use and filled through the returned
// reference. Callers must test a member before calling it, as an empty std::function throws.
PrefsPaneServices& PrefsPaneServicesHooks() {
    static PrefsPaneServices hooks;
    return hooks;
}

namespace {

// Writes every entry of the list that `select` picks with its taxable flag set to `on`; false at the
// first write that fails.
template <class Rec, class List, class Select>
bool setTaxable(EdListConnection* connection, List* list, bool on, Select select) {
    for (int32_t rec = 1; rec < list->GetElementsSize(); ++rec) {
        const auto* element = list->PeekElement(int16_t(rec));
        const auto* entry = dynamic_cast<const Rec*>(element);
        // Entries that already have the wanted flag are skipped, so only real changes are written.
        if (!entry || entry->deleted || !select(*entry) || entry->taxable == on)
            continue;
        Rec changed = *entry;
        changed.taxable = on;
        if (EdListWriteElement(connection, list, 0, rec, changed) < 1)
            return false;
    }
    return true;
}

} // namespace

// The two flags are the values to set and do not choose which group is touched: true and false
// make the customers taxable and the parts not taxable.
bool UpdateExistingTaxable(bool customers, bool parts, QString* error) {
    EdListDocumentStore* store = EdListCurrentStore();
    if (!store) {
        if (error)
            *error = QStringLiteral("No company is open.");
        return false;
    }
    std::unique_ptr<EdListConnection> connection = store->newEditConnection();
    connection->beginTransaction();
    bool ok = setTaxable<Name>(connection.get(), gpNameList(), customers,
                               [](const Name& n) { return n.type == 0; });
    // The items are tried only if the names went through; a failure in either passes false to
    // endTransaction() for both.
    ok = ok && setTaxable<Item>(connection.get(), gpItemList(), parts, [](const Item& i) {
             return i.type == kItemInventoryPart || i.type == kItemNonInventoryPart;
         });
    if (!connection->endTransaction(ok) || !ok) {
        if (error)
            *error = QStringLiteral("The customers and items could not be updated.");
        return false;
    }
    return true;
}

QImage ReadCompanyLogo(PrefsCompanyConnection* connection) {
    if (!connection)
        return QImage();
    connection->ensurePreferences();
    const QByteArray png = connection->preferencesValue(QStringLiteral("companyLogoData")).toByteArray();
    // Missing data and bytes that cannot be decoded both give a null image, so callers need only
    // one test.
    return png.isEmpty() ? QImage() : QImage::fromData(png);
}

bool WriteCompanyLogo(PrefsCompanyConnection* connection, const QImage& image) {
    const QByteArray png = image.isNull() ? QByteArray() : RecordEntity::PngBytes(image);
    // An image that yields no bytes is treated like a null one and clears the attribute. A null
    // connection is handled by the called function, which returns false.
    return WriteCompanyPreference(connection, QStringLiteral("companyLogoData"),
                                  png.isEmpty() ? QVariant() : QVariant(png));
}

QStringList PaneRoleTypes(int pane) {
    using namespace prefpane;
    switch (pane) {
    case kCompanyInfo:
    case kAccounting:
    case kReports:
    case kBackups:
    case kContactSync:
        return {kAdminRoleType, kSensitiveAccountingRoleType};
    case kChecks:
        return {kAdminRoleType, kCheckingAndCCRoleType, kAPRoleType};
    case kSales:
    case kSalesTax:
    case kFinanceCharge:
    case kEstimates:
    case kProgressInvoicing:
    case kJobs:
        return {kAdminRoleType, kARUserRoleType};
    case k1099:
    case kPurchaseForms:
        return {kAdminRoleType, kAPRoleType, kInventoryRoleType};
    case kTime:
        return {kAdminRoleType, kTimeTrackingRoleType, kPayrollRoleType};
    case kUsers:
    case kPasswords:
    case kMerchant:
        return {kAdminRoleType};
    // Reached by the overview, general, reminders and sounds panes and by unknown numbers. An
    // empty list means no restriction, so a new pane that needs protection must get a case above.
    default:
        return {};
    }
}

// Shared and filled in the same way as PrefsPaneServicesHooks(), including the test for an unset
// member before a call.
UsersPaneRequests& UsersPaneRequestHooks() {
    static UsersPaneRequests hooks;
    return hooks;
}

} // namespace setup
