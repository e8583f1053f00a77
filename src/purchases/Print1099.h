#pragma once

// Choosing the 1099 forms to print without their window: the vendors whose 1099 amounts for a date range
// reach the threshold (from the 1099 summary of the range), a mark per vendor, the count and total, the
// company's filer data checked before 1099s print, and the 1096 contact data kept in the company settings.

#include "core/values/DateRanges.h"
#include "purchases/T1099.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The 1099 summary of a date range (the reports area installs it); without one no vendor is listed.
using Report1099Maker = std::function<std::unique_ptr<Report1099Figures>(DateType from, DateType to)>;
Report1099Maker& Report1099MakerHook();

struct Vendor1099Row {
    bool mark = true;
    QString name;
    QString validId;
    QString validAddr;
    QString amount;
    int32_t index = 0; // the vendor's entry in the print record
};

class Print1099Selection {
public:
    // Opens on last calendar year.
    Print1099Selection();
    ~Print1099Selection();

    const DateCritType& dateCrit() const { return currentDateCrit_; }
    // A range of the pop-up; the custom one (13) keeps the dates shown.
    void newDateRangeSelected(int16_t code);
    // A date typed in the from or to field: the range becomes custom; a changed date lists again.
    void dateEdited(bool from, DateType date);

    const std::vector<Vendor1099Row>& rows() const { return rows_; }
    const Print1099Fancy& record() const { return record_; }
    void toggle(size_t row);
    void selectAll();
    void selectNone();
    // Sorts the rows by a column (0 mark ... 4 amount); the marks stay with their vendors.
    void sortBy(int column, bool ascending);

    QString countText() const;
    QString totalText() const;
    bool printEnabled() const { return record_.numVendorsSelected > 0; }
    // How many 1099 summaries were made, and whether one is held now (one at a time).
    int reportsMade() const { return reportsMade_; }
    bool holdsReport() const { return report_ != nullptr; }

    // The checks before 1099s print; `ask` answers a question of list 2000 (Yes true).
    bool validate1099sForPrint(const std::function<bool(int16_t message)>& ask) const;

private:
    void showVendorsInCurrentDateRange();
    void setupFormsTableData();

    DateCritType currentDateCrit_;
    DateType mOrigFromDate, mOrigToDate;
    std::unique_ptr<Report1099Figures> report_;
    Print1099Fancy record_;
    std::vector<Vendor1099Row> rows_;
    int reportsMade_ = 0;
};

// The 1096 contact data: what the dialog shows, which fields it may change, and what OK stores.
struct Contact1096 {
    QString companyName;
    bool companyNameEnabled = true;
    QString street, city, state, zip;
    QString contactName, phone, fax, email;
    QString taxId;
    bool taxIdEnabled = true;
    bool finalReturn = false;
};
enum class Contact1096Field { None, CompanyName, Street, City, State, Zip, TaxId };

// The dialog's fields from the company's preferences and stored settings.
Contact1096 Load1096Contact();
// The first required field left empty (its warning 936-941 of list 2000), or None.
Contact1096Field Missing1096Field(const Contact1096& contact);
int16_t Missing1096Warning(Contact1096Field field);
// Stores the fields in one store transaction; false when nothing could be stored.
bool Store1096Contact(const Contact1096& contact);
