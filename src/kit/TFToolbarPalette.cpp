/*
 * Builds a dialog with two lists, the allowed items on the left and the toolbar's items on the
 * right, and keeps the right one valid while it is edited. Rows carry their identifier as data,
 * and allowedItem() turns it back into the item's table entry for labels, icons and the repeatable
 * rule. Edits change only the list widgets; the caller reads the outcome through
 * currentIdentifiers(), displayMode() and smallSize(). Each edit ends in updateButtons(), which
 * matches the buttons to the selections. Two free functions load item pictures and clean up stored
 * identifiers.
 */
#include "kit/TFToolbarPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIdentifierRole = Qt::UserRole;

// Auto-default is off because a dialog's push buttons otherwise take the Enter key, which would
// then edit the list instead of reaching Done.
QPushButton* button(const QString& title, const char* name, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFToolbarPalette::TFToolbarPalette(std::vector<ToolbarPaletteItem> allowed, const QStringList& current,
                                   QStringList defaults, QWidget* parent)
    : QDialog(parent), allowed_(std::move(allowed)), defaults_(std::move(defaults)) {
    setObjectName(QStringLiteral("toolbarPalette"));
    setWindowTitle(tr("Customize Toolbar"));

    allowedList_ = new QListWidget(this);
    allowedList_->setObjectName(QStringLiteral("allowedItems"));
    currentList_ = new QListWidget(this);
    currentList_->setObjectName(QStringLiteral("currentItems"));
    for (QListWidget* list : {allowedList_, currentList_}) {
        list->setIconSize(QSize(24, 24));
        list->setMinimumWidth(200);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    for (const ToolbarPaletteItem& item : allowed_)
        allowedList_->addItem(makeRow(item.identifier));

    add_ = button(tr("Add \u2192"), "addItem", this);
    remove_ = button(tr("\u2190 Remove"), "removeItem", this);
    up_ = button(tr("Move Up"), "moveUp", this);
    down_ = button(tr("Move Down"), "moveDown", this);
    auto* defaultSet = button(tr("Default Set"), "useDefaultSet", this);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {add_, remove_, up_, down_})
        middle->addWidget(b);
    middle->addSpacing(12);
    middle->addWidget(defaultSet);
    middle->addStretch();

    display_ = new QComboBox(this);
    display_->setObjectName(QStringLiteral("displayMode"));
    // The order must match DisplayMode, since the combo box index is returned as the mode.
    display_->addItems({tr("Icon and Text"), tr("Icon Only"), tr("Text Only")});
    small_ = new QCheckBox(tr("Use Small Size"), this);
    small_->setObjectName(QStringLiteral("smallSize"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Available items:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Toolbar items:"), this), 0, 2);
    grid->addWidget(allowedList_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(currentList_, 1, 2);
    auto* show = new QHBoxLayout;
    show->addWidget(new QLabel(tr("Show:"), this));
    show->addWidget(display_);
    show->addSpacing(12);
    show->addWidget(small_);
    show->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the text changes; the button keeps its accept role, so accepted still fires.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Done"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(show);
    layout->addWidget(buttons);

    connect(add_, &QPushButton::clicked, this, &TFToolbarPalette::addSelected);
    connect(remove_, &QPushButton::clicked, this, &TFToolbarPalette::removeSelected);
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(defaultSet, &QPushButton::clicked, this, &TFToolbarPalette::useDefaultSet);
    connect(allowedList_, &QListWidget::itemDoubleClicked, this, &TFToolbarPalette::addSelected);
    connect(currentList_, &QListWidget::itemDoubleClicked, this, &TFToolbarPalette::removeSelected);
    connect(allowedList_, &QListWidget::currentRowChanged, this, &TFToolbarPalette::updateButtons);
    connect(currentList_, &QListWidget::currentRowChanged, this, &TFToolbarPalette::updateButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last: filling the list ends in updateButtons(), which dereferences both lists and the
    // four edit buttons.
    setCurrent(current);
}

// The pointer refers into allowed_, so it holds only while that vector is left unchanged. The
// first entry wins if an identifier occurs twice.
const ToolbarPaletteItem* TFToolbarPalette::allowedItem(const QString& identifier) const {
    for (const ToolbarPaletteItem& item : allowed_)
        if (item.identifier == identifier)
            return &item;
    return nullptr;
}

// The row belongs to no list yet; the caller must insert it into one, which then owns it. An item
// without a label, or an unknown identifier, shows the identifier itself.
QListWidgetItem* TFToolbarPalette::makeRow(const QString& identifier) const {
    auto* row = new QListWidgetItem;
    row->setData(kIdentifierRole, identifier);
    if (const ToolbarPaletteItem* item = allowedItem(identifier)) {
        row->setText(item->label.isEmpty() ? identifier : item->label);
        row->setIcon(item->icon);
    } else {
        row->setText(identifier);
    }
    return row;
}

// Replaces all rows. With A single and S repeatable, the input A, S, A, X, S gives A, S, S when X
// is not allowed.
void TFToolbarPalette::setCurrent(const QStringList& identifiers) {
    currentList_->clear();
    // Only what the toolbar may hold, and each single item once.
    QStringList seen;
    for (const QString& identifier : identifiers) {
        const ToolbarPaletteItem* item = allowedItem(identifier);
        if (!item || (!item->repeatable && seen.contains(identifier)))
            continue;
        seen << identifier;
        currentList_->addItem(makeRow(identifier));
    }
    updateButtons();
}

QIcon ToolbarBundleIcon(const char* name) {
    return QIcon(QStringLiteral(":/bundle/%1.png").arg(QString::fromLatin1(name)));
}

// Order and duplicates survive the filter: a, x, b with a and b allowed gives a, b. A missing
// entry reads as an empty list and so yields the defaults, which are returned unfiltered.
QStringList ToolbarStoredIdentifiers(const QVariantMap& stored, const QStringList& allowed,
                                     const QStringList& defaults) {
    QStringList ids = stored.value(QStringLiteral("identifiers")).toStringList();
    ids.erase(
        std::remove_if(ids.begin(), ids.end(), [&](const QString& id) { return !allowed.contains(id); }),
        ids.end());
    return ids.isEmpty() ? defaults : ids;
}

QStringList TFToolbarPalette::currentIdentifiers() const {
    QStringList identifiers;
    for (int i = 0; i < currentList_->count(); ++i)
        identifiers << currentList_->item(i)->data(kIdentifierRole).toString();
    return identifiers;
}

int TFToolbarPalette::displayMode() const {
    return display_->currentIndex();
}

void TFToolbarPalette::setDisplayMode(int mode) {
    // Out-of-range modes go to the nearest choice, so 7 becomes 2; an unclamped -1 would leave the
    // combo box with no selection.
    display_->setCurrentIndex(std::clamp(mode, 0, 2));
}

bool TFToolbarPalette::smallSize() const {
    return small_->isChecked();
}

void TFToolbarPalette::setSmallSize(bool small) {
    small_->setChecked(small);
}

void TFToolbarPalette::addSelected() {
    const QListWidgetItem* chosen = allowedList_->currentItem();
    if (!chosen)
        return;
    const QString identifier = chosen->data(kIdentifierRole).toString();
    const ToolbarPaletteItem* item = allowedItem(identifier);
    // Repeats the test behind the Add button's enabled state, because a double-click gets here
    // without the button.
    if (!item || (!item->repeatable && currentIdentifiers().contains(identifier)))
        return;
    // With row 1 selected the new row goes in at 2. It then becomes the selected row, so
    // successive additions line up in the order they were made.
    const int at = currentList_->currentRow() < 0 ? currentList_->count() : currentList_->currentRow() + 1;
    currentList_->insertItem(at, makeRow(identifier));
    currentList_->setCurrentRow(at);
    updateButtons();
}

void TFToolbarPalette::removeSelected() {
    const int row = currentList_->currentRow();
    if (row < 0)
        return;
    // takeItem() gives up ownership, so the row must be deleted here.
    delete currentList_->takeItem(row);
    // Selects the row that moved up into the gap, or the new last one: removing row 3 of 4 selects
    // row 2. Removing the only row gives -1, no selection.
    currentList_->setCurrentRow(std::min(row, currentList_->count() - 1));
    updateButtons();
}

void TFToolbarPalette::moveSelected(int by) {
    const int row = currentList_->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= currentList_->count())
        return;
    // Taking the row out first shifts those below it, yet the target index still fits: moving A
    // down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    QListWidgetItem* item = currentList_->takeItem(row);
    currentList_->insertItem(to, item);
    currentList_->setCurrentRow(to);
    updateButtons();
}

void TFToolbarPalette::useDefaultSet() {
    setCurrent(defaults_);
}

void TFToolbarPalette::updateButtons() {
    const QListWidgetItem* chosen = allowedList_->currentItem();
    const ToolbarPaletteItem* item = chosen ? allowedItem(chosen->data(kIdentifierRole).toString()) : nullptr;
    add_->setEnabled(item && (item->repeatable || !currentIdentifiers().contains(item->identifier)));
    const int row = currentList_->currentRow();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    // The row >= 0 test matters because without a selection row is -1, and 0 < count would enable
    // the button for any list with rows.
    down_->setEnabled(row >= 0 && row + 1 < currentList_->count());
}
