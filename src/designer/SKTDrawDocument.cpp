/*
 * Keeps one form template: its list of field descriptors, its graphics, its undo stack and the
 * windows that observe it. Descriptors come from a property list for the form type, topped up and
 * trimmed by the main program, and printed fields point into that list, so a reload must bind them
 * again. Changes to the graphics register their undo step first and then act, and replayed steps
 * call the same methods with registration held off. A lock flag stops the graphics list from
 * changing while print marks are set. Saving, renaming and printing hand the serialized document
 * to the main program, and close() releases windows, graphics and undo steps in that order.
 */
#include "designer/SKTDrawDocument.h"

#include "designer/PrintedField.h"
#include "designer/Table.h"

#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QUndoCommand>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace designer {

namespace {

// Entries are not owned: the constructor adds the document and close() takes it out. Being a local
// static, the list is ready at its first use, whatever the start-up order.
std::vector<SKTDrawDocument*>& Documents() {
    static std::vector<SKTDrawDocument*> documents;
    return documents;
}

QString& FieldFolder() {
    // The leading colon makes this a Qt resource path, so the lists are read from inside the
    // program unless SetFieldListFolder names a real folder.
    static QString folder = QStringLiteral(":/bundle/designer");
    return folder;
}

// One undoable change: the change is made already when it is pushed; undo and redo replay it with
// registration held off.
class Step : public QUndoCommand {
public:
    Step(const QString& text, std::function<void()> undo, std::function<void()> redo, bool* replaying)
        : QUndoCommand(text), m_undo(std::move(undo)), m_redo(std::move(redo)), m_replaying(replaying) {}
    void undo() override { replay(m_undo); }
    // QUndoStack::push calls redo() at once, although the change is about to be made by the caller
    // or has been made. The first call is therefore swallowed, and later ones replay.
    void redo() override {
        if (m_first) {
            m_first = false;
            return;
        }
        replay(m_redo);
    }

private:
    void replay(const std::function<void()>& fn) {
        // The previous value is put back, not plain false, so a replay started inside another one
        // leaves registration off until the outer one ends.
        const bool was = *m_replaying;
        *m_replaying = true;
        if (fn)
            fn();
        *m_replaying = was;
    }
    std::function<void()> m_undo, m_redo;
    bool* m_replaying;
    bool m_first = true;
};

// A field list file's entries, parsed again only when its bytes differ from the last read: every field of a
// layout being read asks for its default text, and each ask would parse the whole list again.
QVariantList ResourceEntries(int formType) {
    // The file is read at each call, and the comparison of bytes decides whether it is parsed
    // again, so an edited list is picked up without restarting. A form type without a resource
    // name, or a file that does not open, gives an empty list.
    const QString name = FieldListResourceName(formType);
    if (name.isEmpty())
        return {};
    QFile file(FieldFolder() + QLatin1Char('/') + name + QStringLiteral(".plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    struct Read {
        QByteArray bytes;
        QVariantList entries;
    };
    static std::mutex guard;
    static std::map<QString, Read> read;
    // Held while the entry is compared, refilled and copied for the return, since the cache is
    // shared by every caller in the process.
    const std::lock_guard<std::mutex> lock(guard);
    // A first visit creates an entry with empty bytes. An empty file equals it, so the parse is
    // skipped and the empty list stands.
    Read& last = read[file.fileName()];
    if (last.bytes != bytes) {
        last.entries = ReadAnyPropertyList(bytes).toList();
        last.bytes = bytes;
    }
    return last.entries;
}

// Entries that are not dictionaries are skipped, so one bad entry does not cost the rest of the
// list.
std::vector<DataFieldPtr> FieldsFromResource(int formType, SKTDrawDocument* doc) {
    std::vector<DataFieldPtr> fields;
    for (const QVariant& entry : ResourceEntries(formType))
        if (entry.typeId() == QMetaType::QVariantMap)
            fields.push_back(std::make_shared<DataField>(entry.toMap(), doc));
    return fields;
}

// The resource's own entry for a field number; an empty one when the list has none.
QVariantMap ResourceEntry(int formType, int32_t fieldNumber) {
    for (const QVariant& entry : ResourceEntries(formType))
        if (entry.typeId() == QMetaType::QVariantMap) {
            QVariantMap map = entry.toMap();
            // A temporary descriptor without a document reads the number, so the key and
            // conversion stay the ones DataField uses.
            if (DataField(map, nullptr).printFieldNum() == fieldNumber)
                return map;
        }
    return {};
}

} // namespace

QString FieldListFolder() {
    return FieldFolder();
}

void SetFieldListFolder(const QString& folder) {
    // Affects later reads; documents already open keep their descriptors until they reload them.
    FieldFolder() = folder;
}

// The form type has to be set before the fields load, because it picks the list. Print marks are
// then cleared, so a new form starts with nothing chosen, and the undo stack is emptied last so
// that none of this set-up can be undone.
SKTDrawDocument::SKTDrawDocument(int formType) : m_formType(formType) {
    Documents().push_back(this);
    m_formName = QStringLiteral("Untitled %1").arg(StringWithFormType(formType));
    loadDefaultFieldsArray();
    uncheckAllPrint();
    m_gridSpacing = float(AppServices::userDefault(QStringLiteral("grid_spacing_in_points")).toDouble());
    resetInsertLocation();
    m_undo.clear();
}

SKTDrawDocument::~SKTDrawDocument() {
    // Does nothing if the document was closed earlier, so closing by hand and then destroying it
    // is fine.
    close();
}

const std::vector<SKTDrawDocument*>& SKTDrawDocument::OpenDocuments() {
    return Documents();
}

void SKTDrawDocument::setFormName(const QString& name) {
    m_formName = name;
}

void SKTDrawDocument::setPrintInfo(const PrintInfo& info) {
    m_printInfo = info;
    for (DocumentObserver* o : m_observers)
        o->setUpForPrintInfo(info);
}

// ---- Undo and windows

void SKTDrawDocument::registerUndo(const QString& actionName, std::function<void()> undo,
                                   std::function<void()> redo) {
    // A replayed step calls the ordinary editing methods, which register again; without this test
    // each undo would push a new step and cut off the redo history. The stack takes ownership of
    // the step.
    if (m_replaying || m_closed)
        return;
    m_undo.push(new Step(actionName, std::move(undo), std::move(redo), &m_replaying));
}

// Edits are tracked in two places, the stack's clean mark and a flag for changes that have no undo
// step, and both must be reset.
void SKTDrawDocument::markClean() {
    m_undo.setClean();
    m_editedWithoutUndo = false;
}

void SKTDrawDocument::addObserver(DocumentObserver* observer) {
    // Null and repeated observers are ignored, so one call to removeObserver is enough. The first
    // in the list answers questions about zoom, canvas, grid and selection.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void SKTDrawDocument::removeObserver(DocumentObserver* observer) {
    std::erase(m_observers, observer);
}

double SKTDrawDocument::zoomFactor() const {
    // Without a window the scale is 1, so calculations with it still work.
    return m_observers.empty() ? 1.0 : m_observers.front()->zoomFactor();
}

void SKTDrawDocument::invalidateGraphic(const SKTGraphic* graphic) {
    if (!graphic)
        return;
    for (DocumentObserver* o : m_observers)
        o->invalidateGraphic(*graphic);
}

std::optional<QRectF> SKTDrawDocument::canvasBounds() const {
    return m_observers.empty() ? std::nullopt : m_observers.front()->canvasBounds();
}

double SKTDrawDocument::snapGridSpacing() const {
    // Without a window the spacing is 0.
    return m_observers.empty() ? 0 : m_observers.front()->snapGridSpacing();
}

bool SKTDrawDocument::canvasHasSelected(const SKTGraphic& graphic) const {
    return !m_observers.empty() && m_observers.front()->isSelected(graphic);
}

std::vector<SKTGraphic*> SKTDrawDocument::getSelectedObjects() const {
    return m_observers.empty() ? std::vector<SKTGraphic*>{} : m_observers.front()->selectedObjects();
}

// ---- Form fields

DataField* SKTDrawDocument::fieldWithNumber(int32_t number) const {
    // The first match wins when a number occurs twice. The pointer belongs to m_formFields and
    // dies when that list is reloaded.
    for (const DataFieldPtr& f : m_formFields)
        if (f->printFieldNum() == number)
            return f.get();
    return nullptr;
}

// The list is completed in a local vector and then moved in. Company samples follow, because
// updateCompanyFields looks its fields up in m_formFields.
void SKTDrawDocument::loadDefaultFieldsArray() {
    std::vector<DataFieldPtr> fields = FieldsFromResource(m_formType, this);
    addCustomFields(fields);
    m_formFields = std::move(fields);
    updateCompanyFields();
}

// Works on the caller's vector, before it becomes the document's list. Without a main program, and
// for statements, it changes nothing.
void SKTDrawDocument::addCustomFields(std::vector<DataFieldPtr>& fields) {
    DesignerMainProgram* program = MainProgram();
    if (!program || m_formType == kStatement)
        return;
    auto add = [&](const QVariantList& entries, int section, bool column) {
        for (const QVariant& e : entries) {
            // An entry holds label, number and screen tag, in that order; one with fewer than
            // three parts is skipped.
            const QVariantList entry = e.toList();
            if (entry.size() < 3)
                continue;
            DataFieldPtr f = DataField::WithLabel(entry[0].toString(), section, this);
            f->setscreenEntryTag(entry[2].toString());
            f->setPrintFieldNum(entry[1].toInt());
            f->setHorizAlignment(column ? 0 : 1);
            f->setVertAlignment(column ? 0 : 1);
            f->setLabelHorizAlignment(1);
            f->setLabelVertAlignment(1);
            f->setLabelWidth(80);
            f->setLabelHeight(16);
            f->setDataWidth(80);
            f->setDataHeight(16);
            fields.push_back(std::move(f));
        }
    };
    // Custom fields go into section 1 and custom columns into section 2, which
    // uncheckAllTablePrint counts as part of the table.
    add(program->getCustomFields(m_formType != kPurchaseOrder), 1, false);
    add(program->getCustomColumns(), 2, true);
    // Removes every descriptor with the number. It runs after the additions, so an added field
    // with the same number goes too.
    auto drop = [&fields](int32_t number) {
        std::erase_if(fields, [number](const DataFieldPtr& f) { return f->printFieldNum() == number; });
    };
    if (!program->salesTaxOn())
        drop(kSalesTaxField);
    if (!program->classTrackingOn())
        drop(kClassField);
}

// Name and address are set unconditionally, even to empty text. The other four replace the sample
// from the field list just when the program supplies a value.
void SKTDrawDocument::updateCompanyFields() {
    DesignerMainProgram* program = MainProgram();
    if (!program)
        return;
    auto sample = [this](int32_t number, const QString& text) {
        if (DataField* f = fieldWithNumber(number))
            f->setSampleText(text);
    };
    sample(kCompanyNameField, program->getCompanyName());
    sample(kCompanyAddressField, program->getCompanyAddress());
    const std::pair<int32_t, std::optional<QString>> optional[] = {
        {kCompanyPhoneField, program->getCompanyPhone()},
        {kCompanyFaxField, program->getCompanyFax()},
        {kCompanyEmailField, program->getCompanyEmail()},
        {kCompanyWebsiteField, program->getCompanyWebsite()}};
    for (const auto& [number, text] : optional)
        if (text)
            sample(number, *text);
}

// Writes into the data areas already on the page, where updateCompanyFields changes the
// descriptors behind them.
void SKTDrawDocument::setCompanySampleText() {
    DesignerMainProgram* program = MainProgram();
    if (!program)
        return;
    setPrintedFieldText(kCompanyNameField, program->getCompanyName());
    setPrintedFieldText(kCompanyAddressField, program->getCompanyAddress());
}

// Replaces all descriptors while keeping what the user chose. Marks, labels and the numbers of
// printed fields are noted by field number, the list is rebuilt, and the notes are applied to the
// new descriptors.
void SKTDrawDocument::reloadFieldsPalette() {
    std::set<int32_t> printed, shown;
    std::map<int32_t, QString> labels;
    for (const DataFieldPtr& f : m_formFields) {
        if (f->print())
            printed.insert(f->printFieldNum());
        if (f->showScreenEntry())
            shown.insert(f->printFieldNum());
        labels.emplace(f->printFieldNum(), f->label());
    }
    // The printed fields point at the list's fields, which go: each takes the new field of its number.
    std::vector<std::pair<PrintedField*, int32_t>> printedFields;
    for (const GraphicPtr& g : m_graphics)
        if (auto* p = dynamic_cast<PrintedField*>(g.get()); p && p->data())
            printedFields.emplace_back(p, p->data()->printFieldNum());
    m_formFields.clear();
    // insertGraphic and removeGraphicAtIndex return at once while this is set, so print marks
    // restored below cannot add or remove graphics that are already on the page.
    m_graphicsLocked = true;
    loadDefaultFieldsArray();
    for (const DataFieldPtr& f : m_formFields) {
        const int32_t n = f->printFieldNum();
        // A custom field keeps the label just received from the main program; the others get back
        // the label they had before the reload.
        if (const auto it = labels.find(n); it != labels.end() && !FieldIDIsCustom(n))
            f->setDataDict([&] {
                QVariantMap d = f->dataDict();
                d.insert(QStringLiteral("label"), it->second);
                return d;
            }());
        // A field that was not in the old list is not among the noted numbers, so it comes out
        // unmarked.
        if (!f->neverPrint())
            f->setDictBool(printed.count(n) > 0, QStringLiteral("doPrint"));
        if (!f->neverScreen())
            f->setDictBool(shown.count(n) > 0, QStringLiteral("showScreenEntry"));
    }
    // A field whose number has gone gets a null descriptor. This has to happen before the window
    // is told to reload, so that nothing it does meets a descriptor of the old list.
    for (const auto& [printed, number] : printedFields)
        printed->setData(fieldWithNumber(number));
    m_graphicsLocked = false;
    if (!m_observers.empty())
        m_observers.front()->reloadFieldsPalette();
    if (m_formType == kEstimate)
        bindEstimateFields();
}

// The twin follows the lead: it takes over the lead's print and screen marks now, and the lead is
// told which descriptor is its twin. Rebinding after a reload is needed because both descriptors
// are new objects.
void SKTDrawDocument::bindEstimateFields() {
    DataField* twin = fieldWithNumber(kEstimateTwinField);
    DataField* lead = fieldWithNumber(kEstimateLeadField);
    if (!twin || !lead)
        return;
    lead->setTwin(twin);
    twin->setDictBool(lead->print(), QStringLiteral("doPrint"));
    twin->setDictBool(lead->showScreenEntry(), QStringLiteral("showScreenEntry"));
}

void SKTDrawDocument::uncheckAllPrint() {
    for (const DataFieldPtr& f : m_formFields)
        f->setDictBool(false, QStringLiteral("doPrint"));
}

// Covers sections 2 and 3, the table's fields. removeGraphicAtIndex sets the lock before calling
// it, so clearing the marks cannot disturb the graphics list.
void SKTDrawDocument::uncheckAllTablePrint() {
    for (const DataFieldPtr& f : m_formFields)
        if (f->sectionNumber() == 2 || f->sectionNumber() == 3)
            f->setPrint(false);
}

void SKTDrawDocument::setLabelForFieldID(const QString& label, int32_t fieldNumber) {
    if (DataField* f = fieldWithNumber(fieldNumber))
        f->setLabel(label);
}

QString SKTDrawDocument::defaultLabelForFieldID(int32_t fieldNumber) const {
    // Looks in the resource and not in m_formFields, so a label the user has changed does not
    // count. An unknown number gives a null string.
    const QVariantMap entry = ResourceEntry(m_formType, fieldNumber);
    return entry.isEmpty() ? QString() : DataField(entry, nullptr).label();
}

QString SKTDrawDocument::defaultSampleTextForFieldID(int32_t fieldNumber) const {
    const QVariantMap entry = ResourceEntry(m_formType, fieldNumber);
    return entry.isEmpty() ? QString() : DataField(entry, nullptr).getSampleText();
}

// ---- The graphics list

void SKTDrawDocument::setGraphics(std::vector<GraphicPtr> graphics) {
    // Takes over a complete set of graphics. Existing undo steps hold positions in the old list
    // and would act on the wrong graphics, so they are dropped and the document counts as
    // unedited.
    m_graphics = std::move(graphics);
    for (const GraphicPtr& g : m_graphics)
        g->setDocument(this);
    m_undo.clear();
    m_editedWithoutUndo = false;
    for (DocumentObserver* o : m_observers)
        o->documentReadComplete();
}

// Compares addresses, not contents; -1 means the graphic is not in the list.
int SKTDrawDocument::indexOfGraphic(const SKTGraphic* graphic) const {
    for (size_t i = 0; i < m_graphics.size(); ++i)
        if (m_graphics[i].get() == graphic)
            return int(i);
    return -1;
}

void SKTDrawDocument::insertGraphic(GraphicPtr graphic, int index) {
    if (m_graphicsLocked || !graphic)
        return;
    // Clamped before the step captures it, so undo removes exactly the place used. With 3
    // graphics, index 7 becomes 3, which is the end.
    index = std::clamp(index, 0, int(m_graphics.size()));
    // The redo half holds a shared pointer, so the same object returns after an undo and later
    // steps that refer to it still find it.
    registerUndo(
        QString(), [this, index] { removeGraphicAtIndex(index); },
        [this, graphic, index] { insertGraphic(graphic, index); });
    m_graphics.insert(m_graphics.begin() + index, graphic);
    graphic->setDocument(this);
    invalidateGraphic(graphic.get());
    // In every window the new graphic replaces the selection.
    for (DocumentObserver* o : m_observers) {
        o->clearSelection();
        o->selectGraphic(*graphic);
    }
}

void SKTDrawDocument::removeGraphicAtIndex(int index) {
    if (m_graphicsLocked || index < 0 || index >= int(m_graphics.size()))
        return;
    // This copy keeps the graphic alive after it leaves the list, for the steps and for the final
    // redraw.
    GraphicPtr graphic = m_graphics[size_t(index)];
    if (graphic->className() == QLatin1String("Table")) {
        // A table comes back through undoTableDelete, which also marks its columns again. Redo
        // looks the position up afresh, because the undo puts the table at 0 and not where it was.
        registerUndo(
            QString(), [this, graphic] { undoTableDelete(graphic); },
            [this, graphic] { removeGraphicAtIndex(indexOfGraphic(graphic.get())); });
        m_graphicsLocked = true;
        uncheckAllTablePrint();
    } else {
        resetInsertLocation();
        registerUndo(
            QString(), [this, graphic, index] { insertGraphic(graphic, index); },
            [this, index] { removeGraphicAtIndex(index); });
        // Locked so that nothing set off by clearing the print mark can change the list, which
        // would make index point at another graphic before the erase.
        m_graphicsLocked = true;
        for (const DataFieldPtr& f : m_formFields)
            if (f->printFieldNum() == graphic->fieldNumber())
                f->setPrint(false);
    }
    m_graphicsLocked = false;
    m_graphics.erase(m_graphics.begin() + index);
    invalidateGraphic(graphic.get());
}

void SKTDrawDocument::undoTableDelete(GraphicPtr table) {
    // Must come before the lock, since insertGraphic refuses to work under it. The lock then
    // covers the marking, so the columns the table already has are not added again.
    insertGraphic(table, 0);
    m_graphicsLocked = true;
    if (const auto* t = dynamic_cast<const Table*>(table.get()))
        for (int32_t n : t->columnFieldNumbers())
            if (DataField* f = fieldWithNumber(n))
                f->setPrint(true);
    m_graphicsLocked = false;
}

// The index counts places in the list before the graphic is taken out. With A, B, C, D, moving A
// to 3 erases it and inserts at 2, giving B, C, A, D.
void SKTDrawDocument::moveGraphic(SKTGraphic* graphic, int index) {
    const int old = indexOfGraphic(graphic);
    if (m_graphicsLocked || old < 0 || old == index)
        return;
    GraphicPtr held = m_graphics[size_t(old)];
    // The inverse in the same counting. Moving D from 3 to 1 gives A, D, B, C; undo then asks for
    // 4, which becomes place 3 once D is out, and the old order is back.
    const int back = old > index ? old + 1 : old;
    registerUndo(
        QString(), [this, g = held.get(), back] { moveGraphic(g, back); },
        [this, g = held.get(), index] { moveGraphic(g, index); });
    m_graphics.erase(m_graphics.begin() + old);
    const int at = std::clamp(old < index ? index - 1 : index, 0, int(m_graphics.size()));
    m_graphics.insert(m_graphics.begin() + at, held);
    invalidateGraphic(held.get());
}

// Exchanges two places and leaves the others alone. Swapping the same graphic back to its old
// place is the exact inverse, so undo needs nothing more.
void SKTDrawDocument::swapGraphic(SKTGraphic* graphic, int index) {
    const int old = indexOfGraphic(graphic);
    if (m_graphicsLocked || old < 0 || old == index || index < 0 || index >= int(m_graphics.size()))
        return;
    registerUndo(
        QString(), [this, graphic, old] { swapGraphic(graphic, old); },
        [this, graphic, index] { swapGraphic(graphic, index); });
    std::swap(m_graphics[size_t(old)], m_graphics[size_t(index)]);
    invalidateGraphic(graphic);
}

bool SKTDrawDocument::canInsertGraphic(const SKTGraphic& graphic) const {
    // A form takes one table, and it must be of the same form type.
    if (const auto* table = dynamic_cast<const Table*>(&graphic))
        return !getTheTable() && table->tableFormType() == m_formType;
    if (const auto* field = dynamic_cast<const PrintedField*>(&graphic)) {
        // A field that came from an archive may have no bound descriptor yet, so the one read with
        // it serves. Labels are compared without regard to case, and a field with no descriptor
        // counts as having an empty label.
        const DataField* own = field->data() ? field->data() : field->decodedData().get();
        const QString label = own ? own->label() : QString();
        return std::any_of(m_formFields.begin(), m_formFields.end(), [&label](const DataFieldPtr& f) {
            return f->label().compare(label, Qt::CaseInsensitive) == 0;
        });
    }
    return true;
}

// ---- Field graphics

void SKTDrawDocument::addPrintedField(DataField& field) {
    std::shared_ptr<PrintedField> printed = PrintedField::WithField(field);
    printed->setDocument(this);
    // Each new field lands 40 to the right of and 20 below the last one, so fields do not cover
    // each other. On a page 612 wide, one placed at (600, 300) is followed by x 640, which is past
    // the edge and becomes 100, with y at 320.
    QPointF at = m_insertLocation + QPointF(40, 20);
    const QSizeF page = documentSize();
    if (at.x() >= page.width())
        at.setX(100);
    if (at.y() >= page.height())
        at.setY(40);
    m_insertLocation = at;
    // moveBy takes an offset, so the field's present corner is subtracted from the target.
    printed->moveBy(at - printed->bounds().topLeft());
    insertGraphic(printed, 0);
}

void SKTDrawDocument::deletePrintedField(int32_t n) {
    // Counts down because each removal shifts the graphics behind it, and those have been visited
    // already. Every graphic with the number goes, not just the first.
    for (int i = int(m_graphics.size()); i-- > 0;)
        if (m_graphics[size_t(i)]->fieldNumber() == n)
            removeGraphicAtIndex(i);
}

void SKTDrawDocument::setPrintedFieldText(int32_t n, const QString& text) {
    // Applies to each printed copy of the field; one without a data area is passed over.
    for (const GraphicPtr& g : m_graphics)
        if (auto* f = dynamic_cast<PrintedField*>(g.get()); f && f->fieldNumber() == n && f->getDataField())
            f->getDataField()->setContents(text);
}

Table* SKTDrawDocument::getTheTable() const {
    // The first table found answers; null means the form has none.
    for (const GraphicPtr& g : m_graphics)
        if (auto* t = dynamic_cast<Table*>(g.get()))
            return t;
    return nullptr;
}

// The first column brings the table with it, and as that goes through insertGraphic, one undo
// removes both. Later columns are added to the existing table.
void SKTDrawDocument::addTableColumn(DataField& field) {
    if (Table* t = getTheTable()) {
        t->appendColumn(field);
        return;
    }
    std::shared_ptr<Table> table = Table::WithOneColumn(field);
    table->setDocument(this);
    insertGraphic(table, 0);
}

void SKTDrawDocument::deleteTableColumn(int32_t n) {
    // Tested here because deleteColumn acts on the table directly and does not pass the check in
    // removeGraphicAtIndex.
    if (m_graphicsLocked)
        return;
    Table* t = getTheTable();
    if (!t)
        return;
    // The last column goes with its table, so that undoing the removal brings both back.
    const std::vector<int32_t> columns = t->columnFieldNumbers();
    // With columns 7 and 9, removing 7 deletes one column; with 7 alone the whole table goes. A
    // table with no columns also satisfies the test and is removed.
    if (std::all_of(columns.begin(), columns.end(), [n](int32_t c) { return c == n; }))
        removeGraphicAtIndex(indexOfGraphic(t));
    else
        t->deleteColumn(n);
}

void SKTDrawDocument::setTableColumnLabel(int32_t n, const QString& label) {
    if (Table* t = getTheTable())
        t->setColumnLabel(n, label);
    // The same number may be printed outside the table, so label areas on the page are updated as
    // well.
    for (const GraphicPtr& g : m_graphics)
        if (auto* f = dynamic_cast<PrintedField*>(g.get()); f && f->fieldNumber() == n && f->getLabelField())
            f->getLabelField()->setContents(label);
}

// ---- Naming

QString SKTDrawDocument::nextAvailableTitle() const {
    // A name of its own that no other open document uses is kept as it is; the numbering below is
    // for empty or clashing names.
    if (!m_formName.isEmpty()) {
        const bool clash =
            std::any_of(Documents().begin(), Documents().end(), [this](const SKTDrawDocument* d) {
                return d != this && d->m_formName == m_formName;
            });
        if (!clash)
            return m_formName;
    }
    const QString base = QStringLiteral("Untitled %1").arg(StringWithFormType(m_formType));
    QString result = base;
    int largest = -1;
    // Finds the highest number in use and goes one above it; gaps are not filled. With base
    // "Untitled X" and open documents "Untitled X" and "Untitled X 4", the numbers are 1 and 4 and
    // the result is "Untitled X 5". If no title starts with the base, the bare base is returned.
    for (const SKTDrawDocument* d : Documents()) {
        if (!d->m_formName.startsWith(base))
            continue;
        const QStringList pieces = d->m_formName.split(base);
        // A title without a number counts as the first, so the next one is numbered 2.
        int n = 1;
        if (pieces.size() >= 2 && !pieces.last().isEmpty()) {
            const QString digits = pieces.last().trimmed();
            qsizetype end = 0;
            // Takes the leading digits alone, so " 3 copy" counts as 3.
            while (end < digits.size() && digits[end].isDigit())
                ++end;
            n = digits.left(end).toInt();
        }
        largest = std::max(largest, n);
        result = QStringLiteral("%1 %2").arg(base).arg(largest + 1);
    }
    return result;
}

// ---- Saving

void SKTDrawDocument::noteSaveFailure(const QString& reason) {
    ShowDesignerAlert(DesignerAlert{QStringLiteral("The template could not be saved."), reason});
}

// Without a main program it fails with no alert; the other failures report a reason. On any
// failure the record number and the edited state stay as they were, so the user can try again.
bool SKTDrawDocument::saveDocumentData() {
    DesignerMainProgram* program = MainProgram();
    if (!program)
        return false;
    const QByteArray text = documentDataForSaving();
    const std::optional<int32_t> recNum =
        program->saveFormObjects(m_formName, QString::number(m_formType), text);
    // No value means the call was not answered, while zero or less means it was answered but
    // nothing was stored.
    if (!recNum) {
        noteSaveFailure(QStringLiteral("Tallyfold did not answer."));
        return false;
    }
    if (*recNum <= 0) {
        noteSaveFailure(QStringLiteral("Tallyfold could not store the template."));
        return false;
    }
    // The number is stored and the document marked clean before the notice goes out, so receivers
    // that look at the document see its saved state.
    m_formRecNum = *recNum;
    markClean();
    NoticeInfo info;
    info.insert(QStringLiteral("TemplateRecordNumber"), NoticeValue(m_formRecNum));
    info.insert(QStringLiteral("TemplateType"), NoticeValue(QString::number(m_formType)));
    info.insert(QStringLiteral("TemplateName"), NoticeValue(m_formName));
    info.insert(QStringLiteral("TemplateTypeName"), NoticeValue(StringWithFormType(m_formType)));
    // The notice gets its own copy of the thumbnail, which stays valid if the document replaces or
    // drops its own.
    info.insert(QStringLiteral("ThumbnailPNG"),
                NoticeValue::holding(std::make_shared<QByteArray>(m_thumbnail)));
    NotificationCenter::defaultCenter().post(
        TFNotice{QStringLiteral("SKTDocumentSavedNotification"), NoticeValue::pointer(this), info});
    return true;
}

bool SKTDrawDocument::renameDocument(const QString& newName) {
    DesignerMainProgram* program = MainProgram();
    if (!program)
        return false;
    const QString oldName = m_formName;
    // Changed before the data is built, so anything documentDataForSaving takes from the name is
    // already new. The old name returns if the call fails.
    m_formName = newName;
    if (!program->renameForm(newName, QString::number(m_formType), documentDataForSaving(), m_formRecNum)) {
        m_formName = oldName;
        noteSaveFailure(QStringLiteral("Tallyfold did not answer."));
        return false;
    }
    // The rename also sent the current contents, so nothing is left unsaved.
    markClean();
    return true;
}

// Leaves the document's own record number and edited state alone, so printing does not count as
// saving. No program or no answer gives 0.
int32_t SKTDrawDocument::saveDocumentDataAsTemporaryTemplate() {
    DesignerMainProgram* program = MainProgram();
    if (!program)
        return 0;
    const std::optional<int32_t> recNum = program->saveFormObjects(
        QStringLiteral("Temporary"), QString::number(m_formType), documentDataForSaving());
    return recNum.value_or(0);
}

bool SKTDrawDocument::printDocument() {
    DesignerMainProgram* program = MainProgram();
    if (!program)
        return false;
    // The main program prints from a stored record, so unsaved work is first stored as a temporary
    // one. An unedited, saved template prints from its own record.
    if (isDocumentEdited() || !hasBeenSavedBeforeNow()) {
        const int32_t temporary = saveDocumentDataAsTemporaryTemplate();
        if (temporary <= 0) {
            noteSaveFailure(QStringLiteral("The template could not be handed to Tallyfold to print."));
            return false;
        }
        return program->printFormWithType(m_formType, temporary);
    }
    return program->printFormWithType(m_formType, m_formRecNum);
}

SKTDrawDocument::MenuState SKTDrawDocument::validateMenuItem(Command command, int tag,
                                                             bool printAvailable) const {
    MenuState s;
    switch (command) {
    case Command::FormType:
        s.checked = tag == m_formType;
        break;
    case Command::Print:
        s.enabled = printAvailable;
        break;
    case Command::StatusStamp:
        s.checked = tag == m_statusStampState;
        s.enabled = m_formType != kEstimate && m_formType != kStatement;
        break;
    case Command::TogglePrintLabels:
        // Inverted: the item is ticked while the label state is off.
        s.checked = !m_printLabelState;
        break;
    case Command::Rename:
        // Record 999 leaves the item disabled and 1000 enables it, so an unsaved template with
        // record 0 cannot be renamed.
        s.enabled = m_formRecNum >= 1000;
        break;
    case Command::Other:
        break;
    }
    return s;
}

void SKTDrawDocument::close() {
    if (m_closed)
        return;
    // Set before anything is released, so a second close() from an observer returns at once and
    // registerUndo takes no more steps.
    m_closed = true;
    // Windows let go of the document before it goes.
    for (DocumentObserver* o : std::vector<DocumentObserver*>(m_observers))
        o->documentWillClose();
    // Copied for the same reason, and the shared pointers keep each graphic alive until all have
    // been closed.
    const std::vector<GraphicPtr> graphics = m_graphics;
    for (const GraphicPtr& g : graphics)
        g->close();
    // The steps hold shared pointers to graphics, so deleted ones kept for undo are released here.
    m_undo.clear();
    std::erase(Documents(), this);
}

} // namespace designer
