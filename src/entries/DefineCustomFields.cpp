/*
 * Holds the rules for defining custom fields on names, then writes the result to the company
 * store. The model copies the loaded definitions into editable rows and keeps a count of free
 * fields per kind; each accepted edit runs checkLimits, which enables or disables boxes and warns
 * when a kind fills up. Messages go out through the callback given to the constructor, so it must
 * be callable. The caller is expected to use firstIncompleteRow before passing fill() to
 * SaveCustomFields, which does not check labels itself.
 */
#include "entries/DefineCustomFields.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "records/CustomDict.h"

#include <QCoreApplication>

namespace entries {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DefineCustomFields", text);
}

// The kind order, customers, vendors, employees, is shared with CustomFieldRow::kinds, m_free and
// kFullTexts; changing it in one place breaks the others.
uint8_t kindValue(const CustNameFieldEdit& f, int kind) {
    return kind == 0 ? f.customers : kind == 1 ? f.vendors : f.employees;
}

bool usedByAnyKind(const CustNameFieldEdit& f) {
    return f.customers || f.vendors || f.employees;
}

const char* const kFullTexts[] = {
    "You have created the maximum number of custom fields for Customer:Jobs.",
    "You have created the maximum number of custom fields for Vendors.",
    "You have created the maximum number of custom fields for Employees.",
};

} // namespace

DefineCustomFieldsModel::DefineCustomFieldsModel(const CustNameFieldMap& loaded, CustomFieldAsk ask)
    : m_loaded(loaded), m_ask(std::move(ask)) {
    int labelled = 0;
    for (int i = 0; i < kCustomFieldRows; ++i) {
        CustomFieldRow& row = m_rows[size_t(i)];
        row.index = i;
        const CustNameFieldEdit& f = loaded[size_t(i)];
        // A row without a label stays blank and takes nothing from the free counts, whatever kinds
        // were loaded for it.
        if (f.label.isEmpty())
            continue;
        ++labelled;
        row.label = f.label;
        for (int k = 0; k < 3; ++k) {
            row.kinds[size_t(k)] = kindValue(f, k) != 0;
            if (row.kinds[size_t(k)])
                --m_free[size_t(k)];
        }
    }
    // A kind that is already full when loaded starts disarmed, so opening the definitions does not
    // raise a warning. With seven vendor fields loaded, vendors have 0 free and stay quiet until
    // one is released.
    for (int k = 0; k < 3; ++k)
        m_warnArmed[size_t(k)] = m_free[size_t(k)] > 0;
    checkLimits();
    // Offers the row after the labelled ones, which is the first blank row when labels fill from
    // the top. With four labels that is index 4; with all fifteen, index 0.
    m_selected = labelled < kCustomFieldRows ? labelled : 0;
}

void DefineCustomFieldsModel::setLabel(int row, const QString& text) {
    if (row < 0 || row >= kCustomFieldRows)
        return;
    CustomFieldRow& r = m_rows[size_t(row)];
    const QString before = r.label;
    if (text == before)
        return;
    r.label = text;
    // Judged by the loaded definitions, not the current ticks: a field that was in use still warns
    // after its kinds are unticked here.
    if (usedByAnyKind(m_loaded[size_t(row)]) &&
        !UserDefaults::standardUserDefaults().boolForKey(kChangingSuppressKey)) {
        const CustomFieldAnswer a = m_ask(
            {tr("You are changing the label for a custom field that’s in use."),
             tr("The data you’ve entered for this field will be unchanged. If you are changing the label to "
                "something similar (“URL” to “Website”), this is OK. But if you are changing the purpose of "
                "this field (“Zip” to “Region”), the data may not match the field’s new purpose. Consider "
                "creating a new field instead. Click OK to rename this field or click Cancel to revert to "
                "the "
                "previous name."),
             true, true, QStringLiteral("ChangingAlert")});
        // The choice to hide the message is kept even when the rename itself is cancelled.
        if (a.suppress)
            UserDefaults::standardUserDefaults().setObject(kChangingSuppressKey, true);
        if (a.button == 2) {
            r.label = before;
            return;
        }
    }
    // The row that changed is cut, whatever row is selected.
    if (r.label.size() > kLabelMaxLength) {
        m_ask({tr("The label is too long. "), tr("This label has too many characters and will be shortened."),
               false, false, QStringLiteral("TooLongWarning")});
        // Exactly 20 characters pass unchanged; 24 are cut to the first 20.
        r.label = r.label.left(kLabelMaxLength);
    }
    checkLimits();
}

void DefineCustomFieldsModel::setKind(int row, int kind, bool on) {
    if (row < 0 || row >= kCustomFieldRows || kind < 0 || kind > 2)
        return;
    CustomFieldRow& r = m_rows[size_t(row)];
    // Setting the same value again must do nothing, or the free count would drift from the ticks.
    // Ticking a disabled box is ignored, while unticking is always accepted.
    if (r.kinds[size_t(kind)] == on || (on && !r.kindEnabled[size_t(kind)]))
        return;
    r.kinds[size_t(kind)] = on;
    m_free[size_t(kind)] += on ? -1 : 1;
    checkLimits();
}

void DefineCustomFieldsModel::checkLimits() {
    bool anyFree = false;
    for (int k = 0; k < 3; ++k) {
        const bool free = m_free[size_t(k)] > 0;
        anyFree = anyFree || free;
        // A free field arms the warning again, so it appears each time the kind goes from having
        // room to being full, not on every edit while it is full.
        if (free)
            m_warnArmed[size_t(k)] = true;
        for (CustomFieldRow& r : m_rows)
            r.kindEnabled[size_t(k)] = free || r.kinds[size_t(k)];
    }
    for (CustomFieldRow& r : m_rows)
        r.labelEnabled = anyFree || !r.label.isEmpty();
    for (int k = 0; k < 3; ++k) {
        if (m_free[size_t(k)] > 0 || !m_warnArmed[size_t(k)])
            continue;
        // Disarmed before the message is shown, so a further check does not repeat it. One call
        // shows at most one warning; another kind that is also full stays armed for the next call.
        m_warnArmed[size_t(k)] = false;
        m_ask({tr("No more custom fields are available."), tr(kFullTexts[k]), false, false,
               QStringLiteral("AllUsedUp")});
        break;
    }
}

std::optional<int> DefineCustomFieldsModel::firstIncompleteRow() {
    for (const CustomFieldRow& r : m_rows) {
        // A label of spaces counts as missing. A row with no kind ticked passes, with or without a
        // label.
        if (!r.label.trimmed().isEmpty() || !(r.kinds[0] || r.kinds[1] || r.kinds[2]))
            continue;
        m_selected = r.index;
        m_ask({tr("Please enter a label for the selected custom field."),
               tr("Each custom field must have a label. Please enter a label for the custom field."), false,
               false, QStringLiteral("NoLabel")});
        return r.index;
    }
    return std::nullopt;
}

CustNameFieldMap DefineCustomFieldsModel::fill() const {
    CustNameFieldMap out;
    for (int i = 0; i < kCustomFieldRows; ++i) {
        const CustomFieldRow& r = m_rows[size_t(i)];
        CustNameFieldEdit& f = out[size_t(i)];
        f.label = r.label;
        f.customers = r.kinds[0];
        f.vendors = r.kinds[1];
        f.employees = r.kinds[2];
    }
    return out;
}

// Compares contents rather than tracking edits, so a change that the user has undone does not
// count.
bool DefineCustomFieldsModel::changed() const {
    const CustNameFieldMap now = fill();
    for (int i = 0; i < kCustomFieldRows; ++i) {
        const CustNameFieldEdit& a = now[size_t(i)];
        const CustNameFieldEdit& b = m_loaded[size_t(i)];
        if (a.label != b.label || a.customers != b.customers || a.vendors != b.vendors ||
            a.employees != b.employees)
            return true;
    }
    return false;
}

bool SaveCustomFields(const CustNameFieldMap& fields, QString* error) {
    EdListDocumentStore* store = EdListCurrentStore();
    auto* names = dynamic_cast<NamesEdList*>(EdListTypeToList(kNamesListID));
    EdListConnection* connection = store ? &store->utilityConnection() : nullptr;
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    if (!names || !access) {
        if (error)
            *error = tr("The custom fields cannot be saved: no company file is open.");
        return false;
    }
    std::array<std::array<int16_t, kEdListCustomFieldSlots>, 3> slots;
    for (auto& s : slots)
        s.fill(-1);
    std::array<size_t, 3> next{};
    // Packs the row numbers of each kind into its slots in row order, leaving -1 in the rest.
    // Vendors ticked on rows 0, 3 and 4 give 0, 3, 4, then -1. Rows beyond the number of slots are
    // dropped.
    for (int i = 0; i < kCustomFieldRows; ++i)
        for (int k = 0; k < 3; ++k)
            if (kindValue(fields[size_t(i)], k) && next[size_t(k)] < kEdListCustomFieldSlots)
                slots[size_t(k)][next[size_t(k)]++] = int16_t(i);
    connection->beginTransaction();
    bool ok = true;
    for (int i = 0; i < kCustomFieldRows && ok; ++i)
        ok = CustomDictChangeLabel(*access, kNamesListID, fields[size_t(i)].label, i);
    // Views 1 to 3 are the kinds 0 to 2, hence the minus one.
    for (int16_t view = 1; view <= 3 && ok; ++view)
        ok = ELWriteCustFields(store, names, view, slots[size_t(view - 1)]);
    // Ends the transaction in both cases: a failed step passes false, and a commit that fails is
    // handled below in the same way.
    const bool committed = connection->endTransaction(ok);
    if (!committed) {
        // The labels in memory go back to what the store holds.
        CustomDictInitMod(*access);
        if (error)
            *error = tr("The custom fields could not be saved. Nothing was changed.");
        return false;
    }
    // Done after the commit, so a failed save leaves the slots in memory as they were.
    for (int16_t view = 1; view <= 3; ++view)
        if (EdListView* v = names->View(view))
            v->customFields = slots[size_t(view - 1)];
    // Must come before the notification, so that windows reacting to it look up fields by the new
    // slots.
    names->ResetCustomFieldMapping();
    // Open name windows and forms relabel their fields.
    NotifyAll(false, NOTIFY_CFN_CHANGED);
    return true;
}

} // namespace entries
