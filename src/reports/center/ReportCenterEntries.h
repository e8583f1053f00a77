#pragma once

// One report of the report center: a standard report or graph named by a report description, a
// favourite of one ("FAVORITE:" + the description identifier), or a memorized report of the company
// (its store object's URI). An entry knows its name, description, preview, whether the current user
// may run it, the date choices it offers and the range chosen for its next run, and it runs itself. The
// Reports menu's entries run through the same entries, without a model. Main thread only.

#include "app/document/WinGlue.h"
#include "core/values/DateRanges.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ReportCenterModel;
class ReportGroupElement;

inline constexpr char kFavoriteIDPrefix[] = "FAVORITE:";
inline constexpr char kMemorizedPreviewName[] = "Memorized Reports";

// One date choice: the date range kind and its text.
struct CalendarElement {
    int16_t key = 0;
    QString name;
};

// The tables behind the entries; each built once.
namespace ReportCenterTables {
// "DTCRIT_..." -> date range kind; "YEAR_..." (and "NP_DATECRITNOALL") -> year kind.
std::optional<int16_t> dateRangeKind(const QString& name);
std::optional<int16_t> yearKind(const QString& calendarType);
// The choices a calendar type offers; none for "YEAR_VAT", "NO_CALENDAR" and unknown types.
const std::vector<CalendarElement>* calendars(const QString& calendarType);
const QStringList& graphsArray();
const QStringList& cantModifyArray();
// The graph kind of a standard report number; none when the number runs as a report.
std::optional<int16_t> graphKind(int32_t reportNumber);
// The standard report number of a registry name; none when the registry does not know it.
std::optional<int16_t> reportNumber(const QString& reportID);
// A text of the "ReportCenter" strings table; empty when it has none.
QString localizedString(const QString& key);
} // namespace ReportCenterTables

// What running an entry calls. The program's own by default; tests replace them.
struct ReportCenterRunServices {
    // A standard report in its window (hidden when printing); its window, none when it was not made.
    std::function<TFWindowRef(int16_t number, const DateCritType* dates, bool print, bool modify)> report;
    // A graph of the kind in its window, or printed without one.
    std::function<void(int16_t kind, const DateCritType* dates, bool print)> graph;
    // A memorized report by its list entry; its window, none when it was not made.
    std::function<TFWindowRef(int16_t recNum, bool print)> memorized;
    // Stabilises and prints the window's report; nothing when it cannot be stabilised or has no view.
    std::function<void(TFWindowRef window)> print;
};
ReportCenterRunServices& ReportCenterRunning();

class ReportInfoElement {
public:
    using Ptr = std::shared_ptr<ReportInfoElement>;
    // None when the registry does not know reportID: such an entry is not built (the caller logs it).
    static Ptr itemWithDescID(const QString& descID, const QString& reportID, const QString& previewFilename,
                              const QString& calendarType, const QString& dateType,
                              const QString& overrideName, ReportCenterModel* model);
    // The entry of a report description (a dictionary of "ReportCenterElements"); none as above.
    static Ptr fromDescription(const QString& descID, const QVariantMap& description,
                               ReportCenterModel* model);
    virtual ~ReportInfoElement() = default;

    const QString& descID() const { return descID_; }
    void setDescID(const QString& id) { descID_ = id; }
    const QString& reportID() const { return reportID_; }
    const QString& previewFilename() const { return previewFilename_; }
    const QString& calendarType() const { return calendarType_; }
    const QString& dateType() const { return dateType_; }
    const QString& overrideName() const { return overrideName_; }
    virtual QString description() const { return description_; }
    ReportGroupElement* group() const { return group_; }
    void setGroup(ReportGroupElement* group) { group_ = group; }
    ReportCenterModel* model() const { return model_; }
    const QVariantMap& imageData() const { return imageData_; }
    void setImageData(const QVariantMap& data) { imageData_ = data; }
    const DateCritType& selectedDateCrit() const { return dates_; }

    virtual QString name() const;
    // The standard report number; -1 for a memorized entry.
    int32_t standardReportEnumValue() const { return number_; }
    virtual bool isValidForCurrentUser() const;
    virtual bool isMemorized() const { return false; }
    bool isFavorite() const;
    virtual bool noCalendar() const;
    virtual bool noModify() const;
    bool isGraph() const;

    // The choices of the calendar type; none when it offers none.
    const std::vector<CalendarElement>* calendar() const;
    int selectedCalendarIndex() const;
    void setSelectedCalendarIndex(int index);
    // None while the range is "All" or the date is not set.
    std::optional<QDate> selectedLowDate() const;
    std::optional<QDate> selectedHighDate() const;
    // The range becomes custom (13); an invalid date clears that end.
    void setSelectedLowDate(const QDate& date);
    void setSelectedHighDate(const QDate& date);

    int displayOrder() const;
    // The preview file among the program's previews; empty when there is none.
    QString previewPath() const;
    // Runs the entry: a graph, a report (modified when asked) or a memorized report, printed when asked.
    void reportOrGraphWithPrint(bool print, bool modify);

    bool operator==(const ReportInfoElement& other) const { return descID_ == other.descID_; }

protected:
    ReportInfoElement(const QString& descID, const QString& reportID, const QString& previewFilename,
                      const QString& calendarType, const QString& dateType, const QString& overrideName,
                      ReportCenterModel* model, int32_t number);

private:
    QString descID_, reportID_, previewFilename_, calendarType_, dateType_, overrideName_, description_;
    QVariantMap imageData_;
    ReportGroupElement* group_ = nullptr;
    ReportCenterModel* model_ = nullptr;
    DateCritType dates_;
    int32_t number_ = -1;
};

// What the report center knows of one memorized report.
struct MemorizedReportRow {
    QString uri;
    QString name;
    int16_t recNum = 0;
};

class MemorizedReportInfoElement : public ReportInfoElement {
public:
    MemorizedReportInfoElement(const MemorizedReportRow& row, ReportCenterModel* model);

    QString name() const override { return row_.name; }
    int16_t recNum() const { return row_.recNum; }
    const MemorizedReportRow& row() const { return row_; }
    void setRow(const MemorizedReportRow& row) { row_ = row; }
    QString description() const override { return QString(); }
    bool isValidForCurrentUser() const override;
    bool isMemorized() const override { return true; }
    bool noCalendar() const override { return true; }
    bool noModify() const override { return true; }

private:
    MemorizedReportRow row_;
};

// The image of a preview file: a PDF's first page or the picture; a null image when it cannot be read.
QImage ReportCenterPreviewImage(const QString& path);
// Whether the current user sees every memorized report (an administrator or a holder of the sensitive
// financial role); the store records no owner, so other users see none.
bool CurrentUserSeesMemorizedReports();
// Runs a report element of the Reports menu ("kind", "descID" and the description's fields, or "uri",
// "name" and "recNum" of a memorized report).
void RunReportElement(const QVariantMap& element);
