#pragma once

#include <QString>

// Checks and standard forms of United States taxpayer numbers typed as free text. Each object refers to
// the caller's string variable: reading goes through it and m_Format writes the standard form back into it.
// The object does not own the string.
class IDType {
public:
    explicit IDType(QString* number) : m_number(number) {}
    virtual ~IDType() = default;
    IDType(const IDType&) = delete;
    IDType& operator=(const IDType&) = delete;

    // True when the number is acceptable; when false and not quiet, a warning is shown.
    virtual bool m_Verify(bool quiet) = 0;
    // Rewrites the number into its standard form; true when it wrote.
    virtual bool m_Format() = 0;

protected:
    const QString& number() const { return *m_number; }
    void setNumber(const QString& text) { *m_number = text; }

private:
    QString* m_number;
};

// Result codes of Validate.
enum TaxIdCode {
    kTaxIdValid = 0,
    kTaxIdBadFormat = 1,
    kTaxIdBadDigits = 2,
    kTaxIdTooShort = 3,
    kTaxIdNotEnoughDigits = 4,
    kTaxIdAllOnesOrThrees = 5,
    kTaxIdBadFirstThreeDigits = 6,
};

// Employer identification number: nine digits written 12-3456789.
class FederalIDType : public IDType {
public:
    explicit FederalIDType(QString* number) : IDType(number) {}
    bool m_Verify(bool quiet) override;
    bool m_Format() override;
    virtual int Validate() const;
    // True for the "applied for" text (or its first word), in any letter case; with replace the variable
    // becomes the whole text.
    bool m_HasAppliedFor(bool replace);

    // The text a company that has applied for a number enters in its place.
    static QString AppliedForText();
};

// Social security number: nine digits written 123-45-6789.
class SSNType : public IDType {
public:
    explicit SSNType(QString* number) : IDType(number) {}
    bool m_Verify(bool quiet) override;
    bool m_Format() override;
    virtual int Validate() const;
};

// A vendor's number, which may be either kind.
class FederalIDOrSSNType : public FederalIDType, public SSNType {
public:
    explicit FederalIDOrSSNType(QString* number) : FederalIDType(number), SSNType(number) {}
    bool m_Verify(bool quiet) override;
    bool m_Format() override;
    int Validate() const override;
};
