/*
 * Picks records from the names list and writes them as rows of tab-ended UTF-8 fields.
 * MailMergeChooseNames hands on record numbers, not pointers, and WriteMailMergeFile looks each
 * one up again, passing over a number that no longer yields a name. Header and rows are built
 * separately, so both must keep the same 25 columns in the same order.
 */
#include "entries/MailMerge.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdList.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr uint16_t kColumnTitles = 11400;
constexpr int kFirstTitle = 11, kLastTitle = 35;

// A missing list, a record number of zero or less and an element that is not a Name all give null,
// so callers need one test.
const Name* nameAt(int16_t rec) {
    NamesEdList* list = gpNameList();
    return list && rec > 0 ? dynamic_cast<const Name*>(list->GetElement(rec)) : nullptr;
}

bool selected(const Name& n, int16_t rec, int16_t kind, const TFBitMap& bits) {
    if (kind == 0)
        return true;
    if (kind == 1)
        return bits.GetBit(rec);
    // Type 0 matches kind 3 and type 3 matches kind 6.
    if (kind >= 3 && kind <= 6)
        return n.type + 3 == kind;
    // Kind 12, for example, accepts record 5 alone.
    if (kind >= 7)
        return rec == kind - 7;
    return false;
}

// A separator left inside a value would shift the later columns or split the row. Replacement is
// one for one, so a CR LF pair becomes two spaces.
QByteArray field(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\t'), QLatin1Char(' '));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v.toUtf8() + '\t';
}

} // namespace

bool& MailMergeFailNextWrite() {
    static bool fail = false;
    return fail;
}

std::vector<int16_t> MailMergeChooseNames(const MailMergeRequest& request) {
    std::vector<int16_t> out;
    NamesEdList* list = gpNameList();
    if (!list)
        return out;
    // Bits are indexed by record number, so the highest record needs one place more than its
    // value.
    TFBitMap bits(list->HighestUsedRecNum() + 1);
    if (request.nameCrit.crit == kEdListCritSeveral && request.nameCrit.selection)
        EdListSelHandleToBitString(list, 0, *request.nameCrit.selection, bits);
    // Positions count from 1 to count inclusive, and the main index turns each into its record
    // number.
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        const Name* n = nameAt(rec);
        if (!n || n->GetDeleted())
            continue;
        // This test comes before the criterion, so without exportJobs a name with a parent is
        // dropped even if it was selected itself.
        if (n->parent > 0 && !request.exportJobs)
            continue;
        if (selected(*n, rec, request.nameCrit.crit, bits))
            out.push_back(rec);
    }
    return out;
}

bool MailMergeHasContent(const Name& n) {
    const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    if (!blank(n.salutation) || !blank(n.first) || !blank(n.mi) || !blank(n.last) || !blank(n.companyName) ||
        !blank(n.contact1) || !blank(n.contact2))
        return true;
    for (size_t i = 0; i < 5; ++i)
        if (!blank(n.addr[i]) || !blank(n.shipTo[i]))
            return true;
    return false;
}

QByteArray MailMergeHeader() {
    QByteArray line;
    for (int i = kFirstTitle; i <= kLastTitle; ++i)
        line += field(GetIndNSString(int16_t(kColumnTitles), uint16_t(i)));
    return line + '\n';
}

QByteArray MailMergeLine(const Name& n) {
    QByteArray line;
    // Columns per row: 11 here, 5 from addr, 5 from shipTo and 4 at the end, 25 in all, matching
    // titles 11 to 35.
    for (const QString* v : {&n.salutation, &n.first, &n.mi, &n.last, &n.companyName, &n.city[0],
                             &n.region[0], &n.postalCode[0], &n.country[0], &n.contact1, &n.contact2})
        line += field(*v);
    for (const QString& a : n.addr)
        line += field(a);
    for (const QString& a : n.shipTo)
        line += field(a);
    for (const QString* v : {&n.city[1], &n.region[1], &n.postalCode[1], &n.country[1]})
        line += field(*v);
    return line + '\n';
}

MailMergeOutcome WriteMailMergeFile(const QString& path, const std::vector<int16_t>& names) {
    MailMergeOutcome out;
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.error = QStringLiteral("The mail-merge file \"%1\" could not be written: %2")
                        .arg(shown, file.errorString());
        return out;
    }
    bool ok = file.write(MailMergeHeader()) >= 0;
    if (MailMergeFailNextWrite()) {
        // Clearing the flag here limits the failure to one call.
        MailMergeFailNextWrite() = false;
        file.cancelWriting();
        ok = false;
    }
    for (size_t i = 0; ok && i < names.size(); ++i) {
        const Name* n = nameAt(names[i]);
        if (!n)
            continue;
        if (!MailMergeHasContent(*n)) {
            ++out.skipped;
            continue;
        }
        ok = file.write(MailMergeLine(*n)) >= 0;
        out.exported += ok;
    }
    // Commit is tried only if all writes succeeded; otherwise the save file is destroyed
    // uncommitted and the target stays untouched.
    if (!ok || !file.commit()) {
        const QString why =
            file.errorString().isEmpty() ? QStringLiteral("the write failed") : file.errorString();
        out.error = QStringLiteral("The mail-merge file \"%1\" could not be written: %2").arg(shown, why);
        return out;
    }
    out.written = true;
    return out;
}
