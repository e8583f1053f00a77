#pragma once

// Printing the checks that wait "to be printed" in a batch: the waiting checks of one bank account and
// its sub-accounts (written checks, bill payments, sales-tax payments, paychecks, liability checks) that
// the current user may see, the choice of which to print, the check-list job on the check printer, and
// the confirmation that numbers the checks that printed right, clears their marks and marks bill credits
// printed. Everything from the print to the confirmation runs in one store transaction of the batch's
// connection: a cancelled or failed print leaves the store as it was. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
using TFConnection = store::TFCoreDataAccess;

// The user default naming the bank account last chosen.
inline const QString kLastSelectedCheckingAccount = QStringLiteral("TFLastSelectedCheckingAccount");

struct CheckBatchRow {
    uint32_t recNum = 0; // the source line
    uint32_t master = 0;
    int16_t accnt = 0;
    int16_t siblingAccnt = 0;
    int16_t view = 0;
    int16_t name = 0;
    DateType date;
    BalType amount = DollarType(); // as stored: negative for a check
    bool selected = true;
};

// A paycheck's line printed into the current job (the payroll area installs it); `printed` takes the
// number the engine gave it. Without one a paycheck does not print.
using PaycheckLinePrinter =
    std::function<bool(TFConnection& connection, uint32_t lineRecNum, int32_t* printed)>;
PaycheckLinePrinter& PrintPayCheckRecHook();

// The bank account a batch starts with: the one last chosen while it is still a bank account, else the
// first bank account (0 when the company has none); remembered when positive.
int16_t PrintChecksInitialAccount(TFConnection& connection);

// The integer value of a check number: its leading digits (0 when there are none).
int64_t CheckNumberValue(const QString& text);

class PrintChecksConfirmation;

// The confirmation dialog of a batch: runs it modally over the rows (the program shows the window).
using CheckConfirmationRunner = std::function<void(PrintChecksConfirmation& confirmation)>;
CheckConfirmationRunner& PrintChecksConfirmationHook();

class PrintChecksBatch {
public:
    explicit PrintChecksBatch(std::shared_ptr<TFConnection> connection);
    ~PrintChecksBatch();

    TFConnection& connection() const { return *connection_; }
    int16_t account() const { return mFormsAccount; }
    // A new account: its waiting checks, every one selected. The same account changes nothing.
    void setAccount(int16_t account);
    // Reads the waiting checks again, keeping the selection of those still listed.
    void refetch();

    const std::vector<CheckBatchRow>& rows() const { return rows_; }
    void setSelected(size_t row, bool on);
    void selectAll();
    void selectNone();
    int32_t selectedCount() const;
    // "The 2 checks total: 15.50" with two or more selected, else empty.
    QString summaryText() const;
    bool okEnabled() const { return selectedCount() > 0; }
    // The account's next check number after its last printed one (at most 11 characters).
    QString docNum() const { return mDocNum; }

    // A save of the company file (any connection): merged, and the list read again when checks may have
    // changed; another user's replayed commit and the batch's own printing are left alone. Answers whether
    // the list was read again.
    bool contextDidSave(const store::SaveNotice& notice);
    bool printing() const { return transactionOpen_; }

    // The Delete key: the selected checks leave the batch (no longer to be printed); false when that
    // could not be stored.
    bool removeSelected();

    // Prints the selected checks through the print view (mode 15) and, when they went to the printer
    // outside alignment mode, runs the confirmation. False when nothing was printed.
    bool printChecks(QObject* window = nullptr);
    // One pass of the job over the selected checks (the view runs it per page).
    void printSelectedChecks();
    int32_t lastCheckNo() const { return mLastCheckNo; }

private:
    void setupDocNum();
    void postPrintConfirmation();
    void didNotPrint();
    void restart();

    std::shared_ptr<TFConnection> connection_;
    std::vector<CheckBatchRow> rows_;
    int16_t mFormsAccount = 0;
    QString mDocNum;
    int32_t mLastCheckNo = 0;
    bool transactionOpen_ = false;
};

struct CheckConfirmRow {
    CheckBatchRow line;
    bool mark = false; // did not print right: print again
    QString date;
    QString num;
    QString name;
    QString amount;
    int32_t index = 0;
};

class PrintChecksConfirmation {
public:
    PrintChecksConfirmation(TFConnection& connection, int32_t firstNumber,
                            const std::vector<CheckBatchRow>& printed);

    const std::vector<CheckConfirmRow>& rows() const { return rows_; }
    void setMark(size_t row, bool on);
    void setNum(size_t row, const QString& text);
    void selectAll();
    void selectNone();
    // Orders the rows by a column (0 mark, 1 date, 2 payee, 3 amount, 4 number); equal ones keep the
    // batch's order. Marks and numbers stay with their checks.
    void sortBy(int column, bool ascending);

    enum class Outcome { Applied, Duplicates, NotANumber, Failed };
    // The first row whose number is not a number, if any.
    std::optional<size_t> firstNotANumber() const;
    bool checkNoDuplicates() const;
    // OK: refuses duplicate numbers and numbers that are not numbers (the user told, nothing applied);
    // otherwise numbers every check, keeps the marked ones to be printed, applies the print date when the
    // company asks for it and marks bill credits, in one store transaction.
    Outcome reprintForms();
    bool applied() const { return applied_; }

private:
    TFConnection& connection_;
    std::vector<CheckConfirmRow> rows_;
    bool applied_ = false;
};
