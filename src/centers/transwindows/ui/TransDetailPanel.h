#pragma once

// The right-hand pane of a transaction window: facts about the transaction's customer, vendor or other
// name, in one of three layouts by the name's kind ("CustomerDetailPanel", "VendorDetailPanel",
// "NameDetailPanel"), with buttons to edit the name, write to it, edit its notes and open its quick
// reports, and its recent transactions, whose kind column is a link to the transaction.

#include "centers/transwindows/TransWindowPanes.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace centers {

class TransWindowController;

// Where the pane's reports go; the report engine by default, tests a fake.
struct DetailPanelReports {
    // The quick reports of the name (record number in the names list).
    std::function<void(int16_t nameRecNum)> openBalance, activeEstimates, openPOs, transactions;
    // Report 28 of the one transaction number.
    std::function<void(uint32_t transNum)> oneTransaction;
};
DetailPanelReports& detailPanelReports();

// The kind column of the recent transactions: blue, underlined only under the pointer.
class DetailLinkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setHoveredRow(int row) { hovered_ = row; }
    int hoveredRow() const { return hovered_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The font the row's link is drawn in.
    QFont linkFont(const QFont& base, int row) const;

private:
    int hovered_ = -1;
};

class DetailPanelViewController : public QWidget {
    Q_OBJECT
public:
    DetailPanelViewController(const QString& nibName, TransWindowController& window,
                              QWidget* parent = nullptr);
    ~DetailPanelViewController() override;

    const QString& nibName() const { return nibName_; }
    // Reads the values of the window's name again.
    void refresh();

    // The actions of the buttons.
    void editName();
    void sendEmail();
    void editNotes();
    void openBalanceReport();
    void activeEstimatesReport();
    void openPOsReport();
    void transactionsReport();
    // A click in the recent transactions' table; only the kind column counts.
    void rowClicked(int row, int column);

    QTableWidget* recentTransactionsTableView() const { return recent_; }
    DetailLinkDelegate* linkDelegate() const { return link_; }
    QLabel* valueLabel(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    std::optional<int16_t> nameRecNum() const;
    QPushButton* button(const QString& title, void (DetailPanelViewController::*action)());

    QString nibName_;
    TransWindowController& window_;
    QTableWidget* recent_ = nullptr;
    DetailLinkDelegate* link_ = nullptr;
    QTextBrowser* notes_ = nullptr;
    std::vector<store::ObjectPtr> recentLines_;
    std::vector<std::pair<QString, QLabel*>> values_;
    // The values under their titles: names and addresses.
    std::vector<QLabel*> wideValues_;
};

} // namespace centers
