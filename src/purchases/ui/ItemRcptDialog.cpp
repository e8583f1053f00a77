/*
 * Lets the user pick one of a vendor's item receipts and returns its transaction number, or 0 for
 * none. Choosing a vendor refills the table from the company's store through refreshList, which
 * keeps masters_ in step with the table rows; chosen turns the selected row back into a number
 * through it. OK follows the selection through enableOK. The install function registers a runner
 * that shows the dialog modally, and the menu command's handler.
 */
#include "purchases/ui/ItemRcptDialog.h"

#include "app/MenuCommands.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateType.h"
#include "purchases/ReceiveBill.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/AccntTypeGroups.h"
#include "transactions/TxList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int16_t kVendorType = 1;
// In the order of the header labels and of the texts refreshList builds; the three must change
// together.
enum Column { kDate, kNumber, kName, kMemo, kAmount };

// The QPointer turns null by itself when the dialog is destroyed, so the destructor has nothing to
// reset.
QPointer<ItemRcptDialog>& runningDialog() {
    static QPointer<ItemRcptDialog> d;
    return d;
}

} // namespace

ItemRcptDialog* ItemRcptDialog::running() {
    return runningDialog().data();
}

ItemRcptDialog::ItemRcptDialog(int16_t vendor, QWidget* parent) : QDialog(parent), vendor_(vendor) {
    setWindowTitle(QStringLiteral("Select Item Receipt"));
    setObjectName(QStringLiteral("itemRcptDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Vendor"), this));
    vendors_ = new QComboBox(this);
    vendors_->setObjectName(QStringLiteral("vendor"));
    // The blank first entry carries 0 and stands for no vendor.
    vendors_->addItem(QString(), 0);
    const int32_t n = SortedIndexSize(kNamesListID);
    // Positions in the sorted index run from 1 to n. The list holds names of other types too, so
    // only those of the vendor type are added.
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kNamesListID, p);
        if (const Name* name = ListName(rec); name && name->type == kVendorType) {
            vendors_->addItem(name->name, int(rec));
        }
    }
    // findData gives -1 for a vendor that isn't listed, which max turns into 0, the blank entry.
    // The signal is connected further down, so this doesn't fill the list; the call at the end of
    // the constructor does.
    vendors_->setCurrentIndex(std::max(vendors_->findData(int(vendor)), 0));
    layout->addWidget(vendors_);
    layout->addWidget(new QLabel(QStringLiteral("Choose the item receipt that matches the bill"), this));
    list_ = new QTableWidget(0, 5, this);
    list_->setObjectName(QStringLiteral("listSelection"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Ref No."),
                                      QStringLiteral("Name"), QStringLiteral("Memo"),
                                      GetIndNSString(3150, 4)});
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(kMemo, QHeaderView::Stretch);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(list_, 1);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(vendors_, &QComboBox::currentIndexChanged, this, [this] {
        vendor_ = int16_t(vendors_->currentData().toInt());
        refreshList();
    });
    connect(list_, &QTableWidget::itemSelectionChanged, this, &ItemRcptDialog::enableOK);
    resize(620, 340);
    refreshList();
    runningDialog() = this;
}

ItemRcptDialog::~ItemRcptDialog() = default;

// Without a connection or a list the table stays empty and OK is disabled.
void ItemRcptDialog::refreshList() {
    // Emptied before the rows go, so a selection signal sent while they are removed finds no
    // number in chosen.
    masters_.clear();
    list_->setRowCount(0);
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (connection) {
        TCritType crit;
        ItemRcptFillCrit(crit, vendor_);
        // Declared after the connection it reads from, and therefore destroyed before it.
        std::unique_ptr<TxList> list =
            CreateTxList(*connection, crit, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
        for (uint32_t i = 0; list && i < list->count; ++i) {
            Target line;
            if (!TxListTargRead(list.get(), i, line)) {
                continue;
            }
            masters_.push_back(uint32_t(line.master));
            const int r = int(masters_.size()) - 1;
            list_->setRowCount(r + 1);
            const Name* name = ListName(line.name);
            // The amount is shown without its sign, and a line whose name isn't found gets an
            // empty name.
            const QStringList texts{DateToNSString(line.date), line.document, name ? name->name : QString(),
                                    line.memo, Money2NSString(BalAbs(line.amount), 0)};
            for (int c = 0; c < texts.size(); ++c) {
                list_->setItem(r, c, new QTableWidgetItem(texts[c]));
            }
        }
    }
    // Called directly because clearing a table with nothing selected sends no selection signal.
    enableOK();
}

void ItemRcptDialog::enableOK() {
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(chosen() != 0);
}

uint32_t ItemRcptDialog::chosen() const {
    const QList<QTableWidgetSelectionRange> ranges = list_->selectedRanges();
    if (ranges.isEmpty()) {
        return 0;
    }
    // Rows are selected whole and one at a time, so the first range is the selected row. The
    // bounds test covers a row that has no number in masters_ yet.
    const int row = ranges.first().topRow();
    return row >= 0 && size_t(row) < masters_.size() ? masters_[size_t(row)] : 0;
}

void InstallItemRcptDialog() {
    SetItemRcptDialogRunner([](int16_t vendor) -> uint32_t {
        ItemRcptDialog dialog(vendor);
        // The number is read while the dialog still exists. Cancel gives 0, the same as no
        // receipt.
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : 0;
    });
    MenuCommandHandlers::shared().setHandler(QStringLiteral("ReceiveBillForItems"),
                                             [](int32_t vendor) { ReceiveBillForItems(int16_t(vendor)); });
}
