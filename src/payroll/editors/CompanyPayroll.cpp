#include "payroll/editors/CompanyPayroll.h"

#include "core/base/CarbonResourceMgr.h"
#include "forms/PickList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "objects/AddressParser.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/items/PayItemList.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/PayrollDefaults.h"

#include <QDebug>

#include <array>
#include <string>

namespace {

constexpr int16_t kStatePicks = 1650;
constexpr int16_t kNames = 10060;
constexpr int16_t kHourlyWageName = 17;
constexpr int16_t kOvertimeName = 18;
constexpr int16_t kSalarySpecial = 7;
constexpr int16_t kSocSecCoSpecial = 2;

// One record of a buffer (its company or its employee part) written as a new entry; its record number.
int16_t writePart(EdListConnection* c, PayItemEdit e, bool employeePart) {
    e.writeEmployeePart = employeePart;
    PayItemType r;
    EditToDiskPayItem(e, r, false);
    return int16_t(EdListWriteElement(c, gpPayItemList(), 0, 0, r));
}

int16_t hourlyItem(EdListConnection* c, int16_t nameIndex) {
    PayItemEdit e;
    e.isQuiet = true;
    e.name = GetIndNSString(kNames, uint16_t(nameIndex));
    e.payItemType = kPayKindHourly;
    e.typeStrId = int16_t(kPayKindHourly + 1);
    e.w2Tracking = 1;
    e.expenseAccount = PayStartupAccount(kSalarySpecial, false);
    return writePart(c, e, false);
}

struct StateItems {
    int16_t withholding = 0;
    int16_t disability = 0;
    int16_t unemployment = 0;
};

// The state's item of the kind as the item editor would set it up from the table; 0 when the table has
// no tax of the kind for the state. Answers false when a write failed.
bool stateItem(EdListConnection* c, int16_t kind, int16_t state, int16_t& made) {
    PayItemEdit e;
    e.isQuiet = true;
    e.isNewItem = true;
    e.payItemType = kind;
    e.typeStrId = int16_t(kind + 1);
    e.state = state;
    e.isStateRec = true;
    e.locality = 1;
    e.limitIsAnnual_Ee = true;
    InitializeStateOrLocalRec(nullptr, e);
    if (e.state == 0 || (!e.paidByCompany && !e.paidByEmployee))
        return true;
    PrefillStatePayItemName(nullptr, e, 1);
    const int16_t liability = PayStartupAccount(kSocSecCoSpecial, true);
    e.liabilityAccount = liability;
    e.liabilityAccount_Ee = liability;
    e.expenseAccount =
        e.paidByCompany && kind != kPayKindStateTax ? PayStartupAccount(kSocSecCoSpecial, false) : int16_t(0);
    bool seen = false;
    if (kind == kPayKindStateTax) {
        e.w2Tracking = GetW2Tracking(kind, 0, 0, false, false, false, seen);
        made = writePart(c, e, false);
        return made > 0;
    }
    if (e.paidByCompany) {
        made = writePart(c, e, false);
        if (made <= 0)
            return false;
    }
    if (e.paidByEmployee) {
        const int16_t employee = writePart(c, e, true);
        if (employee <= 0)
            return false;
        if (made == 0)
            made = employee;
    }
    return true;
}

bool makeItems(EdListConnection* c, int16_t state, StateItems& items) {
    // The plain hourly items only with the first hourly item the company has.
    if (FindHourlyPayItem(1) == 0 &&
        (hourlyItem(c, kHourlyWageName) <= 0 || hourlyItem(c, kOvertimeName) <= 0))
        return false;
    if (state == 0)
        return true;
    const std::array<std::pair<int16_t, int16_t*>, 3> kinds = {{{kPayKindStateTax, &items.withholding},
                                                                {kPayKindSDI, &items.disability},
                                                                {kPayKindSUI, &items.unemployment}}};
    for (const auto& [kind, out] : kinds) {
        if (const int16_t existing = FindStatePayItem(kind, state, 3)) {
            *out = existing;
            continue;
        }
        if (!stateItem(c, kind, state, *out))
            return false;
    }
    return true;
}

} // namespace

int16_t PayrollStateOfPostalCode(const QString& postal) {
    const QString wanted = postal.trimmed().toUpper();
    if (wanted.isEmpty())
        return 0;
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks))
        for (const PickListItem& item : states->items())
            if (item.itemText.compare(wanted, Qt::CaseInsensitive) == 0)
                return int16_t(item.itemID);
    return 0;
}

int16_t CompanyPayrollState(const Prefs& prefs) {
    std::array<std::string, objects::kAddrBlockLines> texts;
    std::array<const char*, objects::kAddrBlockLines> lines{};
    for (size_t k = 0; k < texts.size(); ++k) {
        texts[k] = prefs.addrLine(int(k)).toStdString();
        lines[k] = texts[k].c_str();
    }
    objects::AddressBlockParser parser(lines.data());
    objects::AddressDetailType detail;
    parser.Parse(detail, true);
    return PayrollStateOfPostalCode(QString::fromUtf8(detail.state));
}

bool SetUpCompanyPayroll() {
    Prefs* prefs = PrefGetPref();
    EdListDocumentStore* store = EdListCurrentStore();
    if (!prefs || !store || !gpPayItemList() || !SetStartupPayItem())
        return false;
    const int16_t state = CompanyPayrollState(*prefs);
    std::unique_ptr<EdListConnection> c = store->newEditConnection();
    if (!c)
        return false;
    StateItems items;
    c->beginTransaction();
    const bool made = makeItems(c.get(), state, items);
    if (!c->endTransaction(made) || !made) {
        qWarning() << "CompanyPayroll: the company's payroll items could not be stored";
        return false;
    }
    if (state == 0)
        return true;
    StoreStateInCompanyInfo(state, false);
    TFPEmpType& defaults = prefs->empTemplate();
    defaults.stateSWH = items.withholding ? state : int16_t(0);
    defaults.payItemSWH = items.withholding;
    defaults.stateSUI = items.unemployment ? state : int16_t(0);
    defaults.payItemSUI = items.unemployment;
    defaults.stateSDI = items.disability ? state : int16_t(0);
    defaults.payItemSDI = items.disability;
    return PrefsWriteAll(0);
}
