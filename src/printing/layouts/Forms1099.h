#pragma once

// The vendors' year-end forms on pre-printed paper: 1099 forms two to a sheet (the upper form's fields
// at their ids, the lower's at 1000 more) and the 1096 summary. The vendors, their boxes and amounts come
// through Form1099Source, which the 1099 window's selection fills (the 1099 manager and the report stand
// above printing). Amounts print without thousands separators; identification numbers print as the forms
// ask and are never logged.

#include "core/values/BalType.h"
#include "printing/engine/PrintGeneric.h"

#include <QString>

#include <vector>

class Form1099Source {
public:
    virtual ~Form1099Source() = default;
    virtual int selectedCount() const = 0;
    virtual BalType selectedTotal() const = 0;
    // The n-th selected vendor (from 0) in report order: its name record number.
    virtual int16_t selectedVendor(int n) const = 0;
    virtual int categoryCount() const = 0;
    // The field id of the category's box on the 1099.
    virtual int16_t categoryBox(int category) const = 0;
    // The n-th selected vendor's amount in the category; empty for none.
    virtual BalType amount(int n, int category) const = 0;
};

// A phone text as the forms print it: 10 digits (or 11 starting with 1) give the area code and
// "123-4567"; anything else goes whole in the number with no area code.
struct PrintedPhone {
    QString areaCode;
    QString number;
};
PrintedPhone BuildPhoneNumberToPrint(const QString& text);

struct Form1099Field {
    int16_t field;
    QString text;
};

class T1099Printer : public PrintGeneric {
public:
    explicit T1099Printer(const Form1099Source* selection);
    // The fields of one vendor's form at the base (0 upper, 1000 lower).
    std::vector<Form1099Field> VendorFields(int n, int16_t base);
    // Prints every selected vendor, two to a sheet; true when the job ended printed.
    bool m_Print1099s();
    int16_t mNextVendor = 0;

protected:
    int BuildFieldDataToPrint(QByteArray& values, TEditType* edit) override;
    std::optional<PrintLayout> ReadPrintResource() override;
    void CustomizeFieldFormat(CFField& field) override;

private:
    const Form1099Source* selection_;
};

class T1096Printer : public PrintGeneric {
public:
    explicit T1096Printer(const Form1099Source* selection);
    // The 1096's fields; none (with 42/1316 shown) when the company state is missing.
    std::vector<Form1099Field> SummaryFields(bool* missingState = nullptr) const;
    bool m_Print1096();

protected:
    int BuildFieldDataToPrint(QByteArray& values, TEditType* edit) override;
    std::optional<PrintLayout> ReadPrintResource() override;
    void CustomizeFieldFormat(CFField& field) override;

private:
    const Form1099Source* selection_;
};
