#pragma once

// One field the main program fills when it prints a form or shows its entry screen: label, field number,
// palette section, the print and screen flags, and the geometry, alignment, font size, data type and
// sample text a printed field made from it starts with. Its whole state is one property dictionary.

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace designer {

class SKTDrawDocument;
class DataField;
using DataFieldPtr = std::shared_ptr<DataField>;

class DataField : public std::enable_shared_from_this<DataField> {
public:
    // initWithDict:doc:
    DataField(QVariantMap dict, SKTDrawDocument* document);
    // initWithLabel:displaySection:doc:
    static DataFieldPtr WithLabel(const QString& label, int section, SKTDrawDocument* document);
    // copyWithZone: the dictionary copied, the same row view; no document or twin.
    DataFieldPtr copy() const;

    QString label() const;
    void setLabel(const QString& label);
    int sectionNumber() const { return intValue("sectionNum", 0); }
    void setSectionNumber(int n) { setInt("sectionNum", n); }
    int32_t printFieldNum() const { return intValue("PrintFieldNum", 0); }
    void setPrintFieldNum(int32_t n) { setInt("PrintFieldNum", n); }
    bool print() const { return flag("doPrint"); }
    void setPrint(bool on);
    bool showScreenEntry() const { return flag("showScreenEntry"); }
    void setShowScreenEntry(bool on);
    bool neverPrint() const { return flag("disablePrint"); }
    void setNeverPrint(bool on) { setDictBool(on, QStringLiteral("disablePrint")); }
    bool neverScreen() const { return flag("disableScreen"); }
    void setNeverScreen(bool on) { setDictBool(on, QStringLiteral("disableScreen")); }
    bool disableEditing() const { return flag("disableEdit"); }
    bool sideBySide() const { return flag("sideBySide"); }
    // Empty when the field has none.
    QString screenEntryTag() const { return m_dict.value(QStringLiteral("screenEntryTag")).toString(); }
    void setscreenEntryTag(const QString& tag) { m_dict.insert(QStringLiteral("screenEntryTag"), tag); }
    QString getDataType() const;
    QString getSampleText() const;
    void setSampleText(const QString& text) { m_dict.insert(QStringLiteral("sampleText"), text); }
    int labelWidth() const { return intValue("labelWidth", 0); }
    int labelHeight() const { return intValue("labelHeight", 0); }
    int dataWidth() const { return intValue("dataWidth", 0); }
    int dataHeight() const { return intValue("dataHeight", 0); }
    void setLabelWidth(int n) { setInt("labelWidth", n); }
    void setLabelHeight(int n) { setInt("labelHeight", n); }
    void setDataWidth(int n) { setInt("dataWidth", n); }
    void setDataHeight(int n) { setInt("dataHeight", n); }
    void setFieldLabelHeight(int n) { setInt("fieldLabelHeight", n); }
    void setFieldDataHeight(int n) { setInt("fieldDataHeight", n); }
    int horizAlignment() const { return intValue("horizAlignment", 0); }
    int vertAlignment() const { return intValue("vertAlignment", 1); }
    int labelHorizAlignment() const { return intValue("labelHorizAlignment", 1); }
    int labelVertAlignment() const { return intValue("labelVertAlignment", 1); }
    void setHorizAlignment(int n) { setInt("horizAlignment", n); }
    void setVertAlignment(int n) { setInt("vertAlignment", n); }
    void setLabelHorizAlignment(int n) { setInt("labelHorizAlignment", n); }
    void setLabelVertAlignment(int n) { setInt("labelVertAlignment", n); }
    int fontSize() const { return intValue("fontSize", 0); }
    void setFontSize(int n) { setInt("fontSize", n); }
    bool side2Side() const { return flag("side2Side"); }
    void setSide2Side(bool on) { setDictBool(on, QStringLiteral("side2Side")); }
    bool unframed() const { return flag("unframed"); }
    void setUnframed(bool on) { setDictBool(on, QStringLiteral("unframed")); }
    bool dataOnly() const { return flag("dataOnly"); }
    void setdataOnly(bool on) { setDictBool(on, QStringLiteral("dataOnly")); }
    bool labelOnly() const { return flag("labelOnly"); }
    void setLabelOnly(bool on) { setDictBool(on, QStringLiteral("labelOnly")); }

    // A flag under any key; "doPrint" tells the print observer.
    void setDictBool(bool on, const QString& key);

    DataField* getTwin() const { return m_twin; }
    void setTwin(DataField* twin) { m_twin = twin; }
    SKTDrawDocument* document() const { return m_document; }
    void setDoc(SKTDrawDocument* document) { m_document = document; }
    // The palette's row (not owned; shared by copies).
    QObject* getView() const { return m_view; }
    void setView(QObject* view) { m_view = view; }
    // The palette's row text field shows a label; set by the palette.
    void setRowTextSink(std::function<void(const QString&)> sink) { m_rowText = std::move(sink); }
    // Told before and after the print flag changes.
    void setPrintObserver(std::function<void(bool didChange)> observer) {
        m_printObserver = std::move(observer);
    }

    bool isEquivalentTo(const DataField& other) const { return printFieldNum() == other.printFieldNum(); }
    QVariantMap dataDict() const { return m_dict; }
    void setDataDict(const QVariantMap& dict) { m_dict = dict; }

    // The dictionary as an XML property list, and back (a text that is no property list leaves an empty
    // dictionary and still answers true, as the format has it).
    QByteArray dataOfType() const;
    bool readFromData(const QByteArray& data);

    // The archive record: "myDataDict", and "MyView" as the null object.
    ArchiveObjectRef encode() const;
    // A field from its archive record; nothing when the record holds no dictionary.
    static DataFieldPtr Decode(const ArchiveObjectRef& record, KeyedArchiveReader& reader);

    QString description() const;

private:
    int intValue(const char* key, int fallback) const;
    bool flag(const char* key) const;
    void setInt(const char* key, int value) { m_dict.insert(QLatin1String(key), qint64(value)); }

    QVariantMap m_dict;
    QObject* m_view = nullptr;
    SKTDrawDocument* m_document = nullptr;
    DataField* m_twin = nullptr;
    std::function<void(const QString&)> m_rowText;
    std::function<void(bool)> m_printObserver;
};

} // namespace designer
