#pragma once

// The register accessory of the print panel: the first and last date of the register lines printed and
// whether each transaction's split lines follow. The range belongs to the register print being started
// (the register area offers it while its list job chooses where to print); the details choice is the
// company's "prRegisterPrintTransDetails" and is kept for the next register print, even after a cancel.

#include "core/base/DateType.h"
#include "printing/engine/PrintEngineView.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

inline const QString kRegisterDetailsPreference = QStringLiteral("prRegisterPrintTransDetails");

// The options of the register print under way: its dates and split lines, written in place; `done` runs
// once the panel chose where to print (the register puts the dates in order).
struct RegisterPrintRange {
    DateType* from = nullptr;
    DateType* to = nullptr;
    bool* details = nullptr;
    std::function<void()> done;
};

// The register print being started, for the print panel of its list job; none for other lists.
RegisterPrintRange* PendingRegisterPrint();
class PendingRegisterPrintScope {
public:
    explicit PendingRegisterPrintScope(RegisterPrintRange* range);
    ~PendingRegisterPrintScope();
    PendingRegisterPrintScope(const PendingRegisterPrintScope&) = delete;
    PendingRegisterPrintScope& operator=(const PendingRegisterPrintScope&) = delete;

private:
    RegisterPrintRange* previous_;
};

class RegisterAccessoryModel : public PrintAccessory {
public:
    // Shows the range's dates and the company's details choice (written to the range at once).
    explicit RegisterAccessoryModel(RegisterPrintRange& range);

    DateType fromDate() const { return *range_.from; }
    DateType toDate() const { return *range_.to; }
    void setFromDate(DateType date);
    void setToDate(DateType date);
    bool printTransDetails() const;
    void setPrintTransDetails(bool on);

    // Nothing is put back after a cancel: the details choice stays the company's.
    void savePrintOptions() override {}
    void restorePrintOptions() override {}

    std::vector<std::pair<QString, QString>> localizedSummaryItems() const override;
    static QStringList keyPathsForValuesAffectingPreview();

    std::function<void(const QString& key)> changed;

private:
    void tell(const char* key);

    RegisterPrintRange& range_;
};
