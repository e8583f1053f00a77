/*
 * Splits typed personal names into first, middle and last parts, joins the parts for display, and
 * derives employees' initials. NameSplit and NameMerge work in opposite directions, both within
 * limits counted in UTF-8 bytes. Initials are proposed from the three parts and checked in upper
 * case against a set of those in use, which NameTakenEmployeeInitials gathers from the company
 * file or else from the names list. EmpNameRemerge rebuilds the employees' display names from
 * their stored parts in one transaction.
 */
#include "lists/kinds/NameParse.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/NEdit.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordIO.h"
#include "store/Context.h"

#include <QStringList>

#include <array>

namespace {

constexpr int16_t kEmployeeType = 2;

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The character (a surrogate pair counts as one) starting at i.
QString charAt(const QString& text, qsizetype i) {
    if (i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
        return text.mid(i, 2);
    }
    return text.mid(i, 1);
}

// Matches the whole text, so "jr" is a title but "Jr." is not; NameSplit recognises the latter by
// its full stop.
bool isTitle(const QString& text) {
    static const std::array<const char*, 10> titles = {"Jr", "Sr", "PhD", "MD",  "DDS",
                                                       "RN", "I",  "II",  "III", "IV"};
    for (const char* t : titles) {
        if (text.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

qsizetype skipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && isBlank(text.at(i))) {
        ++i;
    }
    return i;
}

// Words at runs of blanks: the first and up to six more; the seventh keeps the rest of the text.
QStringList cutWords(const QString& text) {
    QStringList words;
    qsizetype i = skipBlanks(text, 0);
    while (i < text.size()) {
        // Limits the list to seven entries: "a b c d e f g h" ends with "g h" as the seventh.
        // Blanks inside that entry stay as typed, and only those at its end are cut.
        if (words.size() == 6) {
            QString rest = text.mid(i);
            while (!rest.isEmpty() && isBlank(rest.back())) {
                rest.chop(1);
            }
            words << rest;
            break;
        }
        qsizetype j = i;
        while (j < text.size() && !isBlank(text.at(j))) {
            ++j;
        }
        words << text.mid(i, j - i);
        i = skipBlanks(text, j);
    }
    return words;
}

QString trimmedBlanks(const QString& text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b))) {
        ++b;
    }
    while (e > b && isBlank(text.at(e - 1))) {
        --e;
    }
    return text.mid(b, e - b);
}

} // namespace

int NameByteLength(const QString& text) {
    return int(text.toUtf8().size());
}

// A comma means either "last, first" or a title behind a normal name, and this is settled first.
// Without a "last, first" comma, the text is cut into words and the number of words decides the
// parts.
NameParts NameSplit(const QString& typed) {
    const QString text = StringExt::CutUtf8Bytes(typed, kNameSplitBytes);
    NameParts parts;
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    bool titleAfterComma = false;
    if (comma >= 0) {
        const QString after = text.mid(comma + 1);
        const QString rest = text.mid(skipBlanks(text, comma + 1));
        // A title is a full stop anywhere after the comma, or a listed title shorter than 4 bytes.
        // "John Smith, Jr" passes by the list and "John Smith, Jr." by its full stop.
        titleAfterComma = after.contains(QLatin1Char('.')) || (NameByteLength(rest) < 4 && isTitle(rest));
        // The length includes the comma. In "Smith, J. Paul" the tail has 9 bytes, so its full
        // stop does not make it a title and Smith is the last name. The tail ", Jr." has only 5
        // and goes on to the word rules below.
        if (NameByteLength(text.mid(comma)) >= 7 || !titleAfterComma) {
            // Last name first.
            parts.last = text.left(comma);
            const QString given = text.mid(skipBlanks(text, comma + 1));
            const qsizetype blank = given.lastIndexOf(QLatin1Char(' '));
            // "Smith, John Q" gives first John and middle Q. In "Smith, J. Paul" the blank follows
            // a full stop, so "J. Paul" stays together as the first name.
            if (blank > 0 && given.at(blank - 1) != QLatin1Char('.')) {
                parts.middle = given.mid(blank + 1);
                parts.first = given.left(blank);
            } else {
                parts.first = given;
            }
            parts.first = StringExt::CutUtf8Bytes(parts.first, kNameFirstBytes);
            parts.middle = StringExt::CutUtf8Bytes(parts.middle, kNameMiddleBytes);
            parts.last = StringExt::CutUtf8Bytes(parts.last, kNameLastBytes);
            return parts;
        }
    }
    const QStringList words = cutWords(text);
    // The index of the last word, one less than their number: 0 for a single word and -1 for none.
    // Both cases put the whole text into the last name.
    const int n = int(words.size()) - 1;
    if (n <= 0) {
        parts.last = trimmedBlanks(text);
    } else if (n == 1) {
        parts.first = words[0];
        parts.last = words[1];
    } else {
        // k is the number of words at the end that form the last name. A title after the comma
        // needs two: "John Smith, Jr." gives first John and last "Smith, Jr.".
        int k = titleAfterComma ? 2 : 1;
        // An abbreviated first word takes the next word with it: "J. Paul Smith" gives first "J.
        // Paul" and last Smith, and "J. Paul Q Smith" also gets middle Q.
        if (words[0].contains(QLatin1Char('.'))) {
            parts.first = words[0] + QLatin1Char(' ') + words[1];
            if (n > k + 1) {
                parts.middle = words[2];
                k = n - 2;
            }
        } else {
            parts.first = words[0];
            if (n > k) {
                parts.middle = words[1];
                // Everything after the middle word becomes the last name: "Mary Ann van Dyke" has
                // n = 3, so k = 2 and the last name is "van Dyke".
                k = n - 1;
            }
        }
        parts.last = words.mid(words.size() - k).join(QLatin1Char(' '));
    }
    parts.first = StringExt::CutUtf8Bytes(parts.first, kNameFirstBytes);
    parts.middle = StringExt::CutUtf8Bytes(parts.middle, kNameMiddleBytes);
    parts.last = StringExt::CutUtf8Bytes(parts.last, kNameLastBytes);
    return parts;
}

void NameSplit(const QString& text, QString* first, QString* middle, QString* last) {
    NameParts parts = NameSplit(text);
    if (first) {
        *first = parts.first;
    }
    if (middle) {
        *middle = parts.middle;
    }
    if (last) {
        *last = parts.last;
    }
}

// Leaves out a first or middle name whole when it would not fit, rather than cutting it short. The
// last name is kept in preference to both.
QString NameMerge(const QString& first, const QString& middle, const QString& last, bool lastFirst) {
    const int a = NameByteLength(first);
    const int b = NameByteLength(middle);
    const int c = NameByteLength(last);
    QString out;
    if (lastFirst) {
        out = last;
        if (!first.isEmpty() || !middle.isEmpty()) {
            out += QStringLiteral(", ");
        }
        // The length of out already includes the last name and the ", " after it.
        if (!first.isEmpty() && a + NameByteLength(out) <= kNameDisplayBytes) {
            out += first;
        }
        if (!middle.isEmpty() && b + NameByteLength(out) + 1 <= kNameDisplayBytes) {
            if (!first.isEmpty()) {
                out += QLatin1Char(' ');
            }
            out += middle;
        }
    } else {
        if (!first.isEmpty() && a + c < 40) {
            out += first;
            if (!last.isEmpty() || !middle.isEmpty()) {
                out += QLatin1Char(' ');
            }
        }
        // 38 leaves room for two blanks within 40 bytes. Parts of 10, 10 and 19 bytes add up to
        // 39, so the middle name is left out while the first stays, as 10 + 19 is below 40. A
        // first name that did not fit takes the middle one with it, since 40 already exceeds 38.
        if (!middle.isEmpty() && a + b + c <= 38) {
            out += middle;
            if (!last.isEmpty()) {
                out += QLatin1Char(' ');
            }
        }
        out += last;
    }
    // A last name beyond its stored width could still overflow the display name.
    return StringExt::CutUtf8Bytes(out, kNameDisplayBytes);
}

// Takes the first character of each of the first three words as typed, without changing case:
// "John Q Smith" gives "JQS" and 3. Empty or blank text gives 0.
int NameGetInitials(const QString& text, QString* out) {
    QString initials;
    int count = 0;
    qsizetype i = 0;
    if (!text.isEmpty() && !isBlank(text.at(0))) {
        const QString c = charAt(text, 0);
        initials += c;
        ++count;
        i = c.size();
    }
    for (; i < text.size() && count < 3; ++i) {
        if (isBlank(text.at(i)) && i + 1 < text.size() && !isBlank(text.at(i + 1))) {
            const QString c = charAt(text, i + 1);
            initials += c;
            ++count;
            // Moves past the first half of a surrogate pair, so the loop goes on from the last
            // unit of the character just taken.
            i += c.size() - 1;
        }
    }
    if (out) {
        *out = initials;
    }
    return count;
}

// Blank parts are skipped, so John Smith without a middle name gives "JS". The result may be
// empty.
QString NameCandidateInitials(const QString& first, const QString& middle, const QString& last) {
    QString candidate;
    for (const QString* part : {&first, &middle, &last}) {
        const QString t = trimmedBlanks(*part);
        if (!t.isEmpty()) {
            candidate += charAt(t, 0);
        }
    }
    return candidate;
}

// The set must hold upper-case entries, since candidates are raised to upper case only for the
// lookup and are returned as typed.
QString NameUniqueInitialsFor(const QString& candidate, const QSet<QString>& taken) {
    if (!taken.contains(candidate.toUpper())) {
        return candidate;
    }
    QString base = candidate;
    // Drops the middle initial before trying numbers: a taken "JQS" leads to "JS", then "JS2" up
    // to "JS8". If all of these are taken, "JS" is returned although it is in use.
    if (candidate.size() > 2) {
        base = candidate.left(1) + candidate.mid(2, 1);
    }
    if (!taken.contains(base.toUpper())) {
        return base;
    }
    for (int n = 2; n <= 8; ++n) {
        const QString next = base + QString::number(n);
        if (!taken.contains(next.toUpper())) {
            return next;
        }
    }
    return base;
}

void NameSetUniqueInitials(Name& record, QSet<QString>& taken) {
    const QString initials =
        NameUniqueInitialsFor(NameCandidateInitials(record.first, record.mi, record.last), taken);
    record.initials = initials;
    // Recorded at once, so a caller that passes the same set for several records has each choice
    // counted against the next.
    taken.insert(initials.toUpper());
}

void NameAdaptName(Name& record) {
    const NameParts parts = NameSplit(record.name);
    record.first = parts.first;
    record.mi = parts.middle;
    record.last = parts.last;
}

QSet<QString> NameTakenEmployeeInitials(EdListConnection* connection) {
    QSet<QString> taken;
    if (!connection) {
        // Without a connection, the current store's utility connection is used. If there is none
        // either, the names list below answers.
        EdListDocumentStore* current = EdListCurrentStore();
        connection = current ? &current->utilityConnection() : nullptr;
    }
    if (auto* company = dynamic_cast<EdListCompanyConnection*>(connection)) {
        store::Context* ctx = company->access().managedObjectContext();
        if (!ctx) {
            return taken;
        }
        // Only undeleted employees count, so the initials of a deleted employee, or of a customer
        // or vendor, can be used again.
        const store::FetchRequest request(
            cNamesTableID, store::Predicate::format(QStringLiteral("tfdeleted == NO && type == %d"),
                                                    {qint64(kEmployeeType)}));
        store::Error error;
        for (const store::ObjectPtr& o : ctx->fetch(request, &error)) {
            const QString initials = o->value(u"initials").toString();
            if (!initials.isEmpty()) {
                taken.insert(initials.toUpper());
            }
        }
        return taken;
    }
    // Without a company file the list's own entries stand for the stored ones.
    if (EdListType* names = EdListTypeToList(kNamesListID)) {
        // The wider counter can go past 32767, so the loop ends even if the highest record number
        // is the largest int16_t.
        for (int32_t r = 1; r <= names->HighestUsedRecNum(); ++r) {
            const auto* n = dynamic_cast<const Name*>(names->PeekElement(int16_t(r)));
            if (n && !n->deleted && n->type == kEmployeeType && !n->initials.isEmpty()) {
                taken.insert(n->initials.toUpper());
            }
        }
    }
    return taken;
}

void ListSplitNameGetInitials(EdListConnection* connection, NEdit& edit) {
    const QString candidate = NameCandidateInitials(edit.record.first, edit.record.mi, edit.record.last);
    edit.record.initials = NameUniqueInitialsFor(candidate, NameTakenEmployeeInitials(connection));
}

// Follows the preference for sorting employees by last name, which decides the order of the parts.
// Having no names list counts as success, as there is nothing to rewrite; having no connection is
// a failure.
bool EmpNameRemerge(EdListConnection* connection) {
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListType* employees = EdListTypeToList(kEmployeesListID);
    if (!names) {
        return true;
    }
    if (!connection) {
        EdListDocumentStore* current = EdListCurrentStore();
        connection = current ? &current->utilityConnection() : nullptr;
    }
    if (!connection) {
        return false;
    }
    const Prefs* prefs = PrefGetPref();
    const bool lastFirst = prefs && prefs->sortEmpByLastName();
    DoWorking(EdListGetTot(names, 3, kEdListTotAll), 1,
              AppServices::localizedString(QStringLiteral("WS_RESORT")));
    connection->beginTransaction();
    // Sorting stays off in both lists while names change one by one, and it must be turned on
    // again on success and failure alike.
    EdListDisableSort(names);
    if (employees) {
        EdListDisableSort(employees);
    }
    bool ok = true;
    // The first failed write stops the loop, and its result is handed to endTransaction.
    for (int32_t r = 1; ok && r <= names->HighestUsedRecNum(); ++r) {
        const auto* element = dynamic_cast<const Name*>(names->GetElement(int16_t(r), connection));
        if (!element || element->deleted || element->type != kEmployeeType) {
            continue;
        }
        Name copy = *element;
        copy.name = NameMerge(copy.first, copy.mi, copy.last, lastFirst);
        ok = EdListWriteElement(connection, names, 3, r, copy) > 0;
        Percent(1);
    }
    // endTransaction stands first in the condition so that it is called even after a failed write;
    // the other way round, && would skip it and leave the transaction open.
    ok = connection->endTransaction(ok) && ok;
    EdListEnableSort(names);
    if (employees) {
        EdListEnableSort(employees);
    }
    EndWorking();
    return ok;
}
