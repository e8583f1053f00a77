#pragma once

// A main program for the designer's tests: answers from fields, records the saves.

#include "designer/DesignerTypes.h"

#include <QVariantList>

#include <optional>
#include <vector>

namespace designertest {

class FakeMainProgram : public designer::DesignerMainProgram {
public:
    // The registration is one global pointer, so use one instance at a time: destroying any
    // instance clears it, even if another has registered since.
    FakeMainProgram() { designer::SetMainProgram(this); }
    ~FakeMainProgram() override { designer::SetMainProgram(nullptr); }

    QVariantList getCustomFields(bool customers) override {
        // The flag is noted before answering, so a test can check which kind was asked for and in
        // what order.
        askedCustomers.push_back(customers);
        return customers ? customerFields : vendorFields;
    }
    QVariantList getCustomColumns() override { return columns; }
    bool classTrackingOn() override { return classTracking; }
    bool salesTaxOn() override { return salesTax; }
    QString getCompanyName() override { return companyName; }
    QString getCompanyAddress() override { return companyAddress; }
    std::optional<QString> getCompanyPhone() override { return phone; }
    std::optional<QString> getCompanyFax() override { return std::nullopt; }
    std::optional<QString> getCompanyEmail() override { return email; }
    std::optional<QString> getCompanyWebsite() override { return std::nullopt; }
    std::optional<int32_t> saveFormObjects(const QString& name, const QString& type,
                                           const QByteArray& text) override {
        // The save is recorded whatever the answer, so a test that empties saveAnswer to act out a
        // failure still sees what was sent.
        saved.push_back({name, type, text});
        return saveAnswer;
    }
    // Renames leave no record; only their answer can be set.
    bool renameForm(const QString&, const QString&, const QByteArray&, int32_t) override {
        return renameAnswer;
    }
    bool printFormWithType(int formType, int32_t recNum) override {
        printed.emplace_back(formType, recNum);
        return true;
    }
    std::optional<QByteArray> retrieveFormObjects(int32_t) override { return std::nullopt; }

    struct Save {
        QString name, type;
        QByteArray text;
    };
    QVariantList customerFields{QVariantList{"Region", 25, "boxField1"}};
    QVariantList vendorFields{QVariantList{"Account No.", 27, "boxField2"}};
    QVariantList columns{QVariantList{"Colour", 46, "tabField1"}};
    bool classTracking = true, salesTax = true;
    // Address lines are separated by carriage returns, and the trailing ones stand for empty
    // lines.
    QString companyName = "Birchwood Joinery", companyAddress = "7 Mill Lane\rStowe, VT 05672\r\r\r";
    // Only the phone has a value here; the email starts without one.
    std::optional<QString> phone = QString("(802) 555-0199"), email;
    std::optional<int32_t> saveAnswer = 1001;
    bool renameAnswer = true;
    std::vector<bool> askedCustomers;
    std::vector<Save> saved;
    std::vector<std::pair<int, int32_t>> printed;
};

} // namespace designertest
