#pragma once

// The custom-field definitions of the names list without widgets: fifteen rows of a label and the kinds
// (customers and jobs, vendors, employees) each uses, at most seven fields per kind, the checks made as
// the user changes a row, and saving labels and field slots in one store transaction.

#include "lists/kinds/EdListName.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace entries {

inline constexpr int kCustomFieldRows = 15;
inline constexpr int kCustomFieldsPerKind = 7;
inline constexpr int kLabelMaxLength = 20;

struct CustomFieldRow {
    QString label;
    std::array<bool, 3> kinds{}; // customers and jobs, vendors, employees
    std::array<bool, 3> kindEnabled{true, true, true};
    bool labelEnabled = true;
    int index = 0;
};

// A message for the user; `answer` says which button ended it (1 OK, 2 Cancel) and whether the
// do-not-show-again box was ticked.
struct CustomFieldMessage {
    QString shortText;
    QString longText;
    bool suppressBox = false;
    bool cancelButton = false;
    QString context;
};
struct CustomFieldAnswer {
    int button = 1;
    bool suppress = false;
};
using CustomFieldAsk = std::function<CustomFieldAnswer(const CustomFieldMessage&)>;

class DefineCustomFieldsModel {
public:
    // `inUse(field)`: the stored definitions give the field to some kind.
    DefineCustomFieldsModel(const CustNameFieldMap& loaded, CustomFieldAsk ask);

    const std::array<CustomFieldRow, kCustomFieldRows>& rows() const { return m_rows; }
    int freeCount(int kind) const { return m_free[size_t(kind)]; }
    int selectedRow() const { return m_selected; }
    void select(int row) { m_selected = row; }

    // The user's changes to a row; the checks and warnings follow.
    void setLabel(int row, const QString& text);
    void setKind(int row, int kind, bool on);

    // The first row with a kind ticked and no label (selected, after its message); none when complete.
    std::optional<int> firstIncompleteRow();
    CustNameFieldMap fill() const;
    bool changed() const;

    // Labels of fields some kind uses in the stored definitions warn before a rename.
    static inline const QString kChangingSuppressKey = QStringLiteral("ChangingAlertSuppress");
    static inline const QString kActivatedSuppressKey = QStringLiteral("ActivatedAlertSuppress");

private:
    void checkLimits();

    CustNameFieldMap m_loaded;
    CustomFieldAsk m_ask;
    std::array<CustomFieldRow, kCustomFieldRows> m_rows;
    std::array<int, 3> m_free{kCustomFieldsPerKind, kCustomFieldsPerKind, kCustomFieldsPerKind};
    std::array<bool, 3> m_warnArmed{};
    int m_selected = 0;
};

// Stores the definitions: every label and the three kinds' slots in one store transaction on the
// document's connection; the names list's slots change only after the commit. False (with the reason)
// when nothing was stored.
bool SaveCustomFields(const CustNameFieldMap& fields, QString* error);

} // namespace entries
