#pragma once

// The toolbar of a report window: the report center, the report's options and filters, the format and
// header/footer inspectors, marking the report as a favourite, memorizing, exporting, the cash-flow
// classification of the statement of cash flows, printing and help. The user arranges its items with the
// kit's customisation palette; the arrangement is kept in the user defaults under the toolbar's identifier
// and shared by every report window. One per report window, made with the window. Main thread only.

#include "core/base/NotificationBus.h"
#include "reports/center/ReportFavorites.h"
#include "reports/engine/ReportDef.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>

class QAction;
class QToolBar;
class QWidget;

inline constexpr char kReportToolbarIdentifier[] = "TF Report Toolbar Identifier";

class ReportToolbar : public QObject {
    Q_OBJECT
public:
    // The identifiers of the items.
    static const QString kReportCenterItem, kCustomizeItem, kFilterItem, kFormatItem, kHdrFtrItem,
        kFavoriteItem, kMemorizeItem, kExportItem, kClassifyCashItem, kHelpItem, kPrintItem, kSeparatorItem,
        kFlexibleSpaceItem, kCustomizeToolbarItem;

    // A toolbar without items, in the window; setupToolbarForWindow fills it.
    explicit ReportToolbar(QWidget* window);
    ~ReportToolbar() override;

    QToolBar* toolbar() const { return toolbar_; }
    // Takes the report of the window, builds the items and follows favourite changes.
    void setupToolbarForWindow(ReportDefType* report);

    static QStringList defaultItemIdentifiers(int16_t reportNumber);
    static QStringList allowedItemIdentifiers();
    // The item of an identifier on the toolbar (the last one); nullptr for none.
    QAction* getToolbarItem(const QString& identifier) const;
    // Whether an item of the report may be used.
    static bool validateToolbarItem(const QString& identifier, int16_t reportNumber);
    bool isFavorite() const { return favorite_; }
    void toggleFavoriteStatus();
    // The items again in this order (the palette's result, or a stored arrangement).
    void setItems(const QStringList& identifiers);
    QStringList currentIdentifiers() const;

    // The items' actions.
    void openReportCenter();
    void openReportOptions();
    void openReportFilters();
    void reportFormatInspector();
    void reportHdrFtrInspector();
    void markReportFavorite();
    void memorizeReport();
    void exportReport();
    void openClassifyCashPrefs();
    void repPrint();
    void openReportHelp();
    void runCustomizationPalette();

    // The toolbar of a report window; nullptr for none.
    static ReportToolbar* of(TFWindowRef window);

private:
    ReportDefType* report() const;
    // The report, settled; nullptr when it is not there or cannot be settled.
    ReportDefType* settledReport() const;
    QAction* makeItem(const QString& identifier);
    void favoriteChanged(const TFNotice& notice);
    void saveConfiguration() const;

    QPointer<QWidget> window_;
    QToolBar* toolbar_ = nullptr;
    int16_t reportNumber_ = 0;
    bool favorite_ = false;
    ReportFavorites favorites_;
    std::vector<NotificationCenter::Token> observers_;
    std::vector<std::pair<QString, QAction*>> items_;
};
