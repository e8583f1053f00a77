#pragma once

// The line test: whether one transaction line passes a set of criteria. Its answer is a small code, not
// a yes or no: it also tells which late test failed (so a search can still list the inventory cost lines
// of an item line) and marks lines linked to a given transaction or line. The header tests, the list
// criterion tests, the view mapping and the billing-status test live here too.

#include "records/TransactionRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/LineFields.h"
#include "transactions/txlist/TCrit.h"

#include <cstdint>
#include <functional>
#include <optional>

class Item;
class TxList;

using TFConnection = store::TFCoreDataAccess;

// Codes of TargInCrit.
enum : int16_t {
    kTargPasses = 1,
    kTargPassesLinked = 4,
    kTargPassesIndirect = 5,
    kTargFails = 0,
    kTargFailsDate = -1,
    kTargFailsAmount = -2,
    kTargFailsAccnt = -3,
    kTargFailsTaxLine = -4,
    kTargFailsLinked = 2,
    kTargFailsIndirect = 3,
};

// Code of CritSkipMaster when every header test passes.
inline constexpr int16_t kMasterPasses = 6;

// What the test asks of the parts around it that are not built into the engine. The defaults answer as
// when those parts cannot be read: the detail tax line is the account's own, no payroll item is in a
// group, and the 1099 categories cannot be read (so the 1099 test passes).
class LineTestServices {
public:
    virtual ~LineTestServices() = default;
    // The detail tax line of the account; none when it cannot be read.
    virtual std::optional<int16_t> detailTaxLine(int16_t accnt) const;
    virtual bool payItemInGroup(int16_t payItem, int16_t group) const { return false; }
    // Whether the account passes the 1099 category test (32001 any category, 32000 none, else that
    // category); none when the category list cannot be read.
    virtual std::optional<bool> accountPasses1099(int16_t accnt, int16_t category) const;
};
LineTestServices& LineTestHooks();
// The answers the default hooks give once the tax lines and the 1099 categories are installed; empty
// members keep the defaults above.
struct LineTestLookupTable {
    std::function<std::optional<int16_t>(int16_t accnt)> detailTaxLine;
    std::function<std::optional<bool>(int16_t accnt, int16_t category)> accountPasses1099;
};
LineTestLookupTable& LineTestLookups();
// Not owned; nullptr brings the defaults back.
void SetLineTestHooks(LineTestServices* hooks);

bool DoesELCritMatch(int32_t recNum, const EdListCritType& crit);
bool ClassInCrit(const TCritType& crit, int16_t clas);
bool TxlItemInCrit(const TCritType& crit, int16_t item);
// False without criteria.
bool TxlAccntInCrit(const TCritType* crit, int16_t accnt);
bool TxlInvAccntsInCrit(const TCritType& crit, int16_t item);
bool AccntAmountInCrit(const TCritType& crit, int16_t accnt, BalType amount);
bool NameInCrit(const TCritType& crit, int16_t name);
bool WouldDupSourceName(const TCritType& crit, const Target& line);
void DupSourceName(const TCritType& crit, Target& line);
bool SkipTarget(const Target& line, const TCritType& crit);
bool CritUsesMaster(const TCritType& crit);
// -1 header date outside the range; 0 a header test fails; 6 every header test passes.
int16_t CritSkipMaster(const TCritType& crit, const Master& header);
bool TCritCheckBillingStatusUsingBits(const TCritType& crit, const Target& line);
bool TCritCheckBillingStatusUsingName(const TCritType& crit, const Target& line);
bool TCritCheckBillingStatus(const TCritType& crit, const Target& line);
// The criteria-view bit of a transaction view as a mask (bit numbers count from 0); 0 for none. Views
// without a fixed bit count through their registered view object, so views above 26 never have one.
uint32_t TView2CView(int16_t view);
bool TargViewInCritView(int16_t view, int32_t mask);
// 0 not linked to what the criteria name; 1 directly; 2 not directly.
int16_t LinkFound(const TCritType& crit, uint32_t recNum, const Link& link);
bool TargIsLinkSource(const Target& line, const Link& link);
int16_t TargVat(const Target& line);
bool InvTargsInCrit(const Target& line, uint32_t recNum, const TCritType& crit);

// The line test. The line's name may be replaced by its source line's name (dupSourceName); header,
// link and excluded link may be none.
int16_t TargInCrit(TFConnection& connection, Target& line, uint32_t recNum, const TCritType& crit,
                   const Master* header, const Link* link, const Link* excludedLink);
// Whether a line belongs in the list: it passes the list's criteria on the list's connection, or one of
// its inventory cost lines does. A list without criteria holds every line.
bool TargsInTxList(Target& line, uint32_t recNum, const TxList& list, const Master* header, const Link* link,
                   const Link* excludedLink);
// The stored fields TargInCrit reads for these criteria; withAccount: of lines that all have an account.
LineFields LineTestFields(const TCritType& crit, bool withAccount = false);
// Not supported: reports an internal error and answers 0.
int16_t TargGetVat(const Target& line);
