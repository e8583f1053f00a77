#include "exchange/InterchangeWriter.h"

#include "core/AppServices.h"
#include "core/DateType.h"
#include "core/ErrorHandler.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "exchange/CImportLXF.h"
#include "exchange/ImportStorage.h"
#include "exchange/ImportTables.h"
#include "exchange/InterchangeFormat.h"
#include "lists/EdList.h"
#include "lists/EdListAccnt.h"
#include "lists/EdListCompanyStore.h"
#include "lists/EdListDocument.h"
#include "lists/EdListIndex.h"
#include "lists/EdListItems.h"
#include "lists/EdListName.h"
#include "lists/EdListStore.h"
#include "lists/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "transactions/Links.h"
#include "transactions/TransQueries.h"
#include "transactions/TransRead.h"
#include "transactions/TransType.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace exchange {

namespace {

// One value of a data line; which member counts follows the column's value type.
struct Out {
    QString text;
    BalType amount = DollarType();
    DateType date;
    bool fourDigitYear = false;
    int64_t number = 0;
};
Out T(const QString& text) {
    Out o;
    o.text = text;
    return o;
}
Out N(int64_t number) {
    Out o;
    o.number = number;
    return o;
}
Out A(const BalType& amount) {
    Out o;
    o.amount = amount;
    return o;
}
Out A(const TFBalTypeRef& amount) {
    return amount ? A(amount->bal()) : A(BalType(DollarType()));
}
Out D(DateType date, bool fourDigits = false) {
    Out o;
    o.date = date;
    o.fourDigitYear = fourDigits;
    return o;
}

class Writer {
public:
    Writer(QIODevice& file, const KeywordTables& tables) : file_(file), tables_(tables) {}

    bool definition(uint16_t lineType, const std::vector<uint16_t>& fields) {
        QByteArray line = '!' + tables_.lineKeyword(lineType);
        for (const uint16_t f : fields) {
            line += '\t';
            line += tables_.fieldKeyword(lineType, f);
        }
        return put(line);
    }

    bool data(uint16_t lineType, const std::vector<uint16_t>& fields, const std::vector<Out>& values,
              const QString& entry) {
        std::vector<QByteArray> texts;
        std::vector<bool> isText;
        texts.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            const uint16_t type = tables_.fieldType(lineType, fields[i]);
            const Out& v = i < values.size() ? values[i] : empty_;
            texts.push_back(valueText(type, v));
            isText.push_back(type == kValueText);
        }
        cutToFit(lineType, texts, isText, values, fields, entry);
        QByteArray line = tables_.lineKeyword(lineType);
        qsizetype size = line.size() + 1;
        for (const QByteArray& t : texts)
            size += 1 + t.size();
        line.reserve(size);
        for (const QByteArray& t : texts) {
            line += '\t';
            line += t;
        }
        return put(line);
    }

private:
    QByteArray valueText(uint16_t type, const Out& v) const {
        switch (type) {
        case kValueMoney:
        case kValueQuantity:
            return WriteTextValue(WriteAmount(v.amount));
        case kValueText:
            return WriteTextValue(v.text);
        case kValueReal:
            return QByteArray::number(double(v.number), 'f', 6);
        case kValueDate:
            return WriteDate(v.date.GetMonth(), v.date.GetDay(), v.date.GetYear(), v.fourDigitYear,
                             windowYear_);
        case kValueStamp:
        case kValueLong:
        case kValueShort:
        case kValueRecordId:
            return QByteArray::number(qlonglong(v.number));
        case kValueAccountType:
            return WriteTextValue(QString::fromUtf8(tables_.enumText(EnumTable::IMAT, uint16_t(v.number))));
        case kValueTransType:
            return WriteTextValue(QString::fromUtf8(tables_.enumText(EnumTable::IMTT, uint16_t(v.number))));
        case kValueReimb:
            return WriteTextValue(QString::fromUtf8(tables_.enumText(EnumTable::IMRT, uint16_t(v.number))));
        case kValueItemType:
            return WriteTextValue(QString::fromUtf8(tables_.enumText(EnumTable::IMIT, uint16_t(v.number))));
        case kValueExtra:
            return WriteTextValue(QString::fromUtf8(tables_.enumText(EnumTable::IMET, uint16_t(v.number))));
        case kValueFlag:
            return v.number ? QByteArrayLiteral("Y") : QByteArrayLiteral("N");
        case kValuePeriod:
            return QByteArrayLiteral("MONTH");
        case kValueCleared:
            return v.number == 1                    ? QByteArrayLiteral("Y")
                   : v.number == 3                  ? QByteArrayLiteral("P")
                   : v.number == 2 || v.number == 4 ? QByteArrayLiteral("N")
                                                    : QByteArray();
        default:
            ErrorHandler(__FILE__, __LINE__, 10000, type, 1);
            return {};
        }
    }

    // A line the reader could not take whole has its longest texts cut, at a character, until it fits.
    void cutToFit(uint16_t lineType, std::vector<QByteArray>& texts, const std::vector<bool>& isText,
                  const std::vector<Out>& values, const std::vector<uint16_t>& fields, const QString& entry) {
        auto length = [&] {
            qsizetype n = tables_.lineKeyword(lineType).size();
            for (const QByteArray& t : texts)
                n += 1 + t.size();
            return n;
        };
        bool cut = false;
        std::vector<QString> source(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            if (isText[i])
                source[i] = i < values.size() ? values[i].text : QString();
        while (length() > kMaxLineBytes) {
            size_t longest = texts.size();
            for (size_t i = 0; i < texts.size(); ++i)
                if (isText[i] && !source[i].isEmpty() &&
                    (longest == texts.size() || texts[i].size() > texts[longest].size()))
                    longest = i;
            if (longest == texts.size())
                break;
            const qsizetype excess = length() - kMaxLineBytes;
            QString& s = source[longest];
            s = CutBytes(s, int(std::max<qsizetype>(0, s.toUtf8().size() - excess - 2)));
            texts[longest] = WriteTextValue(s);
            cut = true;
        }
        (void)fields;
        if (cut) {
            LxfError warning;
            warning.raise(kErrLineCut, kSeverityWarn, false, entry.left(31));
            CurrentErrorReporter().report(warning);
        }
    }

    bool put(QByteArray& line) {
        line += '\n';
        return file_.write(line) == line.size();
    }

    QIODevice& file_;
    const KeywordTables& tables_;
    // Read once: every date of the file is written against the same window (0: no system date, the clock's).
    const int windowYear_ = GetSystemDate().IsZero() ? 0 : GetSystemDate().GetFullYear();
    Out empty_;
};

// The entry's own name (without its parents).
QString ownName(const EdListItemHdrType* e) {
    if (auto* a = dynamic_cast<const Accnt*>(e))
        return a->name;
    if (auto* n = dynamic_cast<const Name*>(e))
        return n->name;
    if (auto* i = dynamic_cast<const Item*>(e))
        return i->name;
    if (auto* p = dynamic_cast<const Proj*>(e))
        return p->name;
    if (auto* t = dynamic_cast<const NType*>(e))
        return t->name;
    if (auto* j = dynamic_cast<const JobTypeDisk*>(e))
        return j->name;
    if (auto* t = dynamic_cast<const Term*>(e))
        return t->name;
    if (auto* s = dynamic_cast<const Ship*>(e))
        return s->name;
    if (auto* m = dynamic_cast<const PayMeth*>(e))
        return m->name;
    if (auto* m = dynamic_cast<const Memo*>(e))
        return m->name;
    return {};
}

// The plain full name: the entry's parents and the entry joined by colons (no account numbers).
QString fullName(EdListType* list, int16_t recNum) {
    if (!list || recNum <= 0 || recNum >= list->GetElementsSize())
        return {};
    QStringList parts;
    int16_t at = recNum;
    for (int depth = 0; at > 0 && at < list->GetElementsSize() && depth <= kMaxSubLevel + 1; ++depth) {
        const EdListItemHdrType* e = list->GetElement(at);
        parts.prepend(ownName(e));
        at = e->GetParent();
    }
    return parts.join(QLatin1Char(':'));
}

template <class Rec>
const Rec* entry(EdListType* list, int16_t recNum) {
    return recNum > 0 && list && recNum < list->GetElementsSize()
               ? static_cast<const Rec*>(list->GetElement(recNum))
               : nullptr;
}

// The record numbers of a list in the order of its sorted index, inactive entries included.
std::vector<int16_t> sorted(EdListType* list) {
    std::vector<int16_t> out;
    if (!list)
        return out;
    for (int16_t p = 1; p <= list->count; ++p)
        if (const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex); rec > 0)
            out.push_back(rec);
    return out;
}

class Export {
public:
    Export(QIODevice& file, const KeywordTables& tables, bool showProgress)
        : w_(file, tables), tables_(tables),
          progress_(showProgress ? &TFWorking::sharedInstance() : nullptr) {}

    bool stopped() const { return stopped_; }

    // One data line written; the progress shows the entry.
    bool step(int n = 1, const QString& entry = QString()) {
        if (progress_ && !progress_->percentWithInc(n, entry))
            stopped_ = true;
        return !stopped_;
    }
    void start(int64_t total) {
        if (progress_)
            progress_->doWorkingWithTotalIn(std::max<int64_t>(total, 1), kWorkingCanAbort,
                                            AppServices::localizedString(QStringLiteral("WS_EXPORT")));
    }
    void end() {
        if (progress_)
            progress_->endWorking();
    }

    bool header();
    bool accounts();
    bool items();
    bool simple(int16_t listId, uint16_t lineType);
    bool names(int16_t kind);
    bool terms();
    bool budgets();
    bool payrollAccounts();
    bool transactions();
    bool toDos();
    bool vehicles();

private:
    bool list(uint16_t lineType, const std::vector<uint16_t>& fields, const std::vector<int16_t>& recs,
              const std::function<std::vector<Out>(int16_t)>& values, EdListType* names);
    Writer w_;
    const KeywordTables& tables_;
    TFWorking* progress_;
    bool stopped_ = false;
};

bool Export::list(uint16_t lineType, const std::vector<uint16_t>& fields, const std::vector<int16_t>& recs,
                  const std::function<std::vector<Out>(int16_t)>& values, EdListType* names) {
    if (recs.empty())
        return true;
    if (!w_.definition(lineType, fields)) {
        ErrorHandler(__FILE__, __LINE__, 207, lineType, 1);
        return false;
    }
    for (const int16_t rec : recs) {
        const QString name = fullName(names, rec);
        if (!w_.data(lineType, fields, values(rec), name)) {
            ErrorHandler(__FILE__, __LINE__, 206, lineType, 1);
            return false;
        }
        if (!step(1, name))
            return false;
    }
    return true;
}

bool Export::header() {
    const std::vector<uint16_t> fields{2, 3, 4, 5, 7, 8};
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() % 86400;
    return w_.definition(4, fields) &&
           w_.data(4, fields,
                   {T(QStringLiteral("Tallyfold")), T(QCoreApplication::applicationVersion()),
                    T(QStringLiteral("R1")), T(QStringLiteral("1")), D(GetSystemDate()), N(seconds)},
                   QString());
}

bool Export::accounts() {
    EdListType* l = gpAccntList();
    return list(
        5, {9, 10, 11, 12, 18, 13, 14, 108, 92}, sorted(l),
        [l](int16_t rec) -> std::vector<Out> {
            const Accnt* a = entry<Accnt>(l, rec);
            return {T(fullName(l, rec)),
                    N(rec),
                    N(a->timeStamp),
                    N(ImatOfAccountKind(a->type)),
                    A(a->endingBal),
                    T(a->desc),
                    T(a->number),
                    N(a->taxLineID),
                    N(MarkerOfSpecialAccount(a->special))};
        },
        l);
}

bool Export::items() {
    EdListType* l = gpItemList();
    EdListType* accounts = gpAccntList();
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListType* methods = EdListTypeToList(kPayMethodsListID);
    std::vector<int16_t> plain;
    std::vector<int16_t> groups;
    for (const int16_t rec : sorted(l)) {
        const Item* i = entry<Item>(l, rec);
        if (i->type == kItemGroup || i->type == kItemSalesTaxGroup)
            groups.push_back(rec);
        else if (i->type != kItemGroupEnd)
            plain.push_back(rec);
    }
    auto marker = [](const Item* i) {
        return i->special == 3 ? 10 : i->special == 2 ? 8 : i->special == 1 ? 9 : 1;
    };
    const bool firstPass = list(
        15, {9,  10, 11,  58,  177, 99,  23,  97,  98,  59,  100, 16, 62,
             60, 61, 101, 102, 92,  157, 158, 159, 160, 161, 163, 164},
        plain,
        [&](int16_t rec) -> std::vector<Out> {
            const Item* i = entry<Item>(l, rec);
            std::vector<Out> v{T(fullName(l, rec)),
                               N(rec),
                               N(i->timeStamp),
                               N(ImitOfItemKind(i->type)),
                               T(i->desc.left(198)),
                               T(i->purchaseDesc.left(198)),
                               T(fullName(accounts, i->postAccnt)),
                               T(fullName(accounts, i->invAccnt)),
                               T(fullName(accounts, i->cogsAccnt)),
                               A(i->salesPrice),
                               A(i->unitCost),
                               N(i->taxable),
                               T(fullName(methods, i->paymentMethod)),
                               T(fullName(names, i->taxAgency)),
                               T(i->taxDistrict),
                               T(fullName(names, i->prefVendor)),
                               A(i->reorderPoint),
                               N(marker(i))};
            for (int k = 0; k < 5; ++k)
                v.push_back(T(i->custFieldData[size_t(k)].left(29)));
            v.push_back(N(i->depositType));
            v.push_back(N(i->isPassedThru));
            return v;
        },
        l);
    if (!firstPass || groups.empty())
        return firstPass;
    const std::vector<uint16_t> fields{9, 10, 11, 58, 177, 39, 92, 56, 157, 158, 159, 160, 161};
    if (!w_.definition(15, fields) || !w_.definition(16, {})) {
        ErrorHandler(__FILE__, __LINE__, 207, 15, 1);
        return false;
    }
    for (const int16_t rec : groups) {
        const Item* g = entry<Item>(l, rec);
        auto lineOf = [&](const Item* i, int16_t r, const QString& desc, int mark, const BalType& qty) {
            std::vector<Out> v{
                T(fullName(l, r)), N(r),    N(i->timeStamp), N(ImitOfItemKind(i->type)), T(desc),
                N(g->printSubs),   N(mark), A(qty)};
            for (int k = 0; k < 5; ++k)
                v.push_back(T(i->custFieldData[size_t(k)].left(29)));
            return v;
        };
        bool ok = w_.data(15, fields, lineOf(g, rec, g->desc.left(195), marker(g), QuantityType()),
                          fullName(l, rec));
        for (int k = 0; ok && k < std::min<int>(g->subCount, kItemMaxMembers); ++k) {
            const int16_t m = g->subItems[size_t(k)];
            if (const Item* member = entry<Item>(l, m))
                ok = w_.data(15, fields, lineOf(member, m, QString(), 1, g->groupQty[size_t(k)]),
                             fullName(l, m));
        }
        ok = ok && w_.data(g->type == kItemSalesTaxGroup ? 29 : 16, {}, {}, QString());
        if (!ok) {
            ErrorHandler(__FILE__, __LINE__, 206, 15, 1);
            return false;
        }
        if (!step())
            return false;
    }
    return true;
}

bool Export::simple(int16_t listId, uint16_t lineType) {
    EdListType* l = EdListTypeToList(listId);
    return list(
        lineType, {9, 10, 11}, sorted(l),
        [l](int16_t rec) -> std::vector<Out> {
            return {T(fullName(l, rec)), N(rec), N(0)};
        },
        l);
}

bool Export::names(int16_t kind) {
    EdListType* l = EdListTypeToList(kNamesListID);
    EdListType* terms = EdListTypeToList(kTermsListID);
    EdListType* items = gpItemList();
    std::vector<int16_t> recs;
    for (const int16_t rec : sorted(l))
        if (entry<Name>(l, rec)->type == kind)
            recs.push_back(rec);
    std::vector<uint16_t> fields;
    uint16_t lineType = 0;
    auto range = [&](uint16_t from, int n) {
        for (int i = 0; i < n; ++i)
            fields.push_back(uint16_t(from + i));
    };
    switch (kind) {
    case kNameCustomer:
        lineType = 9;
        fields = {9, 10, 11};
        range(63, 5);
        range(68, 5);
        for (uint16_t f : {76, 77, 78, 167, 73, 74, 75, 45, 16, 15, 80, 51, 57, 22, 110, 111, 103, 104, 105})
            fields.push_back(f);
        range(112, 15);
        range(168, 6);
        break;
    case kNameVendor:
        lineType = 11;
        fields = {9, 10, 11, 93};
        range(40, 5);
        for (uint16_t f : {81, 73, 74, 76, 77, 78, 167, 21, 79, 15, 45, 22, 110, 111, 103, 104, 105})
            fields.push_back(f);
        range(127, 15);
        fields.push_back(162);
        break;
    case kNameEmployee:
        lineType = 13;
        fields = {9, 10, 11, 82};
        range(40, 5);
        for (uint16_t f : {83, 76, 77, 167, 22, 103, 104, 105, 110})
            fields.push_back(f);
        range(142, 15);
        fields.push_back(166);
        break;
    default:
        lineType = 14;
        fields = {9, 10, 11};
        range(63, 5);
        for (uint16_t f : {76, 77, 78, 167, 73, 22, 110, 111, 103, 104, 105})
            fields.push_back(f);
        break;
    }
    EdListType* ctypes = EdListTypeToList(kCustomerTypesListID);
    EdListType* vtypes = EdListTypeToList(kVendorTypesListID);
    EdListType* jobTypes = EdListTypeToList(kJobTypesListID);
    auto value = [&](const Name* n, int16_t rec, uint16_t f) -> Out {
        if (f >= 40 && f <= 44)
            return T(n->addr[f - 40]);
        if (f >= 63 && f <= 67)
            return T(n->addr[f - 63]);
        if (f >= 68 && f <= 72)
            return T(n->shipTo[f - 68]);
        if (f >= 112 && f <= 156)
            return T(n->customField[size_t((f - 112) % 15)].left(f < 127 ? 30 : 29));
        switch (f) {
        case 9:
            return T(fullName(l, rec));
        case 10:
            return N(rec);
        case 11:
            return N(n->timeStamp);
        case 15:
            return A(n->creditLimit);
        case 16:
            return N(n->taxable);
        case 21:
            return T(n->noteOrAccNum);
        case 22:
            return T(n->note);
        case 45:
            return T(fullName(terms, n->terms));
        case 51:
            return T(fullName(l, n->rep));
        case 57:
            return T(fullName(items, n->taxItem));
        case 73:
            return T(n->contact1);
        case 74:
            return T(n->contact2);
        case 75:
            return T(fullName(ctypes, n->nameType));
        case 76:
            return T(n->tel1);
        case 77:
            return T(n->tel2);
        case 78:
            return T(n->faxNum);
        case 79:
        case 83:
            return T(n->taxID);
        case 80:
            return T(n->resaleNum);
        case 81:
            return T(fullName(vtypes, n->nameType));
        case 82:
            return T(n->initials);
        case 93:
            return T(n->nameOnCheck);
        case 103:
            return T(n->first);
        case 104:
            return T(n->mi);
        case 105:
            return T(n->last);
        case 110:
            return T(n->salutation);
        case 111:
            return T(n->companyName);
        case 162:
            return N(n->is1099Vendor);
        case 166:
            return N(n->GetIsHidden());
        case 167:
            return T(n->email);
        case 168:
            return T(n->jobDescription);
        case 169:
            return T(fullName(jobTypes, n->jobType));
        case 170:
            return N(n->jobStatus);
        case 171:
            return D(n->jobStart);
        case 172:
            return D(n->jobProjectedEnd);
        case 173:
            return D(n->jobEnd);
        default:
            return {};
        }
    };
    return list(
        lineType, fields, recs,
        [&](int16_t rec) {
            const Name* n = entry<Name>(l, rec);
            std::vector<Out> v;
            v.reserve(fields.size());
            for (const uint16_t f : fields)
                v.push_back(value(n, rec, f));
            return v;
        },
        l);
}

bool Export::terms() {
    EdListType* l = EdListTypeToList(kTermsListID);
    return list(
        17, {9, 10, 11, 84, 342, 85, 86, 106}, sorted(l),
        [l](int16_t rec) -> std::vector<Out> {
            const Term* t = entry<Term>(l, rec);
            return {T(t->name),    N(rec),         N(t->timeStamp), N(t->dueDays),
                    N(t->minDays), N(t->discPerc), N(t->discDays),  N(t->termsType)};
        },
        l);
}

bool Export::budgets() {
    EdListDocumentStore* store = EdListCurrentStore();
    store::TFCoreDataAccess* access = store ? EdListStoreAccess(&store->utilityConnection()) : nullptr;
    if (!access)
        return true;
    std::vector<BudAmountsType40> all;
    for (const store::ObjectPtr& o :
         access->managedObjectContext()->fetch(store::FetchRequest(cBudgetsTableID))) {
        BudAmountsType40 b;
        Entity2Object(*o, b);
        if (b.account > 0)
            all.push_back(b);
    }
    if (all.empty())
        return true;
    std::vector<uint16_t> fields{23, 25};
    fields.insert(fields.end(), 12, 24);
    for (uint16_t f : {27, 28, 29})
        fields.push_back(f);
    if (!w_.definition(6, fields)) {
        ErrorHandler(__FILE__, __LINE__, 207, 6, 1);
        return false;
    }
    EdListType* names = EdListTypeToList(kNamesListID);
    for (const BudAmountsType40& b : all) {
        std::vector<Out> v{T(fullName(gpAccntList(), b.account)), N(0)};
        for (int m = 0; m < 12; ++m)
            v.push_back(A(b.monthAmounts[m]));
        v.push_back(D(DateType(1, 1, b.year), true));
        v.push_back(T(fullName(EdListTypeToList(kClassesListID), b.classRID)));
        // The name of a customer or job only.
        const Name* n = entry<Name>(names, b.nameRID);
        v.push_back(T(n && n->type == kNameCustomer ? fullName(names, b.nameRID) : QString()));
        if (!w_.data(6, fields, v, QString())) {
            ErrorHandler(__FILE__, __LINE__, 206, 6, 1);
            return false;
        }
        if (!step())
            return false;
    }
    return true;
}

// One line per filled slot of the three payroll account lists, in slot order; a failed line or a stop ends
// that list only.
bool Export::payrollAccounts() {
    const Prefs& prefs = *PrefGetPref();
    if (std::all_of(prefs.prWage().begin(), prefs.prWage().end(), [](int16_t a) { return a == 0; }))
        return true;
    const std::vector<uint16_t> fields{284, 9};
    if (!w_.definition(54, fields)) {
        ErrorHandler(__FILE__, __LINE__, 207, 54, 1);
        return false;
    }
    for (int list = 0; list < 3; ++list) {
        const QString selector = QString::fromUtf8(tables_.enumText(EnumTable::IMPA, uint16_t(list)));
        for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i) {
            const int16_t account = prefs.prWage()[size_t(list * Prefs::kPayrollAccntsPerKind + i)];
            if (account <= 0)
                continue;
            const QString name = fullName(gpAccntList(), account);
            if (!w_.data(54, fields, {T(selector), T(name)}, name)) {
                ErrorHandler(__FILE__, __LINE__, 206, 54, 1);
                break;
            }
            if (!step(1, name))
                break;
        }
    }
    stopped_ = false; // a stop ends this list only
    return true;
}

bool Export::transactions() {
    EdListDocumentStore* store = EdListCurrentStore();
    store::TFCoreDataAccess* access = store ? EdListStoreAccess(&store->utilityConnection()) : nullptr;
    if (!access)
        return true;
    EdListType* accounts = gpAccntList();
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListType* classes = EdListTypeToList(kClassesListID);
    EdListType* items = gpItemList();
    EdListType* methods = EdListTypeToList(kPayMethodsListID);
    const std::vector<uint16_t> head{33, 35, 7,  23, 9,  28, 24, 36, 37, 38, 39, 40, 41, 42, 43, 44, 54,
                                     45, 52, 62, 49, 50, 51, 46, 53, 47, 48, 68, 69, 70, 71, 72, 92};
    const std::vector<uint16_t> split{88, 35, 7, 23, 9, 28, 24, 36, 37, 38, 56, 59, 57, 62, 16, 17, 92};
    std::vector<uint32_t> masters;
    DatabaseDBKeyWithRecNum cursor(*access, QStringLiteral("masters"));
    while (cursor.Step() == 0)
        masters.push_back(cursor.GetRecNum());
    std::sort(masters.begin(), masters.end());
    if (masters.empty())
        return true;
    if (!w_.definition(21, head) || !w_.definition(22, split) || !w_.definition(23, {})) {
        ErrorHandler(__FILE__, __LINE__, 207, 21, 1);
        return false;
    }
    auto cleared = [](uint8_t c) { return c == 1 ? 3 : c == 2 ? 1 : 2; };
    auto marker = [](const Target& l) {
        return l.item == kItemGroupEndRecNum ? 11 : l.isTransTax ? 8 : l.isDiscount ? 12 : 1;
    };
    // Read a few hundred transactions ahead at a time: no store round trip per header or line.
    constexpr size_t kAhead = 500;
    std::vector<store::ObjectPtr> ahead;
    for (size_t at = 0; at < masters.size(); ++at) {
        const uint32_t recNum = masters[at];
        if (at % kAhead == 0) {
            ahead.clear();
            const auto from = masters.begin() + std::ptrdiff_t(at);
            ahead = LoadTransactionsAhead(
                *access,
                std::vector<uint32_t>(from, from + std::ptrdiff_t(std::min(kAhead, masters.size() - at))));
        }
        TransType t;
        if (ReadTrans(*access, recNum, t, false) != 1 || t.NumTargs() == 0)
            continue;
        const Target& s = t.targs[0];
        const int imtt = ImttOfView(s.view);
        std::vector<Out> v{N(s.nextTarg),
                           N(imtt),
                           D(t.date),
                           T(fullName(accounts, s.accnt)),
                           T(fullName(names, s.name)),
                           T(fullName(classes, s.clas)),
                           A(s.amount),
                           T(s.document),
                           T(s.memo),
                           N(cleared(s.cleared)),
                           N(s.toPrint || t.toPrint)};
        for (int i = 0; i < 5; ++i)
            v.push_back(T(t.addr[size_t(i)]));
        v.push_back(D(s.dueDate));
        v.push_back(T(fullName(EdListTypeToList(kTermsListID), t.terms)));
        v.push_back(N(s.paid));
        v.push_back(T(fullName(methods, s.payMeth)));
        v.push_back(T(fullName(EdListTypeToList(kShipListID), t.via)));
        v.push_back(D(t.shipDate));
        v.push_back(T(fullName(names, t.rep)));
        v.push_back(T(t.fob));
        v.push_back(T(t.refDoc));
        v.push_back(T(t.invTitle));
        v.push_back(T(fullName(EdListTypeToList(kMemosListID), t.dunningMemo)));
        for (int i = 0; i < 5; ++i)
            v.push_back(T(t.shipTo[size_t(i)]));
        v.push_back(N(marker(s)));
        bool ok = w_.data(21, head, v, QString());
        for (int16_t i = 1; ok && i < t.NumTargs(); ++i) {
            const Target& l = t.targs[size_t(i)];
            ok = w_.data(22, split,
                         {N(l.nextTarg), N(imtt), D(l.date), T(fullName(accounts, l.accnt)),
                          T(fullName(names, l.name)), T(fullName(classes, l.clas)), A(l.amount),
                          T(l.document), T(l.memo), N(cleared(l.cleared)), A(l.quantity), A(l.unitPrice),
                          T(l.item == kItemGroupEndRecNum ? QString() : fullName(items, l.item)),
                          T(fullName(methods, l.payMeth)), N(l.isTaxable),
                          N(l.isReimb >= 0 && l.isReimb <= 3 ? l.isReimb + 1 : 5), N(marker(l))},
                         QString());
        }
        ok = ok && w_.data(23, {}, {}, QString());
        if (!ok) {
            ErrorHandler(__FILE__, __LINE__, 206, 21, 1);
            return false;
        }
        if (!step(5))
            return false;
    }
    return true;
}

bool Export::toDos() {
    EdListType* l = EdListTypeToList(kToDoListID);
    return list(
        65, {10, 348, 7, 13}, sorted(l),
        [l](int16_t rec) -> std::vector<Out> {
            const ToDo* t = entry<ToDo>(l, rec);
            const DateType d =
                t->remindDate.isNull() ? NullDate() : DateFromQDate(t->remindDate.toUTC().date());
            return {N(rec), N(t->isDone), D(d), T(t->toDoText.left(4095))};
        },
        nullptr);
}

bool Export::vehicles() {
    EdListType* l = EdListTypeToList(kVehiclesListID);
    return list(
        66, {174, 10, 175, 176}, sorted(l),
        [l](int16_t rec) -> std::vector<Out> {
            const Vehicle* v = entry<Vehicle>(l, rec);
            return {T(v->vehicleName.left(41)), N(rec), T(v->vehicleDesc.left(256)), N(v->GetIsHidden())};
        },
        nullptr);
}

int64_t entries(int16_t listId) {
    EdListType* l = EdListTypeToList(listId);
    return l ? int64_t(l->count) : 0;
}

// Show account numbers and show only the lowest sub-account are off while an export runs.
class PrefsOff {
public:
    PrefsOff() : prefs_(PrefGetPref()), numbers_(prefs_->useANumbers()), lowest_(prefs_->showLowestSub()) {
        prefs_->setUseANumbers(false);
        prefs_->setShowLowestSub(false);
    }
    ~PrefsOff() {
        prefs_->setUseANumbers(numbers_);
        prefs_->setShowLowestSub(lowest_);
    }
    PrefsOff(const PrefsOff&) = delete;
    PrefsOff& operator=(const PrefsOff&) = delete;

private:
    Prefs* prefs_;
    bool numbers_;
    bool lowest_;
};

} // namespace

int64_t ExportProgressTotal(const WhatToExport& what) {
    const auto& b = what.bytes;
    int64_t total = 0;
    static constexpr std::pair<int, int16_t> kLists[] = {{kExportAccounts, kAccntsListID},
                                                         {kExportCustomerTypes, kCustomerTypesListID},
                                                         {kExportVendorTypes, kVendorTypesListID},
                                                         {kExportClasses, kClassesListID},
                                                         {kExportItems, kItemsListID},
                                                         {kExportPayrollItems, kPayItemsListID},
                                                         {kExportTerms, kTermsListID},
                                                         {kExportPayMethods, kPayMethodsListID},
                                                         {kExportShipMethods, kShipListID},
                                                         {kExportMessages, kMemosListID},
                                                         {kExportMemorizedReports, kMemRptsListID},
                                                         {kExportToDos, kToDoListID},
                                                         {kExportVehicles, kVehiclesListID}};
    for (const auto& [byte, listId] : kLists)
        if (b[size_t(byte)])
            total += entries(listId);
    // Names by kind: views 1 to 4 are customers and jobs, vendors, employees and other names.
    if (EdListType* names = EdListTypeToList(kNamesListID))
        for (int kind = 0; kind < 4; ++kind)
            if (b[size_t(kExportCustomers + kind)])
                total += EdListViewSize(names, int16_t(kind + 1));
    if (b[0] == 0)
        total += 5 * GetTotalTransactions() + GetTotalLinks();
    if (b[kExportBudgets])
        if (EdListDocumentStore* store = EdListCurrentStore())
            if (store::TFCoreDataAccess* access = EdListStoreAccess(&store->utilityConnection()))
                total += access->managedObjectContext()->count(store::FetchRequest(cBudgetsTableID));
    if (b[kExportPayrollLists]) {
        const auto& slots = PrefGetPref()->prWage();
        total += std::count_if(slots.begin(), slots.end(), [](int16_t a) { return a != 0; });
    }
    return total;
}

ExportOutcome ExportImpl(const WhatToExport& what, const QString& path, const KeywordTables& tables,
                         bool showProgress) {
    ExportOutcome out;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ErrorHandler(__FILE__, __LINE__, 208, 0, 1);
        out.failed = true;
        return out;
    }
    const auto& b = what.bytes;
    out.total = ExportProgressTotal(what);
    const PrefsOff prefsOff;
    Export e(file, tables, showProgress);
    e.start(out.total);
    bool ok = e.header() && (!b[kExportAccounts] || e.accounts());
    ok = ok && (!b[kExportPayrollLists] || e.payrollAccounts());
    ok = ok && (!b[kExportItems] || e.items());
    ok = ok && (!b[kExportClasses] || e.simple(kClassesListID, 7));
    ok = ok && (!b[kExportCustomerTypes] || e.simple(kCustomerTypesListID, 10));
    ok = ok && (!b[kExportCustomers] || e.names(kNameCustomer));
    ok = ok && (!b[kExportVendorTypes] || e.simple(kVendorTypesListID, 12));
    ok = ok && (!b[kExportVendors] || e.names(kNameVendor));
    ok = ok && (!b[kExportEmployees] || e.names(kNameEmployee));
    ok = ok && (!b[kExportOtherNames] || e.names(kNameOther));
    ok = ok && (!b[kExportShipMethods] || e.simple(kShipListID, 18));
    ok = ok && (!b[kExportPayMethods] || e.simple(kPayMethodsListID, 19));
    ok = ok && (!b[kExportMessages] || e.simple(kMemosListID, 20));
    ok = ok && (!b[kExportTerms] || e.terms());
    ok = ok && (!b[kExportBudgets] || e.budgets());
    ok = ok && (b[0] != 0 || e.transactions());
    ok = ok && (!b[kExportToDos] || e.toDos());
    ok = ok && (!b[kExportVehicles] || e.vehicles());
    e.end();
    out.stopped = e.stopped();
    out.failed = !ok && !out.stopped;
    if (ok && !file.commit())
        out.failed = true;
    if (!ok)
        file.cancelWriting();
    return out;
}

ExportHooks& exportHooks() {
    static ExportHooks hooks;
    return hooks;
}

void DoExport(int kind) {
    WhatToExport what;
    if (kind == 0)
        what.everything();
    else if (!exportHooks().chooseLists || !exportHooks().chooseLists(what))
        return;
    const QString path = exportHooks().chooseFile ? exportHooks().chooseFile() : QString();
    if (path.isEmpty())
        return;
    const ExportOutcome out = ExportImpl(what, path, ProgramKeywordTables());
    if (out.failed || out.stopped) {
        WarnMsg(2000, 275);
    } else if (out.total > 0) {
        InfoMsg(5100, 8);
    }
}

bool DoExportForVellum(const QString& path) {
    WhatToExport what;
    what.bytes[kExportAccounts] = 1;
    const ExportOutcome out = ExportImpl(what, path, ProgramKeywordTables());
    return !out.failed && !out.stopped;
}

} // namespace exchange
