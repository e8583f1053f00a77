#pragma once

// File > Print Forms > Mailing Labels: "Select Mailing Labels to Print" chooses whose labels (names by a
// name criterion, customers by customer type, vendors by vendor type, each with an optional chosen set)
// and an optional ZIP prefix; OK prints them through the print panel, whose "Labels" tab is the label
// accessory (stock, print direction, first row and column, sort, ship-to, inactive names, jobs).

#include "printing/checks/MailingLabels.h"

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class StepperTextField;

class PrintLabelsWindowController : public QDialog {
    Q_OBJECT
public:
    // Menu command 225: the open dialog, else a new one.
    static PrintLabelsWindowController*
    openOrRaise(const QString& title = QStringLiteral("Select Mailing Labels to Print"));
    static PrintLabelsWindowController* openWindow();
    // The forms window's Labels: the names of the chosen forms.
    static PrintLabelsWindowController* labelsForNames(const std::vector<int16_t>& names);

    LabelEdit& labelEdit() { return edit_; }
    void setMLabelEdit(const LabelEdit& edit) { edit_ = edit; }
    void resetUIOptions();
    QButtonGroup* whoseNames() const { return whose_; }
    QComboBox* namesPopUp() const { return names_; }
    QPushButton* namesSelectButton() const { return namesSelect_; }
    QCheckBox* zipCheckBox() const { return withZip_; }
    QLineEdit* zipField() const { return zip_; }
    QPushButton* okButton() const { return ok_; }
    // OK: the controls into the record, then the labels job.
    void printSelectedLabels();

private:
    explicit PrintLabelsWindowController(QWidget* parent);
    void printLabelsFor(int tag);
    void popupRules();
    void selectClicked(int tag);

    LabelEdit edit_;
    QButtonGroup* whose_ = nullptr;
    QComboBox* names_ = nullptr;
    QComboBox* customerTypes_ = nullptr;
    QComboBox* vendorTypes_ = nullptr;
    QPushButton* namesSelect_ = nullptr;
    QPushButton* customerTypesSelect_ = nullptr;
    QPushButton* vendorTypesSelect_ = nullptr;
    QCheckBox* withZip_ = nullptr;
    QLineEdit* zip_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class LabelAccessoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit LabelAccessoryWidget(LabelAccessoryModel& model, QWidget* parent = nullptr);
    QComboBox* labelFormatPopup() const { return format_; }
    QComboBox* sortByPopUp() const { return sort_; }
    QCheckBox* shipTo() const { return shipTo_; }
    StepperTextField* startRow() const { return row_; }
    StepperTextField* startColumn() const { return column_; }

private:
    LabelAccessoryModel& model_;
    QComboBox* format_ = nullptr;
    QComboBox* sort_ = nullptr;
    QCheckBox* shipTo_ = nullptr;
    QCheckBox* inactive_ = nullptr;
    QCheckBox* jobs_ = nullptr;
    QButtonGroup* order_ = nullptr;
    StepperTextField* row_ = nullptr;
    StepperTextField* column_ = nullptr;
};

void InstallLabelsWindow();
