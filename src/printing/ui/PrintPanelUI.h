#pragma once

// The print panel of the print engine view: the print dialog with the mode's accessory and a preview as
// option tabs. A printer chosen in it spools the job; "Print to File (PDF)" saves it as a PDF. The report
// accessory shows the report printer's margins and the shrink-to-fit choice.

#include "printing/checks/CheckAccessory.h"
#include "printing/checks/MailingLabels.h"
#include "printing/engine/AlignAccessory.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/RegisterAccessory.h"
#include "printing/engine/ReportAccessory.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPrintDialog;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTreeWidget;
class CheckAccessoryWidget;
class PrintAlignAccessoryWidget;

class ReportAccessoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReportAccessoryWidget(ReportAccessoryModel& model, QWidget* parent = nullptr);
    QLineEdit* marginField(MarginSide side) const { return fields_[int(side)]; }
    QCheckBox* shrinkBox() const { return shrink_; }
    // Shows the model's values.
    void refresh();

private:
    ReportAccessoryModel& model_;
    QLineEdit* fields_[4] = {};
    QCheckBox* shrink_ = nullptr;
};

// The register's dates and split-line choice, as a tab of the print dialog.
class RegisterAccessoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit RegisterAccessoryWidget(RegisterAccessoryModel& model, QWidget* parent = nullptr);
    class QDateEdit* fromDate() const {
        return from_;
    }
    class QDateEdit* toDate() const {
        return to_;
    }
    QCheckBox* detailsBox() const { return details_; }

private:
    RegisterAccessoryModel& model_;
    class QDateEdit* from_ = nullptr;
    class QDateEdit* to_ = nullptr;
    QCheckBox* details_ = nullptr;
};

// The panel's summary of the accessory's settings, a name and a description a row, as a tab of the print
// dialog; read again whenever it shows or the accessory reports a change.
class PrintSummaryWidget : public QWidget {
    Q_OBJECT
public:
    explicit PrintSummaryWidget(const PrintAccessory& accessory, QWidget* parent = nullptr);
    QTreeWidget* items() const { return items_; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const PrintAccessory& accessory_;
    QTreeWidget* items_ = nullptr;
};

// One run of the panel: the printer, the dialog, the accessory and the preview.
class PrintPanelDialog {
public:
    PrintPanelDialog(PrintEngineView& view, QWidget* parent);
    ~PrintPanelDialog();
    QPrintDialog* dialog() const { return dialog_.get(); }
    QPrinter* printer() const { return printer_.get(); }
    QPrintPreviewWidget* preview() const { return preview_; }
    ReportAccessoryWidget* reportAccessory() const { return accessoryWidget_; }
    // The check options of checks (modes 14, 15) and the alignment pane of 1099s and deposit slips.
    CheckAccessoryWidget* checkAccessory() const { return checkWidget_; }
    PrintAlignAccessoryWidget* alignAccessory() const { return alignWidget_; }
    // The summary of the accessory's settings; nullptr for a job whose accessory has none.
    PrintSummaryWidget* summary() const { return summary_; }
    // Runs the dialog and prints what it chose.
    PrintDisposition exec();
    // The button that shows or hides the options, and whether they show.
    QPushButton* detailsButton() const;
    bool expanded() const;

private:
    PrintEngineView& view_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPrinter> previewPrinter_;
    std::unique_ptr<ReportAccessoryModel> reportModel_;
    std::unique_ptr<QPrintDialog> dialog_;
    ReportAccessoryWidget* accessoryWidget_ = nullptr;
    std::unique_ptr<CheckAccessoryModel> checkModel_;
    CheckAccessoryWidget* checkWidget_ = nullptr;
    std::unique_ptr<PrintAlignAccessoryModel> alignModel_;
    std::unique_ptr<LabelAccessoryModel> labelModel_;
    PrintAlignAccessoryWidget* alignWidget_ = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
    PrintSummaryWidget* summary_ = nullptr;
};

// The file a report printed to a file goes to, and its kind (tab-delimited or comma-separated); none
// cancels. The program asks in a save dialog; tests answer themselves.
struct PrintFileChoice {
    QString path;
    int32_t where = 0; // kToTabDelimited or kToCommaSeparated
};
using PrintFileChooser = std::function<std::optional<PrintFileChoice>(const QString& title)>;
void SetPrintFileChooser(PrintFileChooser chooser);

// Installs the print dialog as the print engine view's panel, the company file as the home of the print
// preferences, and the file chooser of reports printed to a file.
void InstallPrintPanel();
