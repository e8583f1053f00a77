#pragma once

// The three company settings many reports depend on: the first month of the fiscal year, the first month
// of the income-tax year and the report basis. Until the user has confirmed all three (flags of the
// company's preferences entity), the first report window, the report center or the dashboard asks for
// them in a sheet; the same sheet can set the company type that turns sales tax and inventory on or off.
// Saving re-creates the report that asked with its dates and filters. One checker for the process, one
// sheet at a time; the sheet itself is drawn by the report windows' side. Main thread only.

#include "app/document/WinGlue.h"

#include <QPointer>
#include <QString>

#include <functional>

class ReportDefType;

class PrefsChecker {
public:
    static PrefsChecker& sharedChecker();

    // True when the open company's three flags are set (or no company is open: nothing to ask).
    bool crucialPrefsAreSet() const;
    // Asked by a report as its window opens: true when confirmed. Otherwise the sheet comes up on the
    // report's window (the report stays open) and the answer is false; while it is up, the current state.
    bool checkReportsPrefsForReport(ReportDefType* report);
    // Asked on behalf of a window (report center, dashboard): the sheet on it unless confirmed or up.
    void checkReportsPrefs(TFWindowRef window);

    bool sheetIsOpen() const { return m_sheetIsOpen; }
    TFWindowRef parentWindow() const { return m_parentWindow.data(); }
    ReportDefType* report() const { return m_report; }

    // ---- The sheet's values and actions
    int indexOfFiscalYearStart() const; // fiscalBegin - 1
    void setIndexOfFiscalYearStart(int index);
    int indexOfTaxYearStart() const; // taxBegin - 1
    void setIndexOfTaxYearStart(int index);
    bool cashBasis() const;
    void setCashBasis(bool cash);
    // Row 0: no sales tax and no inventory; any other row: both on.
    void selectCompanyType(int row);
    int companyTypeRow() const;
    QString inventoryInfoText() const;
    QString taxInfoText() const;
    // Marks the three settings confirmed, writes the company preferences, closes the sheet and re-creates
    // the report that asked (not in multi-user mode). False (sheet left up, nothing marked) when the
    // company file could not be written; `error` says why. `salesTaxChosen`: the company type was chosen
    // on the sheet, which also confirms the sales-tax choice.
    bool savePrefs(QString* error = nullptr, bool salesTaxChosen = false);
    // Marks only the sales-tax choice confirmed, writes and closes.
    bool saveTaxPrefs(QString* error = nullptr);
    // Closes the sheet; the flags stay unset, so it comes back next time.
    void cancelPrefs();
    // The sheet went away without an answer (its window closed): as a cancel.
    void sheetGone();

    // What draws the sheet on `parentWindow()`: shown and closed by the checker. None: nothing is shown
    // and the checker stays closed.
    struct Sheet {
        std::function<bool(PrefsChecker& checker)> show;
        std::function<void()> close;
    };
    Sheet sheet;

private:
    PrefsChecker() = default;
    bool openSheet(TFWindowRef window);
    void closeSheet();
    void forget();
    bool markAndWrite(bool crucial, bool salesTax, QString* error);

    ReportDefType* m_report = nullptr;
    QPointer<QObject> m_parentWindow;
    bool m_sheetIsOpen = false;
};
