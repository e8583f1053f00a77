#pragma once

// Two panes of the preferences window that edit records of their own at once: the 1099 pane (the accounts
// and threshold of each box of the 1099 form) and the cash-flow classification sub-pane of the reports
// pane (the section of each account on the statement of cash flows).

#include "setup/Prefs1099Pane.h"
#include "setup/PrefsCashFlowPane.h"

#include <QWidget>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Prefs;

namespace setup {

class Prefs1099PaneView : public QWidget {
public:
    // `enabled`: the window's check box bound to tf1099Enabled, placed at the top.
    Prefs1099PaneView(Prefs& prefs, QCheckBox* enabled);
    ~Prefs1099PaneView() override;

    // The controls of a box (a category of the 1099 manager).
    QComboBox* accountCombo(int category) const;
    QLineEdit* thresholdField(int category) const;
    Prefs1099PaneModel& model() { return m_model; }
    // Stops following the preferences and the lists: the window closes, and the company may close
    // before the pane is deleted.
    void detach();

private:
    void fillCombo(int category);
    void comboChosen(int category, int row);
    void showChoice(int category);
    void thresholdEdited(int category);
    void trackingChanged();

    Prefs& m_prefs;
    Prefs1099PaneModel m_model;
    std::map<int, QComboBox*> m_combos;     // by category
    std::map<int, QLineEdit*> m_thresholds; // by category
    int m_token = 0;
    uint64_t m_listToken = 0;
    bool m_hasBeenEnabled = false;
};

class PrefsCashFlowPaneView : public QWidget {
public:
    PrefsCashFlowPaneView();

    QTableWidget* table() const { return m_table; }
    QPushButton* sectionButton(uint16_t section) const;
    PrefsCashFlowPaneModel& model() { return m_model; }

private:
    void fill();
    void rowSelected();
    void pick(uint16_t section);
    void showSection(uint16_t section);

    PrefsCashFlowPaneModel m_model;
    QTableWidget* m_table = nullptr;
    std::map<uint16_t, QPushButton*> m_buttons;
};

} // namespace setup
