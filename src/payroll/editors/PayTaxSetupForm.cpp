// The Payroll Taxes question: one row for the federal taxes' agency and one for each state's agency and
// unemployment rate, only the rows needed shown.

#include "payroll/editors/PayTaxSetupForm.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/TextSubst.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "payroll/items/PayItem.h"
#include "payroll/paychecks/PayLiabilities.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

constexpr int16_t kStatePicks = 1650;
constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnRateNeeded = 240, kWarnRateRange = 241;
constexpr size_t kStateRows = size_t(kPayTaxRows - 1);
constexpr int16_t kRatesCaption = 30476, kRatesTitle = 30474;
constexpr int16_t kFederalWithholding = 5;

QString tr(const char* text) {
    return QCoreApplication::translate("PayTaxSetupForm", text);
}

QString stateText(int16_t state) {
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks))
        for (const PickListItem& item : states->items())
            if (item.itemID == state)
                return item.itemText;
    return QString::number(state);
}

// The answers of one window: the agencies of rows 0 (federal) to 4, the rates of rows 1 to 4.
struct Answers {
    int16_t agency0 = 0, agency1 = 0, agency2 = 0, agency3 = 0, agency4 = 0;
    BalType rate1, rate2, rate3, rate4;
};
constexpr std::array<int16_t Answers::*, kPayTaxRows> kAgencies = {
    &Answers::agency0, &Answers::agency1, &Answers::agency2, &Answers::agency3, &Answers::agency4};
constexpr std::array<BalType Answers::*, kStateRows> kRates = {&Answers::rate1, &Answers::rate2,
                                                               &Answers::rate3, &Answers::rate4};

// One row of a window: a state's (or the federal) agency need and its rate need, either may be missing.
struct Row {
    int16_t state = 0;
    const PayTaxAgencyNeed* agency = nullptr;
    const PayTaxRateNeed* rate = nullptr;
};

// The rows of the needs: the federal row, then one per state; each window takes the federal row and at most
// four states.
std::vector<std::vector<Row>> windowsOf(const PayTaxNeeds& needs) {
    const PayTaxAgencyNeed* federal = nullptr;
    std::map<int16_t, Row> states;
    for (const PayTaxAgencyNeed& a : needs.agencies) {
        if (a.state == 0)
            federal = &a;
        else
            states[a.state] = {a.state, &a, states[a.state].rate};
    }
    for (const PayTaxRateNeed& r : needs.rates)
        states[r.state] = {r.state, states[r.state].agency, &r};
    std::vector<std::vector<Row>> windows;
    std::vector<Row> rows{{0, federal, nullptr}};
    for (const auto& [state, row] : states) {
        if (rows.size() == size_t(kPayTaxRows)) {
            windows.push_back(std::move(rows));
            rows = {{0, nullptr, nullptr}};
        }
        rows.push_back(row);
    }
    windows.push_back(std::move(rows));
    return windows;
}

FormBuildArgs answerArgs() {
    FormBuildArgs args;
    // In the order of the form's bound objects: each row's agency, then a state row's rate.
    args.tag(34).binder(FODataBinder::dataBinderWithData(kAgencies[0], QStringLiteral("agency0"), 0));
    for (size_t k = 0; k < kStateRows; ++k) {
        args.tag(34).binder(
            FODataBinder::dataBinderWithData(kAgencies[k + 1], QStringLiteral("agency%1").arg(k + 1), 0));
        args.tag(11).binder(
            FODataBinder::dataBinderWithData(kRates[k], QStringLiteral("rate%1").arg(k + 1), 0));
    }
    return args;
}

void showRows(FormWinType* form, const std::vector<Row>& rows) {
    if (std::none_of(rows.begin(), rows.end(), [](const Row& r) { return r.rate; }))
        FormWinHideMultObj(form, {kRatesCaption, kRatesTitle});
    for (int16_t k = 0; k < kPayTaxRows; ++k) {
        const Row* row = size_t(k) < rows.size() ? &rows[size_t(k)] : nullptr;
        const int16_t label = int16_t(kPayTaxFirstLabel + k), agency = int16_t(kPayTaxFirstAgency + k),
                      rate = int16_t(kPayTaxFirstRate + k);
        // The federal row shows its agency when only states are asked about.
        const bool shown = row && (k == 0 || row->agency || row->rate);
        if (!shown) {
            FormWinHideMultObj(form, {label, agency});
            if (k > 0)
                FormWinHideObj(form, rate);
            continue;
        }
        if (k > 0) {
            FormWinSetObjTitle(form, label, tr("%1 taxes").arg(stateText(row->state)));
            row->rate ? FormWinSetObjFormat(form, rate, kAmtPercent) : FormWinHideObj(form, rate);
        }
        // A group whose items all have their agency shows it, not to be changed here.
        if (!row->agency)
            FormWinDisableObj(form, agency);
    }
}

// The first rate shown that is missing or out of range, warned of at its field; false when there is none.
bool rateRefused(FormWinType* form, const std::vector<Row>& rows, const Answers& a) {
    const BalType hundred = QntyCreate(kBalPositive, 100, 0, true);
    for (size_t k = 1; k < rows.size(); ++k) {
        if (!rows[k].rate)
            continue;
        const BalType& rate = a.*kRates[k - 1];
        const auto id = int16_t(kPayTaxFirstRate + int16_t(k));
        if (rate.IsEmpty()) {
            WarnMsg(ParamString(GetIndNSString(kWarnings, kWarnRateNeeded),
                                stateText(rows[k].state).toUtf8().constData()),
                    FormWinGetWindow(form));
        } else if (rate.IsNegative() || IsZero(rate) || BalCompare(rate, hundred) > 0) {
            WarnMsg(kWarnings, kWarnRateRange, FormWinGetWindow(form));
        } else {
            continue;
        }
        FormWinSelectObj(form, id, kFocusTypeMove);
        return true;
    }
    return false;
}

// One window of rows; the answers in `a` when OK closed it.
bool askRows(const std::vector<Row>& rows, Answers& a, QObject* parent) {
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].agency)
            a.*kAgencies[k] = rows[k].agency->known;
        else if (rows[k].rate)
            a.*kAgencies[k] = CPayItem::GetTaxAuthority(rows[k].rate->item);
        else if (k == 0)
            a.*kAgencies[k] = CPayItem::GetTaxAuthority(FindSpecialPayItem(kFederalWithholding));
    FormWinProc proc = [&rows, &a](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                   FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            showRows(form, rows);
            return 0;
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
            return 0;
        case kFMValidateForm:
            return rateRefused(form, rows, a) ? 1 : 0;
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    // The window as tall as its rows.
    constexpr std::array<int16_t, kPayTaxRows> kPositions = {30477, 30478, 30479, 30469, kPayTaxFormID};
    FormWinMultiPosCreate(nullptr, kPayTaxFormID,
                          kPositions[std::clamp<size_t>(rows.size(), 1, kPayTaxRows) - 1], std::move(proc),
                          FormDataRef::of(&a), 0, parent, 0, 0, &a, true, &result, answerArgs());
    return result == kOKButtonID;
}

// The Pay Liabilities question: the missing agencies of the groups of the items.
bool askAgencies(const std::vector<int16_t>& items, QObject* window) {
    PayTaxNeeds needs;
    needs.agencies = PayTaxMissingAgencies(items);
    return !needs.empty() && PayTaxAsk(needs, window);
}

} // namespace

bool PayTaxAsk(const PayTaxNeeds& needs, QObject* parent) {
    for (const std::vector<Row>& rows : windowsOf(needs)) {
        Answers a;
        if (!askRows(rows, a, parent))
            return false;
        PayTaxNeeds shown;
        PayTaxAnswer answer;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (rows[k].agency) {
                shown.agencies.push_back(*rows[k].agency);
                answer.agencies.push_back(a.*kAgencies[k]);
            }
            if (rows[k].rate) {
                shown.rates.push_back(*rows[k].rate);
                answer.rates.push_back(a.*kRates[k - 1]);
            }
        }
        if (!PayTaxGive(shown, answer))
            return false;
    }
    return true;
}

bool PayTaxBeforePaychecks(store::TFCoreDataAccess& connection, const std::vector<int16_t>& employees,
                           QObject* parent) {
    PayTaxNeeds needs;
    needs.rates = PayTaxMissingRates(connection, employees);
    if (!needs.rates.empty() || PayTaxFirstPayroll(connection))
        needs.agencies = PayTaxMissingAgencies(PayTaxItemsOfEmployees(connection, employees));
    return needs.empty() || PayTaxAsk(needs, parent);
}

void PayTaxSetupInitMod() {
    PayLiabSetAgencyQuestion(&askAgencies);
}
