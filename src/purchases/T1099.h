#pragma once

// 1099 categories: the boxes of the 1099-MISC form (from the program's category resource 'CATL' 14770:
// id, name, whole-dollar threshold, inactive and left-out-of-1096 flags, print tag) with the accounts a
// company maps to each and its own thresholds, stored in the company file as BLOB 52. One manager for the
// program; the chart of accounts, the line test and the 1099 printing read it.
//
// The stored BLOB is a tagged buffer (little-endian): tag 1 the number of active categories, tag 4 the
// forms' edition (11 bytes), then per active category tag 2 (id, threshold as 6 bytes of money, flags) and
// tag 3 (its accounts: a count, then record numbers). It is untrusted: every size is checked.
//
// Also here: the vendor array the 1099 print window prints from, built from the 1099 summary report
// through a small interface (the report's figures come from the report engine).

#include "core/values/BalType.h"
#include "transactions/engine/TransIO.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

inline constexpr int16_t k1099CategoryResource = 14770;
inline constexpr uint32_t k1099CategoriesBlob = 52;
inline constexpr uint32_t k1099Inactive = 1u << 0;
inline constexpr uint32_t k1099ExcludedFrom1096 = 1u << 1;

class T1099Category {
public:
    T1099Category() = default;
    // A copy starts with a zero threshold; an assignment keeps the target's own threshold.
    T1099Category(const T1099Category& other);
    T1099Category& operator=(const T1099Category& other);
    T1099Category(T1099Category&&) = default;

    bool inactive() const { return flags & k1099Inactive; }
    bool excludedFrom1096() const { return flags & k1099ExcludedFrom1096; }
    bool hasAccount(int16_t accnt) const;
    void setAccounts(std::vector<int16_t> accounts);
    const std::vector<int16_t>& accounts() const { return accounts_; }

    int16_t id = 0;
    QString name;
    BalType threshold = DollarType(0, 0, true);
    uint32_t flags = 0;
    int16_t printTag = 0;

private:
    friend class T1099Manager;
    std::vector<int16_t> accounts_; // sorted, each once
    std::vector<bool> accountBits_; // by record number, rebuilt when the category is set
};

class T1099Manager {
public:
    // Makes the categories current: the resource, then the stored choices of the current company.
    bool m_ReadCategoryList(bool reload);
    bool m_ReadCategoryResource(bool reload);
    // The resource's bytes (tests give their own).
    bool m_ReadCategoryResourceFrom(std::span<const unsigned char> bytes, bool reload);
    // Applies the stored BLOB; true when nothing is stored.
    bool m_ReadCategories();
    bool m_ReadCategoriesFrom(const uint8_t* bytes, size_t length);
    std::vector<uint8_t> m_CategoryBytes() const;
    // Stores the categories when changed (m_WriteCategories: always), on a connection of its own; true only
    // when the BLOB was written and committed (the changed flag then cleared).
    bool m_WriteCategoryList();
    bool m_WriteCategories();

    const T1099Category* m_GetCategory(int index) const;
    const T1099Category* m_GetCategoryByID(int* index, int16_t id) const;
    const T1099Category* m_GetCategoryByAccnt(int* index, int16_t accnt) const;
    bool m_AccountIsInUse(int16_t accnt) const;
    void m_SetCategory(const T1099Category& category, int index);
    bool m_CategoriesSetUp() const;
    int m_GetNumCategories(bool includeInactive) const;
    bool m_AddCategory(int16_t id, const QString& name, uint16_t dollars, bool inactive, bool excluded,
                       int16_t printTag);
    void m_RemoveCategoryList(std::vector<T1099Category>& list);
    void m_GenerateExcludeCrit();
    // Forgets everything (the company closed): the next question reads the resource and store again.
    void m_Reset();

    bool loaded() const { return loaded_; }
    bool changed() const { return changed_; }
    const QString& version() const { return version_; }
    void setVersion(const QString& version) { version_ = version.left(10); }

private:
    std::vector<T1099Category> active_;
    std::vector<T1099Category> inactive_;
    bool loaded_ = false;
    bool changed_ = false;
    bool storedRead_ = false;
    QString version_;
    std::vector<bool> usedAccounts_;
};

// The program's manager, made on first use.
T1099Manager* Ensure1099Manager();
extern T1099Manager* gp1099Manager;
// The forms' edition (string 100/1).
QString Get1099Version();
// Answers the chart of accounts' and the line test's questions about 1099 categories.
void Install1099Categories();

// ---- Printing

// What the 1099 summary report gives the vendor array: the vendors to print and, for vendor n and a
// category (by its id; -1 for the vendor's total), the vendor's record number and amount (none when the
// report has no such figure).
class Report1099Figures {
public:
    virtual ~Report1099Figures() = default;
    virtual int vendorsToPrint() const = 0;
    virtual std::optional<std::pair<int16_t, BalType>> vendorInfo(int vendor, int16_t category) const = 0;
};

struct Vendor1099 {
    bool selected = false;
    int16_t vendor = 0;
    BalType total = DollarType(0, 0, true);
    bool taxIDValid = false;
    bool addressValid = false;
    QString taxIDText;
    QString addressText;
};

struct Print1099Fancy {
    const Report1099Figures* report = nullptr;
    int16_t numVendors = 0;
    int16_t numVendorsSelected = 0;
    BalType totalForSelected = DollarType(0, 0, true);
    std::vector<Vendor1099> vendors;
};

// Fills the vendor array: false on success, true when nothing can be shown (no vendors with `warn`:
// warning 2000/603; a figure the report lacks).
bool CreateVendorArray(Print1099Fancy& record, bool warn);
// Recounts the selected vendors and their total.
void RecomputeSelectedVendorInfo(Print1099Fancy& record);
void Select1099Vendors(Print1099Fancy& record, bool all);

// The 1099 and 1096 printers of the printing area; until they register, printing answers false.
struct Printers1099 {
    std::function<bool(const Print1099Fancy&)> print1099s;
    std::function<bool(const Print1099Fancy&)> print1096;
};
Printers1099& Printers1099Hooks();
bool DoPrint1099s(const Print1099Fancy& record);
bool DoPrint1096(const Print1099Fancy& record);
