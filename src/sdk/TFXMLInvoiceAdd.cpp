// The invoice add request: the invoice form's own logic driven field by field without a window, then the
// form's save, all in one store transaction; the answer is mapped from the saved invoice and its lines.

#include "sdk/TFXMLHandlers.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesSave.h"
#include "sales/salesforms/SalesTax.h"
#include "sdk/TFXMLDerived.h"
#include "sdk/TFXMLLookups.h"
#include "sdk/TFXMLValues.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

using store::TFCoreDataAccessHelper;

namespace {

constexpr int16_t kInvoiceView = 4;
constexpr int16_t kGroupItemType = 7;
constexpr int16_t kGroupEndItem = 32001;
constexpr uint8_t kSpecialReceivables = 2;
const char kTemplateDefault[] = "TFMostRecentlyUsedInvoiceTemplate";

// Only the first character left after trimming decides: "true", "Yes" and "1" are true, while
// "false", "0" and an empty text are false.
bool truthOf(const QString& text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && (t.front() == u'Y' || t.front() == u'y' || t.front() == u'T' ||
                            t.front() == u't' || (t.front() >= u'1' && t.front() <= u'9'));
}

// The invoice being built: its buffer, the connection it reads through and the request's element.
struct InvoiceRun {
    // The run borrows its connection, context and buffer, so it must not outlive them. t() and
    // source() dereference newT unchecked, so newT has to be set before a run is built. Both look
    // the buffer up again on each call, which keeps them usable after the lines are resized. Index
    // 0 of targs is the source line; the request's lines start at 1.
    store::TFCoreDataAccess& connection;
    store::Context& context;
    TEditType& edit;
    const xmlNode* add;
    TransType& t() { return *edit.newT; }
    Target& source() { return edit.newT->targs[0]; }
    xmlNode* child(const char* name) const { return tfxml::firstChild(add, name); }
    // Tells an element that was not sent (no value) from one sent empty (its text), so an absent
    // element can leave a field alone while an empty one overwrites it.
    std::optional<QString> text(const char* name) const {
        const xmlNode* e = child(name);
        return e ? std::optional<QString>(tfxml::nodeText(e)) : std::nullopt;
    }
};

// The record number of the entry a ...Ref element names; 3120 when it names nothing.
std::optional<TFXMLError> refRecNum(store::Context& context, const xmlNode* ref, const char* entity,
                                    int& recNum) {
    TFXMLError error;
    const std::optional<store::ObjectPtr> found =
        tfxml::objectForRefElement(ref, context, QString::fromLatin1(entity), error);
    if (!found)
        return error;
    recNum = (*found)->value(u"recNum").toInt();
    return std::nullopt;
}

// An absent element counts as success and leaves the field untouched, so a caller that wants a
// default stores it first. A failed lookup leaves the field untouched too. The int record number
// is converted to the field's own type, which lets one template serve fields of different widths.
template <class Field>
std::optional<TFXMLError> setRef(InvoiceRun& run, const char* element, const char* entity, Field& field) {
    const xmlNode* ref = run.child(element);
    if (!ref)
        return std::nullopt;
    int recNum = 0;
    if (std::optional<TFXMLError> error = refRecNum(run.context, ref, entity, recNum))
        return error;
    field = Field(recNum);
    return std::nullopt;
}

// Bill or ship address lines: the Addr lines, then a city line and Country while lines are free.
void processAddress(const xmlNode* address, std::array<QString, 5>& lines, NameInfoFlags& changed) {
    // Without the element the lines stay as InvoiceInitName left them; with it all five are
    // rewritten.
    if (!address)
        return;
    size_t next = 0;
    // Reading stops at the first gap, so the lines stay contiguous: Addr1 and Addr3 without Addr2
    // give Addr1 alone.
    for (const char* name : {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5"}) {
        const xmlNode* line = tfxml::firstChild(address, name);
        if (!line)
            break;
        lines[next++] = tfxml::nodeText(line);
        changed.changed = true;
    }
    const auto part = [&](const char* name) {
        const xmlNode* e = tfxml::firstChild(address, name);
        return e ? std::optional<QString>(tfxml::nodeText(e)) : std::nullopt;
    };
    // The city line is added only after at most three Addr lines, which keeps the last line for
    // Country. Addr1 and Addr2 with City "Reno", State "NV" and PostalCode "89501" put "Reno, NV
    // 89501" at index 2 and Country at index 3. With four Addr lines the city is left out and
    // Country takes index 4; with five both are left out.
    if (next <= 3) {
        QString city = part("City").value_or(QString());
        if (const std::optional<QString> state = part("State"))
            city += QStringLiteral(", ") + *state;
        if (const std::optional<QString> zip = part("PostalCode"))
            city += u' ' + *zip;
        if (!city.isEmpty()) {
            lines[next++] = city;
            changed.changed = true;
        }
    }
    if (next < 5)
        if (const std::optional<QString> country = part("Country")) {
            lines[next++] = *country;
            changed.changed = true;
        }
    // Blanks the remaining lines so that none of the address already in the buffer survives below
    // the request's shorter one.
    for (; next < 5; ++next)
        lines[next] = QString();
}

// Each default is stored before the element that may replace it, and TxnDate is read before
// ShipDate; both orders matter. Flags that are not sent keep the buffer's value.
std::optional<TFXMLError> headerFlagsAndDates(InvoiceRun& run) {
    if (const auto v = run.text("IsFinanceCharge"))
        run.source().isFinChrg = truthOf(*v);
    if (const auto v = run.text("IsPending"))
        run.source().noPost = truthOf(*v);
    if (const auto v = run.text("IsToBePrinted"))
        run.source().toPrint = truthOf(*v);
    if (const auto v = run.text("IsToBeEmailed"))
        run.source().toEmail = truthOf(*v);
    // The preference goes in first because setRef changes nothing when ShipMethodRef is absent.
    run.t().via = PrefGetPref()->defaultShipMeth();
    if (std::optional<TFXMLError> error = setRef(run, "ShipMethodRef", "shipTypes", run.t().via))
        return error;
    if (const auto v = run.text("TxnDate")) {
        const std::optional<DateType> day = tfxml::requestDate(*v);
        if (!day)
            return TFXMLError::make(kTFXMLBadDate, QStringLiteral("TxnDate"), *v);
        // The day is kept in both the transaction and its source line, and it is the ship date as
        // well until ShipDate says otherwise. TxnDate 2011-01-31 alone gives that ship date;
        // adding ShipDate 2011-02-03 moves only shipDate.
        run.t().date = *day;
        run.source().date = *day;
        run.t().shipDate = *day;
    }
    if (const auto v = run.text("ShipDate")) {
        const std::optional<DateType> day = tfxml::requestDate(*v);
        if (!day)
            return TFXMLError::make(kTFXMLBadDate, QStringLiteral("ShipDate"), *v);
        run.t().shipDate = *day;
        // Set only for an explicit ShipDate; a ship date copied from TxnDate does not touch the
        // flag.
        SalesState(run.edit).shipDateEdited = true;
    }
    run.t().template_ =
        UserDefaults::standardUserDefaults().objectForKey(QLatin1String(kTemplateDefault)).toInt();
    return setRef(run, "TemplateRef", "formTemplate", run.t().template_);
}

// The customer is required and comes first: InvoiceInitName works from the name in the source
// line, and the addresses, terms and due date of the request are then written over what it set up.
std::optional<TFXMLError> customerAndTerms(InvoiceRun& run) {
    const xmlNode* customer = run.child("CustomerRef");
    if (!customer)
        return TFXMLError::make(kTFXMLObjectNotFound);
    if (std::optional<TFXMLError> error = setRef(run, "CustomerRef", "names", run.source().name))
        return error;
    InvoiceInitName(&run.connection, run.edit, nullptr, false);
    processAddress(run.child("BillAddress"), run.t().addr, run.edit.nameInfo[kSalesInfoBillTo]);
    processAddress(run.child("ShipAddress"), run.t().shipTo, run.edit.nameInfo[kSalesInfoShipTo]);
    if (const auto v = run.text("Other"))
        run.t().other1 = *v;
    run.t().invTitle = GetIndNSString(4500, 3);
    // The preference applies only when FOB was not sent; an empty FOB element stays empty.
    run.t().fob = run.text("FOB").value_or(PrefGetPref()->defaultFOB());
    if (run.child("TermsRef")) {
        if (std::optional<TFXMLError> error = setRef(run, "TermsRef", "paymentTerms", run.t().terms))
            return error;
        SalesState(run.edit).noTerms = false;
    }
    // Runs once the transaction date and terms are settled, and before DueDate is read, so that an
    // explicit due date is not overwritten by the calculated one.
    UpdateDueDate(run.t());
    if (const auto v = run.text("DueDate")) {
        const std::optional<DateType> day = tfxml::requestDate(*v);
        if (!day)
            return TFXMLError::make(kTFXMLBadDate, QStringLiteral("DueDate"), *v);
        run.source().dueDate = *day;
        SalesState(run.edit).dueDateEdited = true;
    }
    return std::nullopt;
}

// Runs after the customer is set up, so the rep, account, tax item and texts given here replace
// what that step put in the buffer. Elements that are not sent leave their fields alone.
std::optional<TFXMLError> repAccountAndTax(InvoiceRun& run) {
    if (const xmlNode* rep = run.child("SalesRepRef"))
        if (const xmlNode* full = tfxml::firstChild(rep, "FullName")) {
            const QString initials = tfxml::nodeText(full);
            // The rep's FullName is compared with the initials of names of type 2, not resolved by
            // refRecNum as the other references are. When several names share the initials, the
            // last one fetched is used; when none does, the initials go into the error.
            const std::vector<store::ObjectPtr> found = run.context.fetch(store::FetchRequest(
                QStringLiteral("names"),
                store::Predicate::format(QStringLiteral("type == 2 && initials == %@"), {initials})));
            if (found.empty())
                return TFXMLError::make(kTFXMLObjectNotFound, std::nullopt, initials);
            run.t().rep = int16_t(found.back()->value(u"recNum").toInt());
            SalesState(run.edit).noRep = false;
        }
    if (run.child("ARAccountRef")) {
        if (std::optional<TFXMLError> error = setRef(run, "ARAccountRef", "accounts", run.source().accnt))
            return error;
        // Called only when the request names an account. Otherwise the receivable account that
        // invoiceAddRequest put in the source line before filling the buffer remains the starting
        // point.
        InvoiceInitAccnt(&run.connection, run.edit, nullptr);
    }
    if (run.child("ItemSalesTaxRef")) {
        // Held in a local because the tax item is applied through SetTransTaxItem and not by
        // writing a field.
        int16_t item = 0;
        if (std::optional<TFXMLError> error = setRef(run, "ItemSalesTaxRef", "items", item))
            return error;
        SetTransTaxItem(&run.connection, run.edit, item, false);
    }
    if (const auto v = run.text("PONumber"))
        run.t().refDoc = *v;
    if (const auto v = run.text("RefNumber"))
        run.source().document = *v;
    if (const auto v = run.text("Memo"))
        run.source().memo = *v;
    return setRef(run, "CustomerMsgRef", "memos", run.t().dunningMemo);
}

// ---- Lines

QString cutUtf8(const QString& text, int bytes) {
    // The limit counts UTF-8 bytes, not characters, and the cut falls between whole characters.
    // With a limit of 7, five letters of two bytes each are cut to three, 6 bytes, since a fourth
    // would make 8.
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step of two units, so a character outside the basic
        // plane is kept or dropped whole.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if ((out + text.mid(i, n)).toUtf8().size() > bytes)
            break;
        out += text.mid(i, n);
        i += n;
    }
    return out;
}

// When the element is repeated the last one wins, whereas firstChild takes the first.
xmlNode* lastChild(const xmlNode* node, const char* name) {
    const std::vector<xmlNode*> found = tfxml::childElements(node, name);
    return found.empty() ? nullptr : found.back();
}

// An item missing from the list gives -1, which equals none of the types tested in this file, so
// it is treated as neither a group nor a type that needs recalculating.
int16_t itemType(int16_t item) {
    const Item* record = SalesLists().item(item);
    return record ? record->type : int16_t(-1);
}

// The item is validated before InvoiceNewItem puts it on the line, and the quantity, unit and
// description follow, so the request's values are written over those the item brought. The invoice
// is recalculated between the steps because later checks read the buffer.
std::optional<TFXMLError> lineItemAndQuantity(InvoiceRun& run, const xmlNode* in, int16_t line, bool group) {
    const char* refName = group ? "ItemGroupRef" : "ItemRef";
    const xmlNode* ref = lastChild(in, refName);
    int item = 0;
    if (std::optional<TFXMLError> error = refRecNum(run.context, ref, "items", item))
        return error;
    if (InvoiceValidateItem(run.edit, line, int16_t(item), false, false))
        return TFXMLError::make(kTFXMLInvalidValue, QString::fromLatin1(refName), tfxml::nodeText(ref));
    InvoiceNewItem(&run.connection, run.edit, line, int16_t(item));
    InvoiceUpdateCalcFields(&run.connection, run.edit, line, 1);
    RecalcInvoice(run.edit);
    if (const xmlNode* q = tfxml::firstChild(in, "Quantity")) {
        std::optional<BalType> quantity = tfxml::requestAmount(tfxml::nodeText(q), kBalQty);
        if (!quantity)
            return TFXMLError::make(kTFXMLBadQuantity, QStringLiteral("Quantity"), tfxml::nodeText(q));
        // Invoice lines hold quantities and amounts with the opposite sign: a requested 3 is
        // checked and stored as -3. lineRateAndAmount negates Amount in the same way, but not the
        // rate.
        quantity->Negate();
        const bool isGroup = itemType(int16_t(item)) == kGroupItemType;
        const bool refused = isGroup ? InvoiceValidateGroupQty(run.edit, line, *quantity, false)
                                     : InvoiceValidateAmount(run.edit, line, 10, *quantity, false);
        if (refused)
            return TFXMLError::make(kTFXMLInvalidValue, QStringLiteral("Quantity"), tfxml::nodeText(q));
        // A group's quantity is handed to the group calculation, while a plain line stores it
        // first and then updates the fields that depend on it. Column 10 is the quantity in both
        // the check and the update.
        if (isGroup) {
            InvoiceUpdateGroupCalcFields(&run.connection, run.edit, line, *quantity);
        } else {
            run.t().targs[size_t(line)].quantity = *quantity;
            InvoiceUpdateCalcFields(&run.connection, run.edit, line, 10);
        }
        RecalcInvoice(run.edit);
    }
    // Taken only after the calls above, since a reference obtained earlier could dangle if they
    // resize the lines.
    Target& target = run.t().targs[size_t(line)];
    if (const xmlNode* uom = tfxml::firstChild(in, "UnitOfMeasure"))
        target.uom = cutUtf8(tfxml::nodeText(uom), 7);
    if (const xmlNode* desc = tfxml::firstChild(in, "Desc")) {
        target.memo = tfxml::nodeText(desc);
        RecalcInvoice(run.edit);
    }
    return std::nullopt;
}

// The rate is applied before the amount, so an explicit Amount has the last word. With Quantity 2,
// Rate 10 and Amount 25 the line is first calculated from the rate, and then its amount is set to
// -25.
std::optional<TFXMLError> lineRateAndAmount(InvoiceRun& run, const xmlNode* in, int16_t line) {
    const xmlNode* rate = nullptr;
    // Rate and RatePercent are alternatives; if both are sent, the later one in the request is
    // used.
    for (const xmlNode* e : tfxml::childElements(in))
        if (tfxml::nodeName(e) == QLatin1String("Rate") || tfxml::nodeName(e) == QLatin1String("RatePercent"))
            rate = e;
    if (rate) {
        const bool percent = tfxml::nodeName(rate) == QLatin1String("RatePercent");
        std::optional<BalType> value =
            tfxml::requestAmount(tfxml::nodeText(rate), percent ? kBalQty : kBalDollar);
        if (!value)
            return TFXMLError::make(kTFXMLBadPrice, tfxml::nodeName(rate), tfxml::nodeText(rate));
        // The percent mark must be on the value before the checks, as they judge the price in the
        // form in which it will be stored.
        value->SetPercent(percent);
        if (InvoiceValidatePrice(run.edit, line, *value, false) ||
            InvoiceValidateAmount(run.edit, line, 13, *value, false))
            return TFXMLError::make(kTFXMLInvalidValue, tfxml::nodeName(rate), tfxml::nodeText(rate));
        run.t().targs[size_t(line)].unitPrice = *value;
        InvoiceUpdateCalcFields(&run.connection, run.edit, line, 13);
        RecalcInvoice(run.edit);
    }
    if (const xmlNode* a = tfxml::firstChild(in, "Amount")) {
        std::optional<BalType> amount = tfxml::requestAmount(tfxml::nodeText(a), kBalDollar);
        if (!amount)
            return TFXMLError::make(kTFXMLBadAmount, QStringLiteral("Amount"), tfxml::nodeText(a));
        amount->Negate();
        run.t().targs[size_t(line)].amount = *amount;
        // Called after the amount is stored, because the function gets only the line number and
        // has to read the new amount from the buffer.
        InvoiceUpdateAmountField(run.edit, line);
        RecalcInvoice(run.edit);
    }
    return std::nullopt;
}

std::optional<TFXMLError> lineOthers(InvoiceRun& run, const xmlNode* in, int16_t line) {
    Target& target = run.t().targs[size_t(line)];
    // An unreadable service date does not fail the request, unlike the header dates: the line gets
    // a default DateType.
    if (const xmlNode* d = tfxml::firstChild(in, "ServiceDate"))
        target.serviceDate = tfxml::requestDate(tfxml::nodeText(d)).value_or(DateType());
    if (const xmlNode* ref = tfxml::firstChild(in, "ClassRef")) {
        int clas = 0;
        if (std::optional<TFXMLError> error = refRecNum(run.context, ref, "classes", clas))
            return error;
        target.clas = int16_t(clas);
    }
    // The names are shifted by one: the transaction's other1 holds the header's Other, so a line's
    // Other1 goes to other2 and its Other2 to other3.
    if (const xmlNode* o = tfxml::firstChild(in, "Other1"))
        target.other2 = tfxml::nodeText(o);
    if (const xmlNode* o = tfxml::firstChild(in, "Other2"))
        target.other3 = tfxml::nodeText(o);
    const xmlNode* code = tfxml::firstChild(in, "SalesTaxCodeRef");
    const xmlNode* codeName = code ? tfxml::firstChild(code, "FullName") : nullptr;
    if (codeName && tfxml::nodeText(codeName) == QLatin1String("TAX")) {
        target.isTaxable = true;
        // The taxable mark is already set here; a line with neither item nor amount merely skips
        // the recalculation.
        if (target.item == 0 && IsZero(target.amount))
            return std::nullopt;
        const int16_t type = itemType(target.item);
        if (type == 0 || type == 1 || type == 3 || type == 5 || type == 8)
            RecalcInvoice(run.edit);
    }
    return std::nullopt;
}

std::optional<TFXMLError> processLines(InvoiceRun& run) {
    std::vector<const xmlNode*> lines;
    bool anyLineClass = false;
    // Plain and group lines are collected into one list so that they keep the order of the
    // request. Only plain lines count towards anyLineClass, as a group's ClassRef is not read.
    for (const xmlNode* e : tfxml::childElements(run.add)) {
        const QString name = tfxml::nodeName(e);
        if (name == QLatin1String("InvoiceLineAdd") || name == QLatin1String("InvoiceLineGroupAdd"))
            lines.push_back(e);
        if (name == QLatin1String("InvoiceLineAdd") && tfxml::firstChild(e, "ClassRef"))
            anyLineClass = true;
    }
    // A scope guard that must live through the resizing and all line calculations; it ends on
    // every return path, errors included.
    const StPrepareTaxTargs apart(&run.edit, kTaxLinesInCache);
    // One more than the request's lines, as index 0 belongs to the source: three request lines
    // occupy 1 to 3 when none is a group.
    if (!run.t().SetTotTargets(int16_t(lines.size() + 1)))
        return TFXMLError::make(kTFXMLInternalError);
    // A group's members and closing line come after it: the next request line follows them.
    int16_t line = 1;
    for (const xmlNode* in : lines) {
        const bool group = tfxml::nodeName(in) == QLatin1String("InvoiceLineGroupAdd");
        // Earlier groups may have pushed this line past the end of the buffer, which was sized for
        // one line per request element.
        if (line > run.t().lastTarg && !run.t().SetTotTargets(int16_t(line + 1)))
            return TFXMLError::make(kTFXMLInternalError);
        std::optional<TFXMLError> error = lineItemAndQuantity(run, in, line, group);
        // A group takes only its item, quantity, unit and description from the request; rate,
        // amount, class and the other fields are read for plain lines alone.
        if (!error && !group)
            error = lineRateAndAmount(run, in, line);
        if (!error && !group)
            error = lineOthers(run, in, line);
        if (error)
            return error;
        line = int16_t(line + InvoiceNumItemLines(run.t(), line));
    }
    // The header class comes after the lines because InvoiceExitClassField works on the finished
    // transaction and is told whether any line brought a class of its own.
    if (run.child("ClassRef")) {
        int clas = 0;
        if (std::optional<TFXMLError> error = refRecNum(run.context, run.child("ClassRef"), "classes", clas))
            return error;
        run.source().clas = int16_t(clas);
        InvoiceExitClassField(run.t(), nullptr, anyLineClass);
    }
    return std::nullopt;
}

// The order is part of the logic: the dates must be in place before the due date is calculated,
// the customer before the account and tax overrides, and the whole header before the lines. The
// first error stops the rest, and the caller then rolls back.
std::optional<TFXMLError> fillInvoice(InvoiceRun& run) {
    std::optional<TFXMLError> error = headerFlagsAndDates(run);
    if (!error)
        error = customerAndTerms(run);
    if (!error)
        error = repAccountAndTax(run);
    if (!error)
        error = processLines(run);
    return error;
}

// The lines of the saved invoice into the answer: groups hold their members up to the closing line.
void appendLines(TFXMLRequestProcessor& processor, xmlNode* request, xmlNode* invoiceRet,
                 const store::Object& master) {
    // Each template is loaded once and copied for every line, since mapping fills in the copy.
    const tfxml::DocPtr lineTemplate = tfxml::loadTemplate(QStringLiteral("InvoiceLineRet"));
    const tfxml::DocPtr groupTemplate = tfxml::loadTemplate(QStringLiteral("InvoiceLineGroupRet"));
    // parent is where the next line goes: the open group, or the invoice when none is open. An
    // open group stays detached from the answer until its closing line arrives.
    xmlNode* parent = invoiceRet;
    xmlNode* group = nullptr;
    const auto mapped = [&](xmlDoc* tmpl, const char* element, const store::ObjectPtr& line) -> xmlNode* {
        if (!tmpl)
            return nullptr;
        xmlNode* root = xmlDocCopyNode(xmlDocGetRootElement(tmpl), invoiceRet->doc, 1);
        // Frees the copied tree on return, so the wanted element has to be unlinked from it first;
        // the caller then owns that element and must attach or free it.
        const tfxml::NodePtr owned(root);
        tfxml::buildMappedResponse(request, root, {line}, tfxml::derivedValue);
        xmlNode* ret = tfxml::firstChild(root, "InvoiceRet");
        xmlNode* out = ret ? tfxml::firstChild(ret, element) : nullptr;
        if (out)
            xmlUnlinkNode(out);
        return out;
    };
    for (const store::ObjectPtr& line : tfxml::orderedTargets(master)) {
        if (line->value(u"isSource").toBool())
            continue;
        // The processor's current object follows the line being mapped, so after the loop it no
        // longer holds the invoice.
        processor.currentMos = {line};
        const store::ObjectPtr item = line->toOne(u"itemMO");
        const int itemRec = item ? item->value(u"recNum").toInt() : 0;
        if (item && item->value(u"type").toInt() == kGroupItemType && !group) {
            group = mapped(groupTemplate.get(), "InvoiceLineGroupRet", line);
            if (group)
                parent = group;
        } else if (itemRec == kGroupEndItem && group) {
            if (xmlNode* total = tfxml::firstChild(group, "TotalAmount")) {
                // The closing line carries the group's total in the stored sign, so -150 is
                // answered as 150.
                store::Decimal amount = line->value(u"amount").value<store::Decimal>();
                if (amount.isNegative())
                    amount = amount.negated();
                xmlNodeSetContent(total, reinterpret_cast<const xmlChar*>(
                                             tfxml::fiveDecimalText(amount).toUtf8().constData()));
            }
            xmlAddChild(invoiceRet, group);
            group = nullptr;
            parent = invoiceRet;
        } else if (xmlNode* ret = mapped(lineTemplate.get(), "InvoiceLineRet", line)) {
            // Exactly one kind of rate should remain: a Rate with the percent attribute is dropped
            // in favour of RatePercent, and otherwise RatePercent is dropped. Unlinking alone
            // would leak the node, hence the free.
            xmlNode* rate = tfxml::firstChild(ret, "Rate");
            const bool percent = rate && xmlHasProp(rate, reinterpret_cast<const xmlChar*>("percent"));
            if (xmlNode* drop = percent ? rate : tfxml::firstChild(ret, "RatePercent")) {
                xmlUnlinkNode(drop);
                xmlFreeNode(drop);
            }
            xmlAddChild(parent, ret);
        }
    }
    // A group whose closing line never came is still attached, otherwise it would be missing from
    // the answer and never freed.
    if (group)
        xmlAddChild(invoiceRet, group);
}

} // namespace

namespace tfxml {

std::optional<TFXMLError> invoiceAddRequest(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc*) {
    // Checked before a connection is opened. The answer keeps the general access text but carries
    // the domain and code of the actual refusal.
    if (const std::optional<UsersError> refused =
            UsersMgr::sharedInstance().userHasAccessToView(kInvoiceView)) {
        TFXMLError error = accessError();
        error.domain = refused->domain;
        error.code = refused->code;
        return error;
    }
    TFCoreDataAccessHelper::Ptr c = TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!c || !c->managedObjectContext())
        return TFXMLError::make(kTFXMLInternalError);
    c->managedObjectContext()->userInfo().insert(store::kShouldFailSilentlyKey, true);
    c->managedObjectContext()->userInfo().insert(store::kShouldAckCommitsKey, true);
    // The processor shares the connection so that it outlives this function; invoiceAddResponse
    // still reads the saved objects afterwards.
    processor.currentConnection = c;
    TFCoreDataAccessHelper::beginTransactionWithConnection(*c);
    // Every failure between the start of the transaction and the save has to leave through here,
    // or the transaction would stay open. It passes the error on so that callers can return in one
    // statement.
    const auto cancel = [&](TFXMLError error) {
        TFCoreDataAccessHelper::endTransactionWithConnection(*c, false);
        c->rollback();
        return error;
    };
    const std::vector<xmlNode*> adds = childElements(request, "InvoiceAdd");
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (adds.empty() || !edit)
        return cancel(TFXMLError::make(kTFXMLMissingElement, QStringLiteral("InvoiceAdd")));
    edit->view = edit->oldView = kInvoiceView;
    edit->recMode = 0;
    edit->connection = c;
    // The receivable account is made here when the company has none: the window would ask the user, and
    // a request's questions answer as cancelled.
    const int32_t receivable = FindSpecialAccnt(*c, kSpecialReceivables, true);
    if (receivable <= 0 || !edit->newT || !edit->newT->SetTotTargets(0))
        return cancel(TFXMLError::make(kTFXMLInternalError));
    // The buffer starts from the source account it holds.
    edit->newT->targs[0].accnt = int16_t(receivable);
    // newT is tested again after the fill because InvoiceRun dereferences it without a check.
    if (!FillTEditBuffer(*c, 0, *edit, 0, false) || !edit->newT)
        return cancel(TFXMLError::make(kTFXMLInternalError));
    InvoiceLoadBuffer(*c, *edit);
    // Only the last InvoiceAdd is processed when the request holds several.
    InvoiceRun run{*c, *c->managedObjectContext(), *edit, adds.back()};
    if (std::optional<TFXMLError> error = fillInvoice(run))
        return cancel(*error);
    bool refused = false;
    // Discards alert texts left from the steps before, so that the text taken after a failed save
    // belongs to that save.
    takeSuppressedAlertText();
    // The closing date holds as in the form; no password is asked while a request runs.
    const int32_t saved =
        TEditTransAvailable(*edit, kTransActionEdit) ? InvoiceSave(*c, *edit, &refused) : -1;
    // The store transaction is kept only for a positive record number. A transaction not open to
    // editing gives -1 and takes the same path as a failed save.
    const store::Error ended = TFCoreDataAccessHelper::endTransactionWithConnection(*c, saved > 0);
    if (saved <= 0) {
        c->rollback();
        // The form's own validation says why, as the form shows it.
        if (refused)
            ValidateTrans(*c, *edit, true);
        const QString why = takeSuppressedAlertText();
        return TFXMLError::make(kTFXMLInvalidValue, QStringLiteral("InvoiceAdd"),
                                why.isEmpty() ? std::nullopt : std::optional<QString>(why));
    }
    // The save can succeed and the store still refuse to end the transaction, so this error is
    // tested separately.
    if (ended.isSet()) {
        c->rollback();
        return mappedTFXMLError(ended);
    }
    // The invoice is already stored at this point, so failing to read it back is not reported as
    // an error.
    if (store::ObjectPtr master = TFCoreDataAccessHelper::readTransaction(saved, c.get()))
        processor.currentMos = {master};
    return std::nullopt;
}

void invoiceAddResponse(TFXMLRequestProcessor& processor, xmlNode* request, xmlNode* response) {
    if (processor.currentMos.empty())
        return;
    // The invoice pointer is copied out first because appendLines replaces currentMos with each
    // line.
    const store::ObjectPtr master = processor.currentMos.front();
    buildMappedResponse(request, response, {master}, derivedValue);
    // The lines hang below the InvoiceRet element that the mapping has just built; when the
    // mapping left it out, no lines are answered.
    if (xmlNode* invoiceRet = firstChild(response, "InvoiceRet"))
        appendLines(processor, request, invoiceRet, *master);
}

} // namespace tfxml
