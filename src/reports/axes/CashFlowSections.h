#pragma once

// The sections of the statement of cash flows: operating, investing and financing activities, and the
// exclusion list of every other account. Each account is kept by record number with the delete count it
// had, so a new or renamed account leaves the others in their sections. The assignment is stored as one
// binary value of the company file (blob 75). One manager for the program. Main thread only.

#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct TCashFlowSectionAccountType {
    int16_t recNum = 0; // the account's record number
    int16_t delCount = 0;
    bool operator==(const TCashFlowSectionAccountType&) const = default;
};

struct TCashFlowSectionType {
    uint16_t m_id = 0;
    QString m_Name;
    std::vector<TCashFlowSectionAccountType> m_Accounts;
};

// Section ids.
enum : uint16_t {
    kCashFlowOperating = 1,
    kCashFlowInvesting = 2,
    kCashFlowFinancing = 3,
    kCashFlowExcluded = 4,
    kCashFlowNoSection = 0xFFFF,
};

// Whether each account is in one of the three sections, by record number, for one search of the
// cash-flow lists (their lines ask once per line).
class TCashFlowAccntListType {
public:
    explicit TCashFlowAccntListType(int16_t highestAccount)
        : m_Flags(size_t(std::max<int16_t>(highestAccount, 0))) {}
    // Record numbers outside the table are ignored, and read as not in use.
    void SetCFAccntIsInUse(int16_t account, uint8_t inUse);
    uint8_t GetCFAccntIsInUse(int16_t account) const;
    int16_t size() const { return int16_t(m_Flags.size()); }

private:
    std::vector<uint8_t> m_Flags; // flags[r - 1] for record number r
};

class TCashFlowManagerType {
public:
    // The one manager, read from the current company on first use; none (a warning shown) when the
    // section definitions cannot be read.
    static TCashFlowManagerType* GetManager();
    static void DiscardManager();

    bool m_ReadSectionList(store::TFCoreDataAccess* connection, bool force);
    bool m_ReadSectionResource();
    // From stored bytes: false on a damaged form (the lists keep what was read).
    bool m_ReadSections(store::TFCoreDataAccess& connection);
    bool m_ReadSectionsFrom(const uint8_t* bytes, size_t length);
    bool m_WriteSectionList(store::TFCoreDataAccess& connection);
    bool m_WriteSections(store::TFCoreDataAccess& connection);
    // The stored form of the present assignment (the exclusion list rebuilt first); empty on failure.
    std::vector<uint8_t> m_SectionBytes();

    // List index 0-2 (sections) or 3 (exclusion list); -1 for none.
    int m_GetSectionByID(uint16_t id) const;
    int m_GetSectionByAccnt(int16_t account) const;
    uint16_t m_GetSectionIDByAccnt(int16_t account) const;
    bool m_AccountIsInUse(int16_t account) const;
    bool m_AddAccountToSection(int16_t account, int16_t delCount, uint16_t id);
    bool m_AddSectionAccount(TCashFlowSectionType& list, int16_t account, int16_t delCount);
    bool m_SetDefaultForSingleAccount(int16_t account);
    void m_SetDefaultAccountList(bool markChanged);
    void m_SyncNewEdlistAccntChanges();
    void m_GenerateExcludeAccountList();
    void m_CleanUpSectionArray(bool keepDefinitions);
    // A copy of the list at the index (valid entries only); an empty list for an index above 3.
    TCashFlowSectionType m_GetSection(unsigned index) const;
    void m_SetSection(const TCashFlowSectionType& list, unsigned index);
    // Entry n of the list at the index, as stored; false when there is none.
    bool m_GetSectionAccount(TCashFlowSectionAccountType* out, unsigned index, unsigned n) const;
    // The first entry of the list at the index for the account, whatever its delete count; -1 for none.
    int m_GetSectionAccountByRecNum(TCashFlowSectionAccountType* out, unsigned index, int16_t account) const;
    // The id and name of section 0-2 (the name cut to 40 characters).
    bool m_AddSection(uint16_t id, const QString& name, int index);
    bool m_SectionsAreEmpty() const;
    bool m_HaveSectionsChanged() const { return m_SectionsChanged; }
    bool noIncomeAccntsInSections() const { return m_NoIncomeAccntsInSections; }

    // The in-use flags of the cash-flow lists' search: made only while an income or expense account is in
    // a section (otherwise the sections are asked directly), dropped at the search's end and by any change
    // of the assignment.
    const TCashFlowAccntListType* m_pAccntInUseList() const { return m_InUse.get(); }
    void m_MakeAccntInUseList();
    void m_DropAccntInUseList() { m_InUse.reset(); }

    // An account's delete count now (0 for a live account the list does not count), -1 when it is gone.
    static int16_t AccountDelCount(int16_t account);

private:
    TCashFlowSectionType& list(int index) { return index < 3 ? m_Sections[size_t(index)] : m_ExcludeSection; }
    const TCashFlowSectionType& list(int index) const {
        return index < 3 ? m_Sections[size_t(index)] : m_ExcludeSection;
    }
    bool valid(const TCashFlowSectionAccountType& e) const;

    TCashFlowSectionType m_Sections[3];
    TCashFlowSectionType m_ExcludeSection;
    bool m_DefinitionsLoaded = false;
    bool m_ReadFromStore = false;
    bool m_SectionsChanged = false;
    bool m_NoIncomeAccntsInSections = true;
    std::unique_ptr<TCashFlowAccntListType> m_InUse;
};

inline constexpr int16_t kCashFlowSectionsResource = 10755;
inline constexpr uint32_t kCashFlowSectionsBlob = 75;
inline constexpr int16_t kNoCashFlowSections = 297;
