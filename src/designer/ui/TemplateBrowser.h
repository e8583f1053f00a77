#pragma once

// The template browser of the Open Template and Delete Template windows: the source list of template
// kinds and a grid of template cards with thumbnails, loaded from the main program for the cards in view
// only, once per entry.

#include "core/base/NotificationBus.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QListView;
class QTimer;
class QTreeWidget;

namespace designer {

class SKTDrawAppDelegate;

// One node of the source list.
struct TFTypeTreeData {
    QString title;
    int type = 0;
    int mode = 0; // 1: the user's templates
    std::vector<TFTypeTreeData> children;

    // "Standard Templates" and "My Templates" (delete mode: only the latter), each over the six types.
    static std::vector<TFTypeTreeData> generateTreeWithDeleteMode(bool deleteMode);
};

inline constexpr int kCardWidth = 231;
inline constexpr int kCardHeight = 296;
// The columns of a visible width, and the first and end index of the cards in view.
int ColumnsForWidth(double width);
std::pair<int, int> VisibleCardRange(double y, double width, double height, int count);
// A thumbnail decoded within a size cap; a null image for data that makes none.
QImage DecodeThumbnail(const QByteArray& png);

// The grid's model: the arranged entries (filtered, sorted by name then type name).
class TemplateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { EntryRole = Qt::UserRole + 1, ImageRole };
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setArranged(std::vector<int> rows);
    // The index into the controller's templates of an arranged row.
    int templateIndex(int row) const { return m_rows.at(size_t(row)); }
    void changed(int templateRow);
    QList<QVariantMap>* templates = nullptr;

private:
    std::vector<int> m_rows;
};

class TFTemplateViewController : public QWidget {
    Q_OBJECT
public:
    TFTemplateViewController(SKTDrawAppDelegate& delegate, bool isDeleteWindow, QWidget* parent = nullptr);
    ~TFTemplateViewController() override;

    void filterType(int type, int mode);
    int filterTypeValue() const { return m_filterType; }
    int filterModeValue() const { return m_filterMode; }
    // The entry of the selected card; empty without a selection.
    QVariantMap selectedEntry() const;
    bool hasSelection() const;
    void selectRow(int row);
    void openTemplate();
    void doubleClick();
    void updateDisplay();
    // Loads the visible cards' thumbnails once the grid has rested for 0.2 s.
    void loadImagesForVisibleItems();
    void doLoadImagesForVisibleItems(double y, double width, double height);
    void needUserThumbnails();
    bool userThumbnailsRunning() const { return !m_userTemplates.isEmpty(); }

    const QList<QVariantMap>& templates() const { return m_templates; }
    QListView* collectionView() const { return m_view; }
    QTreeWidget* sourceList() const { return m_sourceList; }
    TemplateListModel& arrangedModel() { return m_model; }
    // Asked before the user-thumbnail run starts and when it ends.
    std::function<void(bool)> showThumbnailsUpdating;
    // The host window closes before a template opens.
    std::function<void()> closeHost;

Q_SIGNALS:
    void selectionChanged();

private:
    void arrange();
    void createNextUserThumbnail();
    void documentSaved(const TFNotice& notice);
    void documentDeleted(const TFNotice& notice);
    void buildSourceList(bool deleteMode);

    SKTDrawAppDelegate& m_delegate;
    bool m_isDeleteWindow;
    QList<QVariantMap> m_templates;
    TemplateListModel m_model;
    QListView* m_view;
    QTreeWidget* m_sourceList;
    std::unique_ptr<QTimer> m_loadTimer;
    int m_filterType = 0;
    int m_filterMode = 0;
    QList<QVariantMap> m_userTemplates;
    int m_userThumbnailCreateIndex = 0;
    bool m_userThumbnailsCanceled = false;
    std::vector<NotificationCenter::Token> m_observers;
};

} // namespace designer
