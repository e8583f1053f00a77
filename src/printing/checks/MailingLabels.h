#pragma once

// Mailing labels: the label record the labels dialog fills (whose names, the criteria, the ZIP filter
// and the per-user choices), the label stocks with their stored codes, and the print panel's label
// accessory, which keeps the stock in the label printer's stored setup and the sort, ship-to, inactive
// and jobs choices as the user's label preferences, puts them back after a cancelled panel, and starts
// each pane at the first row and column. The labels themselves come from the label job. Main thread only.

#include "lists/engine/EdListCrit.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/StoredSetup.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct LabelEdit {
    uint8_t whoseNames = 0; // 0 names, 1 customers by type, 2 vendors by type
    // Kind 0 all names, 1-4 the names of one type (type = kind - 1), 5 the names in the selection.
    int16_t namesKind = 0;
    EdListSelType names;
    int16_t customerTypesKind = 0; // 0 all, 1 the selection
    EdListSelType customerTypes;
    int16_t vendorTypesKind = 0;
    EdListSelType vendorTypes;
    uint8_t sortByZip = 0;
    bool shipTo = false;
    bool withZip = false;
    QString zip; // at most 13 bytes of UTF-8
    bool inactive = false;
    bool jobs = false;
};

// The ZIP prefix cut to at most 13 bytes, never inside a character.
QString CutZipText(const QString& text);

// A label stock: the tag of the format pop-up, its stored pair and its name.
struct LabelStock {
    uint16_t subSubDoc;
    uint16_t subDoc;
    const char* name;
};
const std::array<LabelStock, 12>& LabelStocks();
int LabelStockTag(uint16_t subSubDoc, uint16_t subDoc);

// The user's label preferences (prLabel*), in memory without a company.
int32_t LabelPreference(const QString& name);
void SetLabelPreference(const QString& name, int32_t value);

// The label job (the engine's label printing): prints the record's labels into the running job of the
// view (mode 3). Without it labels cannot be printed.
using LabelJob = std::function<void(LabelEdit& edit)>;
LabelJob& labelJob();
// The record from the user's preferences: sort, ship-to, inactive and jobs.
void TakeLabelPreferences(LabelEdit& edit);
// Prints the record's labels in a mode-3 job; the disposition of the panel run (Failed without a job).
PrintDisposition PrintLabels(LabelEdit& edit, QObject* window);

class LabelAccessoryModel : public PrintAccessory {
public:
    // Reads the label printer's setup and the preferences; the starting row and column go back to 1.
    explicit LabelAccessoryModel(LabelEdit* edit = nullptr);

    int labelFormat() const {
        return LabelStockTag(mPrInfo.printerInfo.subSubDoc, mPrInfo.printerInfo.subDoc);
    }
    void setLabelFormat(int tag);
    int labelSortBy() const { return LabelPreference(QStringLiteral("prLabelSortByZip")); }
    void setLabelSortBy(int tag);
    bool labelShipTo() const { return LabelPreference(QStringLiteral("prLabelShipTo")) != 0; }
    void setLabelShipTo(bool on);
    bool labelInactive() const { return LabelPreference(QStringLiteral("prLabelInactive")) != 0; }
    void setLabelInactive(bool on);
    bool labelJobs() const { return LabelPreference(QStringLiteral("prLabelJobs")) != 0; }
    void setLabelJobs(bool on);
    int printOrder() const { return LabelPreference(QStringLiteral("prLabelColOrder")) != 0 ? 1 : 0; }
    void setPrintOrder(int tag) { SetLabelPreference(QStringLiteral("prLabelColOrder"), tag == 1); }
    int rowNum() const { return LabelPreference(QStringLiteral("prLabelRowNum")); }
    void setRowNum(int row) { SetLabelPreference(QStringLiteral("prLabelRowNum"), row); }
    int colNum() const { return LabelPreference(QStringLiteral("prLabelColNum")); }
    void setColNum(int column) { SetLabelPreference(QStringLiteral("prLabelColNum"), column); }

    const PR_DISK_INFO_TYPE& printInfo() const { return mPrInfo; }
    void savePrintOptions() override;
    void restorePrintOptions() override;
    // The panel's summary: direction, start, stock, sort, the three name choices and the alignment.
    std::vector<std::pair<QString, QString>> localizedSummaryItems() const override;

private:
    void choiceChanged();

    LabelEdit* edit_;
    PR_DISK_INFO_TYPE mPrInfo;
    PR_DISK_INFO_TYPE mOrigPrInfo;
    int mOrigSortBy = 0;
    bool mOrigPrintShipTo = false;
    bool mOrigInactiveNames = false;
    bool mOrigForJobs = false;
};

// The labels of the record, chosen and ordered: names by the record's choices in list order, or by ZIP
// code (the code's number, then its text; equal ones keep list order). The ZIP filter keeps the names
// whose code starts with it.
struct LabelName {
    int16_t recNum = 0;
    int32_t zipValue = 0;
    QString zipText;
};
std::vector<LabelName> ChooseLabelNames(LabelEdit& edit);
// The address a label prints: ship-to when asked for and not blank, else bill-to; empty when blank.
std::array<QString, 5> LabelAddress(int16_t recNum, bool shipTo);
// The label job: prints one label per chosen name into a labels job; false when no name was chosen, the
// user stopped or the job could not start. A request to print again prints the labels again.
bool PrintLabelRecords(LabelEdit& edit);
// Makes the label job the labels window prints with.
void InstallLabelPrinting();
// Tests: ends a labels job in place of the engine (answers as PR_EndPrintJob, 2 asking for the labels
// again).
std::function<int16_t(bool ok)>& LabelJobEndForTesting();

// The label record of the labels job being run, for the panel's accessory; none outside a labels job.
LabelEdit* PendingLabelEdit();
