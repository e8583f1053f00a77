#pragma once

// The work behind the new-company interview: its answers in the preference object, making the company
// file when the user leaves the identity page, and building it (accounts, lists, items, tax lines and
// feature settings from the starter documents) when the user leaves the industry page. Both steps report
// a failure; a build commits whole or not at all.

#include "setup/NewCompanyDocuments.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Prefs;
namespace store {
class TFCoreDataAccess;
}

namespace setup {

// The tax-form pop-up: index 0 is no form; other codes read as index 0.
int16_t TaxFormCodeForIndex(int index);
int TaxFormIndexForCode(int16_t code);
inline constexpr int kTaxFormCount = 9;

// Empty, or the whole text in the form 123-45-6789, 12-3456789 or 123456789.
bool FederalIDIsValid(const QString& text);
inline constexpr const char* kFederalIDFormatMessage =
    "Incorrect Format for Federal ID. Use the format 123456789, 123-45-6789, or 12-3456789.";

// The company address as one text: line 0, then each further line that has a value after a carriage
// return; a null string while line 0 has none.
QString CompanyAddressText(const Prefs& prefs);
// Splits at line feeds (or at carriage returns when there are none) into at most five lines; the lines
// after the text's are cleared.
void SetCompanyAddressText(Prefs& prefs, const QString& text);

// The file name a company name gives: cleaned of path characters, at most 200 bytes, "Temp" when empty.
QString CompanyFileBaseName(const QString& companyName);
// The first free path in the folder: base, then base1, base2 ... with the company-file extension.
QString FirstFreeCompanyPath(const QString& folder, const QString& base);

// One row of the starter accounts table.
struct NewCompanyAccount {
    std::shared_ptr<NCAccounts> theAccount;
    bool selected = false;
    bool hasParent = false;
};

class NewCompanySetupController {
public:
    NewCompanySetupController();
    ~NewCompanySetupController();

    // Reads the interview and starter-files documents (at the window's opening).
    void loadDocuments();
    QStringList industryNames() const;
    // Takes the industry of the title: its starter file, its default settings and the account rows.
    void pickIndustry(const QString& title);
    // Selects exactly the starter accounts of group "core".
    void resetDefaultAccounts();
    std::vector<NewCompanyAccount>& accountRows() { return m_rows; }

    // Makes the company file named after the preference companyName and opens it, carrying the
    // answers over. False (with the reason) when no file was made; the open company is then unchanged
    // unless it was this interview's own earlier file.
    bool createNewCompany(QString* error);
    // The file another company already has under the name the preference companyName gives, in the
    // company folder; empty when the name is free (or the file is this interview's own).
    QString takenCompanyFile() const;
    // The save step of page "1": trims the name, then creates the file.
    bool saveTab1(QString* error);
    // Builds the open company in one store transaction; false (nothing written) when a step or the
    // commit failed.
    bool saveTab2(QString* error);
    void restorePrefs(const Prefs& saved);
    int32_t findTaxLineForID(const QString& identifier) const;
    // Closes the open company and removes the file of the last creation.
    void closeAndDeleteCurrentFile();
    // The end of the window: kept on the last page, else the files made are removed.
    void windowWillClose(bool kept);

    bool createdNewFile = false;
    // The company open when the interview started and its own preferences: it stays open until the new
    // company is made, and then closes with its preferences, not with the interview's answers.
    QString keptCompanyFile;
    std::shared_ptr<const Prefs> keptCompanyPrefs;
    bool didExitAdvanced = false;
    QString newFileURL;
    QString tempFileURL;
    QDate newCompanyStartDate;
    std::shared_ptr<InterviewRoot> interviewRoot;
    std::shared_ptr<StarterFilesRoot> starterRoot;
    std::shared_ptr<NCStarterFile> currentIndustry;
    std::shared_ptr<NCDefaultPreferenceSettings> curIndustryPrefs;

    // Tests make the build's commit fail.
    static std::function<bool()>& failCommitForTesting();

private:
    bool buildSteps(store::TFCoreDataAccess& connection);
    void saveSelectedToFile(store::TFCoreDataAccess& connection);
    void addAccountsByTaxForm(store::TFCoreDataAccess& connection);
    void applyIndustrySettings();
    void setupBaseSettings(store::TFCoreDataAccess& connection);
    void setupItems(store::TFCoreDataAccess& connection);
    void forgetRecentFile(const QString& path);

    std::vector<NewCompanyAccount> m_rows;
    QStringList m_madeFiles;
};

// The company toolbar is not built while the interview runs; it is shown again when the interview ends
// with a company open.
void CloseCompanyToolbar();
void ShowCompanyToolbar();

// While the interview closes and opens company files, the document layer's own dialogs answer at once;
// the interview's pages and the windows they open keep theirs.
class DialogsSuppressed {
public:
    DialogsSuppressed();
    ~DialogsSuppressed();
    DialogsSuppressed(const DialogsSuppressed&) = delete;
    DialogsSuppressed& operator=(const DialogsSuppressed&) = delete;

private:
    bool m_was;
};

// The running interview; none while none runs.
NewCompanySetupController* RunningNewCompanyInterview();
void SetRunningNewCompanyInterview(NewCompanySetupController* controller);

} // namespace setup
