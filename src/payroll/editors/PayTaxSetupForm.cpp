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
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/CompanyPayroll.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/PayrollEmployee.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnRateNeeded = 240, kWarnRateRange = 241;
constexpr size_t kStateRows = size_t(kPayTaxRows - 1);
constexpr int16_t kRatesCaption = 30476, kRatesTitle = 30474;
constexpr int16_t kFederalWithholding = 5;

QString tr(const char* text) {
    return QCoreApplication::translate("PayTaxSetupForm", text);
}

QString stateText(int16_t state) {
    return PayrollStatePostalCode(state);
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

QString rowText(const Row& row) {
    return row.state == 0 ? tr("Federal taxes") : tr("%1 taxes").arg(stateText(row.state));
}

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
            FormWinSetObjTitle(form, label, rowText(*row));
            row->rate ? FormWinSetObjFormat(form, rate, kAmtPercent) : FormWinHideObj(form, rate);
        }
        // A group whose items all have their agency shows it, not to be changed here.
        if (!row->agency)
            FormWinDisableObj(form, agency);
    }
}

// The first row asked for its agency that has none, warned of at its field; false when there is none.
bool agencyRefused(FormWinType* form, const std::vector<Row>& rows, const Answers& a) {
    for (size_t k = 0; k < rows.size(); ++k) {
        if (!rows[k].agency || a.*kAgencies[k] != 0)
            continue;
        WarnMsg(tr("%1: choose the agency these taxes are paid to, or type a new name to add it.")
                    .arg(rowText(rows[k])),
                FormWinGetWindow(form));
        FormWinSelectObj(form, int16_t(kPayTaxFirstAgency + int16_t(k)), kFocusTypeMove);
        return true;
    }
    return false;
}

// The first rate shown that is missing or out of range, warned of at its field; false when there is none.
bool rateRefused(FormWinType* form, const std::vector<Row>& rows, const Answers& a) {
    const BalType hundred = QntyCreate(kBalPositive, 100, 0, true);
    for (size_t k = 1; k < rows.size(); ++k) {
        if (!rows[k].rate)
            continue;
        const BalType& rate = a.*kRates[k - 1];
        const auto id = int16_t(kPayTaxFirstRate + int16_t(k));
        const bool empty = rate.IsEmpty();
        if (!empty && !rate.IsNegative() && !IsZero(rate) && BalCompare(rate, hundred) <= 0)
            continue;
        // Either message names the state whose row is refused.
        WarnMsg(ParamString(GetIndNSString(kWarnings, empty ? kWarnRateNeeded : kWarnRateRange),
                            stateText(rows[k].state).toUtf8().constData()),
                FormWinGetWindow(form));
        FormWinSelectObj(form, id, kFocusTypeMove);
        return true;
    }
    return false;
}

// One window of rows; the answers in `a` when OK closed it.
bool askRows(const std::vector<Row>& rows, Answers& a, QObject* parent) {
    // A rate not given yet shows as an empty field, not as a rate of 0.
    for (BalType Answers::*rate : kRates)
        (a.*rate).SetEmptyQty();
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
        case kFMIsDirty:
            // An untouched window is checked too: OK on blank rows answers nothing.
            return 1;
        case kFMValidateForm:
            return agencyRefused(form, rows, a) || rateRefused(form, rows, a) ? 1 : 0;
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

// The employees' states get their payroll items where the company has none (the paychecks find them by
// the state); a state the tax table has no law of is said, naming its employees, who are paid without
// its taxes, and so is a state left out of the company's full payroll states.
void prepareStates(store::TFCoreDataAccess& connection, const std::vector<int16_t>& employees,
                   QObject* parent) {
    std::map<int16_t, QStringList> noLaw, notEntered;
    CPayrollEmployee payroll(&connection);
    for (const int16_t employee : employees) {
        TFPEmpType r;
        if (TFPReadEmpData(connection, r, employee) != kEmpDataFound || !PayrollGiveStateItems(r))
            continue;
        payroll.SetCurEmp(employee);
        for (const int16_t state : PayrollStatesWithoutLaw(r))
            noLaw[state] << payroll.GetNameStr();
        for (const int16_t state : PayrollStatesNotEntered(r))
            notEntered[state] << payroll.GetNameStr();
    }
    QStringList said;
    for (const auto& [state, names] : noLaw)
        said << PayrollNoLawText(state, names);
    for (const auto& [state, names] : notEntered)
        said << PayrollStatesFullText(state, names);
    if (!said.isEmpty())
        WarnMsg(said.join(QLatin1Char('\n')), parent);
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
    prepareStates(connection, employees, parent);
    PayTaxNeeds needs;
    needs.rates = PayTaxMissingRates(connection, employees);
    std::vector<PayTaxAgencyNeed> agencies =
        PayTaxMissingAgencies(PayTaxItemsOfEmployees(connection, employees));
    // A state none of whose taxes has its agency yet is new to the payroll: asked before its first
    // paycheck, as the federal taxes are at the company's first payroll.
    const bool newState = std::any_of(agencies.begin(), agencies.end(),
                                      [](const PayTaxAgencyNeed& a) { return a.state != 0 && a.known == 0; });
    if (!needs.rates.empty() || newState || PayTaxFirstPayroll(connection))
        needs.agencies = std::move(agencies);
    return needs.empty() || PayTaxAsk(needs, parent);
}

void PayTaxSetupInitMod() {
    PayLiabSetAgencyQuestion(&askAgencies);
}
