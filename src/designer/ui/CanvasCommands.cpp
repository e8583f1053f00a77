// The canvas's Edit, View and Arrange commands, the clipboard and drops.

#include "core/base/UserDefaults.h"
#include "designer/CanvasArrange.h"
#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"
#include "designer/Table.h"
#include "designer/ui/CanvasControls.h"
#include "designer/ui/CanvasView.h"

#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

namespace designer {

namespace {

UserDefaults& Defaults() {
    return UserDefaults::standardUserDefaults();
}

// Reads the stored setting and writes its opposite, so a change made elsewhere since the menu was
// shown is taken into account.
void Negate(const char* key) {
    Defaults().setObject(QLatin1String(key), !Defaults().boolForKey(QLatin1String(key)));
}

// perform() searches this table after its named branches. The names share the prefix "align", by
// which validate() enables them, so a new entry should keep it.
const std::pair<const char*, Alignment> kAlignActions[] = {
    {"alignLeftEdges:", Alignment::LeftEdges},
    {"alignRightEdges:", Alignment::RightEdges},
    {"alignTopEdges:", Alignment::TopEdges},
    {"alignBottomEdges:", Alignment::BottomEdges},
    {"alignHorizontalCenters:", Alignment::HorizontalCenters},
    {"alignVerticalCenters:", Alignment::VerticalCenters},
};

// Expects the frontmost graphic first and paints backwards, so that it ends up on top. Saving and
// restoring around each graphic keeps its pen, clip and transform from reaching the next. copy()
// uses this for both of its pictures.
void DrawGraphics(QPainter& p, const std::vector<SKTGraphic*>& ordered) {
    DrawContext context{&p, 1.0, nullptr, nullptr};
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        p.save();
        (*it)->drawInView(context, false);
        p.restore();
    }
}

// The picture formats the clipboard may carry, png first.
QStringList ImageFormats(const QMimeData& data) {
    QStringList formats;
    for (const QString& f : data.formats())
        if (f.startsWith(QLatin1String("image/")))
            formats << f;
    // The stable sort moves png to the front and leaves the other formats in the order the source
    // offered them.
    std::stable_sort(formats.begin(), formats.end(), [](const QString& a, const QString& b) {
        return a == QLatin1String("image/png") && b != QLatin1String("image/png");
    });
    return formats;
}

// Tries the formats in turn. One that is empty, too large or undecodable is passed over, so a bad
// png does not hide a usable picture in another format.
ImagePtr ImageFromMimeData(const QMimeData& data) {
    for (const QString& f : ImageFormats(data)) {
        const QByteArray bytes = data.data(f);
        if (bytes.isEmpty() || bytes.size() > kMaxPastedBytes)
            continue;
        if (ImagePtr image = DesignerImage::FromBytes(bytes))
            return image;
    }
    return nullptr;
}

// Has three outcomes that callers tell apart: no value when there are no URLs, so picture data may
// be tried; an empty string when the URLs are not exactly one local file, so nothing is inserted;
// otherwise the path.
std::optional<QString> OneLocalFile(const QMimeData& data) {
    if (!data.hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return QString();
    return urls.front().toLocalFile();
}

} // namespace

// These are the names perform() and validate() compare with, colon included. A name added here
// also needs a branch in perform(), which returns false for one it does not know.
const QStringList& SKTGraphicView::CanvasActions() {
    static const QStringList actions{"cut:",
                                     "copy:",
                                     "paste:",
                                     "duplicate:",
                                     "delete:",
                                     "selectAll:",
                                     "deselectAll:",
                                     "toggleRuler:",
                                     "showsGridMenuAction:",
                                     "snapsToGridMenuAction:",
                                     "showHideMarginsAction:",
                                     "toggleSmartGuides:",
                                     "toggleEnvelopeWindow:",
                                     "bringToFront:",
                                     "sendToBack:",
                                     "bringForward:",
                                     "sendBackward:",
                                     "alignLeftEdges:",
                                     "alignRightEdges:",
                                     "alignTopEdges:",
                                     "alignBottomEdges:",
                                     "alignHorizontalCenters:",
                                     "alignVerticalCenters:",
                                     "makeSameWidth:",
                                     "makeSameHeight:",
                                     "makeNaturalSize:",
                                     "distributeHorizontal:",
                                     "distributeVertical:",
                                     "gridSelectedGraphicsAction:",
                                     "group:",
                                     "unGroup:"};
    return actions;
}

// Asks validate() first, so a disabled command does nothing and returns false even when it is not
// called from a menu. The branches lean on this: group() does not check again that two graphics
// are selected.
bool SKTGraphicView::perform(const QString& action) {
    if (!validate(action).enabled)
        return false;
    const QByteArray a = action.toLatin1();
    if (a == "cut:") {
        cut();
    } else if (a == "copy:") {
        copy();
    } else if (a == "paste:") {
        paste();
    } else if (a == "duplicate:") {
        // Goes through the clipboard, so duplicating replaces what was there with the copied
        // graphics.
        copy();
        paste();
    } else if (a == "delete:") {
        deleteSelection();
    } else if (a == "selectAll:") {
        selectAll();
    } else if (a == "deselectAll:") {
        clearSelection();
    } else if (a == "toggleRuler:") {
        toggleRuler();
    } else if (a == "showsGridMenuAction:") {
        Negate("ShowGrid");
        update();
    } else if (a == "snapsToGridMenuAction:") {
        Negate("SnapToGrid");
    } else if (a == "showHideMarginsAction:") {
        Negate("kShowPrintableArea");
        update();
    } else if (a == "toggleSmartGuides:") {
        Negate("kSmartGuidesOnKey");
    } else if (a == "toggleEnvelopeWindow:") {
        Negate("kShowEnvelopeWindow");
        update();
    } else if (a == "bringToFront:" || a == "sendToBack:" || a == "bringForward:" || a == "sendBackward:") {
        stacking(action);
    } else if (a == "makeSameWidth:" || a == "makeSameHeight:") {
        const QString key =
            a == "makeSameWidth:" ? QStringLiteral("Make Same Width") : QStringLiteral("Make Same Height");
        // step lives to the end of the branch, so the size changes of the whole selection fall
        // into one undo group. The branches below work in the same way.
        UndoGroup step(m_document, key);
        MakeSameSize(m_selection, a == "makeSameWidth:");
        nameUndo(key);
    } else if (a == "makeNaturalSize:") {
        UndoGroup step(m_document, QStringLiteral("Make Natural Size"));
        for (SKTGraphic* g : m_selection)
            g->makeNaturalSize();
        nameUndo(QStringLiteral("Make Natural Size"));
    } else if (a == "distributeHorizontal:" || a == "distributeVertical:") {
        const bool h = a == "distributeHorizontal:";
        const QString key =
            h ? QStringLiteral("Distribute Horizontal") : QStringLiteral("Distribute Vertical");
        UndoGroup step(m_document, key);
        DistributeGraphics(m_selection, h, canvasRect());
        nameUndo(key);
    } else if (a == "gridSelectedGraphicsAction:") {
        UndoGroup step(m_document, QStringLiteral("Grid Selected Graphics"));
        GridGraphics(m_selection, gridSpacing());
        nameUndo(QStringLiteral("Grid Selected Graphics"));
    } else if (a == "group:") {
        group();
    } else if (a == "unGroup:") {
        unGroup();
    } else {
        for (const auto& [name, alignment] : kAlignActions)
            if (a == name) {
                UndoGroup step(m_document, AlignUndoKey(alignment));
                AlignGraphics(m_selection, alignment);
                nameUndo(AlignUndoKey(alignment));
                return true;
            }
        return false;
    }
    update();
    return true;
}

// Fills in what a menu item shows: a title for show and hide commands, a check mark for switches,
// the enabled state for the rest. A name without a branch, such as "paste:", keeps the defaults of
// MenuState.
SKTDrawAppDelegate::MenuState SKTGraphicView::validate(const QString& action) const {
    SKTDrawAppDelegate::MenuState s;
    const QByteArray a = action.toLatin1();
    // The stacking tests need the selection in the document's order, not in the order of clicking.
    const std::vector<SKTGraphic*> ordered = orderedSelectedGraphics();
    if (a == "toggleRuler:")
        s.title = m_scrollView && m_scrollView->rulersVisible() ? QStringLiteral("Hide Rulers")
                                                                : QStringLiteral("Show Rulers");
    else if (a == "snapsToGridMenuAction:")
        s.checked = snapsToGrid();
    else if (a == "toggleSmartGuides:")
        s.checked = Defaults().boolForKey(QStringLiteral("kSmartGuidesOnKey"));
    else if (a == "toggleEnvelopeWindow:")
        s.checked = Defaults().boolForKey(QStringLiteral("kShowEnvelopeWindow"));
    else if (a == "showsGridMenuAction:")
        s.title = showsGrid() ? QStringLiteral("Hide Grid") : QStringLiteral("Show Grid");
    else if (a == "showHideMarginsAction:")
        s.title = Defaults().boolForKey(QStringLiteral("kShowPrintableArea"))
                      ? QStringLiteral("Hide Printable Area")
                      : QStringLiteral("Show Printable Area");
    else if (a == "makeNaturalSize:")
        s.enabled = std::any_of(m_selection.begin(), m_selection.end(),
                                [](const SKTGraphic* g) { return g->hasNaturalSize(); });
    else if (a == "gridSelectedGraphicsAction:")
        s.enabled = !m_selection.empty();
    else if (a == "delete:" || a == "cut:" || a == "copy:" || a == "duplicate:")
        s.enabled = canCopySelection();
    else if (a == "bringToFront:")
        s.enabled = CanBringToFront(m_document, ordered);
    else if (a == "sendToBack:")
        s.enabled = CanSendToBack(m_document, ordered);
    else if (a == "bringForward:")
        s.enabled = CanBringForward(m_document, ordered);
    else if (a == "sendBackward:")
        s.enabled = CanSendBackward(m_document, ordered);
    else if (a.startsWith("align") || a == "makeSameWidth:" || a == "makeSameHeight:" ||
             a.startsWith("distribute") || a == "group:")
        s.enabled = m_selection.size() > 1;
    else if (a == "unGroup:")
        s.enabled = std::any_of(m_selection.begin(), m_selection.end(),
                                [](const SKTGraphic* g) { return g->className() == QLatin1String("Group"); });
    return s;
}

// all_of() is true for an empty selection, hence the first test. A single graphic that cannot be
// copied disables cut, copy, duplicate and delete for the whole selection.
bool SKTGraphicView::canCopySelection() const {
    return !m_selection.empty() && std::all_of(m_selection.begin(), m_selection.end(),
                                               [](const SKTGraphic* g) { return g->canBeCopied(); });
}

// ---- Stacking, groups, deletion

void SKTGraphicView::stacking(const QString& action) {
    const std::vector<SKTGraphic*> ordered = orderedSelectedGraphics();
    const QByteArray a = action.toLatin1();
    const QString key = a == "bringToFront:"   ? QStringLiteral("Bring To Front")
                        : a == "sendToBack:"   ? QStringLiteral("Send To Back")
                        : a == "bringForward:" ? QStringLiteral("Bring Forward")
                                               : QStringLiteral("Send Backward");
    // With nothing selected no undo group is opened, so no empty step is left behind.
    if (!ordered.empty()) {
        UndoGroup step(m_document, key);
        if (a == "bringToFront:")
            BringToFront(m_document, ordered);
        else if (a == "sendToBack:")
            SendToBack(m_document, ordered);
        else if (a == "bringForward:")
            BringForward(m_document, ordered);
        else
            SendBackward(m_document, ordered);
        nameUndo(key);
    }
    // Sent although the same graphics stay selected: their place in the stack has changed, and
    // with it which stacking commands are possible.
    Q_EMIT selectionDidChange();
}

void SKTGraphicView::group() {
    std::vector<GraphicPtr> members;
    // The group shares ownership of its members, so they stay alive independently of the
    // document's own list.
    for (SKTGraphic* g : m_selection)
        members.push_back(g->shared_from_this());
    auto made = std::make_shared<Group>(std::move(members));
    {
        UndoGroup step(m_document, QStringLiteral("Group"));
        m_document.insertGraphic(made, 0);
    }
    // The members give up the selection to the new group, which was put in at index 0, the front.
    clearSelection();
    selectGraphic(made.get());
    nameUndo(QStringLiteral("Group"));
}

void SKTGraphicView::unGroup() {
    UndoGroup step(m_document, QStringLiteral("Ungroup"));
    // Works on a copy, because deselectGraphic() changes m_selection while the loop runs. Selected
    // graphics that are not groups are left as they are.
    for (SKTGraphic* g : std::vector<SKTGraphic*>(m_selection))
        if (g->className() == QLatin1String("Group")) {
            m_document.removeGraphicAtIndex(m_document.indexOfGraphic(g));
            deselectGraphic(g);
        }
    nameUndo(QStringLiteral("Ungroup"));
}

void SKTGraphicView::deleteSelection() {
    if (m_selection.empty())
        return;
    UndoGroup step(m_document, QStringLiteral("Delete"));
    // The loop runs over a copy, so the selection may change as graphics go. One that is no longer
    // in the document has a negative index and is passed over.
    for (SKTGraphic* g : std::vector<SKTGraphic*>(m_selection)) {
        const int i = m_document.indexOfGraphic(g);
        if (i >= 0)
            m_document.removeGraphicAtIndex(i);
    }
    nameUndo(QStringLiteral("Delete"));
}

// ---- Clipboard

void SKTGraphicView::copy() {
    const std::vector<SKTGraphic*> ordered = orderedSelectedGraphics();
    // With nothing selected the clipboard keeps its former content.
    if (ordered.empty())
        return;
    auto data = std::make_unique<QMimeData>();
    // The same selection is offered in up to three forms: the private archive, which paste()
    // prefers and which keeps the graphics editable, then a png and a pdf for other programs.
    data->setData(QLatin1String(kPrivateGraphicsType), DataForCopying(ordered));
    QRectF area;
    for (const SKTGraphic* g : ordered)
        area = area.isNull() ? g->drawingBounds() : area.united(g->drawingBounds());
    // A selection without width or height still gets one pixel, since an image of size zero cannot
    // be painted on.
    const QSize pixels = area.size().toSize().expandedTo(QSize(1, 1));
    // A larger selection goes without the png; at the limit the image already takes 64 MB. The
    // archive and the pdf are still supplied.
    if (pixels.width() <= 4096 && pixels.height() <= 4096) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // Moves the selection's upper left corner to the origin: a graphic at (100, 50) is
            // drawn at (0, 0). The block ends the painter before the image is saved.
            p.translate(-area.topLeft());
            DrawGraphics(p, ordered);
        }
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        data->setData(QStringLiteral("image/png"), png.data());
    }
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        // At 72 dots per inch one painter unit is one point, so canvas coordinates fit unchanged.
        // The page is as large as the selection and has no margins. Resolution, size and margins
        // are set before painting begins.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(area.size(), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter p(&writer);
        p.translate(-area.topLeft());
        DrawGraphics(p, ordered);
    }
    // Read after the block above has closed painter and writer, because the end of the pdf is
    // written when painting ends.
    data->setData(QStringLiteral("application/pdf"), pdf.data());
    // The clipboard takes ownership of the data, hence release().
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void SKTGraphicView::cut() {
    UndoGroup step(m_document, QStringLiteral("Cut"));
    copy();
    deleteSelection();
    // Must come last: deleteSelection() has just named the step "Delete", and this puts "Cut" in
    // its place.
    nameUndo(QStringLiteral("Cut"));
}

// Looks for the program's own graphics first, then for a single file, then for picture data. The
// first kind found decides, so a damaged private archive is not followed by a try at the png
// beside it.
void SKTGraphicView::paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (data->hasFormat(QLatin1String(kPrivateGraphicsType))) {
        const std::vector<GraphicPtr> graphics =
            GraphicsFromPasteData(data->data(QLatin1String(kPrivateGraphicsType)));
        if (graphics.empty()) {
            // Another program's damaged or foreign archive: nothing of it is pasted.
            DesignerBeep();
            return;
        }
        clearSelection();
        UndoGroup step(m_document, QStringLiteral("Paste"));
        // The document's insert leaves the newest graphic the only one selected.
        PasteGraphics(m_document, graphics, gridSpacing());
        nameUndo(QStringLiteral("Paste"));
        return;
    }
    if (const std::optional<QString> file = OneLocalFile(*data)) {
        // The point (0, 0) asks makeNewImageFromContentsOfFile() to centre the picture.
        if (!file->isEmpty())
            makeNewImageFromContentsOfFile(*file, QPointF(0, 0));
        return;
    }
    makeNewImageFromMimeData(*data, QPointF(50, 50));
}

bool SKTGraphicView::makeNewImageFromMimeData(const QMimeData& data, QPointF p) {
    const ImagePtr image = ImageFromMimeData(data);
    if (!image)
        return false;
    const QSizeF size = image->size();
    // Here p is the lower left corner: a picture 80 high dropped at (100, 300) has its top at 220.
    // The file variant below takes p as the upper left corner.
    insertImage(image, QRectF(p.x(), p.y() - size.height(), size.width(), size.height()));
    return true;
}

bool SKTGraphicView::makeNewImageFromContentsOfFile(const QString& path, QPointF p) {
    // Lower case makes "PHOTO.JPG" match "jpg". Pdf is allowed by name, as it need not be among
    // the formats of QImageReader.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageReader::supportedImageFormats().contains(suffix) && suffix != "pdf")
        return false;
    QFile file(path);
    // The size is checked before reading, so a huge file is not loaded; the read is capped as
    // well, in case the file grows in between.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPastedBytes)
        return false;
    const ImagePtr image = DesignerImage::FromBytes(file.read(kMaxPastedBytes));
    if (!image)
        return false;
    const QSizeF size = image->size();
    const QRectF view = canvasRect();
    QPointF at = p;
    // (0, 0) stands for no given place, so the picture is centred in the canvas less its margins.
    // In a width of 612, one 200 wide starts at 206; one 800 wide would start at -94 and is moved
    // to 0.
    if (p == QPointF(0, 0))
        at = QPointF(std::max((view.width() - kCanvasMarginWidth) / 2 - size.width() / 2, 0.0),
                     std::max((view.height() - kCanvasMarginHeight) / 2 - size.height() / 2, 0.0));
    insertImage(image, QRectF(at, size));
    return true;
}

void SKTGraphicView::insertImage(std::shared_ptr<const DesignerImage> image, const QRectF& bounds) {
    auto graphic = std::make_shared<SKTImage>();
    graphic->setImage(std::move(image));
    // Picture and bounds are set before the document has the graphic, so the insertion is the one
    // change made inside the undo group.
    graphic->setBounds(bounds);
    {
        UndoGroup step(m_document, QStringLiteral("Create Image"));
        m_document.insertGraphic(graphic, 0);
    }
    clearSelection();
    selectGraphic(graphic.get());
    nameUndo(QStringLiteral("Create Image"));
}

// ---- Drops

void SKTGraphicView::dragEnterEvent(QDragEnterEvent* event) {
    // An enter is the first move: the same drops are taken.
    dragMoveEvent(event);
}

void SKTGraphicView::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* data = event->mimeData();
    const QPointF p = canvasPoint(event->position());
    // A colour needs a graphic under the pointer, while files and pictures may land anywhere. URLs
    // are accepted here whatever they point to; dropEvent() sorts them out.
    if ((data->hasColor() && graphicUnderPoint(p)) || data->hasUrls() || !ImageFormats(*data).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SKTGraphicView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const QPointF p = canvasPoint(event->position());
    event->acceptProposedAction();
    // Colour is tested first, then a file, then picture data. OneLocalFile() gives an empty string
    // for several files or a web address, and such a drop ends without trying its picture data.
    if (data->hasColor()) {
        dropColour(qvariant_cast<QColor>(data->colorData()), p);
    } else if (const std::optional<QString> file = OneLocalFile(*data)) {
        if (!file->isEmpty())
            makeNewImageFromContentsOfFile(*file, p);
    } else {
        makeNewImageFromMimeData(*data, p);
    }
}

void SKTGraphicView::dropColour(const QColor& colour, QPointF p) {
    SKTGraphic* g = graphicUnderPoint(p);
    // A part of a larger graphic passes the colour on to its parent, one level up.
    if (g && g->isASub() && g->parentGraphic())
        g = g->parentGraphic();
    if (!g || !colour.isValid())
        return;
    // Transparency is dropped, so a half-transparent red fills as solid red.
    QColor opaque = colour;
    opaque.setAlphaF(1.0);
    UndoGroup step(m_document, QStringLiteral("Set Fill Color"));
    g->setFillColor(opaque);
    // Needed for a graphic whose fill is switched off, which would otherwise take the colour
    // without showing it.
    g->setDrawsFill(true);
    nameUndo(QStringLiteral("Set Fill Color"));
}

// ---- Font panel

void SKTGraphicView::changeFont(const FontChange& convertFont) {
    UndoGroup step(m_document, QStringLiteral("Change Font"));
    // convertFont gets the present font of each graphic in turn, so a mixed selection is not
    // forced to one font here. Graphics of other kinds, such as pictures, are passed over.
    for (SKTGraphic* g : m_selection) {
        if (auto* area = dynamic_cast<SKTTextArea*>(g))
            area->setFont(convertFont(area->getFont()));
        else if (auto* field = dynamic_cast<PrintedField*>(g))
            field->setFont(convertFont(field->getFont()));
        else if (auto* table = dynamic_cast<Table*>(g))
            table->setFont(convertFont(table->getFont()));
    }
}

// ---- Page size

bool SKTGraphicView::moveGraphicsIntoViewOldSize(QSizeF oldSize) {
    // Compares oldSize with the canvas as it is now, so this must be called after the new page
    // size has taken effect.
    const bool moved = MoveGraphicsIntoView(m_document, oldSize, canvasRect().size());
    if (moved)
        update();
    return moved;
}

} // namespace designer
