/*
 * Builds two preference panes, one giving each 1099 category an account choice and a threshold,
 * the other sorting accounts into cash flow sections. The widgets hold no settings of their own: a
 * user action goes to the pane's model, a refusal is reported with WarnMsg, and the control is
 * then redrawn from the model, so it shows what was really stored. The 1099 pane also listens to
 * the preferences and to list changes, and those registrations must end before it dies. If a model
 * did not load, its pane shows a message and builds no controls.
 */
#include "setup/ui/PrefsAccountPanes.h"

#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/OneTimeMsg.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "reports/axes/CashFlowSections.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace setup {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Turns plain record numbers into the form the list selection works with. A number whose record is
// not an account still gets an entry, with a delCount of 0.
EdListSelType selectionOf(const std::vector<int16_t>& accounts) {
    EdListSelType selection;
    for (int16_t rec : accounts) {
        const auto* a = dynamic_cast<const Accnt*>(gpAccntList()->PeekElement(rec));
        selection.items.push_back({rec, uint8_t(a ? a->delCount : 0), 0});
    }
    return selection;
}

// The reverse of selectionOf. A selection may name the accounts to leave out, so it is resolved
// here into a plain list of those taken. With entries 3, 5 and 8 and an excluding selection of 5,
// the result is 3 and 8, in the order of the entries.
std::vector<int16_t> accountsOf(const EdListSelType& selection, const EdListResCritType& crit) {
    std::vector<int16_t> out;
    if (!selection.exclude) {
        for (const EdListSelItemType& item : selection.items)
            out.push_back(item.item);
        return out;
    }
    QSet<int16_t> left;
    for (const EdListSelItemType& item : selection.items)
        left.insert(item.item);
    for (int16_t rec : crit.entryRecNums(true))
        if (!left.contains(rec))
            out.push_back(rec);
    return out;
}

} // namespace

// ---- 1099

Prefs1099PaneView::Prefs1099PaneView(Prefs& prefs, QCheckBox* enabled) : m_prefs(prefs) {
    setObjectName(QStringLiteral("pane1099"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the check box to the layout makes it a child of this pane. It comes before the load
    // test, so it is there even when the categories are not.
    layout->addWidget(enabled);
    if (!m_model.loaded()) {
        layout->addWidget(new QLabel(loc("The 1099 categories could not be read."), this));
        return;
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(loc("<b>Box</b>"), this), 0, 0);
    grid->addWidget(new QLabel(loc("<b>Account</b>"), this), 0, 1);
    grid->addWidget(new QLabel(loc("<b>Threshold</b>"), this), 0, 2);
    int line = 1;
    for (int category = 0; category < m_model.categoryCount(); ++category) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("category%1Account").arg(category));
        combo->setMaxVisibleItems(24);
        auto* threshold = new QLineEdit(this);
        threshold->setObjectName(QStringLiteral("category%1Threshold").arg(category));
        threshold->setMaximumWidth(120);
        threshold->setAlignment(Qt::AlignRight);
        m_combos[category] = combo;
        m_thresholds[category] = threshold;
        fillCombo(category);
        threshold->setText(m_model.thresholdText(category));
        // The activated signal comes only from a choice by the user, so refilling the box or
        // setting its index in code never writes to the model.
        connect(combo, &QComboBox::activated, this,
                [this, category](int row) { comboChosen(category, row); });
        connect(threshold, &QLineEdit::editingFinished, this,
                [this, category] { thresholdEdited(category); });
        grid->addWidget(new QLabel(m_model.categoryName(category), this), line, 0);
        grid->addWidget(combo, line, 1);
        grid->addWidget(threshold, line, 2);
        ++line;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    // The callback holds a bare pointer to this pane, which is why the token is kept for detach.
    m_token = m_prefs.addObserver([this](const Prefs&, QStringView key) {
        if (key == u"tf1099Enabled")
            trackingChanged();
    });
    // Accounts added, renamed or removed meanwhile show in every box.
    m_listToken =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_EDLISTCHANGED, [this](const TFNotice&) {
            // The notice is not examined, so a change in any list refills the boxes.
            for (const auto& entry : m_combos)
                fillCombo(entry.first);
        });
}

Prefs1099PaneView::~Prefs1099PaneView() {
    detach();
}

// Zero stands for "not registered". Clearing each token after its removal lets this run more than
// once, as it does when the destructor follows an earlier call.
void Prefs1099PaneView::detach() {
    if (m_token)
        m_prefs.removeObserver(m_token);
    m_token = 0;
    if (m_listToken)
        NotificationCenter::defaultCenter().removeObserver(m_listToken);
    m_listToken = 0;
}

// Rows go in one for one with the model's rows, separators included, so a combo index can be
// passed to the model as it is. Clearing loses the current choice, and showChoice takes it from
// the model again.
void Prefs1099PaneView::fillCombo(int category) {
    QComboBox* combo = m_combos[category];
    {
        const QSignalBlocker block(combo);
        combo->clear();
        for (int row = 0; row < m_model.rowCount(); ++row) {
            if (m_model.isSeparator(row))
                combo->insertSeparator(row);
            else
                combo->addItem(m_model.rowText(row));
        }
    }
    showChoice(category);
}

// Looks up with find because the [] operator would add a null entry for an unknown category, and
// the loops over m_combos would then meet it.
QComboBox* Prefs1099PaneView::accountCombo(int category) const {
    const auto it = m_combos.find(category);
    return it == m_combos.end() ? nullptr : it->second;
}

QLineEdit* Prefs1099PaneView::thresholdField(int category) const {
    const auto it = m_thresholds.find(category);
    return it == m_thresholds.end() ? nullptr : it->second;
}

void Prefs1099PaneView::showChoice(int category) {
    QComboBox* combo = m_combos[category];
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(m_model.shownRow(category));
}

void Prefs1099PaneView::comboChosen(int category, int row) {
    QString error;
    bool written = true;
    // This row stands for a selection of several accounts, which starts from those the category
    // has now. If it comes back unchanged, nothing is written and no warning appears.
    if (row == kEdListCritSeveral) {
        bool changed = false;
        const EdListSelType chosen = m_model.criteria().critResChosen(
            kEdListCritSeveral, window(), selectionOf(m_model.accounts(category)), &changed, true);
        if (changed)
            written = m_model.chooseSeveral(category, accountsOf(chosen, m_model.criteria()), &error);
    } else {
        written = m_model.chooseRow(category, row, &error);
    }
    if (!written)
        WarnMsg(error, window());
    // The combo already shows the clicked row, so this puts it back after a refusal or an
    // abandoned selection.
    showChoice(category);
}

void Prefs1099PaneView::thresholdEdited(int category) {
    QLineEdit* field = m_thresholds[category];
    // editingFinished also comes when the field merely loses focus, so text equal to the model's
    // is not written again.
    if (field->text() == m_model.thresholdText(category))
        return;
    QString error;
    if (!m_model.setThreshold(category, field->text(), &error))
        WarnMsg(error, window());
    // Shows the model's own form of the amount, or the former one if the new text was refused.
    field->setText(m_model.thresholdText(category));
}

// The first time tracking is turned on while the pane is open, boxes without accounts start at "None".
void Prefs1099PaneView::trackingChanged() {
    if (m_hasBeenEnabled)
        return;
    m_hasBeenEnabled = true;
    if (!m_prefs.tf1099Enabled())
        return;
    for (const auto& [category, combo] : m_combos)
        if (m_model.accounts(category).empty()) {
            // Only the display moves to the first row; the model is not told.
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(0);
        }
}

// ---- Cash flow

PrefsCashFlowPaneView::PrefsCashFlowPaneView() {
    setObjectName(QStringLiteral("cashFlowPane"));
    auto* layout = new QVBoxLayout(this);
    if (!m_model.loaded()) {
        layout->addWidget(new QLabel(loc("The cash flow sections could not be read."), this));
        return;
    }
    layout->addWidget(
        new QLabel(loc("Choose the section of the statement of cash flows for each account."), this));
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("cashFlowAccounts"));
    m_table->setHorizontalHeaderLabels({loc("Account"), loc("Section")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(m_table, 1);
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // Exclusive, so checking one section releases the one checked before.
    group->setExclusive(true);
    const std::pair<uint16_t, const char*> buttons[] = {{kCashFlowOperating, "Operating"},
                                                        {kCashFlowInvesting, "Investing"},
                                                        {kCashFlowFinancing, "Financing"},
                                                        {kCashFlowExcluded, "None"}};
    for (const auto& [section, title] : buttons) {
        auto* button = new QPushButton(loc(title), this);
        button->setObjectName(QStringLiteral("pick%1").arg(QString::fromLatin1(title)));
        button->setCheckable(true);
        button->setEnabled(false);
        group->addButton(button);
        m_buttons[section] = button;
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const uint16_t s = section;
        connect(button, &QPushButton::clicked, this, [this, s] { pick(s); });
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The model counts its sort columns from 1: a click on Account, column 0, sorts by 1, and
        // one on Section by 2.
        m_model.sortByColumn(column + 1);
        fill();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { rowSelected(); });
    fill();
}

QPushButton* PrefsCashFlowPaneView::sectionButton(uint16_t section) const {
    const auto it = m_buttons.find(section);
    return it == m_buttons.end() ? nullptr : it->second;
}

void PrefsCashFlowPaneView::fill() {
    // Keeps rowSelected from running while the rows are half rebuilt. The buttons are therefore
    // not updated from here, and pick calls rowSelected itself afterwards.
    const QSignalBlocker block(m_table);
    const int selected = m_table->currentRow();
    const int16_t selectedAccount = selected >= 0 && size_t(selected) < m_model.lines().size()
                                        ? m_model.lines()[size_t(selected)].account
                                        : 0;
    // Table row r always shows line r of the model; rowSelected and pick rely on this when they
    // use the current row as an index.
    m_table->setRowCount(int(m_model.lines().size()));
    int r = 0;
    for (const CashFlowLine& line : m_model.lines()) {
        // An account outside every section is drawn in grey.
        const QBrush ink(line.categoryString.isEmpty() ? Qt::gray : Qt::black);
        auto* name = new QTableWidgetItem(line.accountNameAndNum);
        auto* section = new QTableWidgetItem(line.categoryString);
        name->setForeground(ink);
        section->setForeground(ink);
        m_table->setItem(r, 0, name);
        m_table->setItem(r, 1, section);
        if (line.account == selectedAccount)
            m_table->selectRow(r);
        ++r;
    }
}

void PrefsCashFlowPaneView::rowSelected() {
    const int row = m_table->currentRow();
    // The current row is -1 when there is none, which disables the buttons.
    const bool any = row >= 0 && size_t(row) < m_model.lines().size();
    for (const auto& [section, button] : m_buttons)
        button->setEnabled(any);
    if (any)
        showSection(PrefsCashFlowPaneModel::sectionOfString(m_model.lines()[size_t(row)].categoryString));
}

// In an exclusive group the checked button ignores setChecked(false). It is the check on the
// matching button that releases it, so the order of the loop does not matter.
void PrefsCashFlowPaneView::showSection(uint16_t section) {
    for (const auto& [s, button] : m_buttons)
        button->setChecked(s == section);
}

// Stores the section for the current row, then redraws the table and buttons from the model.
void PrefsCashFlowPaneView::pick(uint16_t section) {
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    // The first section an account gets comes with a word on what that means, before it is taken.
    if (size_t(row) < m_model.lines().size() && m_model.lines()[size_t(row)].categoryString.isEmpty() &&
        section != kCashFlowExcluded)
        OneTimeMessage(int16_t(kCashFlowNotice), window());
    QString error;
    if (!m_model.pick(row, section, nullptr, &error))
        WarnMsg(error, window());
    fill();
    // The click has already checked its button, so after a refusal this returns the check to the
    // section the account still has.
    rowSelected();
}

} // namespace setup
