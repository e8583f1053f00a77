#pragma once

// The company print data as the print manager keeps it: each user's printer setups in the user defaults
// ("PrintDataKey:<section x 4096 + code>" holds a dictionary from the user's UUID to the archived blob),
// found on first read in the company file's print-data table or in the user defaults an older version
// kept, and then copied to the user's own entry.

#include "printing/engine/PrintMgr.h"

#include <QString>

#include <functional>
#include <optional>

class CompanyPrintDataStore : public PrintDataStore {
public:
    // The company file's older print data by record number; none without a company.
    using CompanyTable = std::function<std::optional<BLOB>(uint32_t recNum)>;
    // The current user's UUID; "local" when empty.
    using CurrentUser = std::function<QString()>;

    CompanyPrintDataStore(CompanyTable companyTable, CurrentUser currentUser);

    std::optional<BLOB> read(int16_t section, uint16_t code) override;
    bool write(int16_t section, uint16_t code, const BLOB& blob) override;
    void remove(int16_t section, uint16_t code) override;

    // The setup an older version kept in the user defaults, under the section's name and the code.
    static std::optional<BLOB> infoFromClientCFG(int16_t section, uint16_t code);
    static QString defaultsKey(int16_t section, uint16_t code);
    // The section names, "WPR_GENERAL_INFO" to "WPR_PRINTER_DEVMODE"; "" outside 0-5.
    static QString sectionName(int16_t section);

private:
    QString user() const;

    CompanyTable companyTable_;
    CurrentUser currentUser_;
};

// The store over the open company's print-data table and the current user.
std::unique_ptr<PrintDataStore> MakeCompanyPrintDataStore();
