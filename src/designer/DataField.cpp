/*
 * Keeps a form field's properties in one dictionary and passes changes on to whoever shows them.
 * Label and screen-entry changes register undo when a document is set, while a print change adds
 * or removes the field's table column or printed field there. Print and screen flags are also
 * handed to the twin. The document, twin and view are plain pointers that the field does not own,
 * so they must outlive their use here.
 */
#include "designer/DataField.h"

#include "designer/SKTDrawDocument.h"

#include <cmath>

namespace designer {

DataField::DataField(QVariantMap dict, SKTDrawDocument* document)
    : m_dict(std::move(dict)), m_document(document) {}

DataFieldPtr DataField::WithLabel(const QString& label, int section, SKTDrawDocument* document) {
    // The document is attached last, so these first values register no undo and touch no table.
    // The print and screen-entry setters find false already in effect and store no key.
    auto f = std::make_shared<DataField>(QVariantMap{}, nullptr);
    f->setLabel(label);
    f->setSectionNumber(section);
    f->setPrintFieldNum(0);
    f->setPrint(false);
    f->setShowScreenEntry(false);
    f->setNeverPrint(false);
    f->setNeverScreen(false);
    f->setDoc(document);
    return f;
}

DataFieldPtr DataField::copy() const {
    // The row text sink and print observer are not carried over, so changes to the copy do not
    // reach the original's listeners.
    auto f = std::make_shared<DataField>(m_dict, nullptr);
    f->m_view = m_view;
    return f;
}

int DataField::intValue(const char* key, int fallback) const {
    const QVariant v = m_dict.value(QLatin1String(key));
    if (!v.isValid())
        return fallback;
    bool ok = false;
    // Going through double lets numeric text and reals count as well: 12.9 becomes 12. Text that
    // is no number, NaN, infinity and values beyond int's range give the fallback, since
    // converting them to int would be undefined or meaningless.
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) && std::fabs(d) < 2147483647.0 ? int(d) : fallback;
}

bool DataField::flag(const char* key) const {
    return m_dict.value(QLatin1String(key)).toBool();
}

QString DataField::label() const {
    return m_dict.value(QStringLiteral("label")).toString();
}

void DataField::setLabel(const QString& text) {
    if (text != label()) {
        if (m_document) {
            // The undo steps hold the field weakly: they do not keep it alive, and do nothing once
            // it is gone. The field must be owned by a shared_ptr for this to work. Both steps go
            // back through setLabel, so the column title and row text follow.
            std::weak_ptr<DataField> self = weak_from_this();
            const QString old = label();
            m_document->registerUndo(
                UndoString(QStringLiteral("Change Field Label")),
                [self, old] {
                    if (auto f = self.lock())
                        f->setLabel(old);
                },
                [self, text] {
                    if (auto f = self.lock())
                        f->setLabel(text);
                });
            m_document->setTableColumnLabel(printFieldNum(), text);
        }
        m_dict.insert(QStringLiteral("label"), text);
    }
    // Runs for an unchanged label too, which refreshes the row's text.
    if (m_rowText)
        m_rowText(text);
}

void DataField::setPrint(bool on) {
    // The observer is called on both sides even when the flag keeps its value, so its calls stay
    // paired.
    if (m_printObserver)
        m_printObserver(false);
    if (on != print()) {
        // Stored before the document is called, so the field it receives already reports the new
        // flag.
        m_dict.insert(QStringLiteral("doPrint"), on);
        if (m_document) {
            // Sections 2 and 3 are printed as table columns, other sections as single printed
            // fields. Removal goes by field number, so that number must still be the one used when
            // adding.
            const bool column = sectionNumber() == 2 || sectionNumber() == 3;
            if (on && column)
                m_document->addTableColumn(*this);
            else if (on)
                m_document->addPrintedField(*this);
            else if (column)
                m_document->deleteTableColumn(printFieldNum());
            else
                m_document->deletePrintedField(printFieldNum());
        }
    }
    if (m_printObserver)
        m_printObserver(true);
    // The twin is told even if nothing changed here. No equality test stops the call, so a chain
    // of twins has to end.
    if (m_twin)
        m_twin->setPrint(on);
}

void DataField::setShowScreenEntry(bool on) {
    // This return also ends the passing on between two fields that are each other's twin, because
    // the flag is stored before the twin is called.
    if (on == showScreenEntry())
        return;
    if (m_document) {
        std::weak_ptr<DataField> self = weak_from_this();
        m_document->registerUndo(
            UndoString(QStringLiteral("Show Field on Screen")),
            [self, on] {
                // The old value needs no saving: past the equality test it is always the opposite
                // of the new one.
                if (auto f = self.lock())
                    f->setShowScreenEntry(!on);
            },
            [self, on] {
                if (auto f = self.lock())
                    f->setShowScreenEntry(on);
            });
    }
    m_dict.insert(QStringLiteral("showScreenEntry"), on);
    if (m_twin)
        m_twin->setShowScreenEntry(on);
}

// Writes the flag alone: no undo, document update or twin call, even for "doPrint", where setPrint
// does the rest.
void DataField::setDictBool(bool on, const QString& key) {
    const bool announce = key == QLatin1String("doPrint") && m_printObserver;
    if (announce)
        m_printObserver(false);
    m_dict.insert(key, on);
    if (announce)
        m_printObserver(true);
}

QString DataField::getDataType() const {
    const QVariant v = m_dict.value(QStringLiteral("dataType"));
    // The default stands in for a missing key only; a stored empty text is returned as it is.
    return v.isValid() ? v.toString() : QStringLiteral("DT_STRING");
}

QString DataField::getSampleText() const {
    const QVariant v = m_dict.value(QStringLiteral("sampleText"));
    return v.isValid() ? v.toString() : QStringLiteral("Sample");
}

QByteArray DataField::dataOfType() const {
    return WritePropertyList(m_dict);
}

bool DataField::readFromData(const QByteArray& data) {
    m_dict = ReadAnyPropertyList(data).toMap();
    // The new contents are cut off from the old document and twin, while the view, row text sink
    // and observer stay attached.
    m_document = nullptr;
    m_twin = nullptr;
    return true;
}

ArchiveObjectRef DataField::encode() const {
    auto r = std::make_shared<ArchiveObject>();
    r->classes = QStringList{QStringLiteral("DataField"), QStringLiteral("NSObject")};
    r->objects.insert(QStringLiteral("myDataDict"), m_dict);
    r->objects.insert(QStringLiteral("MyView"), QVariant());
    return r;
}

DataFieldPtr DataField::Decode(const ArchiveObjectRef& record, KeyedArchiveReader& reader) {
    // An empty class list gives an empty name here and is refused like a wrong class.
    if (!record || record->classes.value(0) != QLatin1String("DataField"))
        return nullptr;
    const QVariant dict = reader.value(record, QStringLiteral("myDataDict"));
    if (reader.failed() || dict.typeId() != QMetaType::QVariantMap)
        return nullptr;
    // The decoded field has no document, so its changes register no undo until setDoc is called.
    return std::make_shared<DataField>(dict.toMap(), nullptr);
}

QString DataField::description() const {
    return QStringLiteral(
               "DataField %1\n  myDataDict %2 keys\n  myView %3\n  myTextEdit none\n  myDocument %4\n"
               "  myObjController none\n")
        .arg(quintptr(this), 0, 16)
        .arg(m_dict.size())
        .arg(quintptr(m_view), 0, 16)
        .arg(quintptr(m_document), 0, 16);
}

} // namespace designer
