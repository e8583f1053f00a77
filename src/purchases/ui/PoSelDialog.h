#pragma once

// The Select Purchase Orders dialog: a vendor and the vendor's open purchase orders, each with a check
// mark for the orders chosen; OK hands the marks back to the purchase form (see PoSelect).

#include "purchases/PoSelect.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDialogButtonBox;
class QTableWidget;

class PoSelDialog : public QDialog {
    Q_OBJECT
public:
    PoSelDialog(int16_t vendor, const TFSet& chosen, QWidget* parent = nullptr);
    ~PoSelDialog() override;

    // The dialog's answer as PoSelect takes it.
    PoSelDialogResult result() const;
    int16_t vendor() const { return vendor_; }

    QComboBox* vendorComboBox() const { return vendors_; }
    QTableWidget* list() const { return list_; }
    QDialogButtonBox* buttons() const { return buttons_; }

    // The dialog that is running, for tests; nullptr when none.
    static PoSelDialog* running();

private:
    void refreshList();

    int16_t vendor_;
    TFSet chosen_;
    std::vector<uint32_t> lines_;
    QComboBox* vendors_ = nullptr;
    QTableWidget* list_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// Registers the dialog as the one PoSelect runs.
void InstallPoSelDialog();
