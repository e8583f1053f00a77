#pragma once

// One open form template: its form type, name and record number, the page set-up, the ordered graphics
// (front-most first), the form-field list, guides, the stamp and label settings, and undo. Its content
// comes from the main program over the designer link and goes back the same way; nothing is written to a
// file.

#include "designer/DataField.h"
#include "designer/DesignerTypes.h"
#include "designer/SKTGraphic.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <vector>

namespace designer {

class Table;

// What the document asks of its windows. Without one the zoom is 1 and nothing is selected.
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void invalidateGraphic(const SKTGraphic&) {}
    virtual double zoomFactor() const { return 1.0; }
    virtual void documentReadComplete() {}
    virtual void setUpForPrintInfo(const PrintInfo&) {}
    virtual void clearSelection() {}
    virtual void selectGraphic(SKTGraphic&) {}
    virtual std::vector<SKTGraphic*> selectedObjects() const { return {}; }
    // The fields palette of the first window: shown again with the new list.
    virtual void reloadFieldsPalette() {}
    // The canvas's bounds, which a picture must not leave; none without a canvas.
    virtual std::optional<QRectF> canvasBounds() const { return std::nullopt; }
    // The canvas's grid spacing when it snaps to its grid, else 0.
    virtual double snapGridSpacing() const { return 0; }
    // The canvas has this graphic selected (a printed field's or a table's member).
    virtual bool isSelected(const SKTGraphic&) const { return false; }
    // The document closes: the observer must not reach it any more.
    virtual void documentWillClose() {}
};

// A ruler guide.
struct FWGuide {
    bool vertical = false;
    double location = 0;
};

// The field lists' folder (":/bundle/designer" in the program); tests may point elsewhere.
QString FieldListFolder();
void SetFieldListFolder(const QString& folder);

class SKTDrawDocument {
public:
    // initWithFormType: an empty page, "Untitled <type>", the type's field list with nothing printed.
    explicit SKTDrawDocument(int formType);
    ~SKTDrawDocument();
    SKTDrawDocument(const SKTDrawDocument&) = delete;
    SKTDrawDocument& operator=(const SKTDrawDocument&) = delete;

    // The open documents in the order they were opened (the application's document list).
    static const std::vector<SKTDrawDocument*>& OpenDocuments();

    // ---- Identity and settings
    int formType() const { return m_formType; }
    QString formName() const { return m_formName; }
    // The display name only; nothing is written anywhere.
    void setFormName(const QString& name);
    int32_t formRecNum() const { return m_formRecNum; }
    void setFormRecNum(int32_t recNum) { m_formRecNum = recNum; }
    bool isReadOnlyTemplate() const { return m_formRecNum < 1000; }
    bool hasBeenSavedBeforeNow() const { return m_formRecNum != 0; }
    QString windowTitle() const { return m_formName; }
    QString getPalleteTitle() const { return PaletteTitle(m_formType); }

    int statusStampState() const { return m_statusStampState; }
    void setStatusStampState(int state) { m_statusStampState = state; }
    bool statusStampPreviewed() const { return m_statusStampPreviewed; }
    void setStatusStampPreviewed(bool on) { m_statusStampPreviewed = on; }
    bool printLabelState() const { return m_printLabelState; }
    void setPrintLabelState(bool on) { m_printLabelState = on; }
    bool graphicsLocked() const { return m_graphicsLocked; }
    void setGraphicsLocked(bool locked) { m_graphicsLocked = locked; }
    float gridSpacing() const { return m_gridSpacing; }
    void setGridSpacing(float spacing) { m_gridSpacing = spacing; }
    QPointF insertLocation() const { return m_insertLocation; }
    void setInsertLocation(QPointF p) { m_insertLocation = p; }
    void resetInsertLocation() { m_insertLocation = QPointF(100, 40); }
    std::vector<FWGuide>& guides() { return m_guides; }
    QByteArray thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QByteArray& png) { m_thumbnail = png; }
    bool readAsNewDocument() const { return m_readAsNewDocument; }
    void setReadAsNewDocument(bool on) { m_readAsNewDocument = on; }

    const PrintInfo& printInfo() const { return m_printInfo; }
    void setPrintInfo(const PrintInfo& info);
    QSizeF documentSize() const { return m_printInfo.documentSize(); }

    // ---- Undo and change state
    QUndoStack& undoManager() { return m_undo; }
    // Registers one undo step (nothing while an undo or redo runs): undo restores, redo repeats.
    void registerUndo(const QString& actionName, std::function<void()> undo, std::function<void()> redo);
    bool isDocumentEdited() const { return !m_undo.isClean() || m_editedWithoutUndo; }
    void markEdited() { m_editedWithoutUndo = true; }
    void markClean();

    // ---- Windows
    void addObserver(DocumentObserver* observer);
    void removeObserver(DocumentObserver* observer);
    double zoomFactor() const;
    void invalidateGraphic(const SKTGraphic* graphic);
    std::vector<SKTGraphic*> getSelectedObjects() const;
    std::optional<QRectF> canvasBounds() const;
    bool canvasHasSelected(const SKTGraphic& graphic) const;
    double snapGridSpacing() const;

    // ---- Form fields
    const std::vector<DataFieldPtr>& formFields() const { return m_formFields; }
    void setFormFields(std::vector<DataFieldPtr> fields) { m_formFields = std::move(fields); }
    DataField* fieldWithNumber(int32_t number) const;
    void loadDefaultFieldsArray();
    void addCustomFields(std::vector<DataFieldPtr>& fields);
    void updateCompanyFields();
    void setCompanySampleText();
    void reloadFieldsPalette();
    void bindEstimateFields();
    void uncheckAllPrint();
    void uncheckAllTablePrint();
    // A label edited on the page: the field of that number takes it.
    void setLabelForFieldID(const QString& label, int32_t fieldNumber);
    QString defaultLabelForFieldID(int32_t fieldNumber) const;
    QString defaultSampleTextForFieldID(int32_t fieldNumber) const;

    // ---- The graphics list (nothing changes while the graphics are locked)
    const std::vector<GraphicPtr>& graphics() const { return m_graphics; }
    // Read from a template: the graphics join the document, the undo starts empty.
    void setGraphics(std::vector<GraphicPtr> graphics);
    int indexOfGraphic(const SKTGraphic* graphic) const;
    void insertGraphic(GraphicPtr graphic, int index);
    void removeGraphicAtIndex(int index);
    void undoTableDelete(GraphicPtr table);
    void moveGraphic(SKTGraphic* graphic, int index);
    void swapGraphic(SKTGraphic* graphic, int index);
    bool canInsertGraphic(const SKTGraphic& graphic) const;

    // ---- Field graphics: printed fields and the line-item table
    void addPrintedField(DataField& field);
    void deletePrintedField(int32_t fieldNumber);
    void setPrintedFieldText(int32_t fieldNumber, const QString& text);
    void addTableColumn(DataField& field);
    void deleteTableColumn(int32_t fieldNumber);
    void setTableColumnLabel(int32_t fieldNumber, const QString& label);
    // The page's table, if any.
    Table* getTheTable() const;

    // ---- Naming
    QString nextAvailableTitle() const;

    // ---- The template text
    // The text the main program stores; empty when it cannot be made.
    QByteArray documentDataForSaving();
    // Reads a template text into the document; false (and nothing changed) when it is no property list.
    bool readFromData(const QByteArray& text);
    // The print list: the "FormType" entry, then every top-level graphic's entries, back-most first.
    QVariantList getPrintList() const;
    QVariantList ScreenEntryFieldList() const;
    QVariantList ScreenEntryTableColumnList() const;
    // The page as a PNG at 0.3 of its size; empty when the page has no height.
    QByteArray PNGthumbnailData() const;
    // Set while the link asks for the estimate templates' repair (66 and 70 swapped).
    static void SetFixEstimatesBug(bool on);

    // ---- Saving through the link (nothing without a main program)
    // False (and the document still edited, with an alert) when the main program's answer is no template
    // number the store can hold.
    bool saveDocumentData();
    bool renameDocument(const QString& newName);
    int32_t saveDocumentDataAsTemporaryTemplate();
    bool printDocument();

    // ---- Menu state
    enum class Command { FormType, Print, StatusStamp, TogglePrintLabels, Rename, Other };
    struct MenuState {
        bool enabled = true;
        bool checked = false;
    };
    // printAvailable: the main program runs and the link is up.
    MenuState validateMenuItem(Command command, int tag, bool printAvailable) const;

    void close();

private:
    void noteSaveFailure(const QString& reason);
    void readFieldsAndGraphics(const QVariantMap& plist, bool* logged);

    int m_formType;
    QString m_formName;
    int32_t m_formRecNum = 0;
    int m_statusStampState = 0;
    bool m_statusStampPreviewed = true;
    bool m_printLabelState = true;
    bool m_graphicsLocked = false;
    float m_gridSpacing = 0;
    QPointF m_insertLocation{100, 40};
    std::vector<DataFieldPtr> m_formFields;
    std::vector<FWGuide> m_guides;
    QByteArray m_thumbnail;
    bool m_readAsNewDocument = false;
    std::vector<GraphicPtr> m_graphics;
    PrintInfo m_printInfo;
    QUndoStack m_undo;
    bool m_replaying = false;
    bool m_editedWithoutUndo = false;
    std::vector<DocumentObserver*> m_observers;
    bool m_closed = false;
};

} // namespace designer
