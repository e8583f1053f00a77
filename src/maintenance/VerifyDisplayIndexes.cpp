// The display order of the lists that hold sub-entries: its length against the entries in use, no record
// number past the list's end, and every entry's sub-level and parent against the entries before it.

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "store/Store.h"

#include <sqlite3.h>

#include <vector>

namespace maintenance {

namespace {

// The last list number that VerifyEdListDisplayIndexes visits, itself included.
constexpr int16_t kLastCheckedList = 21;

// One view with sub-entries is enough; viewCount is itself a view number here, so the loop
// includes it.
bool hasDisplayIndex(const EdListType& list) {
    for (int16_t view = 0; view <= list.viewCount; ++view)
        if (VIEW_HAS_SUBS(&list, view))
            return true;
    return false;
}

// The list's callback gets the address of the local string as an integer and fills it during the
// call; the name stays empty if nothing is written.
QString displayName(EdListType& list, bool plural) {
    QString name;
    list.proc(0, kEdProcGetListName, reinterpret_cast<intptr_t>(&name), plural ? 1 : 0, 0);
    return name;
}

// After the message come the record number and then the connection; setParent needs that second
// place for the parent and passes the connection third.
int16_t parentOf(EdListConnection& c, EdListType& list, int16_t recNum) {
    return int16_t(list.proc(0, kEdProcGetParent, recNum, reinterpret_cast<intptr_t>(&c), 0));
}

void setParent(EdListConnection& c, EdListType& list, int16_t recNum, int16_t parent) {
    list.proc(0, kEdProcSetParent, recNum, parent, reinterpret_cast<intptr_t>(&c));
}

void corrected() {
    DebugNSPrint(QStringLiteral("** Corrected **\n"));
}

// Steps 2-5: the used count and the positions against the elements; true when they agree.
bool countsAgree(EdListConnection& c, EdListType& list, bool plural, bool fix) {
    int16_t inUse = 0;
    for (int16_t r = 1; r <= list.fileCount; ++r)
        if (!list.GetElement(r, &c)->GetDeleted())
            ++inUse;
    const EdListOrder& index = list.Index(kEdListMainIndex);
    // Keeps the last bad position, since a later one overwrites it; 0 means none, as positions
    // start at 1.
    int16_t badAt = 0;
    // Goes up to fileCount, not just the used count, and stops sooner where the index is shorter.
    for (int16_t p = 1; p <= list.fileCount && size_t(p) < index.size(); ++p)
        if (index[size_t(p)] > list.fileCount)
            badAt = p;
    if (badAt == 0 && inUse == list.count)
        return true;
    const QString name = displayName(list, plural);
    if (inUse != list.count)
        DebugRPrint(8000, 69, qPrintable(name), long(list.count), long(inUse));
    if (badAt != 0)
        DebugRPrint(8000, 135, qPrintable(name), long(badAt), long(index[size_t(badAt)]),
                    long(list.HighestUsedRecNum()));
    if (!fix)
        return false;
    // The count and the order are renewed before treeAgrees runs, because it walks this index up
    // to list.count.
    list.SetTotUsed(inUse);
    EdListResortMainIndex(&c, &list);
    corrected();
    // Still false after a mend, so that the caller learns the list was wrong and sorts it again.
    return false;
}

// Step 6: each entry is at most one level below the one before it, and its parent is the nearest entry
// above at the level over it; true when every entry is.
bool treeAgrees(EdListConnection& c, EdListType& list, bool plural, bool fix) {
    bool sound = true;
    // expected[l] is the parent an entry at level l must have, and -1 marks a level with no open
    // parent. Level 0 always expects parent 0. For levels 0, 1, 2, 1 of entries A, B, C, D: B sets
    // slot 1 to A, C sets slot 2 to B, and D finds A in slot 1 again.
    std::vector<int16_t> expected(size_t(kMaxSubLevel) + 2, -1);
    expected[0] = 0;
    int level = 0;
    const EdListOrder& index = list.Index(kEdListMainIndex);
    QByteArray name;
    // The name is fetched at the first fault only; the returned pointer is good as long as the
    // captured name is unchanged.
    const auto listName = [&] {
        if (name.isEmpty())
            name = displayName(list, plural).toUtf8();
        return name.constData();
    };
    for (int16_t j = 1; j <= list.count && size_t(j) < index.size(); ++j) {
        const int16_t x = index[size_t(j)];
        const int s = EdListGetSubLevel(&c, &list, x);
        // One level deeper: the entry just before in the order becomes the parent. The size test
        // keeps a level beyond the table from being written.
        if (s == level + 1 && size_t(s) < expected.size()) {
            expected[size_t(s)] = index[size_t(j - 1)];
            level = s;
        } else if (s >= 0 && s < level) {
            // Closes the deeper levels, so that no later entry is measured against a parent from a
            // finished branch.
            for (int l = s + 1; l <= level; ++l)
                expected[size_t(l)] = -1;
            level = s;
        } else {
            // An entry of a kind that is never a sub-entry, under a parent.
            const bool noSubs = list.proc(0, kEdProcTypeAllowsSubs, x, 0, 0) == 0;
            if (noSubs && (s != 0 || expected[size_t(level)] > 0)) {
                const int16_t previous = j > 1 ? parentOf(c, list, index[size_t(j - 1)]) : 0;
                DebugRPrint(8000, 103, listName(), long(x), long(s), long(previous));
                if (fix) {
                    setParent(c, list, x, 0);
                    EdListSetSubLevel(&c, &list, x, 0);
                    list.SetDirtyBit(&c, x);
                    corrected();
                }
                sound = false;
            } else if (s > level + 1) {
                // Logs the level found and the deepest one allowed, but a rebuild puts the entry
                // at the running level, beside the entry before it. After an entry at level 1, a
                // level of 3 is logged with 2 and rewritten as 1.
                DebugRPrint(8000, 70, listName(), long(x), long(s), long(level + 1));
                if (fix) {
                    EdListSetSubLevel(&c, &list, x, uint8_t(level));
                    list.SetDirtyBit(&c, x);
                    corrected();
                }
                sound = false;
            }
        }
        const int16_t actual = parentOf(c, list, x);
        if (actual != expected[size_t(level)]) {
            DebugRPrint(8000, 71, listName(), long(x), long(actual), long(expected[size_t(level)]));
            if (fix) {
                setParent(c, list, x, expected[size_t(level)]);
                list.SetDirtyBit(&c, x);
                corrected();
            }
            sound = false;
        }
    }
    // False also when every fault was mended, since changed parents and levels call for a new
    // sort.
    return sound;
}

} // namespace

// Raises a list's file count to the highest record number stored for the entity, for example from
// 12 to 15; an unknown list or entity changes nothing.
void TFVerify::growListToStore(int16_t listId, const char* entity) {
    EdListType* list = EdListTypeToList(listId);
    const TableSql t(storeOf(), QString::fromLatin1(entity));
    if (!list || !t.isValid())
        return;
    store::Error error;
    // Sorting with a limit gives no row for an empty table, where a maximum would give a null that
    // reads as 0.
    store::Store::Stmt s =
        storeOf().prepare("SELECT " + t.recNum() + " FROM " + t.table() + " ORDER BY 1 DESC LIMIT 1", &error);
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
        return;
    const qint64 highest = sqlite3_column_int64(s.get(), 0);
    // List record numbers are 16-bit: 40000 would turn into -25536 in the casts below.
    if (highest < list->fileCount || highest > INT16_MAX)
        return;
    list->EdListNewItem(int16_t(highest));
    list->SetFileCountLegacy(int16_t(highest));
}

// True means a fault was found, the reverse of ValidateEdListMainIndex. Only a verify returns it;
// a rebuild returns false whatever it mended.
bool TFVerify::VerifyEdListDisplayIndexes(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyEdListDisplayIndexes")), false, 0);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!lists)
        return false;
    EdListConnection& c = lists->utilityConnection();
    for (int16_t n = 1; n <= kLastCheckedList && !UserAborted(); ++n) {
        setActivityMsg(QString(), true, uint32_t(n));
        EdListType* list = EdListTypeToList(n);
        if (n == kMemTransListID && m_memorizedChanged)
            continue;
        // The order matters: the null test guards the two calls after it, and the validation,
        // which may write, runs last.
        if (!list || !hasDisplayIndex(*list) || ValidateEdListMainIndex(c, *list, false, fix))
            continue;
        if (!fix)
            return true;
        // Sorted once more because the tree repair may have changed parents and levels after
        // countsAgree sorted the index.
        EdListResortMainIndex(&c, list);
    }
    return false;
}

bool TFVerify::ValidateEdListMainIndex(EdListConnection& c, EdListType& list, bool plural, bool fix) {
    if (!hasDisplayIndex(list))
        return true;
    // A rebuild mends the counts and goes on to the tree; a verify stops at the first fault.
    const bool counted = countsAgree(c, list, plural, fix);
    if (!counted && !fix)
        return false;
    // treeAgrees stands first so that it runs even when the counts were wrong; with the operands
    // swapped, a rebuild would skip the tree.
    return treeAgrees(c, list, plural, fix) && counted;
}

} // namespace maintenance
