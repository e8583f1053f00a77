/*
 * Saves a new entry under a colon-separated name by walking the name from its first part and
 * carrying along the record number of the parent reached so far. Each leading path is looked up
 * first, and a part that is not found is written as a new entry under that parent. The entry
 * itself is written last, because it needs its parent's record number. All writes share one
 * transaction, whose end is told whether every one of them succeeded.
 */
#include "lists/engine/EdListQualified.h"

#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"

#include <QStringList>

namespace {

// Gives a fresh default entry of the list the name of a parent; false for a kind without sub-levels.
bool nameParent(EdListItemHdrType& entry, const QString& name) {
    if (auto* a = dynamic_cast<Accnt*>(&entry))
        a->name = name;
    else if (auto* n = dynamic_cast<Name*>(&entry))
        n->name = name;
    else if (auto* i = dynamic_cast<Item*>(&entry))
        i->name = name;
    else if (auto* p = dynamic_cast<Proj*>(&entry))
        p->name = name;
    else if (auto* t = dynamic_cast<NType*>(&entry))
        t->name = name;
    else if (auto* j = dynamic_cast<JobTypeDisk*>(&entry))
        j->name = name;
    else
        return false;
    return true;
}

} // namespace

int16_t EdListSaveQualifiedName(EdListConnection* connection, EdListType* list, int16_t view,
                                EdListItemHdrType& record, const QString& fullName) {
    if (!connection || !list)
        return 0;
    const QStringList parts = fullName.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    connection->beginTransaction();
    int16_t parent = 0;
    bool ok = true;
    QString path;
    // The last part is the entry itself, so "A:B:C" runs this loop for "A" and "A:B" and then puts
    // the record at sub-level 2.
    for (qsizetype i = 0; ok && i + 1 < parts.size() && i < kMaxSubLevel; ++i) {
        path = path.isEmpty() ? parts[i] : path + QLatin1Char(':') + parts[i];
        const int16_t found = EdListFullPath2ItemID(list, path, view);
        if (found > 0) {
            parent = found;
            continue;
        }
        std::unique_ptr<EdListItemHdrType> entry = list->NewDefaultElement();
        // A parent is of the kind of the entry it holds.
        if (auto* n = dynamic_cast<Name*>(entry.get()); n && dynamic_cast<Name*>(&record))
            n->type = static_cast<Name&>(record).type;
        if (auto* a = dynamic_cast<Accnt*>(entry.get()); a && dynamic_cast<Accnt*>(&record))
            a->type = static_cast<Accnt&>(record).type;
        if (auto* it = dynamic_cast<Item*>(entry.get()); it && dynamic_cast<Item*>(&record))
            it->type = static_cast<Item&>(record).type;
        if (!entry || !nameParent(*entry, parts[i])) {
            // A kind that cannot be named as a parent is no error: ok stays true, and the record
            // is saved at the top level.
            parent = 0;
            break;
        }
        entry->SetParent(parent);
        entry->SetSublevel(uint8_t(i));
        const int32_t rec = EdListWriteElement(connection, list, view, 0, *entry);
        ok = rec > 0;
        parent = int16_t(rec);
    }
    int32_t rec = 0;
    if (ok) {
        record.SetParent(parent);
        record.SetSublevel(parent > 0 ? uint8_t(std::min<qsizetype>(parts.size() - 1, kMaxSubLevel))
                                      : uint8_t(0));
        rec = EdListWriteElement(connection, list, view, 0, record);
        ok = rec > 0;
    }
    // The transaction is closed even after a failed write, and the record number is answered only
    // when the commit succeeds too.
    return connection->endTransaction(ok) && ok ? int16_t(rec) : int16_t(0);
}
