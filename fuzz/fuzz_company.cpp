// Feeds arbitrary bytes to the company-file open as a user's file reaches it: the bytes are written as a
// company file, opened through the document's open path, its record-number pools built and some objects
// of every entity read, value by value. The store's predicate parser gets a second input: the first two
// bytes give the length of a predicate text that follows, which is parsed and, when it parses, fetched
// with on a few entities. Every time activity is walked as the time data reads it. The rest is the file.
// A file the open refuses as damaged, or one it opens, is salvaged as the rebuild salvages, and the copy
// opened and read.

#include "FuzzSupport.h"

#include "app/document/TFCompanyFileDoc.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/Object.h"
#include "store/Predicate.h"
#include "store/salvage/Salvage.h"
#include "store/Store.h"

#include <QFile>
#include <QString>

#include <memory>

namespace {

void writeFile(const QString& path, std::span<const uint8_t> bytes) {
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(side));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Reads every attribute of a few objects of each entity.
void readEntities(store::Context& context, const store::Model& model) {
    for (const store::EntityDesc& entity : model.entities()) {
        store::FetchRequest request(entity.name);
        request.limit = 8;
        store::Error error;
        for (const store::ObjectPtr& object : context.fetch(request, &error)) {
            for (size_t p = 0; p < entity.properties.size(); ++p)
                if (entity.properties[p].isAttribute())
                    (void)object->value(int(p)).isValid();
        }
    }
}

// Walks every time activity as the time data reads them: by date, then record number, each converted
// into its record.
void walkActivities(store::TFCoreDataAccess& connection, const store::Model& model) {
    if (!model.entity(cActivitiesTableID))
        return;
    FTimeActivityFType activity;
    DatabaseDBKeyWithPointer cursor(connection, cActivitiesTableID, &activity);
    cursor.AddOrderBy(QStringLiteral("date"));
    cursor.AddOrderBy(QStringLiteral("recNum"));
    while (cursor.Step() == 0)
        (void)(activity.duration.IsEmpty() || activity.actNote.isEmpty() || activity.date.IsZero());
}

void fetchWith(store::Context& context, const store::Model& model, const store::Predicate& predicate) {
    for (const char* name : {"accounts", "names", "items"}) {
        if (model.entities().empty())
            return;
        store::FetchRequest request(QString::fromLatin1(name), predicate);
        request.limit = 8;
        store::Error error;
        (void)context.count(request, &error);
        (void)context.fetch(request, &error).size();
    }
}

// Opens the file at `path` as the document opens a company and reads it; false when it is refused.
bool openAndRead(const QString& path, const store::Predicate& predicate, store::Error* error) {
    auto doc = std::make_unique<TFCompanyFileDoc>();
    if (!doc->configurePersistentStoreCoordinatorForURL(path, error))
        return false;
    TFCompanyFileDoc::setCurrentDoc(doc.get());
    doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr);
    store::Context& context = *doc->managedObjectContext();
    const store::Model& model = doc->store()->model();
    readEntities(context, model);
    walkActivities(doc->connection(), model);
    if (predicate.isValid())
        fetchWith(context, model, predicate);
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    return true;
}

// The salvage of the file into a new one beside it, then the copy opened and read as any company.
void salvageAndRead(const QString& path, const store::Predicate& predicate) {
    const std::shared_ptr<const store::Model> model = store::CoreDataSimpleDocument::currentModel();
    if (!model)
        return;
    const QString copy = path + QStringLiteral(".salvaged");
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        QFile::remove(copy + QString::fromLatin1(side));
    store::SalvageReport report;
    store::Error why;
    if (!store::salvageStoreFile(path, copy, *model,
                                 TFCompanyFileDoc::storeOptionsForPath(path).configuration, &report, &why)) {
        if (!why.isSet())
            __builtin_trap(); // a failed salvage says why
        return;
    }
    (void)report.lostSentence();
    store::Error error;
    if (!openAndRead(copy, predicate, &error) && !error.isSet())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint16_t textLength = in.u16();
    const auto text = in.take(textLength);
    const auto file = in.rest();

    const store::Predicate predicate = store::Predicate::format(
        QString::fromUtf8(reinterpret_cast<const char*>(text.data()), qsizetype(text.size())));
    (void)predicate.toString();

    const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/Company.tf2012");
    writeFile(path, file);

    QVariantMap metadata;
    store::Error metadataError;
    store::Store::readMetadata(path, &metadata, &metadataError);

    store::Error error;
    const bool opened = openAndRead(path, predicate, &error);
    if (!opened && !error.isSet())
        __builtin_trap(); // a refused file is refused with a reason
    if (opened || error.code == store::codes::FileDamaged)
        salvageAndRead(path, predicate);
    return 0;
}
