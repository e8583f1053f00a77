#pragma once

// The base of every converter of a company file: one step from a source file into a fresh destination
// file. It reports progress and polls the cancel, keeps the first error, saves large conversions in chunks
// and afterwards wires the relationships between the converted records, in memory or by SQL.

#include "core/base/Exceptions.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Object.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace convert {

// The bookkeeping of one entity while its records are converted: record number to target, and for each
// inserted record its own number followed by one target record number per old relationship (0: none).
class TFEntityInfo {
public:
    struct Target {
        store::ObjectPtr object; // in memory
        qint64 pk = 0;           // once saved in chunks
    };

    TFEntityInfo(const store::EntityDesc& entity, quint32 capacity);

    // The store primary key of a saved object, in decimal.
    static QString ZPKForMO(const store::Object& object);

    const store::EntityDesc& entity() const { return *m_entity; }
    const std::vector<const store::PropertyDesc*>& tf2009attributes() const { return m_attributes; }
    const QStringList& tf2009attributeNames() const { return m_attributeNames; }
    const std::vector<const store::PropertyDesc*>& tf2009relationships() const { return m_relationships; }
    const QStringList& tf2009relationshipNames() const { return m_relationshipNames; }
    quint32 capacity() const { return m_capacity; }
    bool moHasRecNum() const { return m_hasRecNum; }
    bool moHasRelationships() const { return !m_relationships.empty(); }
    bool hasRecNumMap() const { return m_hasMap; }
    bool hasRelationshipRecNums() const { return m_hasBuffer; }

    std::unordered_map<quint32, Target>& recNumMap() { return m_recNumMap; }
    const std::unordered_map<quint32, Target>& recNumMap() const { return m_recNumMap; }
    const std::vector<quint32>& relationshipRecNums() const { return m_recNums; }
    // Appends one record: its own number, then the targets in relationship order (missing ones are 0).
    void appendRecord(quint32 recNum, const std::vector<quint32>& targets);
    // The record's object or key, for wiring.
    void noteObject(quint32 recNum, const store::ObjectPtr& object);
    void noteKey(quint32 recNum, qint64 pk);
    // Drops the relationship lists once wired.
    void dropRelationships();

private:
    const store::EntityDesc* m_entity;
    std::vector<const store::PropertyDesc*> m_attributes;
    QStringList m_attributeNames;
    std::vector<const store::PropertyDesc*> m_relationships;
    QStringList m_relationshipNames;
    quint32 m_capacity;
    bool m_hasRecNum = false;
    bool m_hasMap = false;
    bool m_hasBuffer = false;
    std::unordered_map<quint32, Target> m_recNumMap;
    std::vector<quint32> m_recNums;
};

// Whether the model's old-layout names ("tf2009" in the user info) stand only where the conversions can
// read them: on attributes of the types 16- and 32-bit integer, decimal, text, flag, date and binary value,
// on to-ones, and on a transient attribute only in "notePads". False names the first that does not.
bool CheckTf2009Annotations(const store::Model& model, QString* problem);

// Sets the user default that makes saves validate to off for the scope and puts the previous value (or
// its absence) back when the scope ends, also when the save in it throws.
class ValidationDefaultOff {
public:
    ValidationDefaultOff();
    ~ValidationDefaultOff();
    ValidationDefaultOff(const ValidationDefaultOff&) = delete;
    ValidationDefaultOff& operator=(const ValidationDefaultOff&) = delete;

private:
    bool m_had;
    QVariant m_value;
};

class TFFileConverter {
public:
    using Step = std::function<void()>;

    TFFileConverter(QString source, QString destination);
    virtual ~TFFileConverter();
    TFFileConverter(const TFFileConverter&) = delete;
    TFFileConverter& operator=(const TFFileConverter&) = delete;

    // The whole step; a subclass does all its work here.
    virtual void convertContents() {}
    // The everyday name of the source's version (in the name the old file is moved to) and of its kind of
    // file (in the upgrade notice); empty when the converter has none. May be asked before converting.
    virtual QString colloquialVersionName() const { return QString(); }
    virtual QString colloquialFileName() const { return QString(); }
    // A backup's stored company-file name; false when the converter reads no header or it cannot be read.
    virtual bool fileNameFromHeader(QString* name) const;
    // Whether the source was a file of the other-platform edition.
    virtual bool isWinFile() const { return false; }
    // Sent once after the step, whatever its outcome.
    virtual void close() {}

    // convertContents, with an exception of the program turned into a cancel (logged); any other kind of
    // exception goes on to the caller.
    void run();

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // The first error, which also cancels; nothing once cancelled. The text is the failure reason.
    void setErrorOut(const QString& reason, const char* srcFile, int srcLine);
    void setErrorOut(const TFError& error);
    const TFError& getErrorOut() const { return m_error; }
    bool hasError() const { return m_hasError; }

    // Progress text and cancel poll.
    void setActivityMsg(const QString& text) { setActivityMsg(text, false, 0); }
    void setActivityMsg(const QString& text, bool noProgress, quint64 count);
    void startActivity(const QString& name);
    void stopActivity(const QString& name);
    const QString& currentActivity() const { return m_currentActivity; }

    // Runs the steps numbered first to last that exist, in order, until one cancels.
    void performUpdateSteps(const std::map<int, Step>& steps, int first, int last);

    // Makes the destination a new, empty store of the model (the current one unless given; the placeholder
    // the driver made is replaced); false with the error set.
    bool createDestinationFile(std::shared_ptr<const store::Model> model = nullptr);
    store::CoreDataSimpleDocument* document() const { return m_document.get(); }
    void setDocument(std::unique_ptr<store::CoreDataSimpleDocument> document) {
        m_document = std::move(document);
    }

    // The bookkeeping of an entity, made at its first use.
    TFEntityInfo& entityInfo(const QString& entity, quint32 capacity = 0);
    std::map<QString, std::unique_ptr<TFEntityInfo>>& perEntityInfo() { return m_perEntityInfo; }

    // Saves the context's changes as one chunk, then forgets its objects; false (cancelled) on error.
    bool processChunk(store::Context& context);
    // Saves and closes the destination; a failed save cancels and leaves it open.
    void saveAndCloseDocument();
    // Wiring with the objects still in the context, then save and close.
    void connectSmallishFile();
    // Save and close, then wiring by SQL in the saved store.
    void connectLargishFile(const QString& storePath);

    const QString& source() const { return m_source; }
    const QString& destination() const { return m_destination; }
    const QString& proposedFileName() const { return m_proposedFileName; }
    void setProposedFileName(const QString& name) { m_proposedFileName = name; }
    quint32 progressIncrement() const { return m_progressIncrement; }
    void setProgressIncrement(quint32 inc) { m_progressIncrement = inc ? inc : 1; }
    quint32 totalActivities() const { return m_totalActivities; }
    void setTotalActivities(quint32 n) { m_totalActivities = n; }
    quint32 chunking() const { return m_chunking; }
    void setChunking(quint32 n) { m_chunking = n ? n : 1; }
    bool largeFile() const { return m_largeFile; }
    // How many statements the SQL wiring ran.
    quint64 wiringStatements() const { return m_wiringStatements; }
    void setLargeFile(bool on) { m_largeFile = on; }

protected:
    // The save of a chunk or of the whole destination (tests make it fail or throw).
    virtual bool saveContext(store::Context& context, store::Error* error);

private:
    // Saves with validation off; a failure is reported as the converter's error.
    bool saveOrReport(store::Context& context);
    // The entity infos the info's relationships lead to, in their order; nullptr for one not converted.
    std::vector<TFEntityInfo*> relationshipDestinations(const TFEntityInfo& info) const;
    void wireInMemory(TFEntityInfo& info);
    bool wireBySql(struct sqlite3* db, TFEntityInfo& info);

    QString m_source;
    QString m_destination;
    QString m_proposedFileName;
    bool m_cancelled = false;
    bool m_hasError = false;
    TFError m_error;
    QString m_currentActivity;
    quint64 m_progressCount = 0;
    quint32 m_progressIncrement = 50;
    quint32 m_totalActivities = 0;
    quint32 m_chunking = 40000;
    bool m_largeFile = false;
    quint64 m_wiringStatements = 0;
    std::unique_ptr<store::CoreDataSimpleDocument> m_document;
    std::map<QString, std::unique_ptr<TFEntityInfo>> m_perEntityInfo;
};

#define TF_CONVERT_ERROR(converter, reason) (converter).setErrorOut((reason), __FILE__, __LINE__)

} // namespace convert
