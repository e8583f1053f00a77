#pragma once

// The pop-up report filter: one of a fixed set of choices, or any subset of up to 32 choices picked in a
// sheet of check-marked rows; the choices of each kind come from the program's "PopUpFilters" list.

#include "reports/engine/PopUpFilterInfo.h"
#include "reports/ui/ReportFilterEditor.h"

#include <vector>

class QComboBox;
class QDialog;
class QListWidget;
class QPushButton;

namespace reports {

class PopUpFilterEditor : public ReportFilterEditor {
    Q_OBJECT
public:
    PopUpFilterEditor(const ReportFilterRow& row, QWidget* parent);
    ~PopUpFilterEditor() override;

    bool isCritValueDefault() const override;
    void setCritValueToDefault() override;
    void syncWithCritValue() override;
    bool applyCrit() override;

    const PopUpInfo& info() const { return m_info; }
    QComboBox* popUp() const { return m_popUp; }
    // The several-choices sheet (none until first opened), its list and its buttons.
    QDialog* sheet() const { return m_sheet; }
    QListWidget* sheetList() const { return m_list; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The selected entries (positions among the pop-up's entries).
    const std::vector<int>& selection() const { return m_selection; }
    int sheetRuns() const { return m_sheetRuns; }

private:
    void fillPopUp();
    void entryChosen(int comboIndex);
    void setSelection(const std::vector<int>& positions);
    void openSheet();
    void sheetDone(int result);
    void markSheetRow(int row);
    std::vector<int> positionsWhere(const std::function<bool(int32_t)>& test) const;
    int sheetOffset() const;

    PopUpInfo m_info;
    QComboBox* m_popUp = nullptr;
    QDialog* m_sheet = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<int> m_selection;
    std::vector<int> m_prior;
    bool m_several = false;
    bool m_initializing = false;
    int m_sheetRuns = 0;
};

} // namespace reports
