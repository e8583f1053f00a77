/*
 * Shows templates as a grid of cards and fills in their thumbnails lazily. The controller owns the
 * entry list while the model keeps indices into it, so adding or removing entries must be followed
 * by arrange(). Picking a node in the source list runs filterType, which rebuilds those indices
 * and starts the load timer; scrolling starts the same timer. When it fires, the cards in view
 * take their stored thumbnails, and a user template without one starts a run that makes the
 * thumbnails one template at a time. Notices about saved and deleted documents keep the list
 * current meanwhile.
 */
#include "designer/ui/TemplateBrowser.h"

#include "designer/DesignerTypes.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

// Limits the encoded PNG, checked before any of it is parsed; the side limit below applies to the
// size its header declares.
constexpr qsizetype kMaxThumbnailBytes = 8 * 1024 * 1024;
constexpr int kMaxThumbnailSide = 4096;
constexpr int kLoadDelayMs = 200;
// Keys of a template entry. The first four also name the values that documentSaved reads from its
// notice, so both uses must stay in step.
const QString kRecNum = QStringLiteral("TemplateRecordNumber");
const QString kName = QStringLiteral("TemplateName");
const QString kType = QStringLiteral("TemplateType");
const QString kTypeName = QStringLiteral("TemplateTypeName");
// The two image keys are added by the controller: the decoded picture, present only if there is
// one, and a flag that the entry has been dealt with, set even when no picture came of it.
const QString kImage = QStringLiteral("image");
const QString kImageFlag = QStringLiteral("imageFlag");

// An entry without the key gives 0 and so counts as a standard template. Records from 1000 up are
// the user's own.
int RecNum(const QVariantMap& e) {
    return e.value(kRecNum).toInt();
}

// Draws a card: the thumbnail and title, with the selection or the missing-thumbnail frame.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(bool forDelete, QObject* parent) : QStyledItemDelegate(parent), m_forDelete(forDelete) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(kCardWidth, kCardHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect;
        // Leaves 201 x 244 for the picture and the strip below it for the title. A 612 x 792
        // thumbnail is limited by its height: 244 / 792 gives about 188.5 x 244, centred between
        // the sides.
        const QRectF imageFrame(cell.x() + 15, cell.y() + 12, kCardWidth - 30, kCardHeight - 52);
        // The role yields an empty value until a thumbnail is loaded, which converts to a null
        // image and leads to the dashed frame below.
        const QImage image = index.data(TemplateListModel::ImageRole).value<QImage>();
        if (!image.isNull()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(imageFrame.size(), Qt::KeepAspectRatio);
            const QRectF target(imageFrame.center().x() - fitted.width() / 2,
                                imageFrame.center().y() - fitted.height() / 2, fitted.width(),
                                fitted.height());
            painter->drawImage(target, image);
        }
        const bool selected = option.state & QStyle::State_Selected;
        QPainterPath frame;
        // The frame is drawn 2.5 outside the picture area, so that the selection pen, 3.5 wide,
        // does not cover the picture's edge.
        frame.addRoundedRect(imageFrame.adjusted(-2.5, -2.5, 2.5, 2.5), 3, 3);
        if (selected) {
            QPen pen(m_forDelete ? QColor::fromRgbF(0.984f, 0.07f, 0.059f)
                                 : QColor::fromRgbF(0.965f, 0.84f, 0.32f));
            pen.setWidthF(3.5);
            painter->strokePath(frame, pen);
            // Centred on the corner of the picture area: an 18 wide circle starting 9 to the left
            // and 9 above.
            if (m_forDelete) {
                // The delete badge on the card that would go.
                const QRectF badge(imageFrame.left() - 9, imageFrame.top() - 9, 18, 18);
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor::fromRgbF(0.984f, 0.07f, 0.059f));
                painter->drawEllipse(badge);
                painter->setPen(QPen(Qt::white, 2.5));
                painter->drawLine(QPointF(badge.left() + 5, badge.center().y()),
                                  QPointF(badge.right() - 5, badge.center().y()));
            }
        } else if (image.isNull()) {
            // Reached only for an unselected card; a selected one without a picture gets the
            // coloured frame instead.
            QPen pen(QColor::fromRgbF(0.569f, 0.569f, 0.569f));
            pen.setWidthF(2);
            pen.setDashPattern({3.0, 2.5}); // 6 on, 5 off at width 2
            painter->strokePath(frame, pen);
        }
        painter->setPen(option.palette.color(QPalette::Text));
        // The picture area ends 256 below the cell's top, so the title takes 262 to 292 of the 296
        // high card.
        const QRect title(cell.x() + 4, int(imageFrame.bottom()) + 6, kCardWidth - 8, 30);
        painter->drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    bool m_forDelete;
};

} // namespace

// ---- Source list

std::vector<TFTypeTreeData> TFTypeTreeData::generateTreeWithDeleteMode(bool deleteMode) {
    // A root carries type 0, which arrange() takes as no type filter, so picking a root shows
    // every kind of its mode. The children pass the root's mode on together with their own type.
    std::vector<TFTypeTreeData> roots;
    if (!deleteMode)
        roots.push_back({QStringLiteral("Standard Templates"), 0, 0, {}});
    roots.push_back({QStringLiteral("My Templates"), 0, 1, {}});
    for (TFTypeTreeData& root : roots) {
        // Relies on the form types being consecutive values from kInvoice to kStatement; a type
        // added outside that range would not be listed.
        for (int type = kInvoice; type <= kStatement; ++type)
            root.children.push_back({StringWithFormType(type), type, root.mode, {}});
        std::sort(root.children.begin(), root.children.end(),
                  [](const TFTypeTreeData& a, const TFTypeTreeData& b) { return a.title < b.title; });
    }
    return roots;
}

// ---- Visible range

int ColumnsForWidth(double width) {
    // Never returns 0, even for a width of 0, so the callers can count on at least one column. A
    // width of 700 gives 700 / 231 = 3.
    const int w = int(std::lround(width));
    return w <= 230 ? 1 : w / kCardWidth;
}

// Gives a half-open range clamped to the count; an empty grid gives {0, 0}. With y 296, width 700,
// height 592 and 40 cards there are 3 columns, first is 3 and end is 3 + 6 + 3 + 1 = 13. The added
// row and card allow for a row cut off at the bottom.
std::pair<int, int> VisibleCardRange(double y, double width, double height, int count) {
    const int columns = ColumnsForWidth(width);
    const int first = std::max(0, int(y / kCardHeight * columns));
    const int end = std::min(count, int(first + height / kCardHeight * columns + columns + 1));
    // When scrolled past the last card, end would fall below first; raising it makes the range
    // empty instead of reversed.
    return {first, std::max(first, end)};
}

QImage DecodeThumbnail(const QByteArray& png) {
    if (png.isEmpty() || png.size() > kMaxThumbnailBytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header, before the pixels are decoded, so a small file that
    // declares a huge picture is turned away without allocating memory for it. A header that
    // cannot be read gives an invalid size and ends here as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide)
        return QImage();
    return reader.read();
}

// ---- Model

int TemplateListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const {
    if (!templates || !index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // The row is a position in the arranged order; m_rows turns it into a position in the
    // controller's list, which is read in place, so a picture inserted there shows at the next
    // repaint.
    const QVariantMap& e = templates->at(m_rows[size_t(index.row())]);
    switch (role) {
    case Qt::DisplayRole:
        return e.value(kName);
    case EntryRole:
        return e;
    case ImageRole:
        return e.value(kImage);
    default:
        return {};
    }
}

void TemplateListModel::setArranged(std::vector<int> rows) {
    // The reset makes the view drop its selection and current index, which is why arrange() looks
    // up the selected entry beforehand.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TemplateListModel::changed(int templateRow) {
    // Takes an index into the controller's list, not a grid row. An entry hidden by the filter has
    // no row to repaint and shows its new state once it is arranged again.
    const auto it = std::find(m_rows.begin(), m_rows.end(), templateRow);
    if (it == m_rows.end())
        return;
    const QModelIndex i = index(int(it - m_rows.begin()));
    Q_EMIT dataChanged(i, i);
}

// ---- Controller

TFTemplateViewController::TFTemplateViewController(SKTDrawAppDelegate& delegate, bool isDeleteWindow,
                                                   QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_isDeleteWindow(isDeleteWindow), m_view(new QListView(this)),
      m_sourceList(new QTreeWidget(this)), m_loadTimer(std::make_unique<QTimer>()) {
    setObjectName(QStringLiteral("TemplateCollectionView"));
    TFTallyfoldServer& server = delegate.localServer();
    m_templates = isDeleteWindow ? server.deletableTemplates() : server.openableTemplates();
    // The model reads this member through the pointer, so later changes to the list need no
    // copying, only new indices.
    m_model.templates = &m_templates;

    m_sourceList->setObjectName(QStringLiteral("sourceList"));
    m_sourceList->setHeaderHidden(true);
    m_sourceList->setRootIsDecorated(false);
    m_sourceList->setItemsExpandable(false);
    m_sourceList->setFixedWidth(180);
    // Filled before the signals below are connected, so building the tree cannot trigger a filter
    // run. The grid has no rows until filterType or arrange is called for the first time.
    buildSourceList(isDeleteWindow);

    m_view->setObjectName(QStringLiteral("collectionView"));
    m_view->setViewMode(QListView::IconMode);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setGridSize(QSize(kCardWidth, kCardHeight));
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setModel(&m_model);
    m_view->setItemDelegate(new CardDelegate(isDeleteWindow, m_view));
    m_view->setMinimumSize(kCardWidth * 2 + 20, kCardHeight + 20);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sourceList);
    layout->addWidget(m_view, 1);

    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(kLoadDelayMs);
    connect(m_loadTimer.get(), &QTimer::timeout, this, [this] {
        // Read when the timer fires rather than when it starts, so the range matches where the
        // scrolling ended.
        const QRect visible = m_view->viewport()->rect();
        doLoadImagesForVisibleItems(m_view->verticalScrollBar()->value(), visible.width(), visible.height());
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TFTemplateViewController::loadImagesForVisibleItems);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFTemplateViewController::selectionChanged);
    connect(m_view, &QListView::doubleClicked, this, &TFTemplateViewController::doubleClick);
    connect(m_sourceList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the tree loses its current item; the filter then stays as it was.
        if (item)
            filterType(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
    });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The callbacks capture this, so their tokens are kept for the destructor to remove.
    m_observers.push_back(
        center.addObserver(u"SKTDocumentSavedNotification", [this](const TFNotice& n) { documentSaved(n); }));
    m_observers.push_back(center.addObserver(u"SKTDocumentDeletedNotification",
                                             [this](const TFNotice& n) { documentDeleted(n); }));
}

TFTemplateViewController::~TFTemplateViewController() {
    m_userThumbnailsCanceled = true;
    // Without this the notification center would keep callbacks into a destroyed controller.
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

void TFTemplateViewController::buildSourceList(bool deleteMode) {
    for (const TFTypeTreeData& root : TFTypeTreeData::generateTreeWithDeleteMode(deleteMode)) {
        auto* top = new QTreeWidgetItem(m_sourceList, {root.title});
        // The two roles are what the currentItemChanged handler reads back: the type in UserRole,
        // the mode in the one after it.
        top->setData(0, Qt::UserRole, root.type);
        top->setData(0, Qt::UserRole + 1, root.mode);
        for (const TFTypeTreeData& child : root.children) {
            auto* item = new QTreeWidgetItem(top, {child.title});
            item->setData(0, Qt::UserRole, child.type);
            item->setData(0, Qt::UserRole + 1, child.mode);
        }
    }
    m_sourceList->expandAll();
}

void TFTemplateViewController::filterType(int type, int mode) {
    m_filterType = type;
    m_filterMode = mode;
    arrange();
    // Other cards may be in view now although nothing scrolled, so the load is requested here too.
    loadImagesForVisibleItems();
}

void TFTemplateViewController::arrange() {
    // Has to come before setArranged, whose reset clears the view's selection.
    const QVariantMap selected = selectedEntry();
    std::vector<int> rows;
    for (int i = 0; i < m_templates.size(); ++i) {
        const QVariantMap& e = m_templates[i];
        const bool user = RecNum(e) > 999;
        // Mode 1 keeps the user's templates and mode 0 the standard ones: record 1000 passes in
        // mode 1, record 999 in mode 0.
        if (user != (m_filterMode == 1))
            continue;
        // The type is stored as text and converted for the comparison; type 0 turns this filter
        // off.
        if (m_filterType != 0 && e.value(kType).toString().toInt() != m_filterType)
            continue;
        rows.push_back(i);
    }
    // Case is ignored in both keys, and entries equal in both keep the order they have in
    // m_templates.
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        const QVariantMap& x = m_templates[a];
        const QVariantMap& y = m_templates[b];
        const int byName = x.value(kName).toString().compare(y.value(kName).toString(), Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return x.value(kTypeName).toString().compare(y.value(kTypeName).toString(), Qt::CaseInsensitive) < 0;
    });
    m_model.setArranged(std::move(rows));
    // The same template stays selected when it is still shown.
    for (int row = 0; row < m_model.rowCount(); ++row)
        if (!selected.isEmpty() && RecNum(m_templates[m_model.templateIndex(row)]) == RecNum(selected))
            selectRow(row);
    // A model reset clears the selection without a signal from the selection model, so listeners
    // are told here, even if nothing is selected any more.
    Q_EMIT selectionChanged();
}

QVariantMap TFTemplateViewController::selectedEntry() const {
    const QModelIndexList rows =
        m_view->selectionModel() ? m_view->selectionModel()->selectedIndexes() : QModelIndexList();
    if (rows.isEmpty())
        return {};
    // Returns a copy, which stays valid when the list changes or the controller goes away. An
    // index beyond the list gives an empty map, the same answer as no selection.
    return m_templates.value(m_model.templateIndex(rows.last().row()));
}

bool TFTemplateViewController::hasSelection() const {
    return !selectedEntry().isEmpty();
}

void TFTemplateViewController::selectRow(int row) {
    // A row outside the grid leaves the present selection alone.
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_view->selectionModel()->select(m_model.index(row), QItemSelectionModel::ClearAndSelect);
    m_view->setCurrentIndex(m_model.index(row));
}

void TFTemplateViewController::openTemplate() {
    const QVariantMap entry = selectedEntry();
    if (entry.isEmpty())
        return;
    TFTallyfoldServer& server = m_delegate.localServer();
    // Asked before closeHost runs, because closing the host may destroy this controller and its
    // members with it.
    const bool inPlace = server.shouldSaveTemplatesInPlace();
    if (closeHost)
        closeHost();
    // The host is gone now; only the copies are used.
    server.editTemplate(RecNum(entry), entry.value(kName).toString(), entry.value(kType).toString().toInt(),
                        inPlace);
}

void TFTemplateViewController::doubleClick() {
    // In the delete window a double click does nothing beyond selecting the card.
    if (!m_isDeleteWindow)
        openTemplate();
}

void TFTemplateViewController::updateDisplay() {
    const QModelIndexList rows = m_view->selectionModel()->selectedIndexes();
    if (!rows.isEmpty())
        m_view->scrollTo(rows.last());
}

void TFTemplateViewController::loadImagesForVisibleItems() {
    // Starting a running single-shot timer sets it back to its full delay, so continuous scrolling
    // triggers one load at its end instead of one per step.
    m_loadTimer->start();
}

void TFTemplateViewController::doLoadImagesForVisibleItems(double y, double width, double height) {
    const auto [first, end] = VisibleCardRange(y, width, height, m_model.rowCount());
    TFTallyfoldServer& server = m_delegate.localServer();
    for (int row = first; row < end; ++row) {
        const int t = m_model.templateIndex(row);
        // A reference into the list, so the picture and the flag are stored in the entry itself
        // and outlast a change of filter.
        QVariantMap& e = m_templates[t];
        if (e.contains(kImageFlag))
            continue;
        // There are three outcomes. Data is decoded and the entry flagged, even if decoding fails,
        // so it is not fetched again. A standard template without data is flagged and keeps its
        // dashed frame. A user template without data stays unflagged for the thumbnail run.
        const QByteArray data = server.thumbnailForRecNum(RecNum(e));
        if (!data.isEmpty()) {
            const QImage image = DecodeThumbnail(data);
            if (!image.isNull()) {
                e.insert(kImage, image);
                m_model.changed(t);
            }
        } else if (RecNum(e) >= 1000) {
            // The run covers all user entries, so the remaining cards are left to it.
            needUserThumbnails();
            return;
        }
        e.insert(kImageFlag, true);
    }
}

void TFTemplateViewController::needUserThumbnails() {
    // The queue doubles as the sign that a run is under way, so repeated calls from scrolling do
    // not start a second one.
    if (!m_userTemplates.isEmpty())
        return;
    if (showThumbnailsUpdating)
        showThumbnailsUpdating(true);
    for (const QVariantMap& e : m_templates)
        if (RecNum(e) > 999)
            m_userTemplates << e;
    m_userThumbnailCreateIndex = 0;
    m_userThumbnailsCanceled = false;
    // Deferred so that the caller finishes first. Without any user entries the first step finds an
    // empty queue and ends the run at once.
    QTimer::singleShot(0, this, &TFTemplateViewController::createNextUserThumbnail);
}

void TFTemplateViewController::createNextUserThumbnail() {
    // The end of a run: emptying the queue allows the next one, and the callback takes the
    // progress display down again.
    if (m_userThumbnailsCanceled || m_userThumbnailCreateIndex >= m_userTemplates.size()) {
        m_userTemplates.clear();
        if (showThumbnailsUpdating)
            showThumbnailsUpdating(false);
        return;
    }
    const int recNum = RecNum(m_userTemplates[m_userThumbnailCreateIndex]);
    // Advanced before the work, so a template that yields no thumbnail is passed over instead of
    // being tried again.
    ++m_userThumbnailCreateIndex;
    // The queue is a snapshot; the entry is looked up by record number because it may have moved
    // or been deleted since. Entries flagged in the meantime are skipped.
    const auto it = std::find_if(m_templates.begin(), m_templates.end(),
                                 [recNum](const QVariantMap& e) { return RecNum(e) == recNum; });
    if (it != m_templates.end() && !it->contains(kImageFlag)) {
        TFTallyfoldServer& server = m_delegate.localServer();
        QImage image = DecodeThumbnail(server.thumbnailForRecNum(recNum));
        const int type = it->value(kType).toString().toInt();
        // A stored thumbnail is enough by itself. A template that is already open is not opened a
        // second time, and it is flagged below without a picture.
        if (image.isNull() && !m_delegate.documentWithRecNum(recNum, type)) {
            // Opened hidden, saved back with its thumbnail, closed.
            server.setDontShowWindows(true);
            SKTDrawDocument* doc = server.editTemplate(recNum, it->value(kName).toString(), type, true);
            if (doc) {
                // Empty data is not written, so the stored template is not replaced with nothing.
                // The picture is taken before closeDocument, after which doc is no longer used.
                const QByteArray text = doc->documentDataForSaving();
                if (!text.isEmpty())
                    server.saveFormObjectsWithName(doc->formName(), recNum, text);
                image =
                    DecodeThumbnail(doc->thumbnail().isEmpty() ? doc->PNGthumbnailData() : doc->thumbnail());
                m_delegate.closeDocument(doc);
            }
            // Reached whether or not the template opened, so windows opened later are shown
            // normally.
            server.setDontShowWindows(false);
        }
        // Searched again because opening, saving and closing may post notices that change
        // m_templates, which would leave the first iterator dangling.
        const auto again = std::find_if(m_templates.begin(), m_templates.end(),
                                        [recNum](const QVariantMap& e) { return RecNum(e) == recNum; });
        if (again != m_templates.end()) {
            if (!image.isNull())
                again->insert(kImage, image);
            again->insert(kImageFlag, true);
            m_model.changed(int(again - m_templates.begin()));
        }
    }
    // One template per turn of the event loop keeps the window responsive. With this as the
    // context, a pending step is dropped when the controller is destroyed.
    QTimer::singleShot(0, this, &TFTemplateViewController::createNextUserThumbnail);
}

void TFTemplateViewController::documentSaved(const TFNotice& notice) {
    QVariantMap entry;
    entry.insert(kRecNum, int(notice.value(kRecNum).integerValue()));
    entry.insert(kType, notice.value(kType).text());
    entry.insert(kName, notice.value(kName).text());
    entry.insert(kTypeName, notice.value(kTypeName).text());
    if (const auto* png = notice.value(u"ThumbnailPNG").pointerAs<QByteArray>()) {
        const QImage image = DecodeThumbnail(*png);
        if (!image.isNull())
            entry.insert(kImage, image);
    }
    // Flagged even without a picture, so the loader does not fetch a thumbnail for an entry that
    // has just been saved.
    entry.insert(kImageFlag, true);
    const int recNum = RecNum(entry);
    const auto it = std::find_if(m_templates.begin(), m_templates.end(),
                                 [recNum](const QVariantMap& e) { return RecNum(e) == recNum; });
    // A known record is replaced rather than doubled; a new one is simply added. The position at
    // the end does not matter, since arrange() sorts the rows.
    if (it != m_templates.end())
        m_templates.erase(it);
    m_templates.append(entry);
    filterType(m_filterType, m_filterMode);
}

void TFTemplateViewController::documentDeleted(const TFNotice& notice) {
    const int recNum = int(notice.value(kRecNum).integerValue());
    const auto it = std::find_if(m_templates.begin(), m_templates.end(),
                                 [recNum](const QVariantMap& e) { return RecNum(e) == recNum; });
    // A record that this window does not list, such as one its server query left out, changes
    // nothing.
    if (it == m_templates.end())
        return;
    m_templates.erase(it);
    arrange();
}

} // namespace designer
