/*
 * Decides whether the report settings still need confirming, runs the sheet that asks for them and
 * stores the answer in the company file. The check functions lead to openSheet, which remembers
 * the window and, if there is one, the report; the sheet then reads and changes the preferences
 * through the index, basis and company-type methods. savePrefs and saveTaxPrefs go through
 * markAndWrite and close the sheet only after a successful write, while cancelPrefs and sheetGone
 * just end the session. The remembered report is a plain pointer, so savePrefs checks it against
 * its window before using it.
 */
#include "reports/engine/PrefsChecker.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

namespace {

const QString kFiscalFlag = QStringLiteral("firstFiscalMonthWasSet");
const QString kTaxFlag = QStringLiteral("firstTaxMonthWasSet");
const QString kBasisFlag = QStringLiteral("reportsBasisWasSet");
const QString kSalesTaxFlag = QStringLiteral("salesTaxWasSet");

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

PrefsChecker& PrefsChecker::sharedChecker() {
    static PrefsChecker* checker = new PrefsChecker; // lives as long as the process
    return *checker;
}

bool PrefsChecker::crucialPrefsAreSet() const {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (!connection)
        return true;
    // One unset flag is enough to ask again; a flag counts as unset when its stored value converts
    // to 0.
    for (const QString& flag : {kFiscalFlag, kTaxFlag, kBasisFlag})
        if (connection->preferencesValue(flag).toInt() == 0)
            return false;
    return true;
}

bool PrefsChecker::checkReportsPrefsForReport(ReportDefType* report) {
    const bool set = crucialPrefsAreSet();
    if (m_sheetIsOpen || set || !report || !report->window)
        return set;
    m_report = report;
    openSheet(report->window);
    return false;
}

void PrefsChecker::checkReportsPrefs(TFWindowRef window) {
    if (m_sheetIsOpen || !window || crucialPrefsAreSet())
        return;
    m_report = nullptr;
    openSheet(window);
}

bool PrefsChecker::openSheet(TFWindowRef window) {
    // The window is set before show runs, because the callback receives this checker and can ask
    // it for parentWindow(). If there is no callback or it returns false, forget() drops the
    // window and report again.
    m_parentWindow = window;
    m_sheetIsOpen = sheet.show && sheet.show(*this);
    if (!m_sheetIsOpen)
        forget();
    return m_sheetIsOpen;
}

void PrefsChecker::closeSheet() {
    const bool wasOpen = m_sheetIsOpen;
    // The state is cleared before the callback runs, so a close that leads back here through
    // sheetGone() or cancelPrefs() finds the sheet already closed and does not call close a second
    // time.
    m_sheetIsOpen = false;
    if (wasOpen && sheet.close)
        sheet.close();
}

void PrefsChecker::forget() {
    m_report = nullptr;
    m_parentWindow.clear();
}

// ---- The sheet's values

int PrefsChecker::indexOfFiscalYearStart() const {
    const Prefs* prefs = PrefGetPref();
    // The preference counts months from 1 and the sheet from 0, so 7 becomes index 6. The clamp
    // turns an unset 0 into index 0 instead of -1.
    return prefs ? std::clamp(prefs->fiscalBegin() - 1, 0, 11) : 0;
}

void PrefsChecker::setIndexOfFiscalYearStart(int index) {
    if (Prefs* prefs = PrefGetPref())
        prefs->setFiscalBegin(int16_t(std::clamp(index, 0, 11) + 1));
}

int PrefsChecker::indexOfTaxYearStart() const {
    const Prefs* prefs = PrefGetPref();
    return prefs ? std::clamp(prefs->taxBegin() - 1, 0, 11) : 0;
}

void PrefsChecker::setIndexOfTaxYearStart(int index) {
    if (Prefs* prefs = PrefGetPref())
        prefs->setTaxBegin(int16_t(std::clamp(index, 0, 11) + 1));
}

bool PrefsChecker::cashBasis() const {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->cashBasis();
}

void PrefsChecker::setCashBasis(bool cash) {
    if (Prefs* prefs = PrefGetPref(); prefs && prefs->cashBasis() != cash)
        prefs->setCashBasis(cash);
}

void PrefsChecker::selectCompanyType(int row) {
    Prefs* prefs = PrefGetPref();
    if (!prefs || row < 0)
        return;
    const bool on = row != 0;
    // Each setter is called only on a real change, so picking the row already in force writes
    // nothing.
    if (prefs->salesTaxEnabled() != on)
        prefs->setSalesTaxEnabled(on);
    if (prefs->inventory() != on)
        prefs->setInventory(on);
}

int PrefsChecker::companyTypeRow() const {
    const Prefs* prefs = PrefGetPref();
    // Either setting alone is enough for row 1, so a company with sales tax but no inventory shows
    // it too.
    return prefs && (prefs->salesTaxEnabled() || prefs->inventory()) ? 1 : 0;
}

// Each tells its own setting: a company with sales tax but no inventory is told its inventory is off.
QString PrefsChecker::inventoryInfoText() const {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->inventory() ? loc("Inventory and POs are ON") : loc("Inventory and POs are OFF");
}

QString PrefsChecker::taxInfoText() const {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->salesTaxEnabled() ? loc("Sales tax is ON") : loc("Sales tax is OFF");
}

// ---- The sheet's actions

bool PrefsChecker::markAndWrite(bool crucial, bool salesTax, QString* error) {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (!connection) {
        if (error)
            *error = loc("No company is open.");
        return false;
    }
    // The flags and the preferences are written in one transaction, so that a setting is not
    // marked confirmed without its value being stored.
    connection->beginTransaction();
    connection->ensurePreferences();
    if (crucial)
        for (const QString& flag : {kFiscalFlag, kTaxFlag, kBasisFlag})
            connection->setPreferencesValue(flag, 1);
    if (salesTax)
        connection->setPreferencesValue(kSalesTaxFlag, 1);
    const bool written = PrefsWriteAll(kPrefReadCompany);
    // endTransaction stands first in the condition so that the transaction is ended even when the
    // write failed; the result of the write is passed to it.
    if (connection->endTransaction(written) && written)
        return true;
    if (error)
        *error = loc("The preferences could not be saved in the company file.");
    return false;
}

bool PrefsChecker::savePrefs(QString* error, bool salesTaxChosen) {
    if (!markAndWrite(true, salesTaxChosen, error))
        return false;
    // The report that asked: alive only while its window still carries it.
    ReportDefType* report = m_report;
    // The window is held in a QPointer, which becomes null when the window is destroyed. Until the
    // window is known to carry the same report, the pointer is only compared and not followed.
    TFWindowRef window = m_parentWindow.data();
    if (report && (!window || WinGetRefCon(window) != report))
        report = nullptr;
    closeSheet();
    forget();
    const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (report && !(doc && doc->isMultiUser())) {
        // Kind, dates and filters are copied out first, because RptDestroy ends the report they
        // are read from and CreateStdReport needs them afterwards.
        const int16_t kind = report->reportDefType;
        const DateCritType dates = report->dateCrit;
        std::unique_ptr<TCritEditType> filters = TCritEditNew();
        if (filters && report->critEdit)
            TCritEditCopy(*filters, *report->critEdit);
        RptDestroy(report);
        CreateStdReport(kind, &dates, filters.get(), false, nullptr, false);
    }
    return true;
}

bool PrefsChecker::saveTaxPrefs(QString* error) {
    if (!markAndWrite(false, true, error))
        return false;
    closeSheet();
    forget();
    return true;
}

void PrefsChecker::cancelPrefs() {
    closeSheet();
    forget();
}

void PrefsChecker::sheetGone() {
    // The close callback is not called here, since the sheet is already gone.
    m_sheetIsOpen = false;
    forget();
}
