/*
 * Turns the parsed records of an import file into list entries, transactions, payroll account
 * settings and budgets, one record per call. ImportStorage::store picks a handler by line type;
 * the handlers shown here read values by field number, shape and cut the texts, find or add the
 * entries the record refers to, then write the result. Groups and transactions span several lines,
 * so group_ and edit_ carry them from the opening line to the closing one, and records must arrive
 * in file order. Entries added during the run are remembered in made_, so later references find
 * them by the file's own spelling. Problems are reported through the LxfError handed down to each
 * step that can raise one.
 */
#include "exchange/ImportStorage.h"

#include "core/base/DateType.h"
#include "core/base/StringExt.h"
#include "exchange/ImportTables.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListQualified.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NEdit.h"
#include "lists/kinds/NameParse.h"
#include "objects/AddressParser.h"
#include "payroll/items/EmpData.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/ListTextLimits.h"
#include "records/SettingsRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/axes/Budgets.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "users/UsersMgr.h"

#include <QStringList>
#include <QTimeZone>
#include <optional>

#include <limits>

namespace exchange {

// ---- Fields

const LxfField* FindField(const LxfRecord& record, uint16_t field, uint16_t type, size_t from, size_t* at) {
    for (size_t i = from; i < record.fields.size(); ++i) {
        const LxfField& f = record.fields[i];
        if (f.field == field) {
            // The position is reported even if the type test below then fails. When no field has
            // this number, the caller's variable is left untouched.
            if (at)
                *at = i;
            // Only the first field with this number counts. If it has another type the answer is
            // null, even when a later field with the same number would fit. A type of 0 accepts
            // whatever is there.
            return type == 0 || f.type == type ? &f : nullptr;
        }
    }
    return nullptr;
}

namespace {

// The characters a group item's name and a memo keep from the file.
constexpr int kGroupNameChars = 20;
constexpr int kMemoChars = 101;

// Width per part and number of parts; 0 parts: unchanged; -1: colons become semicolons.
struct Shape {
    // Measured in UTF-8 bytes for each part, not in characters.
    int width = 0;
    int parts = 0;
};

// One field can need different shaping on different lines: field 9 on line type 15 is a path of up
// to five parts of 31 bytes, while on line type 14 it is a single flat name whose colons must not
// be read as levels. The item type matters for field 177 alone.
Shape shapeOf(uint16_t field, uint16_t lineType, int itemType) {
    switch (field) {
    case 9:
        switch (lineType) {
        case 5:
        case 7:
        case 10:
        case 12:
        case 15:
            return {31, 5};
        case 9:
        case 21:
        case 22:
            return {41, 5};
        case 11:
        case 13:
        case 14:
        case 17:
        case 20:
            return {0, -1};
        default:
            return {};
        }
    case 13:
        // A to-do's text is its note, not a name: it keeps its colons and its length.
        return lineType == 65 ? Shape{} : Shape{29, 5};
    case 23:
    case 28:
    case 75:
    case 81:
        return {31, 5};
    case 45:
    case 48:
    case 49:
    case 62:
        return {0, -1};
    case 51:
    case 60:
        return {41, 1};
    case 174:
        return {41, 5};
    case 175:
        return {256, 5};
    case 177:
        // Item types 6 and 13 keep 65 bytes per part. The others allow 4095, but the item code
        // below asks for a size of 200, so there the text ends at 199 bytes.
        return {itemType == 6 || itemType == 13 ? 65 : 4095, 5};
    default:
        return {};
    }
}

} // namespace

QString ShapeText(const QString& text, uint16_t field, uint16_t lineType, int itemType) {
    const Shape s = shapeOf(field, lineType, itemType);
    if (s.parts == 0)
        return text;
    if (s.parts < 0) {
        QString t = text;
        t.replace(QLatin1Char(':'), QLatin1Char(';'));
        return t;
    }
    // Empty parts are dropped before the levels are counted, so "A::B:" becomes "A:B". Parts
    // beyond the limit are lost from the right: field 51 allows one part, so "A:B" gives "A".
    QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& p : parts) {
        if (kept.size() == s.parts)
            break;
        kept << StringExt::CutUtf8Bytes(p, s.width);
    }
    // Five parts of 41 bytes and four colons make 209 bytes, so this limit can only be reached by
    // the wider fields 175 and 177.
    return StringExt::CutUtf8Bytes(kept.join(QLatin1Char(':')), 300);
}

QString GetText(const LxfRecord& record, uint16_t field, int size, int itemType) {
    const LxfField* f = FindField(record, field, kValueText);
    if (!f)
        return {};
    // The size counts a terminating byte, as for a character buffer: a size of 50 keeps at most 49
    // bytes. The shaping comes first, so the limit applies to the text after empty parts and extra
    // levels are gone.
    return StringExt::CutUtf8Bytes(ShapeText(f->text, field, record.lineType, itemType), size - 1);
}

// A missing amount reads as zero, so the result can't tell "not given" from "zero". Code that
// needs the difference calls FindField itself, as the credit limit and the reorder point do.
BalType GetAmount(const LxfRecord& record, uint16_t field) {
    const LxfField* f = FindField(record, field, kValueMoney);
    return f ? f->amount : BalType(DollarType());
}

BalType GetQuantity(const LxfRecord& record, uint16_t field) {
    const LxfField* f = FindField(record, field, kValueQuantity);
    return f ? f->amount : BalType(QuantityType());
}

// The fallback is used both when the field is missing and when its first occurrence has another
// type. Callers pass the value that means "ordinary" for that field, which is not always 0.
int64_t GetNumber(const LxfRecord& record, uint16_t field, uint16_t type, int64_t otherwise) {
    const LxfField* f = FindField(record, field, type);
    return f ? f->integer : otherwise;
}

// The pointer leads into the record and is valid only as long as the record is. Null means the
// field is absent; a field that is present but empty gives a date whose null flag is set, and some
// callers treat the two differently.
const LxfDate* GetDate(const LxfRecord& record, uint16_t field) {
    const LxfField* f = FindField(record, field, kValueDate);
    return f ? &f->date : nullptr;
}

DateType LxfDay(const LxfDate* d) {
    if (!d || d->null)
        return NullDate();
    return DateType(d->day, d->month, d->year);
}

// ---- Storing

ImportStorage::ImportStorage(EdListConnection* connection, const KeywordTables& tables)
    : connection_(connection), tables_(tables) {}

ImportStorage::~ImportStorage() = default;

int16_t ImportStorage::Existing(EdListType* list, int16_t view, const QString& fullName) {
    if (!list || fullName.isEmpty())
        return 0;
    const int16_t rec = EdListFullPath2ItemID(list, fullName, view);
    if (rec <= 0)
        return 0;
    // The names list's views 1 to 4 hold one kind of name each.
    if (list == EdListTypeToList(kNamesListID) && view >= 1 && view <= 4)
        return static_cast<const Name*>(list->GetElement(rec))->type == view - 1 ? rec : int16_t(0);
    return rec;
}

namespace {

// List and view are part of the key, so the same text in two lists, or as two kinds of name, gives
// separate entries: view 2 of one list ends in "/2/Acme", view 1 in "/1/Acme".
QString madeKey(const EdListType* list, int16_t view, const QString& fullName) {
    return QString::number(EdListListGetIDFromList(list)) + QLatin1Char('/') + QString::number(view) +
           QLatin1Char('/') + fullName;
}

} // namespace

int16_t ImportStorage::existing(EdListType* list, int16_t view, const QString& fullName) const {
    if (!list || fullName.isEmpty())
        return 0;
    // This run's own entries are asked first. Callers cut names before saving them, so a stored
    // name can be shorter than the file's spelling, and a search of the list by that spelling
    // could miss the entry and lead to a second one.
    if (const int16_t made = made_.value(madeKey(list, view, fullName), 0))
        return made;
    return Existing(list, view, fullName);
}

int16_t ImportStorage::writeNew(EdListType* list, int16_t view, EdListItemHdrType& record,
                                const QString& fullName, LxfError& e) {
    // Saves under the full path and answers the new record number, or 0 with error 3 raised.
    // Callers treat 0 as "no reference", so a failed addition leaves the field that would point to
    // it at 0.
    const int16_t rec = EdListSaveQualifiedName(connection_, list, view, record, fullName);
    if (rec <= 0) {
        e.raise(3, kSeverityFatal, false);
        return 0;
    }
    if (!fullName.isEmpty()) {
        made_.insert(madeKey(list, view, fullName), rec);
        // The entry is also filed under view 0, so lookups that accept any kind find it too: a
        // name added through view 2 answers for views 2 and 0, but not for view 1.
        if (view != 0)
            made_.insert(madeKey(list, 0, fullName), rec);
    }
    // The list engine's import of one new entry answers the entry it asked for.
    if (const EdListImportInfo* info = CImportLXF::GetEdListInfo(); info && info->list == list)
        if (EdListView* v = list->View(info->view))
            v->lastSavedRecNum = rec;
    return rec;
}

bool ImportStorage::writeExisting(EdListType* list, int16_t view, int16_t recNum,
                                  const EdListItemHdrType& record, LxfError& e) {
    // Opens a store transaction of its own. The callers that need one for a lookup end theirs
    // before they come here.
    connection_->beginTransaction();
    const int32_t written = EdListWriteElement(connection_, list, view, recNum, record);
    // The write is kept only if it gave a positive result, and ending the transaction must succeed
    // as well. A write that went through but could not be completed is reported as failed.
    const bool ok = connection_->endTransaction(written > 0) && written > 0;
    if (!ok)
        e.raise(3, kSeverityFatal, false);
    return ok;
}

QString ImportStorage::fitText(const QString& text, int chars, const char* field) {
    const QString kept = EdListCutText(text, chars);
    noteCut(text, kept, field);
    return kept;
}

void ImportStorage::noteCut(const QString& whole, const QString& kept, const char* field) {
    // The counter goes up only for a real cut, because the length test comes first. Each cut is
    // counted, but only the first one leaves its line and field. Lengths are compared, not
    // contents, so colons turned into semicolons don't count.
    if (kept.size() < whole.size() && cuts_.count++ == 0) {
        cuts_.firstLine = line_;
        cuts_.field = QString::fromLatin1(field);
    }
}

QString ImportStorage::entryName(const LxfRecord& r, int size, int chars) {
    constexpr uint16_t kNameField = 9;
    // The size limits bytes, the chars argument then limits characters; 0 for chars means no
    // second limit. Both kinds of shortening are noted by the comparison at the end.
    QString kept = GetText(r, kNameField, size);
    if (chars > 0)
        kept = EdListCutText(kept, chars);
    const LxfField* f = FindField(r, kNameField, kValueText);
    if (!f)
        return kept;
    // What the shaping gives without its widths: a part cut short is a cut; the levels past the deepest
    // a list holds are not kept as names at all.
    QString whole = f->text;
    // The comparison text gets the same changes that aren't cuts. On line type 5, "A::B" is
    // compared as "A:B", and a sixth level is removed from both sides, so neither is counted; a
    // 35-byte part shortened to 31 is.
    if (const Shape shape = shapeOf(kNameField, r.lineType, 0); shape.parts < 0)
        whole.replace(QLatin1Char(':'), QLatin1Char(';'));
    else if (shape.parts > 0)
        whole = whole.split(QLatin1Char(':'), Qt::SkipEmptyParts).mid(0, shape.parts).join(QLatin1Char(':'));
    noteCut(whole, kept, "name");
    return kept;
}

void ImportStorage::store(const LxfRecord& r, LxfError& e) {
    // Must be set before a handler runs, since noteCut takes the line number from here.
    line_ = e.lineNumber;
    switch (r.lineType) {
    case 5:
        storeAccount(r, e);
        break;
    case 6:
        storeBudget(r, e);
        break;
    case 9:
        // The number passed is the view of the names list, 1 to 4, which is one more than the type
        // kept in the name itself.
        storeName(r, 1, e);
        break;
    case 11:
        storeName(r, 2, e);
        break;
    case 13:
        storeName(r, 3, e);
        break;
    case 14:
        storeName(r, 4, e);
        break;
    case 15:
        storeItem(r, e);
        break;
    case 16:
        // The closing line decides the kind of group that gets written: line type 16 makes an item
        // group, 29 a sales tax group. Without an open group the line does nothing.
        if (group_.open)
            closeGroup(kItemGroup, e);
        break;
    case 29:
        if (group_.open)
            closeGroup(kItemSalesTaxGroup, e);
        break;
    case 17:
        storeTerms(r, e);
        break;
    case 7:
    case 10:
    case 12:
    case 18:
    case 19:
    case 20:
        storeSimple(r, e);
        break;
    case 21:
        openTransaction(r, e);
        break;
    case 22:
        addSplit(r, e);
        break;
    case 23:
        recordTransaction(r, e);
        break;
    case 54:
        storePayrollAccount(r, e);
        break;
    case 59:
        storePayItem(r, e);
        break;
    case 60:
        openEmpPay(r, e);
        break;
    case 61:
    case 62:
    case 63:
        addEmpPayLine(r);
        break;
    case 64:
        closeEmpPay(e);
        break;
    case 65:
        storeToDo(r, e);
        break;
    case 66:
        storeVehicle(r, e);
        break;
    // Other line types are passed over without an error, so they don't stop the import.
    default:
        break;
    }
}

// ---- Accounts

void ImportStorage::storeAccount(const LxfRecord& r, LxfError& e) {
    const QString fullName = entryName(r, 300);
    if (fullName.isEmpty())
        return;
    const int marker = int(GetNumber(r, 92, kValueExtra, 1));
    const int imat = int(GetNumber(r, 12, kValueAccountType, 1));
    // Special accounts are matched by their marker and not by name, so this test has to come
    // before the name lookup. Otherwise a special account under a different name in the file would
    // be added as an ordinary one.
    if (SpecialAccountKindOfMarker(marker) >= 0) {
        addSpecialAccount(r, marker, e);
        return;
    }
    const QString desc = fitText(GetText(r, 13, 40).trimmed(), kAccntDescChars, "description");
    const QString number = fitText(GetText(r, 14, 40).trimmed(), kAccntNumberChars, "account number");
    const int16_t taxLine = int16_t(GetNumber(r, 108, kValueShort, 0));
    AccntsEdList* list = gpAccntList();
    const int16_t found = existing(list, 0, fullName);
    if (found > 0) {
        // Starts from a copy of the stored account, so whatever the file doesn't carry is kept.
        // The description and tax line are replaced even if the file has none; an empty account
        // number leaves the old one in place.
        Accnt a = *static_cast<Accnt*>(list->GetElement(found, connection_));
        a.desc = desc;
        if (!number.isEmpty())
            a.number = number;
        a.taxLineID = taxLine;
        // The type of an existing account is not changed. If the file's type differs, the other
        // values are still written first and the difference is reported afterwards with both type
        // names.
        const int16_t fileKind = AccountKindOfImat(imat);
        const int16_t oldKind = a.type;
        writeExisting(list, 0, found, a, e);
        if (oldKind != fileKind)
            e.raise(19, kSeverityFatal, false, StringExt::CutUtf8Bytes(a.name, 31), AccountKindName(fileKind),
                    AccountKindName(oldKind));
        return;
    }
    Accnt a;
    a.type = AccountKindOfImat(imat);
    // Only the last part of the path goes into the record: for "A:B:C" the name is "C". The full
    // path goes to writeNew separately.
    a.name = EdListCutText(EdListGetUnqualifiedName(fullName), kAccntNameChars);
    a.desc = desc;
    a.number = number;
    a.taxLineID = taxLine;
    if (writeNew(list, 0, a, fullName, e) > 0 && number.isEmpty())
        addedUnnumbered_ = true;
}

int16_t ImportStorage::addSpecialAccount(const LxfRecord& r, int marker, LxfError& e) {
    const int kind = SpecialAccountKindOfMarker(marker);
    // storeAccount sends markers of kind 0 here too. They have no account to update, so nothing is
    // written and no error is raised.
    if (kind <= 0)
        return 0;
    store::TFCoreDataAccess* access = EdListStoreAccess(connection_);
    if (!access)
        return 0;
    connection_->beginTransaction();
    const int32_t rec = FindSpecialAccnt(*access, uint8_t(kind), true);
    // endTransaction stands first in the test so that the transaction is ended on the failing path
    // as well; a lookup that found nothing ends it without keeping anything.
    const bool found = connection_->endTransaction(rec > 0) && rec > 0;
    if (!found) {
        e.raise(3, kSeverityFatal, false);
        return 0;
    }
    AccntsEdList* list = gpAccntList();
    // Read only after the transaction has ended, because ending it drops the elements the
    // connection had cached. The value is copied, so the cached element itself isn't edited.
    Accnt a = *static_cast<Accnt*>(list->GetElement(int16_t(rec), connection_));
    // The special account takes over the file's name while its type stays as stored. Unlike an
    // ordinary existing account, an empty number here clears the old one.
    a.name = EdListCutText(EdListGetUnqualifiedName(GetText(r, 9, 300)), kAccntNameChars);
    a.desc = fitText(GetText(r, 13, 40).trimmed(), kAccntDescChars, "description");
    a.number = fitText(GetText(r, 14, 40).trimmed(), kAccntNumberChars, "account number");
    a.taxLineID = int16_t(GetNumber(r, 108, kValueShort, 0));
    return writeExisting(list, 0, int16_t(rec), a, e) ? int16_t(rec) : int16_t(0);
}

int16_t ImportStorage::findOrAddAccount(const QString& fullName, int imat, LxfError& e) {
    if (fullName.isEmpty())
        return 0;
    AccntsEdList* list = gpAccntList();
    // An existing account is returned whatever its type. The imat value matters only for an
    // account that has to be created.
    if (const int16_t rec = existing(list, 0, fullName))
        return rec;
    Accnt a;
    a.type = AccountKindOfImat(imat);
    a.name = EdListCutText(EdListGetUnqualifiedName(fullName), kAccntNameChars);
    const int16_t rec = writeNew(list, 0, a, fullName, e);
    // An account created from a mere reference has a name and a type but no number, so it always
    // counts as unnumbered.
    if (rec > 0)
        addedUnnumbered_ = true;
    return rec;
}

// ---- Names

namespace {

Name nameFromRecord(ImportStorage& s, const LxfRecord& r, int readerKind, const QString& fullName) {
    using namespace listlimits;
    // The reader's kinds run from 1 to 4 and the stored types from 0 to 3.
    const int16_t kind = int16_t(readerKind - 1);
    Name n(kind);
    n.name = EdListGetUnqualifiedName(fullName);
    n.first = s.fitText(GetText(r, 103, 50).trimmed(), kNameFirst, "first name");
    n.mi = s.fitText(GetText(r, 104, 50).trimmed(), kNameMiddle, "middle initial");
    n.last = s.fitText(GetText(r, 105, 50).trimmed(), kNameLast, "last name");
    // The address lines sit in different fields by kind: vendors and employees use 40 to 44, the
    // others 63 to 67. Customers also have ship-to lines in 68 to 72.
    const uint16_t addrBase = kind == kNameVendor || kind == kNameEmployee ? 40 : 63;
    for (int i = 0; i < 5; ++i) {
        n.addr[i] = s.fitText(GetText(r, uint16_t(addrBase + i), 50).trimmed(), kNameAddressLine, "address");
        if (kind == kNameCustomer)
            n.shipTo[i] =
                s.fitText(GetText(r, uint16_t(68 + i), 50).trimmed(), kNameAddressLine, "ship-to address");
    }
    n.tel1 = s.fitText(GetText(r, 76, 30).trimmed(), kNamePhone, "phone number");
    n.tel2 = s.fitText(GetText(r, 77, 30).trimmed(), kNamePhone, "phone number");
    n.faxNum = s.fitText(GetText(r, 78, 30).trimmed(), kNamePhone, "fax number");
    n.contact1 = s.fitText(GetText(r, 73, 30).trimmed(), kNameContact, "contact");
    n.contact2 = s.fitText(GetText(r, 74, 30).trimmed(), kNameContact, "contact");
    n.initials = s.fitText(GetText(r, 82, 4).trimmed(), kNameInitials, "initials");
    n.taxID = s.fitText(GetText(r, kind == kNameEmployee ? 83 : 79, 20).trimmed(), kNameTaxID, "tax ID");
    n.resaleNum = s.fitText(GetText(r, 80, 20).trimmed(), kNameResaleNumber, "resale number");
    n.nameOnCheck = s.fitText(GetText(r, 93, 50).trimmed(), 41, "name on checks");
    n.noteOrAccNum = s.fitText(GetText(r, 21, 200).trimmed(), 99, "account number");
    n.email = s.fitText(GetText(r, 167, 200).trimmed(), 200, "e-mail address");
    n.salutation = s.fitText(GetText(r, 110, 20).trimmed(), 15, "salutation");
    n.companyName = s.fitText(GetText(r, 111, 50).trimmed(), 59, "company name");
    // Each kind has its own block of 15 custom fields: customers 112 to 126, vendors 127 to 141,
    // employees 142 to 156. Names of the remaining kind have none, which is why the loop is
    // skipped for them.
    const uint16_t customBase = kind == kNameCustomer ? 112 : kind == kNameVendor ? 127 : 142;
    if (kind != kNameOther)
        for (int i = 0; i < 15; ++i)
            n.customField[i] = s.fitText(GetText(r, uint16_t(customBase + i), 40), 30, "custom field");
    // Set only when the file gives an amount, so a name without a limit stays different from one
    // whose limit is zero.
    if (const LxfField* f = FindField(r, 15, kValueMoney))
        n.creditLimit = RecordAmounts::make(f->amount);
    n.taxable = GetNumber(r, 16, kValueFlag, 0) != 0;
    n.is1099Vendor = kind == kNameVendor && GetNumber(r, 162, kValueFlag, 0) != 0;
    if (kind == kNameEmployee)
        n.isHidden = GetNumber(r, 166, kValueFlag, 0) != 0;
    n.note = s.fitText(GetText(r, 22, 4095), kNameNote, "note");
    if (kind == kNameCustomer) {
        n.jobDescription = s.fitText(GetText(r, 168, 200).trimmed(), 200, "job description");
        n.jobStatus = int16_t(GetNumber(r, 170, kValueShort, 0));
        n.jobStart = LxfDay(GetDate(r, 171));
        n.jobProjectedEnd = LxfDay(GetDate(r, 172));
        n.jobEnd = LxfDay(GetDate(r, 173));
    }
    // The address blocks give the street, city, state, postal code and country fields too; the file's
    // note stays the note.
    const QString note = n.note;
    objects::NameParser::ParseANameEntry(n);
    n.note = note;
    return n;
}

} // namespace

void ImportStorage::storeName(const LxfRecord& r, int readerKind, LxfError& e) {
    // Vendors' and employees' names have no parts: the whole is the name the list keeps.
    QString fullName = entryName(r, 300, readerKind == 1 ? 0 : listlimits::kName);
    if (fullName.isEmpty())
        return;
    EdListType* list = EdListTypeToList(kNamesListID);
    Name n = nameFromRecord(*this, r, readerKind, fullName);
    // The lists a name refers to.
    n.terms = findOrAddTerms(GetText(r, 45, 31), e);
    if (readerKind == 1) {
        n.rep = findOrAddName(GetText(r, 51, 300), 3, e);
        n.taxItem = findOrAddItem(GetText(r, 57, 300), 13, e);
        n.type = kNameCustomer;
        n.nameType = findOrAddType(kCustomerTypesListID, GetText(r, 75, 300), e);
        n.jobType = findOrAddType(kJobTypesListID, GetText(r, 169, 300), e);
    } else if (readerKind == 2) {
        n.nameType = findOrAddType(kVendorTypesListID, GetText(r, 81, 300), e);
    }
    // Has to come before the sorting step below, which is skipped for employees without a last
    // name. With the parts filled in from the full name, that step can build its "last name first"
    // form.
    if (readerKind == 3 && n.last.isEmpty())
        NameSplit(fullName, &n.first, &n.mi, &n.last);
    // Employees listed by last name are stored under "Last, First M.".
    if (const Prefs* prefs = PrefGetPref();
        readerKind == 3 && prefs && prefs->sortEmpByLastName() && !n.last.isEmpty()) {
        // Replacing fullName, and not just the name in the record, makes the duplicate lookup and
        // the write below use the same form as the list.
        fullName = NameMerge(n.first, n.mi, n.last, true);
        n.name = EdListCutText(fullName, 40);
    }
    const int16_t sameKind = existing(list, int16_t(readerKind), fullName);
    if (sameKind > 0) {
        // A stored name of the same kind is replaced only while the error code is 1. With any
        // other code the line leaves the entry as it is.
        if (e.code != 1)
            return;
        const Name* stored = static_cast<const Name*>(list->GetElement(sameKind, connection_));
        // The whole record is about to be overwritten, so the values the file doesn't supply are
        // carried over first: the place in the tree, the balance and the deletion count. The
        // hidden flag is read from the file for employees only, and an empty note keeps the stored
        // one.
        n.parent = stored->parent;
        n.subLevel = stored->subLevel;
        n.endingBal = stored->endingBal;
        n.delCount = stored->delCount;
        n.isHidden = readerKind == 3 ? n.isHidden : stored->isHidden;
        if (n.note.isEmpty())
            n.note = stored->note;
        // Initials must be unique among employees. If the changed initials already belong to an
        // entry there, the stored ones stay and the rest of the update goes ahead; a new employee
        // in the same situation is refused below with error 20.
        if (readerKind == 3 && n.initials != stored->initials &&
            EdListFindDuplicate(EdListTypeToList(kEmployeesListID), 0, n.initials, 0, -1) > 0)
            n.initials = stored->initials;
        writeExisting(list, int16_t(readerKind), sameKind, n, e);
        return;
    }
    // A name of another kind with that name keeps it: nothing is added.
    if (existing(list, 0, fullName) > 0)
        return;
    if (readerKind == 3 && !n.initials.isEmpty() &&
        EdListFindDuplicate(EdListTypeToList(kEmployeesListID), 0, n.initials, 0, -1) > 0) {
        e.raise(20, kSeverityFatal, true, n.initials);
        return;
    }
    // Vendors and employees have no sub-levels.
    if (readerKind == 2 || readerKind == 3)
        fullName.replace(QLatin1Char(':'), QLatin1Char(';'));
    const int16_t rec = writeNew(list, int16_t(readerKind), n, fullName, e);
    if (readerKind == 3 && rec > 0) {
        // A new employee's payroll data is the company's template.
        TFPEmpType payroll;
        TFPFillFromEmpTemplate(payroll);
        writeEmpPayroll(rec, payroll, e);
    }
}

int16_t ImportStorage::findOrAddName(const QString& fullName, int readerKind, LxfError& e) {
    if (fullName.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(kNamesListID);
    // The wanted kind is tried first, then any kind. If a vendor is wanted and only a customer has
    // that name, the customer's record is used, so the names list doesn't get the same name twice.
    if (const int16_t rec = existing(list, int16_t(readerKind), fullName))
        return rec;
    if (const int16_t rec = existing(list, 0, fullName))
        return rec;
    Name n(int16_t(readerKind - 1));
    n.name = EdListCutText(EdListGetUnqualifiedName(fullName), 40);
    QString path = fullName;
    if (readerKind == 2 || readerKind == 3)
        path.replace(QLatin1Char(':'), QLatin1Char(';'));
    return writeNew(list, int16_t(readerKind), n, path, e);
}

// ---- Items

namespace {

// The item type of the company's special charge item, and its special code.
constexpr int kImitSpecialCharge = 8;
constexpr int16_t kSpecialChargeItem = 2;

void fillItem(ImportStorage& s, Item& i, const LxfRecord& r, int imit, LxfError& e) {
    // An item type with no matching kind gives a negative value; the item then keeps the type it
    // already had.
    if (const int kind = ItemKindOfImit(imit); kind >= 0)
        i.type = int16_t(kind);
    i.desc = GetText(r, 177, 200, imit);
    i.purchaseDesc = GetText(r, 99, 200);
    // The number after the text is the account type to use if the account must be created; an
    // account that exists is taken as it is. A missing field gives an empty name and so clears the
    // reference.
    i.postAccnt = s.findOrAddAccount(GetText(r, 23, 300), 14, e);
    i.invAccnt = s.findOrAddAccount(GetText(r, 97, 300), 5, e);
    i.cogsAccnt = s.findOrAddAccount(GetText(r, 98, 300), 15, e);
    i.paymentMethod = s.findOrAddPayMethod(GetText(r, 62, 40), e);
    i.taxAgency = s.findOrAddName(GetText(r, 60, 300), 2, e);
    i.prefVendor = s.findOrAddName(GetText(r, 101, 300), 2, e);
    i.taxDistrict = s.fitText(GetText(r, 61, 40).trimmed(), listlimits::kItemTaxDistrict, "tax district");
    // Prices and flags missing from the line are written as zero or off, also over an existing
    // item's values. The reorder point is different: without its field the stored value remains.
    i.salesPrice = RecordAmounts::make(GetAmount(r, 59));
    i.unitCost = RecordAmounts::make(GetAmount(r, 100));
    i.taxable = GetNumber(r, 16, kValueFlag, 0) != 0;
    i.printSubs = GetNumber(r, 39, kValueFlag, 0) != 0;
    i.isPassedThru = GetNumber(r, 164, kValueFlag, 0) != 0;
    // The reorder point's field is typed as an amount; it holds a quantity.
    if (const LxfField* f = FindField(r, 102, kValueMoney))
        i.reorderPoint = ConvertAmount(f->raw, true);
    i.depositType = int16_t(GetNumber(r, 163, kValueShort, 0));
    for (int k = 0; k < 5; ++k)
        i.custFieldData[k] = s.fitText(GetText(r, uint16_t(157 + k), 40).trimmed(), 31, "custom field");
}

} // namespace

void ImportStorage::storeItem(const LxfRecord& r, LxfError& e) {
    const int imit = int(GetNumber(r, 58, kValueItemType, 1));
    // Item types 6 and 10 are groups. They don't get written on their own line; their members come
    // on the lines that follow.
    const bool isGroup = imit == 6 || imit == 10;
    const QString fullName = entryName(r, 300, isGroup ? kGroupNameChars : 0);
    if (fullName.isEmpty())
        return;
    ItemsEdList* list = gpItemList();
    const int16_t found = existing(list, 0, fullName);
    if (isGroup) {
        if (group_.open)
            closeGroup(imit == 6 ? kItemSalesTaxGroup : kItemGroup, e);
        // Collects everything the group's own line gives. Nothing reaches the list until
        // closeGroup runs, since the members and quantities are not known yet. A recNum above 0
        // makes that step update the stored group instead of adding one.
        group_ = Group();
        group_.open = true;
        group_.isNew = found == 0;
        group_.recNum = found;
        group_.itemType = imit;
        group_.name = fullName;
        group_.desc = GetText(r, 177, 200, imit);
        group_.printSubs = GetNumber(r, 39, kValueFlag, 0) != 0;
        for (int k = 0; k < 5; ++k)
            group_.custom[k] = fitText(GetText(r, uint16_t(157 + k), 40).trimmed(), 31, "custom field");
        return;
    }
    // While a group is open, a line naming an existing item only makes it a member: its stored
    // values are not overwritten. A new item is added to the list first and then joins the group
    // under its new record number.
    int16_t rec = found;
    if (imit == kImitSpecialCharge) {
        // The company's one special charge item takes the line, whatever its name.
        rec = addSpecialItem(r, imit, e);
    } else if (found > 0 && !group_.open) {
        Item i = *static_cast<Item*>(list->GetElement(found, connection_));
        fillItem(*this, i, r, imit, e);
        writeExisting(list, 0, found, i, e);
    } else if (found == 0) {
        Item i;
        i.name = EdListCutText(EdListGetUnqualifiedName(fullName), kItemNameChars);
        fillItem(*this, i, r, imit, e);
        rec = writeNew(list, 0, i, fullName, e);
    }
    // A group collects at most 30 members. A 31st line is still handled as an item above but
    // doesn't join. Record number and quantity share one index, so both must be set before the
    // count goes up.
    if (group_.open && group_.members < 30) {
        group_.memberRecs[size_t(group_.members)] = rec;
        group_.quantities[size_t(group_.members)] = GetQuantity(r, 56);
        ++group_.members;
    }
}

int16_t ImportStorage::addSpecialItem(const LxfRecord& r, int imit, LxfError& e) {
    ItemsEdList* list = gpItemList();
    store::TFCoreDataAccess* access = EdListStoreAccess(connection_);
    connection_->beginTransaction();
    const int32_t found = access ? FindSpecialItem(*access, kSpecialChargeItem) : 0;
    // A copy: the connection drops the elements it cached when the store transaction ends.
    std::optional<Item> stored;
    if (found > 0)
        if (const auto* element = static_cast<const Item*>(list->GetElement(int16_t(found), connection_)))
            stored = *element;
    // endTransaction is called before stored is tested, so the transaction is ended whether or not
    // the item was found, and what it did is kept only when there is a copy to work with.
    if (!connection_->endTransaction(stored.has_value()) || !stored) {
        e.raise(3, kSeverityFatal, false);
        return 0;
    }
    // The line is read into a scratch item and only chosen values are moved over. The stored type,
    // purchase description, cost, inventory accounts and preferred vendor stay as they were,
    // although fillItem reads those fields as well.
    Item read;
    fillItem(*this, read, r, imit, e);
    Item i = *stored;
    i.name = EdListCutText(EdListGetUnqualifiedName(GetText(r, 9, 300)), kItemNameChars);
    i.desc = read.desc;
    i.postAccnt = read.postAccnt;
    i.paymentMethod = read.paymentMethod;
    i.taxAgency = read.taxAgency;
    i.taxDistrict = read.taxDistrict;
    i.salesPrice = read.salesPrice;
    i.taxable = read.taxable;
    i.printSubs = read.printSubs;
    i.isPassedThru = read.isPassedThru;
    i.custFieldData = read.custFieldData;
    return writeExisting(list, 0, int16_t(found), i, e) ? int16_t(found) : int16_t(0);
}

void ImportStorage::closeGroup(int itemKind, LxfError& e) {
    ItemsEdList* list = gpItemList();
    Item g;
    // An existing group is taken as the starting point so that values the file doesn't carry
    // survive; a new one starts from an empty item.
    if (!group_.isNew && group_.recNum > 0)
        g = *static_cast<Item*>(list->GetElement(group_.recNum, connection_));
    g.name = EdListCutText(group_.name, kItemNameChars);
    g.desc = group_.desc;
    g.printSubs = group_.printSubs;
    g.custFieldData = group_.custom;
    g.type = int16_t(itemKind);
    g.isGroup = true;
    g.subCount = int16_t(std::min(group_.members, kItemMaxMembers));
    // Clears the old members first. A stored group of five that now gets three would otherwise
    // keep record numbers at positions 3 and 4.
    g.subItems.fill(0);
    for (int k = 0; k < g.subCount; ++k) {
        g.subItems[size_t(k)] = group_.memberRecs[size_t(k)];
        g.groupQty[size_t(k)] = group_.quantities[size_t(k)];
    }
    if (group_.isNew || group_.recNum <= 0)
        writeNew(list, 0, g, g.name, e);
    else
        writeExisting(list, 0, group_.recNum, g, e);
    // Marks the group as closed. Without this, the item lines that follow would still be collected
    // as its members.
    group_ = Group();
}

int16_t ImportStorage::findOrAddItem(const QString& fullName, int imit, LxfError& e) {
    if (fullName.isEmpty())
        return 0;
    ItemsEdList* list = gpItemList();
    if (const int16_t rec = existing(list, 0, fullName))
        return rec;
    // Only the name and type are known from a reference. A later item line with the same full name
    // finds this entry and fills in the rest, unless a group is open at that moment.
    Item i;
    i.name = EdListCutText(EdListGetUnqualifiedName(fullName), kItemNameChars);
    if (const int kind = ItemKindOfImit(imit); kind >= 0)
        i.type = int16_t(kind);
    return writeNew(list, 0, i, fullName, e);
}

// ---- The smaller lists

int16_t ImportStorage::findOrAddClass(const QString& fullName, LxfError& e) {
    if (fullName.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(kClassesListID);
    if (const int16_t rec = existing(list, 0, fullName))
        return rec;
    Proj p;
    p.name = EdListCutText(EdListGetUnqualifiedName(fullName), 31);
    return writeNew(list, 0, p, fullName, e);
}

int16_t ImportStorage::findOrAddType(int16_t listId, const QString& fullName, LxfError& e) {
    if (fullName.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(listId);
    if (const int16_t rec = existing(list, 0, fullName))
        return rec;
    const QString own = EdListCutText(EdListGetUnqualifiedName(fullName), 31);
    // Job types are saved in a record type of their own; the customer and vendor types share
    // NType. Saving the wrong one would put a record of another layout into the list.
    if (listId == kJobTypesListID) {
        JobTypeDisk j;
        j.name = own;
        return writeNew(list, 0, j, fullName, e);
    }
    NType t;
    t.name = own;
    return writeNew(list, 0, t, fullName, e);
}

int16_t ImportStorage::findOrAddTerms(const QString& name, LxfError& e) {
    if (name.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(kTermsListID);
    if (const int16_t rec = existing(list, 0, name))
        return rec;
    Term t;
    t.name = EdListCutText(name, 31);
    return writeNew(list, 0, t, t.name, e);
}

int16_t ImportStorage::findOrAddPayMethod(const QString& name, LxfError& e) {
    if (name.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(kPayMethodsListID);
    if (const int16_t rec = existing(list, 0, name))
        return rec;
    PayMeth m;
    m.name = EdListCutText(name.trimmed(), 31);
    return writeNew(list, 0, m, m.name, e);
}

int16_t ImportStorage::findOrAddShip(const QString& name, LxfError& e) {
    if (name.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(kShipListID);
    if (const int16_t rec = existing(list, 0, name))
        return rec;
    Ship s;
    s.name = EdListCutText(name.trimmed(), 15);
    return writeNew(list, 0, s, s.name, e);
}

int16_t ImportStorage::findOrAddMemo(const QString& name, LxfError& e) {
    if (name.isEmpty())
        return 0;
    EdListType* list = EdListTypeToList(kMemosListID);
    if (const int16_t rec = existing(list, 0, name))
        return rec;
    Memo m;
    m.name = EdListCutText(name.trimmed(), kMemoChars);
    return writeNew(list, 0, m, m.name, e);
}

void ImportStorage::storeSimple(const LxfRecord& r, LxfError& e) {
    // Line type 18 keeps at most 19 bytes, type 20 at most 149 bytes and then 101 characters, the
    // others 299 bytes. These lines only supply a name, so an entry that already exists needs no
    // update.
    const int size = r.lineType == 18 ? 20 : r.lineType == 20 ? 150 : 300;
    const QString name = entryName(r, size, r.lineType == 20 ? kMemoChars : 0);
    switch (r.lineType) {
    case 7:
        findOrAddClass(name, e);
        break;
    case 10:
        findOrAddType(kCustomerTypesListID, name, e);
        break;
    case 12:
        findOrAddType(kVendorTypesListID, name, e);
        break;
    case 18:
        findOrAddShip(name, e);
        break;
    case 19:
        findOrAddPayMethod(name, e);
        break;
    case 20:
        findOrAddMemo(name, e);
        break;
    default:
        break;
    }
}

void ImportStorage::storeTerms(const LxfRecord& r, LxfError& e) {
    const QString name = entryName(r, 31);
    if (name.isEmpty())
        return;
    EdListType* list = EdListTypeToList(kTermsListID);
    const int16_t kind = int16_t(GetNumber(r, 106, kValueShort, 0));
    const int16_t found = existing(list, 0, name);
    Term t;
    if (found > 0)
        t = *static_cast<Term*>(list->GetElement(found, connection_));
    else
        t.name = EdListCutText(name, 31);
    // A number missing from the line becomes 0, also for an entry that was already there. Only
    // values not read here are kept from the stored entry.
    t.dueDays = int16_t(GetNumber(r, 84, kValueLong, 0));
    t.discPerc = int16_t(GetNumber(r, 85, kValueLong, 0));
    t.discDays = int16_t(GetNumber(r, 86, kValueLong, 0));
    t.minDays = int16_t(GetNumber(r, 342, kValueLong, 0));
    t.termsType = kind;
    if (found > 0)
        writeExisting(list, 0, found, t, e);
    else
        writeNew(list, 0, t, t.name, e);
}

void ImportStorage::storeToDo(const LxfRecord& r, LxfError& e) {
    const QString text = GetText(r, 13, 4096);
    if (text.isEmpty())
        return;
    ToDo t;
    t.toDoText = text;
    // Midnight in UTC, so the stored moment doesn't depend on the time zone of the computer doing
    // the import. An absent or empty date leaves the reminder unset.
    if (const LxfDate* d = GetDate(r, 7); d && !d->null)
        t.remindDate = QDateTime(DateToQDate(LxfDay(d)), QTime(0, 0), QTimeZone::utc());
    t.isDone = GetNumber(r, 348, kValueFlag, 0) != 0;
    // To-dos have no name, so writeNew doesn't remember them and no duplicate is looked for here:
    // reading the same line twice asks for two entries.
    writeNew(EdListTypeToList(kToDoListID), 0, t, QString(), e);
}

void ImportStorage::storeVehicle(const LxfRecord& r, LxfError& e) {
    const QString name = EdListCutText(GetText(r, 174, 300).trimmed(), 40);
    if (name.isEmpty())
        return;
    EdListType* list = EdListTypeToList(kVehiclesListID);
    // A company without the vehicles list (not part of this program yet) has nowhere to keep them.
    if (!list || existing(list, 0, name) > 0)
        return;
    // Only vehicles that aren't in the list yet get this far. An existing one is left as stored
    // and not updated from the file.
    Vehicle v;
    v.vehicleName = name;
    v.vehicleDesc = fitText(GetText(r, 175, 300).trimmed(), 255, "description");
    v.isHidden = GetNumber(r, 176, kValueFlag, 0) != 0;
    writeNew(list, 0, v, name, e);
}

// ---- Transactions

void ImportStorage::openTransaction(const LxfRecord& r, LxfError& e) {
    // Starts afresh for each opening line. Splits are added to this object, and nothing is written
    // until the closing line reaches recordTransaction.
    edit_ = NewTEditType();
    if (!edit_ || !edit_->newT || !edit_->newT->SetTotTargets(0)) {
        // With edit_ empty, the splits that follow raise error 9 and the closing line does
        // nothing, so a half-built transaction is not recorded.
        edit_.reset();
        e.raise(2, kSeverityFatal, false);
        return;
    }
    edit_->recMode = 0;
    edit_->view = ViewOfImtt(int(GetNumber(r, 35, kValueTransType, 1)));
    TransType& t = *edit_->newT;
    const LxfDate* date = GetDate(r, 7);
    // Only a transaction's own date means today when the file gives none.
    t.date = date ? LxfDay(date) : GetSystemDate();
    // Catches a date field that is present but empty, which LxfDay turns into a null date.
    if (t.date.IsZero())
        t.date = GetSystemDate();
    Target& l0 = t.targs[0];
    l0.isSource = true;
    l0.date = t.date;
    l0.accnt = findOrAddAccount(GetText(r, 23, 300), 2, e);
    const Accnt* account =
        l0.accnt > 0 ? static_cast<Accnt*>(gpAccntList()->GetElement(l0.accnt, connection_)) : nullptr;
    const int16_t accountKind = account ? account->type : int16_t(-1);
    // The account must be resolved first, because its type decides which kind of name to look for:
    // payable accounts use kind 2, receivable accounts kind 1, and other accounts or none kind 4.
    // The kind also decides what is created if no such name exists.
    l0.name = findOrAddName(GetText(r, 9, 300),
                            accountKind == kAccntAP   ? 2
                            : accountKind == kAccntAR ? 1
                                                      : 4,
                            e);
    const int16_t view = edit_->view;
    // The source line takes a class only in these four views. Splits take theirs in every view.
    if (view == 4 || view == 5 || view == 6 || view == 8)
        l0.clas = findOrAddClass(GetText(r, 28, 300), e);
    l0.amount = GetAmount(r, 24);
    l0.document = fitText(GetText(r, 36, 20), 11, "number");
    // Derived from the text after cutting, so the numeric form and the stored text agree. The
    // limits passed are 0 and the largest 32-bit value.
    l0.documentNum = int32_t(ConvertInteger(l0.document.toLatin1(), 0, std::numeric_limits<int32_t>::max()));
    l0.memo = fitText(GetText(r, 37, 150), 99, "memo");
    // The file's codes are mapped to the stored ones: 3 becomes 1, 1 becomes 2, and anything else,
    // including the default 4 for a missing field, becomes 0. Splits use the same mapping.
    const int64_t cleared = GetNumber(r, 38, kValueCleared, 4);
    l0.cleared = uint8_t(cleared == 3 ? 1 : cleared == 1 ? 2 : 0);
    l0.toPrint = GetNumber(r, 39, kValueFlag, 0) != 0;
    if (const LxfDate* due = GetDate(r, 54))
        l0.dueDate = LxfDay(due);
    l0.payMeth = findOrAddPayMethod(GetText(r, 62, 40), e);
    l0.noPost = view == 17;
    l0.isDiscount = GetNumber(r, 92, kValueExtra, 1) == 12;
    for (int i = 0; i < 5; ++i) {
        t.addr[size_t(i)] = fitText(GetText(r, uint16_t(40 + i), 50), 41, "address");
        t.shipTo[size_t(i)] = fitText(GetText(r, uint16_t(68 + i), 50), 41, "ship-to address");
    }
    t.terms = findOrAddTerms(GetText(r, 45, 31), e);
    t.via = findOrAddShip(GetText(r, 49, 20), e);
    if (const LxfDate* ship = GetDate(r, 50))
        t.shipDate = LxfDay(ship);
    t.rep = findOrAddName(GetText(r, 51, 300), 3, e);
    t.fob = fitText(GetText(r, 46, 20), 13, "FOB");
    t.refDoc = fitText(GetText(r, 53, 20), 19, "reference number");
    t.invTitle = fitText(GetText(r, 47, 30), 19, "form title");
    t.dunningMemo = findOrAddMemo(GetText(r, 48, 150), e);
}

void ImportStorage::addSplit(const LxfRecord& r, LxfError& e) {
    if (!edit_) {
        e.raise(9, kSeverityAsk, false);
        return;
    }
    TransType& t = *edit_->newT;
    // The argument is the index of the last target, not a count: 0 made room for the source alone.
    // Passing the current count therefore adds one, so with a source and two splits the count is 3
    // and the new split gets index 3.
    if (!t.SetTotTargets(int16_t(t.NumTargs()))) {
        e.raise(2, kSeverityFatal, false);
        return;
    }
    Target& l = t.targs[size_t(t.lastTarg)];
    // A split follows the transaction's date; a date on the split's own line is not read.
    l.date = t.date;
    l.accnt = findOrAddAccount(GetText(r, 23, 300), 2, e);
    const Accnt* account =
        l.accnt > 0 ? static_cast<Accnt*>(gpAccntList()->GetElement(l.accnt, connection_)) : nullptr;
    l.name = findOrAddName(GetText(r, 9, 300), account && account->type == kAccntAR ? 1 : 2, e);
    l.clas = findOrAddClass(GetText(r, 28, 300), e);
    l.amount = GetAmount(r, 24);
    l.document = fitText(GetText(r, 36, 20), 11, "number");
    l.memo = fitText(GetText(r, 37, 150), 99, "memo");
    const int64_t cleared = GetNumber(r, 38, kValueCleared, 4);
    l.cleared = uint8_t(cleared == 3 ? 1 : cleared == 1 ? 2 : 0);
    l.noPost = edit_->view == 17;
    l.quantity = GetQuantity(r, 56);
    l.unitPrice = GetAmount(r, 59);
    const int64_t marker = GetNumber(r, 92, kValueExtra, 1);
    l.isTransTax = marker == 8;
    l.isDiscount = marker == 12;
    // Marker 11 closes a group inside the transaction. It gets a fixed record number instead of a
    // lookup, so no item is searched for or created for that line.
    l.item = marker == 11 ? kItemGroupEndRecNum : findOrAddItem(GetText(r, 57, 300), 2, e);
    // Codes 2, 3 and 4 become 1, 2 and 3. Everything else, including the default 5 for a missing
    // field, becomes 0.
    const int64_t reimb = GetNumber(r, 17, kValueReimb, 5);
    l.isReimb = int16_t(reimb == 4 ? 3 : reimb == 3 ? 2 : reimb == 2 ? 1 : 0);
    l.payMeth = findOrAddPayMethod(GetText(r, 62, 40), e);
    l.isTaxable = GetNumber(r, 16, kValueFlag, 0) != 0;
}

void ImportStorage::recordTransaction(const LxfRecord&, LxfError& e) {
    if (!edit_)
        return;
    // Taking the transaction out of edit_ first leaves it empty however this method ends. A
    // rejected transaction is released on return, and a stray split after it raises error 9
    // instead of changing it.
    std::unique_ptr<TEditType> edit = std::move(edit_);
    store::TFCoreDataAccess* access = EdListStoreAccess(connection_);
    if (!access) {
        e.raise(17, kSeverityFatal, false);
        return;
    }
    // The source at index 0 isn't counted: with targets 0 to 2 the last index is 2, which is also
    // the number of splits. It is set before the validation receives the transaction.
    edit->newT->numAccntTargs = uint16_t(edit->newT->lastTarg);
    if (!ValidateTrans(*access, *edit, false)) {
        e.raise(10, kSeverityAsk, true);
        return;
    }
    edit->nameInfo = {};
    const QDate date = DateToQDate(edit->newT->date);
    // Checked before anything is recorded, with the transaction's own day passed for both dates. A
    // refusal raises error 22 and the transaction is dropped.
    if (!PasswordTransAvailable(7, 0, date, date)) {
        e.raise(22, kSeverityAsk, true);
        return;
    }
    if (RecordTrans(*access, *edit, false) < 0)
        e.raise(17, kSeverityFatal, false);
}

// ---- Payroll account lists

void ImportStorage::storePayrollAccount(const LxfRecord& r, LxfError& e) {
    const LxfField* selector = FindField(r, 284, kValueText);
    // A line without a selector goes to list 0. Values above 2 name no list here and the line is
    // skipped before an account could be created for it.
    const uint16_t list = selector ? tables_.enumValue(EnumTable::IMPA, selector->raw) : 0;
    if (list > 2)
        return;
    const int16_t account = findOrAddAccount(GetText(r, 9, 300), 2, e);
    if (account <= 0)
        return;
    Prefs& prefs = *PrefGetPref();
    // The three lists share one array, each with its own run of slots. List 1 starts at
    // kPayrollAccntsPerKind, right after the last slot of list 0.
    const int first = list * Prefs::kPayrollAccntsPerKind;
    // Remembers the first free slot while the search goes on to the end of the run. Stopping there
    // could miss the same account in a later slot and enter it twice.
    int empty = -1;
    for (int i = first; i < first + Prefs::kPayrollAccntsPerKind; ++i) {
        if (prefs.prWage()[size_t(i)] == account)
            return; // already in the list
        if (empty < 0 && prefs.prWage()[size_t(i)] == 0)
            empty = i;
    }
    if (empty < 0)
        return; // a full list stays as it is
    prefs.setPrWage(empty, account);
    if (!PrefsWriteAll(0))
        e.raise(3, kSeverityFatal, false);
}

// ---- Budgets

void ImportStorage::storeBudget(const LxfRecord& r, LxfError& e) {
    BudAmountsType40 b;
    b.account = findOrAddAccount(GetText(r, 23, 300), 2, e);
    // A budget belongs to an account, so without one nothing is stored.
    if (b.account <= 0)
        return;
    int year = 0;
    if (const LxfField* f = FindField(r, 27, kValueDate)) {
        const QByteArray& text = f->date.text;
        // Finds the second slash, since the year is what follows it. With fewer than two slashes
        // the result is negative and the year is taken as 0.
        const qsizetype second = text.indexOf('/', text.indexOf('/') + 1);
        year = second < 0 ? 0 : int(ConvertInteger(text.mid(second + 1), 0, 100000));
        // Two-digit years get the same window as other dates.
        year = year > 1900 ? year - 1900 : year < 28 ? year + 100 : year;
    }
    b.year = int16_t(std::clamp(year, 0, 199));
    if (const QString c = GetText(r, 28, 300); !c.isEmpty())
        b.classRID = findOrAddClass(c, e);
    // Fields 29 to 32 stand for the name kinds 1 to 4. The first one present as text is used and
    // the rest are ignored, even if that text is empty.
    for (int kind = 1; kind <= 4; ++kind)
        if (FindField(r, uint16_t(28 + kind), kValueText)) {
            b.nameRID = findOrAddName(GetText(r, uint16_t(28 + kind), 300), kind, e);
            break;
        }
    size_t from = 0;
    for (int m = 0; m < 12; ++m) {
        size_t at = 0;
        const LxfField* f = FindField(r, 24, kValueMoney, from, &at);
        b.monthAmounts[m] = f ? f->amount : BalType(DollarType());
        // The months are repeated occurrences of field 24 in file order, so each search starts
        // just after the previous hit. With seven amounts, the first seven months are filled; the
        // search start then moves past the end and the other five months become zero.
        from = f ? at + 1 : r.fields.size();
    }
    store::TFCoreDataAccess* access = EdListStoreAccess(connection_);
    connection_->beginTransaction();
    // Without store access put is false, and the transaction opened above is still ended, with
    // nothing kept and error 3 raised.
    const bool put = access && PutBudget(*access, &b);
    if (!connection_->endTransaction(put) || !put)
        e.raise(3, kSeverityFatal, false);
}

} // namespace exchange
