/*
 * Runs a modal dialog in which the user picks a vendor and ticks purchase orders, and returns the
 * vendor, the ticks and whether OK was pressed. The vendor popup drives everything: each change
 * stores the new vendor and rebuilds the table from the transaction list. Table row i and
 * lines_[i] describe the same order, and result() depends on that pairing. A guarded static
 * pointer gives access to the dialog while it exists.
 */
#include "purchases/ui/PoSelDialog.h"

#include "core/AmountText.h"
#include "core/DateType.h"
#include "purchases/PoListCrit.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/AccntTypeGroups.h"
#include "transactions/TxList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int16_t kVendorType = 1;
// The order must match the header labels and the five columns the table is created with.
enum Column { kMark, kDate, kNumber, kName, kMemo };

QPointer<PoSelDialog>& runningDialog() {
    // The QPointer turns null by itself when the dialog is destroyed, so running() needs no reset
    // in the destructor.
    static QPointer<PoSelDialog> d;
    return d;
}

} // namespace

PoSelDialog* PoSelDialog::running() {
    return runningDialog().data();
}

PoSelDialog::PoSelDialog(int16_t vendor, const TFSet& chosen, QWidget* parent)
    : QDialog(parent), vendor_(vendor), chosen_(chosen) {
    setWindowTitle(QStringLiteral("Select Purchase Orders"));
    setObjectName(QStringLiteral("poSelDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Vendor"), this));
    vendors_ = new QComboBox(this);
    vendors_->setObjectName(QStringLiteral("vendor"));
    // The blank first entry carries record 0, which refreshList takes as no vendor and shows as an
    // empty table.
    vendors_->addItem(QString(), 0);
    const int32_t n = SortedIndexSize(kNamesListID);
    // Positions in the sorted index run from 1 to n. Names of other types are passed over, and the
    // record number is kept as item data because popup positions don't match it.
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kNamesListID, p);
        const Name* name = ListName(rec);
        if (name && name->type == kVendorType) {
            vendors_->addItem(name->name, int(rec));
        }
    }
    // findData gives -1 for a vendor that is not listed; max turns that into 0, the blank entry.
    vendors_->setCurrentIndex(std::max(vendors_->findData(int(vendor)), 0));
    layout->addWidget(vendors_);
    layout->addWidget(new QLabel(QStringLiteral("Select the purchase orders to receive"), this));
    list_ = new QTableWidget(0, 5, this);
    list_->setObjectName(QStringLiteral("listSelection"));
    list_->setHorizontalHeaderLabels({QStringLiteral("\u2713"), QStringLiteral("Date"),
                                      QStringLiteral("PO No."), QStringLiteral("Name"),
                                      QStringLiteral("Memo")});
    list_->verticalHeader()->hide();
    list_->setColumnWidth(kMark, 32);
    list_->horizontalHeader()->setSectionResizeMode(kMemo, QHeaderView::Stretch);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(list_, 1);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the popup is filled and set, so building it triggers no refresh; the
    // constructor makes the first one itself below.
    connect(vendors_, &QComboBox::currentIndexChanged, this, [this] {
        vendor_ = int16_t(vendors_->currentData().toInt());
        refreshList();
    });
    resize(620, 360);
    refreshList();
    runningDialog() = this;
}

PoSelDialog::~PoSelDialog() = default;

// Rebuilds rows and lines_ together. Marks are set from chosen_, the set given at construction, so
// ticks made by hand are not carried over a change of vendor.
void PoSelDialog::refreshList() {
    lines_.clear();
    list_->setRowCount(0);
    if (vendor_ == 0) {
        return;
    }
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection) {
        return;
    }
    TCritType crit;
    PoListFillCrit(crit, vendor_, false, int16_t(SpecialAccntExists(*connection, kPurchaseOrdersSpecial)));
    std::unique_ptr<TxList> list =
        CreateTxList(*connection, crit, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
    if (!list) {
        return;
    }
    // Sized for the full count first, then cut at the end to the rows really read. With 5 entries
    // of which one can't be read, the other 4 fill rows 0 to 3 and the last row is dropped.
    list_->setRowCount(int(list->count));
    const auto fixed = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    for (uint32_t i = 0; i < list->count; ++i) {
        Target line;
        if (!TxListTargRead(list.get(), i, line)) {
            continue;
        }
        // Two numbers are in play: the row remembers the list item's record number for the result,
        // while the check mark is decided by looking up the line's master in chosen_.
        lines_.push_back(list->item(i).recNum());
        const int r = int(lines_.size()) - 1;
        auto* mark = new QTableWidgetItem();
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        const bool chosen = std::find(chosen_.begin(), chosen_.end(), uint32_t(line.master)) != chosen_.end();
        mark->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
        list_->setItem(r, kMark, mark);
        list_->setItem(r, kDate, fixed(DateToNSString(line.date)));
        list_->setItem(r, kNumber, fixed(line.document));
        const Name* name = ListName(line.name);
        list_->setItem(r, kName, fixed(name ? name->name : QString()));
        list_->setItem(r, kMemo, fixed(line.memo));
    }
    list_->setRowCount(int(lines_.size()));
}

// Gives back every listed row, ticked or not, in table order. The base class is named explicitly
// because this method hides QDialog::result().
PoSelDialogResult PoSelDialog::result() const {
    PoSelDialogResult r;
    r.ok = QDialog::result() == QDialog::Accepted;
    r.vendor = vendor_;
    for (int i = 0; i < int(lines_.size()); ++i) {
        r.rows.push_back({lines_[size_t(i)], list_->item(i, kMark)->checkState() == Qt::Checked});
    }
    return r;
}

void InstallPoSelDialog() {
    SetPoSelDialogRunner([](int16_t vendor, const TFSet& chosen) {
        // The dialog lives on the stack and exec() only hides it on closing, so its table can
        // still be read for the result.
        PoSelDialog dialog(vendor, chosen);
        dialog.exec();
        return dialog.result();
    });
}
