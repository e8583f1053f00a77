// Converters of the list entries: accounts, names, items and the smaller lists. Each kind is one table
// of its attributes (records/FieldTable.h) that drives both directions.

#include "records/FieldTable.h"
#include "records/RecordConverters.h"

#include <QImage>

using namespace RecordEntity;
namespace f = RecordEntity::form;

namespace {

// The header of a list entry: hidden flag (when the entity has one), deleted flag, delete count and
// record number.
template <class R>
std::vector<FieldRow<R>> header(bool hidden = true) {
    // The rows are returned by value, so each table that starts with a header owns its copy and
    // can be extended without touching the others.
    std::vector<FieldRow<R>> rows;
    // This is a run-time test, so f::Hidden<R> is instantiated for a kind that passes false as
    // well, and has to compile for MTrans and MemRptDisk too.
    if (hidden)
        rows.push_back(f::Hidden<R>());
    // The string names the attribute in the store and the member pointer names the record's field.
    // The two may differ, as tfdeleted and deleted do, so renaming a field in the record must
    // leave the string alone.
    rows.push_back(f::Bool<R>(QStringLiteral("tfdeleted"), &R::deleted));
    rows.push_back(f::Int<R>(QStringLiteral("delCount"), &R::delCount));
    rows.push_back(f::Int<R>(QStringLiteral("recNum"), &R::recNum));
    return rows;
}

// Tree kinds add the sub-level and the parent, found in the entity `parentEntity` names.
template <class R>
std::vector<FieldRow<R>> tree(std::function<QString(const store::Object&)> parentEntity) {
    // parentEntity is moved into the row and lives as long as the table, which is static in its
    // callers. A function passed here must therefore not capture references to locals.
    return {f::Int<R>(QStringLiteral("subLevel"), &R::subLevel),
            f::Rel<R>(QStringLiteral("parentMO"), &R::parent, std::move(parentEntity))};
}

template <class R>
std::vector<FieldRow<R>> tree(const QString& parentEntity) {
    // For kinds whose parent sits in one fixed entity, whatever the object. The name is captured
    // by copy because the lambda runs long after this call has returned.
    return tree<R>([parentEntity](const store::Object&) { return parentEntity; });
}

// ---- Accounts ----

const FieldTable<Accnt>& accountFields() {
    using R = Accnt;
    // The lambda builds the table once, on the first call, and its own t is returned into the
    // static of the same name. The converters and RegisterListConverters then share that one table
    // by reference.
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // The parent of an account is another account, so the tree rows look for it in the
        // accounts' own entity.
        t.add(header<R>()).add(tree<R>(cAccountsTableID));
        t.add({
            f::String<R>(QStringLiteral("bankNum"), &R::bankNum),
            f::Int<R>(QStringLiteral("ccPayee"), &R::ccPayee),
            f::Int<R>(QStringLiteral("ccPmtAccnt"), &R::ccPmtAccnt),
            f::Int<R>(
                QStringLiteral("color_blue"), [](auto& r) -> auto& { return r.color.blue; }),
            f::Int<R>(
                QStringLiteral("color_green"), [](auto& r) -> auto& { return r.color.green; }),
            f::Int<R>(
                QStringLiteral("color_red"), [](auto& r) -> auto& { return r.color.red; }),
            // Descriptions of 30 characters or more read back cut to 29.
            f::Custom<R>(
                QStringLiteral("desc"),
                [](const R& r, store::Object& mo, const QString& k) {
                    // The whole text is handed over for writing. The cut is made on the reading
                    // side alone, so the store can hold a longer description than a record read
                    // from it.
                    AssignIfChanged(mo, StringValue(r.desc), k);
                },
                [](const ValueSource& s, R& r, const QString& k) {
                    r.desc = ReadString(s, k);
                    // Lengths count UTF-16 units, as QString does. A text of 29 stays whole, while
                    // one of 30 or of 45 comes back as its first 29.
                    if (r.desc.size() >= 30)
                        r.desc = r.desc.left(29);
                }),
            f::Decimal<R>(QStringLiteral("endingBal"), &R::endingBal, kBalDollar),
            f::String<R>(QStringLiteral("fiAccountNumber"), &R::fiAccountNumber),
            f::String<R>(QStringLiteral("fiAccountType"), &R::fiAccountType),
            f::String<R>(QStringLiteral("fiBID"), &R::fiBID),
            f::Int<R>(QStringLiteral("fiDownloadMethod"), &R::fiDownloadMethod),
            f::String<R>(QStringLiteral("fiRoutingNumber"), &R::fiRoutingNumber),
            f::Int<R>(QStringLiteral("fiSettingsRecNum"), &R::fiSettingsRecNum),
            f::Date<R>(QStringLiteral("firstOpenDate"), &R::firstOpenDate),
            f::Int<R>(QStringLiteral("interestAccnt"), &R::interestAccnt),
            f::Date<R>(QStringLiteral("interestDate"), &R::interestDate),
            f::Bool<R>(QStringLiteral("isOneLine"), &R::isOneLine),
            f::Bool<R>(QStringLiteral("isReimb"), &R::isReimb),
            f::Bool<R>(QStringLiteral("isPayrollAccount"), &R::isPayrollAccount),
            f::String<R>(QStringLiteral("lastHandDoc"), &R::lastHandDoc),
            f::String<R>(QStringLiteral("lastPrintDoc"), &R::lastPrintDoc),
            f::Date<R>(QStringLiteral("lastStmtDate"), &R::lastStmtDate),
            f::String<R>(QStringLiteral("name"), &R::name),
            f::String<R>(QStringLiteral("number"), &R::number),
            f::Int<R>(QStringLiteral("reimbAccnt"), &R::reimbAccnt),
            f::Int<R>(QStringLiteral("serviceChargeAccnt"), &R::serviceChargeAccnt),
            f::Date<R>(QStringLiteral("serviceChargeDate"), &R::serviceChargeDate),
            f::Int<R>(QStringLiteral("special"), &R::special),
            f::Int<R>(QStringLiteral("taxLineID"), &R::taxLineID),
            f::Int<R>(QStringLiteral("type"), &R::type),
            f::Int<R>(QStringLiteral("usualVatCode"), &R::usualVatCode),
        });
        return t;
    }();
    return t;
}

// ---- Names ----

// The note pad lives in an object of its own, made and dropped with its text.
void writeNotePad(const Name& r, store::Object& mo, const QString& key) {
    // The note pad is inserted and deleted through the context, so an object without one is left
    // as it is, even when the record has a note.
    store::Context* ctx = mo.context();
    if (!ctx)
        return;
    store::ObjectPtr pad = mo.toOne(key);
    // Four cases follow. Text without a pad makes one, text that differs from the pad's replaces
    // it, equal text writes nothing, and an empty text deletes a pad that exists. With neither
    // text nor pad there is nothing to do.
    if (!r.notes.isEmpty()) {
        if (!pad) {
            pad = ctx->insert(cNotePadsTableID);
            // The link is what readNotePad follows to find the text again; a pad inserted without
            // it would hold a note that no name leads to.
            mo.setToOne(key, pad);
            pad->setValue(u"note", r.notes);
        } else if (pad->value(u"note").toString() != r.notes) {
            // Reached only when the stored text differs, so saving a name with an unchanged note
            // does not write to its pad.
            pad->setValue(u"note", r.notes);
        }
    } else if (pad) {
        ctx->deleteObject(pad);
    }
}

void readNotePad(const ValueSource& s, Name& r, const QString& key) {
    // A source need not have a store object behind it. That case and an unset relation both give a
    // null pad.
    store::ObjectPtr pad = s.object() ? s.object()->toOne(key) : nullptr;
    // Without a pad the note is set to the empty text, so a record that is filled a second time
    // does not keep the note of the name before. With one, ObjectSource wraps the pad so that
    // ReadString can read it like any other source.
    r.notes = pad ? ReadString(ObjectSource(*pad), u"note") : EmptyText();
}

const FieldTable<Name>& nameFields() {
    using R = Name;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // Names nest among themselves, so a name's parent is looked for in the names entity again.
        // The repMO row further down points into the same entity.
        t.add(header<R>()).add(tree<R>(cNamesTableID));
        for (int i = 0; i < 5; ++i) {
            // The same index numbers the attribute and picks the array element, so the two have to
            // change together. Both arrays need at least five elements for this loop.
            t.add(f::String<R>(NumberedKey("addr", i), Element(&R::addr, size_t(i))));
            t.add(f::String<R>(NumberedKey("shipTo", i), Element(&R::shipTo, size_t(i))));
        }
        for (int k = 0; k < 2; ++k) {
            // NumberedKey is given the int and Element the size_t, hence the two forms of one
            // index. Both elements of these five arrays are covered, 0 and 1.
            const size_t i = size_t(k);
            t.add({f::String<R>(NumberedKey("addressUUID", k), Element(&R::addressUUID, i)),
                   f::String<R>(NumberedKey("city", k), Element(&R::city, i)),
                   f::String<R>(NumberedKey("country", k), Element(&R::country, i)),
                   f::String<R>(NumberedKey("postalCode", k), Element(&R::postalCode, i)),
                   f::String<R>(NumberedKey("region", k), Element(&R::region, i))});
        }
        using Street = std::array<QString, 2> R::*;
        // Each street line is a field of its own holding two strings, so the fields are gathered
        // as member pointers for the loop to choose from. The alias fixes their type: a street
        // field changed to another size or element type no longer compiles here.
        const Street streets[] = {&R::street1, &R::street2, &R::street3, &R::street4};
        for (int line = 0; line < 4; ++line)
            for (int k = 0; k < 2; ++k)
                t.add(f::String<R>(QStringLiteral("street%1%2").arg(line + 1).arg(k),
                                   Element(streets[line], size_t(k))));
        // Indexes 0 to 14 are used, so the array needs at least 15 elements.
        for (int i = 0; i < 15; ++i)
            t.add(f::String<R>(NumberedKey("customField", i), Element(&R::customField, size_t(i))));
        // The row's kind settles the conversion. Day is used for the dates of a name, where
        // accounts use Date, and estimateRecNum names int32_t while the other numbers here take
        // the default type of f::Int. The notePad row hands over to writeNotePad and readNotePad,
        // as its text is not an attribute of the name itself.
        t.add({
            f::String<R>(QStringLiteral("companyName"), &R::companyName),
            f::String<R>(QStringLiteral("contact1"), &R::contact1),
            f::String<R>(QStringLiteral("contact2"), &R::contact2),
            f::AmountText<R>(QStringLiteral("creditLimit"), &R::creditLimit),
            f::String<R>(QStringLiteral("email"), &R::email),
            f::String<R>(QStringLiteral("emailUUID"), &R::emailUUID),
            f::String<R>(QStringLiteral("ccEmail"), &R::ccEmail),
            f::String<R>(QStringLiteral("ccEmailUUID"), &R::ccEmailUUID),
            f::Decimal<R>(QStringLiteral("endingBal"), &R::endingBal, kBalDollar),
            f::Int<R, int32_t>(QStringLiteral("estimateRecNum"), &R::estimateRecNum),
            f::AmountText<R>(QStringLiteral("estimateTotal"), &R::estimateTotal),
            f::String<R>(QStringLiteral("faxNum"), &R::faxNum),
            f::String<R>(QStringLiteral("first"), &R::first),
            f::Day<R>(QStringLiteral("firstOpenDate"), &R::firstOpenDate),
            f::String<R>(QStringLiteral("groupUUID"), &R::groupUUID),
            f::String<R>(QStringLiteral("initials"), &R::initials),
            f::Bool<R>(QStringLiteral("is1099Vendor"), &R::is1099Vendor),
            f::String<R>(QStringLiteral("jobDescription"), &R::jobDescription),
            f::Day<R>(QStringLiteral("jobEnd"), &R::jobEnd),
            f::Day<R>(QStringLiteral("jobProjectedEnd"), &R::jobProjectedEnd),
            f::Day<R>(QStringLiteral("jobStart"), &R::jobStart),
            f::Int<R>(QStringLiteral("jobStatus"), &R::jobStatus),
            f::Int<R>(QStringLiteral("jobType"), &R::jobType),
            f::String<R>(QStringLiteral("last"), &R::last),
            f::String<R>(QStringLiteral("mainPhoneUUID"), &R::mainPhoneUUID),
            f::String<R>(QStringLiteral("mi"), &R::mi),
            f::String<R>(QStringLiteral("name"), &R::name),
            f::String<R>(QStringLiteral("nameOnCheck"), &R::nameOnCheck),
            f::Int<R>(QStringLiteral("nameType"), &R::nameType),
            f::String<R>(QStringLiteral("nameUUID"), &R::nameUUID),
            f::String<R>(QStringLiteral("note"), &R::note),
            f::Custom<R>(QStringLiteral("notePad"), writeNotePad, readNotePad),
            f::String<R>(QStringLiteral("noteOrAccNum"), &R::noteOrAccNum),
            f::Rel<R>(QStringLiteral("repMO"), &R::rep, cNamesTableID),
            f::String<R>(QStringLiteral("resaleNum"), &R::resaleNum),
            f::String<R>(QStringLiteral("salutation"), &R::salutation),
            f::String<R>(QStringLiteral("shipToNote"), &R::shipToNote),
            f::Bool<R>(QStringLiteral("shouldSync"), &R::shouldSync),
            f::String<R>(QStringLiteral("taxID"), &R::taxID),
            f::Int<R>(QStringLiteral("taxItem"), &R::taxItem),
            f::Bool<R>(QStringLiteral("taxable"), &R::taxable),
            f::String<R>(QStringLiteral("tel1"), &R::tel1),
            f::String<R>(QStringLiteral("tel2"), &R::tel2),
            f::Int<R>(QStringLiteral("terms"), &R::terms),
            f::Int<R>(QStringLiteral("type"), &R::type),
        });
        return t;
    }();
    return t;
}

// ---- Items ----

const FieldTable<Item>& itemFields() {
    using R = Item;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // The parent of an item is another item, found in the items entity.
        t.add(header<R>()).add(tree<R>(cItemsTableID));
        for (int i = 0; i < 5; ++i)
            t.add(f::String<R>(NumberedKey("custFieldData", i), Element(&R::custFieldData, size_t(i))));
        // A slot pairs a sub-item with its quantity at the same index, so the two arrays are
        // walked together and each needs at least 20 elements. Raising the count means widening
        // both.
        for (int i = 0; i < 20; ++i) {
            t.add(f::Int<R>(NumberedKey("subItems", i), Element(&R::subItems, size_t(i))));
            t.add(f::AmountText<R>(NumberedKey("groupQty", i), Element(&R::groupQty, size_t(i))));
        }
        // The row is taken from f::Rel and only its read function is replaced below, so writing
        // stays that of an ordinary relation.
        FieldRow<R> invAccnt = f::Rel<R>(QStringLiteral("invAccntMO"), &R::invAccnt, cAccountsTableID);
        // An item without an inventory account keeps the one the record has.
        invAccnt.read = [](const ValueSource& s, R& r, const QString& k) {
            // A source with no store object and an unset relation both leave the field untouched.
            // A caller that fills one record from several items in turn has to set invAccnt itself
            // beforehand, or the account of an earlier item stays. A number that is found is
            // narrowed to 16 bits.
            if (s.object() && s.object()->toOne(k))
                r.invAccnt = int16_t(s.relRecNum(k));
        };
        // The changed invAccnt row is passed by its variable; an f::Rel written in its place would
        // bring back the plain reading. Quantities and costs per unit use kBalQty, while
        // valOnHand, a total, uses kBalDollar.
        t.add({
            f::Decimal<R>(QStringLiteral("avgCost"), &R::avgCost, kBalQty),
            f::Rel<R>(QStringLiteral("cogsAccntMO"), &R::cogsAccnt, cAccountsTableID),
            invAccnt,
            f::Rel<R>(QStringLiteral("postAccntMO"), &R::postAccnt, cAccountsTableID),
            f::Int<R>(QStringLiteral("depositType"), &R::depositType),
            f::String<R>(QStringLiteral("desc"), &R::desc),
            f::Bool<R>(QStringLiteral("isGroup"), &R::isGroup),
            f::Bool<R>(QStringLiteral("isPassedThru"), &R::isPassedThru),
            f::String<R>(QStringLiteral("name"), &R::name),
            f::Int<R>(QStringLiteral("paymentMethod"), &R::paymentMethod),
            f::Int<R>(QStringLiteral("prefVendor"), &R::prefVendor),
            f::Bool<R>(QStringLiteral("printSubs"), &R::printSubs),
            f::String<R>(QStringLiteral("purchaseDesc"), &R::purchaseDesc),
            f::Decimal<R>(QStringLiteral("qtyOnHand"), &R::qtyOnHand, kBalQty),
            f::Decimal<R>(QStringLiteral("qtyOnOrder"), &R::qtyOnOrder, kBalQty),
            f::AmountText<R>(QStringLiteral("reorderPoint"), &R::reorderPoint),
            f::AmountText<R>(QStringLiteral("salesPrice"), &R::salesPrice),
            f::Int<R>(QStringLiteral("special"), &R::special),
            f::Int<R>(QStringLiteral("subCount"), &R::subCount),
            f::Int<R>(QStringLiteral("taxAgency"), &R::taxAgency),
            f::String<R>(QStringLiteral("taxDistrict"), &R::taxDistrict),
            f::Bool<R>(QStringLiteral("taxable"), &R::taxable),
            f::Int<R>(QStringLiteral("type"), &R::type),
            f::Decimal<R>(QStringLiteral("unitCost"), &R::unitCost, kBalQty),
            f::Int<R>(QStringLiteral("usualPurchVatCode"), &R::usualPurchVatCode),
            f::Int<R>(QStringLiteral("usualVatCode"), &R::usualVatCode),
            f::Decimal<R>(QStringLiteral("valOnHand"), &R::valOnHand, kBalDollar),
        });
        return t;
    }();
    return t;
}

// ---- The smaller lists ----

// A list of names only: header, tree when the kind is one, and the name.
template <class R>
FieldTable<R> namedList(bool isTree, std::function<QString(const store::Object&)> parentEntity = {}) {
    // Two tests guard the tree rows. The compile-time one drops the call for a type without
    // subLevel, where tree<R> could not compile; the run-time flag decides for the rest. A type
    // that has subLevel needs a parent field as well, even when isTree is false, and a true flag
    // has no effect on a type without subLevel. A tree must also pass a real parentEntity, since
    // calling an empty std::function throws.
    FieldTable<R> t;
    t.add(header<R>());
    if constexpr (requires(R r) { r.subLevel; })
        if (isTree)
            t.add(tree<R>(std::move(parentEntity)));
    // The name is the last row added, so a caller that extends the table, as termFields does, puts
    // its own rows behind it.
    t.add(f::String<R>(QStringLiteral("name"), &R::name));
    return t;
}

// Proj is the record type for the entity cClassesTableID, and a parent is looked for in that same
// entity. The lambda ignores the object it is given because the answer does not depend on it.
const FieldTable<Proj>& classFields() {
    static const FieldTable<Proj> t =
        namedList<Proj>(true, [](const store::Object&) { return cClassesTableID; });
    return t;
}

// A customer type's parent is a customer type, a vendor type's a vendor type.
const FieldTable<NType>& nameTypeFields() {
    // One table serves both entities registered for NType, so the parent's entity is asked of the
    // object at hand. An object of cVendorTypesTableID looks in cVendorTypesTableID; a fixed name
    // here would send one of the two kinds to the other's entity.
    static const FieldTable<NType> t =
        namedList<NType>(true, [](const store::Object& mo) { return mo.entityName(); });
    return t;
}

// Job types have a single entity, so a fixed name is enough here, unlike for the name types above.
const FieldTable<JobTypeDisk>& jobTypeFields() {
    static const FieldTable<JobTypeDisk> t =
        namedList<JobTypeDisk>(true, [](const store::Object&) { return cJobTypesTableID; });
    return t;
}

// A flat kind: the table is the four header rows and the name, and the empty default parentEntity
// is not used.
const FieldTable<Ship>& shipFields() {
    static const FieldTable<Ship> t = namedList<Ship>(false);
    return t;
}

// Same shape as shipFields. Member pointers belong to one record type, so Memo needs a table of
// its own even though the attributes are the same.
const FieldTable<Memo>& memoFields() {
    static const FieldTable<Memo> t = namedList<Memo>(false);
    return t;
}

const FieldTable<Term>& termFields() {
    using R = Term;
    static const FieldTable<R> t = [] {
        // Starts from the flat named list and appends, so a row added to header or namedList
        // reaches terms without a change here.
        FieldTable<R> t = namedList<R>(false);
        t.add({f::Int<R>(QStringLiteral("termsType"), &R::termsType),
               f::Int<R>(QStringLiteral("dueDays"), &R::dueDays),
               f::Int<R>(QStringLiteral("discDays"), &R::discDays),
               f::Int<R>(QStringLiteral("minDays"), &R::minDays),
               f::Int<R>(QStringLiteral("discPerc"), &R::discPerc)});
        return t;
    }();
    return t;
}

const FieldTable<PayMeth>& payMethodFields() {
    using R = PayMeth;
    // The header rows are written out because header would add tfdeleted through f::Bool; calling
    // it as well would list that key twice. A row added to header later has to be added here by
    // hand.
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // The deleted flag is always offered, even when it is absent and false.
        t.add({f::Hidden<R>(), f::BoolAlways<R>(QStringLiteral("tfdeleted"), &R::deleted),
               f::Int<R>(QStringLiteral("delCount"), &R::delCount),
               f::Int<R>(QStringLiteral("recNum"), &R::recNum),
               f::String<R>(QStringLiteral("name"), &R::name),
               f::Bool<R>(QStringLiteral("masEnabled"), &R::masEnabled)});
        return t;
    }();
    return t;
}

// ---- To-dos, vehicles ----

const FieldTable<ToDo>& toDoFields() {
    using R = ToDo;
    // To-dos are a flat kind without a name row, so they start from header and not from namedList,
    // whose last row needs R::name.
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        t.add(header<R>());
        t.add({f::Bool<R>(QStringLiteral("isDone"), &R::isDone),
               f::Date<R>(QStringLiteral("remindDate"), &R::remindDate),
               f::String<R>(QStringLiteral("toDoText"), &R::toDoText)});
        return t;
    }();
    return t;
}

// The picture of a vehicle: PNG bytes; no picture is nil.
FieldRow<Vehicle> vehicleImage() {
    // Built as a row of its own so that vehicleFields can list it next to the plain ones. Both
    // lambdas capture nothing and take the key as an argument, so the attribute's name is written
    // once.
    return f::Custom<Vehicle>(
        QStringLiteral("vehicleImageData"),
        [](const Vehicle& r, store::Object& mo, const QString& k) {
            const QByteArray png = PngBytes(r.vehicleImage);
            // An empty array would still be a value, so it is replaced by an invalid QVariant,
            // which clears the attribute when a vehicle has lost its picture.
            AssignIfChanged(mo, png.isEmpty() ? QVariant() : QVariant(png), k);
        },
        [](const ValueSource& s, Vehicle& r, const QString& k) {
            // A nil attribute converts to an empty array and goes through PngImage as well, so the
            // record's picture is replaced on each read and none stays from an earlier vehicle.
            const QByteArray png = s.value(k).toByteArray();
            r.vehicleImage = PngImage(png);
        });
}

const FieldTable<Vehicle>& vehicleFields() {
    using R = Vehicle;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        t.add(header<R>());
        // The two text attributes carry the vehicle prefix, so there is no plain name row and
        // namedList does not fit this kind.
        t.add({f::String<R>(QStringLiteral("vehicleName"), &R::vehicleName),
               f::String<R>(QStringLiteral("vehicleDesc"), &R::vehicleDesc), vehicleImage()});
        return t;
    }();
    return t;
}

// ---- Memorized transactions and reports ----

const FieldTable<MTrans>& memTransFields() {
    using R = MTrans;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // Passing false leaves out the hidden row, but the kind still nests: parents are looked
        // for among the memorized transactions themselves.
        t.add(header<R>(false)).add(tree<R>(cMemTransTableID));
        // Four rows name a type for f::Int: masterRec and timeStamp use int32_t, origDay and
        // subseqOrigDay int8_t. The others take its default, so a change to the width of one of
        // these record fields needs a look at its row here.
        t.add({
            f::AmountText<R>(QStringLiteral("amount"), &R::amount),
            f::Bool<R>(QStringLiteral("isGroup"), &R::isGroup),
            f::Int<R>(QStringLiteral("enterType"), &R::enterType),
            f::Int<R>(QStringLiteral("daysInAdvance"), &R::daysInAdvance),
            f::Int<R>(QStringLiteral("freq"), &R::freq),
            f::Int<R, int32_t>(QStringLiteral("masterRec"), &R::masterRec),
            f::String<R>(QStringLiteral("name"), &R::name),
            f::Date<R>(QStringLiteral("nextDate"), &R::nextDate),
            f::Int<R>(QStringLiteral("numLeft"), &R::numLeft),
            f::Int<R, int8_t>(QStringLiteral("origDay"), &R::origDay),
            f::Int<R>(QStringLiteral("sourceAccnt"), &R::sourceAccnt),
            f::Date<R>(QStringLiteral("subseqDate"), &R::subseqDate),
            f::Int<R, int8_t>(QStringLiteral("subseqOrigDay"), &R::subseqOrigDay),
            f::Int<R>(QStringLiteral("tView"), &R::tView),
            f::Int<R, int32_t>(QStringLiteral("timeStamp"), &R::timeStamp),
        });
        return t;
    }();
    return t;
}

const FieldTable<MemRptDisk>& memRptFields() {
    using R = MemRptDisk;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // No hidden row, and no tree rows either. The list below has subLevel as a plain number,
        // so nesting is kept by level alone, without a parentMO link, and the order of the entries
        // is not recorded by these rows.
        t.add(header<R>(false));
        t.add({f::Bool<R>(QStringLiteral("isGroup"), &R::isGroup),
               f::Int<R, int32_t>(QStringLiteral("memRptRecNum"), &R::memRptRecNum),
               f::Int<R, int32_t>(QStringLiteral("modTimeStamp"), &R::modTimeStamp),
               f::String<R>(QStringLiteral("name"), &R::name),
               f::Int<R>(QStringLiteral("subLevel"), &R::subLevel),
               f::Int<R, int32_t>(QStringLiteral("timeStamp"), &R::timeStamp)});
        return t;
    }();
    return t;
}

// ---- Payroll items ----

const FieldTable<PayItemType>& payItemFields() {
    using R = PayItemType;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        t.add(header<R>());
        // Seven limits, at indexes 0 to 6, each kept as an attribute of its own.
        for (int i = 0; i < 7; ++i)
            t.add(f::AmountText<R>(NumberedKey("sdiLimit", i), Element(&R::sdiLimit, size_t(i))));
        // The two rows that name uint16_t, special and taxEffects, matter once the top bit is set:
        // 0x8000 stands as 32768, where a signed 16-bit reading would give -32768. The other
        // numbers here take the default type of f::Int.
        t.add({
            f::Bool<R>(QStringLiteral("adjustGross"), &R::adjustGross),
            f::AmountText<R>(QStringLiteral("balance"), &R::balance),
            f::Bool<R>(QStringLiteral("basedOnQuantity"), &R::basedOnQuantity),
            f::AmountText<R>(QStringLiteral("defaultAmount"), &R::defaultAmount),
            f::Int<R>(QStringLiteral("expenseAccount"), &R::expenseAccount),
            f::Bool<R>(QStringLiteral("FUTA_credit"), &R::FUTA_credit),
            f::Bool<R>(QStringLiteral("isEmployeeRec"), &R::isEmployeeRec),
            f::Bool<R>(QStringLiteral("isLocalTax"), &R::isLocalTax),
            f::Bool<R>(QStringLiteral("isStateRec"), &R::isStateRec),
            f::Int<R>(QStringLiteral("liabilityAccount"), &R::liabilityAccount),
            f::Bool<R>(QStringLiteral("limitIsAnnual"), &R::limitIsAnnual),
            f::Int<R>(QStringLiteral("locality"), &R::locality),
            f::String<R>(QStringLiteral("name"), &R::name),
            f::Bool<R>(QStringLiteral("paidByCompany"), &R::paidByCompany),
            f::Bool<R>(QStringLiteral("paidByEmployee"), &R::paidByEmployee),
            f::Int<R>(QStringLiteral("payItemType"), &R::payItemType),
            f::AmountText<R>(QStringLiteral("payLimit"), &R::payLimit),
            // Bit words kept in a signed attribute as their unsigned 16 bits.
            f::Int<R, uint16_t>(QStringLiteral("special"), &R::special),
            f::Int<R>(QStringLiteral("state"), &R::state),
            f::Int<R>(QStringLiteral("taxAuthority"), &R::taxAuthority),
            f::Int<R, uint16_t>(QStringLiteral("taxEffects"), &R::taxEffects),
            f::Int<R>(QStringLiteral("typeStrId"), &R::typeStrId),
            f::Int<R>(QStringLiteral("w2Tracking"), &R::w2Tracking),
        });
        return t;
    }();
    return t;
}

// ---- Sales tax codes ----

const FieldTable<SalesTaxCodeType>& salesTaxCodeFields() {
    using R = SalesTaxCodeType;
    // The rows are given straight to the constructor and header is not called: hidden goes through
    // f::Bool here, not f::Hidden. Adding header as well would repeat hidden's neighbours
    // tfdeleted, delCount and recNum. As with tfdeleted, the attribute tfdescription differs from
    // its field, description.
    static const FieldTable<R> t{
        f::String<R>(QStringLiteral("code"), &R::code),
        f::Int<R>(QStringLiteral("delCount"), &R::delCount),
        f::Bool<R>(QStringLiteral("tfdeleted"), &R::deleted),
        f::String<R>(QStringLiteral("tfdescription"), &R::description),
        f::Bool<R>(QStringLiteral("hidden"), &R::hidden),
        f::Bool<R>(QStringLiteral("isTaxable"), &R::isTaxable),
        f::Int<R, int32_t>(QStringLiteral("modTimeStamp"), &R::modTimeStamp),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Int<R, int32_t>(QStringLiteral("timeStamp"), &R::timeStamp),
    };
    return t;
}

} // namespace

// One line for each record type, joined to the function that gives its table. They stand after the
// anonymous namespace has closed, since anything defined inside it would be local to this source.
// NType appears once although it serves two entities, because the converters go by record type.
TF_TABLE_CONVERTERS(Accnt, accountFields)
TF_TABLE_CONVERTERS(Name, nameFields)
TF_TABLE_CONVERTERS(Item, itemFields)
TF_TABLE_CONVERTERS(Proj, classFields)
TF_TABLE_CONVERTERS(NType, nameTypeFields)
TF_TABLE_CONVERTERS(JobTypeDisk, jobTypeFields)
TF_TABLE_CONVERTERS(Term, termFields)
TF_TABLE_CONVERTERS(Ship, shipFields)
TF_TABLE_CONVERTERS(Memo, memoFields)
TF_TABLE_CONVERTERS(PayMeth, payMethodFields)
TF_TABLE_CONVERTERS(ToDo, toDoFields)
TF_TABLE_CONVERTERS(Vehicle, vehicleFields)
TF_TABLE_CONVERTERS(MTrans, memTransFields)
TF_TABLE_CONVERTERS(MemRptDisk, memRptFields)
TF_TABLE_CONVERTERS(PayItemType, payItemFields)
TF_TABLE_CONVERTERS(SalesTaxCodeType, salesTaxCodeFields)

void RecordEntity::RegisterListConverters() {
    // Ties an entity name to its record type and to the attribute keys of its table. Asking for
    // the keys also builds each static table that has not been used yet. A new list kind needs
    // three parts: a field function, a TF_TABLE_CONVERTERS line and a registration here.
    RegisterKind<Accnt>(cAccountsTableID, accountFields().keys());
    RegisterKind<Name>(cNamesTableID, nameFields().keys());
    RegisterKind<Item>(cItemsTableID, itemFields().keys());
    // For a kind with a fixed parent entity, the name registered here and the one given to its
    // tree rows have to agree, or a parent would be looked for in another entity.
    RegisterKind<Proj>(cClassesTableID, classFields().keys());
    // Customer and vendor types register the same record type with the same keys, so an attribute
    // added to nameTypeFields has to exist in both entities.
    RegisterKind<NType>(cCustomerTypesTableID, nameTypeFields().keys());
    RegisterKind<NType>(cVendorTypesTableID, nameTypeFields().keys());
    RegisterKind<JobTypeDisk>(cJobTypesTableID, jobTypeFields().keys());
    RegisterKind<Term>(cPaymentTermsTableID, termFields().keys());
    RegisterKind<Ship>(cShipTypesTableID, shipFields().keys());
    RegisterKind<Memo>(cMemosTableID, memoFields().keys());
    RegisterKind<PayMeth>(cPayMethodsTableID, payMethodFields().keys());
    RegisterKind<ToDo>(cToDosTableID, toDoFields().keys());
    RegisterKind<Vehicle>(cVehiclesTableID, vehicleFields().keys());
    RegisterKind<MTrans>(cMemTransTableID, memTransFields().keys());
    RegisterKind<MemRptDisk>(cMemRptsTableID, memRptFields().keys());
    RegisterKind<PayItemType>(cPayItemsTableID, payItemFields().keys());
    RegisterKind<SalesTaxCodeType>(cSalesTaxCodesTableID, salesTaxCodeFields().keys());
}
