#pragma once

// The item-receipt dialog of Enter Bill for Received Items: a vendor and the vendor's item receipts; OK
// (enabled only while a receipt is selected) opens the chosen one as a bill.

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QTableWidget;

class ItemRcptDialog : public QDialog {
    Q_OBJECT
public:
    explicit ItemRcptDialog(int16_t vendor, QWidget* parent = nullptr);
    ~ItemRcptDialog() override;

    // The selected receipt's transaction number; 0 when none is selected.
    uint32_t chosen() const;

    QComboBox* vendorComboBox() const { return vendors_; }
    QTableWidget* list() const { return list_; }
    QDialogButtonBox* buttons() const { return buttons_; }
    static ItemRcptDialog* running();

private:
    void refreshList();
    void enableOK();

    int16_t vendor_;
    std::vector<uint32_t> masters_;
    QComboBox* vendors_ = nullptr;
    QTableWidget* list_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// Registers the dialog with Enter Bill for Received Items and its menu command (261).
void InstallItemRcptDialog();
