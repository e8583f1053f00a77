#pragma once

// The save panel of a report printed to a file: the program's save panel with an accessory that asks for
// the output kind (tab-delimited, comma-separated or text with spaces), the page size of a text file in
// lines and columns (shown for text only) and the pages to print.

#include "printing/listprint/TextFilePrinters.h"

#include <QWidget>

class QComboBox;
class QRadioButton;
class QSpinBox;

class SaveReportAccessory : public QWidget {
public:
    explicit SaveReportAccessory(const SaveReportSettings& start, QWidget* parent = nullptr);
    SaveReportSettings settings() const;

private:
    void kindChanged();
    void fromChanged(int value);
    void toChanged(int value);

    QComboBox* kind_ = nullptr;
    QWidget* spacesDetail_ = nullptr;
    QSpinBox* lines_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* range_ = nullptr;
    QSpinBox* from_ = nullptr;
    QSpinBox* to_ = nullptr;
};

// Makes the panel the one reports printed to a file ask through.
void InstallSaveReportPanel();
