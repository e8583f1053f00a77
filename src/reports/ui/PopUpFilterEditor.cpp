/*
 * Edits a report criterion through a combo box whose entries come from PopUpInfo, with a
 * check-mark sheet for picking several values. A selection is held as positions in m_info.items,
 * while the criterion row holds the entries' values; syncWithCritValue turns values into positions
 * and applyCrit turns them back. User choices arrive in entryChosen, which either takes the entry
 * or opens the sheet, and sheetDone finishes the latter. Until applyCrit runs, those choices stay
 * in the editor and the row is unchanged. m_prior keeps the last settled selection, to which a
 * cancelled sheet returns.
 */
#include "reports/ui/PopUpFilterEditor.h"

#include "entries/AccntForm.h"
#include "forms/PickList.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

namespace {

constexpr int kTransactionTypeKind = 3;

} // namespace

PopUpFilterEditor::PopUpFilterEditor(const ReportFilterRow& row, QWidget* parent)
    : ReportFilterEditor(row, parent) {
    if (std::optional<PopUpInfo> info = PopUpInfoOf(row.filterType())) {
        m_info = std::move(*info);
    }
    if (row.filterType() == kTransactionTypeKind) {
        m_info = FilterPopUpInfo(m_info, TransactionTypeChoiceAllowed);
    }
    // The criterion is read while m_info still has its first set of items, since ReadPopUpCrit
    // works from m_info. Then the list is rebuilt: a leading entry that keeps the old first title,
    // followed by the tax lines in pick list order. With no pick list, the leading entry stands
    // alone.
    if (m_info.popUpType == 2) {
        // The company's income-tax lines, for the line the criterion holds now.
        const std::vector<int32_t> now = ReadPopUpCrit(m_info, row.filterData1(), row.filterData2());
        m_info.items = {{m_info.items.empty() ? QStringLiteral("All") : m_info.items.front().title, 1}};
        if (std::unique_ptr<PickList> lines =
                AcctBuildTaxLinePickList(int16_t(now.empty() ? 0 : now.front()))) {
            for (int16_t i = 0; i < int16_t(lines->GetItemCount()); ++i) {
                m_info.items.push_back({lines->GetNthItemText(i), lines->GetItemID(i)});
            }
        }
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 4, 2);
    m_popUp = new QComboBox(this);
    m_popUp->setMinimumWidth(200);
    layout->addWidget(m_popUp);
    fillPopUp();
    // The activated signal comes from user action only, so setCurrentIndex calls made by this
    // class do not reach entryChosen.
    connect(m_popUp, qOverload<int>(&QComboBox::activated), this, &PopUpFilterEditor::entryChosen);
    syncWithCritValue();
}

PopUpFilterEditor::~PopUpFilterEditor() = default;

// Each entry carries its position in m_info.items as item data. Separators carry none, which is
// how entryChosen recognizes them.
void PopUpFilterEditor::fillPopUp() {
    const QSignalBlocker block(m_popUp);
    for (int i = 0; i < int(m_info.items.size()); ++i) {
        const PopUpMenuItem& item = m_info.items[size_t(i)];
        if (item.value == kPopUpSeparator) {
            m_popUp->insertSeparator(m_popUp->count());
        } else {
            m_popUp->addItem(item.title, i);
        }
    }
}

// Positions come out in ascending order, so front() of a result is the topmost matching entry.
std::vector<int> PopUpFilterEditor::positionsWhere(const std::function<bool(int32_t)>& test) const {
    std::vector<int> out;
    for (int i = 0; i < int(m_info.items.size()); ++i) {
        if (test(m_info.items[size_t(i)].value)) {
            out.push_back(i);
        }
    }
    return out;
}

// Gives the position just after the first separator, or the number of items when there is none.
// With the separator at position 2 the result is 3. The functions that convert between sheet rows
// and positions both get this number.
int PopUpFilterEditor::sheetOffset() const {
    for (int i = 0; i < int(m_info.items.size()); ++i) {
        if (m_info.items[size_t(i)].value == kPopUpSeparator) {
            return i + 1;
        }
    }
    return int(m_info.items.size());
}

// The combo box can show one entry only, so it shows the first position while m_selection keeps
// them all. An empty selection leaves the box without a current entry.
void PopUpFilterEditor::setSelection(const std::vector<int>& positions) {
    m_selection = positions;
    const QSignalBlocker block(m_popUp);
    m_popUp->setCurrentIndex(positions.empty() ? -1 : m_popUp->findData(positions.front()));
}

// Exactly one stored value equal to the default counts; a kind without a default reports false.
bool PopUpFilterEditor::isCritValueDefault() const {
    if (!m_info.defaultValue) {
        return false;
    }
    const std::vector<int32_t> v = ReadPopUpCrit(m_info, row().filterData1(), row().filterData2());
    return v.size() == 1 && v.front() == *m_info.defaultValue;
}

// Only the row's data changes here; the combo box follows when syncWithCritValue is called.
void PopUpFilterEditor::setCritValueToDefault() {
    if (m_info.defaultValue) {
        WritePopUpCrit(m_info, row().filterData1(), row().filterData2(), {*m_info.defaultValue});
    }
}

void PopUpFilterEditor::syncWithCritValue() {
    const std::vector<int32_t> v = ReadPopUpCrit(m_info, row().filterData1(), row().filterData2());
    const auto in = [&v](int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    std::vector<int> chosen;
    // A stored 0 stands for all and selects the entries with values of 0 or more. A single value
    // such as 5 selects its own entry. Several values such as 3 and 5 select the kPopUpSeveral
    // entry together with the entries of 3 and 5; an empty reading also takes this last path and
    // selects kPopUpSeveral alone.
    if (in(0)) {
        chosen = positionsWhere([](int32_t x) { return x >= 0; });
    } else if (v.size() == 1) {
        chosen = positionsWhere(in);
    } else {
        chosen = positionsWhere([&in](int32_t x) { return x == kPopUpSeveral || in(x); });
    }
    m_initializing = true;
    m_prior = chosen;
    setSelection(chosen);
    // Only the first position decides, because it is the entry the combo box shows.
    m_several = !chosen.empty() && m_info.items[size_t(chosen.front())].value == kPopUpSeveral;
    m_initializing = false;
}

// Writes the positive values of the selection, so entries of 3 and 5 give {3, 5}. A kPopUpAll
// entry replaces whatever was collected with {0}, the form syncWithCritValue reads as all. If
// nothing was collected, the criterion stays as it was.
bool PopUpFilterEditor::applyCrit() {
    std::vector<int32_t> values;
    for (int p : m_selection) {
        const int32_t v = m_info.items[size_t(p)].value;
        if (v == kPopUpAll) {
            values = {0};
            break;
        }
        if (v > 0) {
            values.push_back(v);
        }
    }
    if (!values.empty()) {
        WritePopUpCrit(m_info, row().filterData1(), row().filterData2(), values);
    }
    return true;
}

void PopUpFilterEditor::entryChosen(int comboIndex) {
    const QVariant data = m_popUp->itemData(comboIndex);
    if (!data.isValid()) {
        return;
    }
    const int position = data.toInt();
    if (m_info.items[size_t(position)].value == kPopUpSeveral) {
        // Already several: the choices stay as they are and the sheet stays closed.
        if (!m_several && !m_initializing && !(m_sheet && m_sheet->isVisible())) {
            m_several = true;
            // m_prior is deliberately not updated here: it still holds the selection from before
            // the sheet, which sheetDone restores on Cancel.
            setSelection({position});
            openSheet();
            return;
        }
        setSelection(m_prior);
        return;
    }
    m_several = false;
    setSelection({position});
    m_prior = m_selection;
}

// The sheet is built on first use and kept; its rows are filled anew on each opening. Clicks
// change marks, not a list selection, hence NoSelection. Both buttons close through done(), so
// their outcome reaches sheetDone by the finished signal.
void PopUpFilterEditor::openSheet() {
    if (!m_sheet) {
        m_sheet = new QDialog(this, Qt::Sheet);
        m_sheet->setWindowTitle(row().filterName());
        auto* layout = new QVBoxLayout(m_sheet);
        m_list = new QListWidget(m_sheet);
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        layout->addWidget(m_list);
        auto* buttons = new QHBoxLayout;
        m_cancel = new QPushButton(tr("Cancel"), m_sheet);
        m_confirm = new QPushButton(tr("OK"), m_sheet);
        m_confirm->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(m_cancel);
        buttons->addWidget(m_confirm);
        layout->addLayout(buttons);
        connect(m_confirm, &QPushButton::clicked, m_sheet, [this] { m_sheet->done(1); });
        connect(m_cancel, &QPushButton::clicked, m_sheet, [this] { m_sheet->done(0); });
        connect(m_sheet, &QDialog::finished, this, &PopUpFilterEditor::sheetDone);
        connect(m_list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { markSheetRow(m_list->row(item)); });
    }
    m_list->clear();
    for (const PopUpMenuItem& item : m_info.items) {
        if (item.value > 0) {
            m_list->addItem(item.title);
        }
    }
    const int offset = sheetOffset();
    // The mark lives in the row's UserRole data; rows without it read as false. A row number
    // outside the list gives a null item and is skipped.
    for (int r : PopUpToSheetRows(m_selection, int(m_info.items.size()), offset)) {
        if (QListWidgetItem* item = m_list->item(r)) {
            item->setData(Qt::UserRole, true);
        }
    }
    for (int r = 0; r < m_list->count(); ++r) {
        // Encoding the row as -1 - r lets row 0 be passed as a redraw too: 0 becomes -1 and 2
        // becomes -3, which markSheetRow turns back into 0 and 2.
        markSheetRow(-1 - r);
    }
    ++m_sheetRuns;
    // open() returns at once, so the choice is not known here; it arrives later in sheetDone.
    m_sheet->open();
}

// A click flips the row's mark; a negative row only redraws row -1 - row.
void PopUpFilterEditor::markSheetRow(int row) {
    const int r = row < 0 ? -1 - row : row;
    QListWidgetItem* item = m_list->item(r);
    if (!item) {
        return;
    }
    bool on = item->data(Qt::UserRole).toBool();
    if (row >= 0) {
        on = !on;
        item->setData(Qt::UserRole, on);
    }
    static const QIcon check(QStringLiteral(":/bundle/cicn1018.png"));
    item->setIcon(on ? check : QIcon());
}

void PopUpFilterEditor::sheetDone(int result) {
    // A result other than 1 skips this block and leaves m_prior alone, so the earlier selection
    // comes back below.
    if (result == 1) {
        std::vector<int> rows;
        for (int r = 0; r < m_list->count(); ++r) {
            if (m_list->item(r)->data(Qt::UserRole).toBool()) {
                rows.push_back(r);
            }
        }
        const std::vector<int> chosen = SheetRowsToPopUp(rows, int(m_info.items.size()), sheetOffset());
        const bool onlySeveral =
            chosen.size() == 1 && m_info.items[size_t(chosen.front())].value == kPopUpSeveral;
        // Confirming with no real choice falls back to the kPopUpAll entry, or to an empty
        // selection if the kind has no such entry.
        m_prior =
            chosen.empty() || onlySeveral ? positionsWhere([](int32_t v) { return v == kPopUpAll; }) : chosen;
    }
    m_initializing = true;
    setSelection(m_prior);
    // entryChosen set m_several when it opened the sheet. It must be worked out again here, or
    // after a cancel the several entry would no longer open the sheet.
    m_several = !m_prior.empty() && m_info.items[size_t(m_prior.front())].value == kPopUpSeveral;
    m_initializing = false;
}

} // namespace reports
