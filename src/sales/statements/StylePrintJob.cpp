// Printing a transaction in its form style: the style's own layout (or the transaction's template) as the
// engine's custom form, the values of the form and of each line, the page of the print view being drawn,
// and the program's answers the values need (lists, company, balances).

#include "sales/styles/StylePrint.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintDestinationScope.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/Printer.h"
#include "printing/layouts/CFFieldRecord.h"
#include "printing/layouts/CustomFields.h"
#include "printing/layouts/EmailMessages.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/salesforms/SalesTax.h"
#include "sales/statements/MultiFormPrint.h"
#include "sales/statements/StatementRun.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QtEndian>

#include <functional>
#include <memory>

namespace {

constexpr int16_t kMessageLabel = 74, kMessageData = 75, kTotalLabel = 80, kTotalData = 81;
constexpr int16_t kBillToData = 5, kShipToData = 7, kDescriptionCell = 44;
// Header fields get no last-page bit, footer fields get only that one, so the two groups never
// share a page flag.
constexpr int32_t kHeaderPages = kCFFirstPage | kCFMiddlePages;
constexpr int16_t kThinBox = 0x000F | 0x1000;
constexpr int32_t kOneFormMode = 1;
constexpr int32_t kSeveralFormsMode = 16;
constexpr int16_t kFormTitles = 4500;

int32_t cfType(int16_t valueType) {
    switch (valueType) {
    case kValueQuantity:
        return kCFQuantity;
    case kValueString:
        return kCFString;
    case kValueDate:
        return kCFDate;
    default:
        // Percentages are amounts that carry their mark.
        return kCFBalance;
    }
}

// Under the table, printed once the rows are done.
bool isFooter(const FormStyle& style, int16_t lineField, int16_t styleField) {
    // These four fields count as footer wherever the style places them; for other fields the
    // style's placement decides.
    if (lineField == kMessageLabel || lineField == kMessageData || lineField == kTotalLabel ||
        lineField == kTotalData)
        return true;
    // A field without a style entry gets -1, which matches neither footer place, so it is treated
    // as a header field.
    const int16_t place =
        styleField >= 0 && styleField < kStyleFieldCount ? style.entry(styleField).placement() : int16_t(-1);
    return place == 7 || place == 8;
}

// Builds the common part of labels, form values and table cells. Amounts and quantities are set to
// the right with two extra flags; callers change justification, border or text afterwards where
// they need something else.
CFField dataCell(int16_t id, int32_t type, const D_RECT& r) {
    CFField f;
    f.fieldID = uint16_t(id);
    f.x = r.x;
    f.y = r.y;
    f.width = r.w;
    f.height = r.h;
    f.type = type;
    f.fontKind = 3;
    if (type == kCFBalance || type == kCFQuantity) {
        f.hJust = kJustRight;
        f.flags[1] = 1;
        f.flags[2] = 1;
    }
    return f;
}

} // namespace

// ---- The record and the values ---------------------------------------------------------------------------

CustomPrintRecord StyleCustomPrintRecord(FormStyle& style, const PR_PAGEMETRIC& metrics) {
    // The layout is worked out from the page metrics first, then copied into the engine's record
    // in two passes: single fields, then tables with their columns. StyleFormPrinter turns the
    // result into bytes and registers it.
    const StyleFormLayout layout = StyleBuildLayout(style, metrics);
    CustomPrintRecord record;
    for (const StylePrintField& placed : layout.fields) {
        // The lookup takes a table line, so the field id is wrapped in one with everything else
        // zero. The answer can lie outside the style's fields, which is why it is range-checked
        // before style.entry is used.
        const int16_t f = StyleFieldOfLine(style, PrctLine{placed.field, 0, 0, 0, 0, 0});
        CFField c;
        if (placed.label) {
            c = dataCell(placed.field, kCFLabel, placed.rect);
            if (!placed.text.isEmpty())
                c.text = placed.text.toUtf8();
        } else {
            // A value that has no style entry is printed as plain text.
            const int16_t type =
                f >= 0 && f < kStyleFieldCount ? style.entry(f).dataType() : int16_t(kValueString);
            c = dataCell(placed.field, cfType(type), placed.rect);
            if (placed.field == kBillToData || placed.field == kShipToData || placed.field == kMessageData)
                c.flags[3] = 1;
        }
        // Header fields on every page but the closing one's end, footer fields once the rows are done.
        c.pages = isFooter(style, placed.field, f) ? kCFLastPage : kHeaderPages;
        record.fields.push_back(c);
    }
    // The company's name and address are the engine's, as on the built-in layouts (blank paper, the
    // printer's choice).
    for (const StylePrintTable& t : layout.tables) {
        constexpr int32_t kHeading = 14 * kDimPerPoint;
        CFTable table;
        table.x = t.rect.x;
        // The top 14 points of the rectangle belong to the column headings. For a rectangle at 100
        // points that is 200 high, the table body starts at 114 and is 186 high, and the headings
        // fill 100 to 114. Changing one of these lines without the other shifts the rows against
        // the frame.
        table.y = t.rect.y + kHeading;
        table.width = t.rect.w;
        table.height = std::max(0, t.rect.h - kHeading);
        table.border = kThinBox;
        // The pairs of all tables share one vector, and a table finds its own by firstPair and
        // columns. With five columns in the first table and three in the second, firstPair is 0
        // and then 5. This holds only while each table's pairs are added in one run.
        table.firstPair = int32_t(record.pairs.size());
        for (const StylePrintColumn& col : t.columns) {
            // Positions inside a table are relative to its body, so the negative y puts the
            // heading in the band above the first row.
            CFField head = dataCell(col.headerField, kCFLabel, {col.x, -kHeading, col.width, kHeading});
            head.hJust = kJustCentre;
            head.border = kThinBox;
            if (!col.title.isEmpty())
                head.text = col.title.toUtf8();
            CFField cell = dataCell(col.dataField, cfType(style.entry(col.styleField).dataType()),
                                    {col.x, 0, col.width, kHeading});
            if (col.dataField == kDescriptionCell)
                cell.flags[3] = 1;
            record.pairs.emplace_back(head, cell);
            ++table.columns;
        }
        record.tables.push_back(table);
    }
    return record;
}

// Packs values as an index followed by the data. Each index entry is four bytes, a 16-bit id and a
// 16-bit offset counted from the start of the whole array, both little-endian. For the text "AB"
// and a 32-bit number the index takes 8 bytes, the text with its ending zero sits at 8, the number
// at 11, and the result is 15 bytes long.
QByteArray StylePackValues(const StyleDataBuffer& values) {
    QByteArray index, data;
    // The index is sized for all items before any is packed, so offsets stay right even when later
    // items are left out.
    const qsizetype start = 4 * qsizetype(values.size());
    int count = 0;
    for (const StyleDataItem& item : values) {
        QByteArray bytes;
        if (const QString* text = std::get_if<QString>(&item.value)) {
            bytes = text->toUtf8();
            // The index holds no lengths, so the ending zero is what marks where a text stops.
            bytes.append('\0');
        } else if (const PR_VAL* amount = std::get_if<PR_VAL>(&item.value)) {
            bytes.resize(qsizetype(kPackedValSize));
            PackVal(*amount, reinterpret_cast<uint8_t*>(bytes.data()));
        } else {
            bytes.resize(4);
            qToLittleEndian<uint32_t>(std::get<uint32_t>(item.value), bytes.data());
        }
        const qsizetype offset = start + data.size();
        // Offsets are 16-bit: what would pass them is left out.
        if (offset + bytes.size() > 0xFFFF)
            break;
        char entry[4];
        qToLittleEndian<uint16_t>(uint16_t(item.id), entry);
        qToLittleEndian<uint16_t>(uint16_t(offset), entry + 2);
        index.append(entry, 4);
        data.append(bytes);
        ++count;
    }
    // Items left out leave their room empty.
    index.resize(start, '\0');
    return index + data;
}

// Lives for the whole program. A counting run of PrintForms fills it and later drawing runs read
// it in chooseFormPage, so it has to survive from one run to the next.
std::vector<StyleFormPage>& FormPageTable() {
    static std::vector<StyleFormPage> table;
    return table;
}

namespace {

// The style as the engine's form: its own layout unless the transaction names a template.
class StyleFormPrinter : public PrintGeneric {
public:
    // The low byte of the document tag chooses the printer kind; for tags other than these two the
    // base class's value stays.
    explicit StyleFormPrinter(FormStyle& style) : style_(style) {
        mDocTag = style.m_GetDocType();
        mJobFormName = style.m_GetTitleID();
        mSubDoc = 4;
        if ((mDocTag & 0xFF) == 32)
            mPrinterKind = 11;
        else if ((mDocTag & 0xFF) == kTagPurchaseOrder)
            mPrinterKind = 6;
    }

    bool Register(int32_t templateRecNum) {
        // Numbers above 15 are registered as a template of their own. Everything else, zero and
        // negative numbers included, prints in the style's own layout.
        if (templateRecNum > 15)
            return RegisterForm(templateRecNum);
        // Cleared because this branch registers the style's own layout and no template.
        if (gPrintMgr)
            gPrintMgr->templateBasedJob = false;
        PR_PAGEMETRIC metrics;
        PR_PageMetrics(&metrics);
        const std::optional<QByteArray> bytes = StyleCustomPrintRecord(style_, metrics).bytes();
        // No bytes means the record cannot be stored in the engine's format. The user is told and
        // false comes back, so PrintForms prints nothing but still ends its job.
        if (!bytes) {
            const QString why =
                QStringLiteral("The form style %1 is too large to print.").arg(style_.m_GetStyleName());
            ConsoleLog(why);
            WarnMsg(why);
            return false;
        }
        const CustomFormRegistry& registry = CustomFormRegistration();
        // registerForm can be empty; the form then counts as not registered.
        return registry.registerForm && registry.registerForm(*bytes, false, 0xFFFF);
    }

protected:
    // Supplies the values of the fields outside the table; the rows follow through PrintTableData.
    int BuildFieldDataToPrint(QByteArray& values, TEditType* edit) override {
        if (!edit)
            return 0;
        const StyleDataBuffer buffer = StyleBuildDataToPrint(style_, *edit, nullptr, 0);
        values = StylePackValues(buffer);
        // The count is that of the whole buffer and matches the index, which keeps a zeroed entry
        // for each value that StylePackValues left out.
        return int(buffer.size());
    }
    bool PrintTableData(QByteArray&, TEditType* edit, CUSTOM_FORM_INFO& info) override {
        if (!edit)
            return true;
        info.tableNum = 1;
        // Called back with the values of a row, which are packed and sent to the engine at once. A
        // row succeeds only when PR_PrintForm answers exactly 1.
        return StylePrintTableData(style_, *edit, [&info](const StyleDataBuffer& row) {
            info.numData = int32_t(row.size());
            // A new buffer for each row, so a row's bytes are not overwritten through a pointer
            // that is still shared from the row before.
            info.data = std::make_shared<PrintTextBuffer>();
            info.data->setBytes(StylePackValues(row));
            return PR_PrintForm(&info, kStampNone) == 1;
        });
    }
    int OrderStatus(const TEditType& edit) const override { return edit.view == 17 ? edit.formShort : 0; }

private:
    FormStyle& style_;
};

void unregisterForm() {
    if (CustomFormRegistration().unregisterForm)
        CustomFormRegistration().unregisterForm(1);
}

// The print view draws one page per run: the form's page of the run.
void chooseFormPage() {
    // In a job of several forms the forms window has chosen the page within the form.
    if (!gPrintMgr || gPrintMgr->countPagesOnly || !gPrintMgr->printView ||
        gPrintMgr->printView->mMode == kSeveralFormsMode)
        return;
    // After a count of three pages the table holds pages 1, 2 and 3 of form 0. With mPageNumber at
    // 1, the wanted page is 2, found one entry after the first, so printNthFormPage becomes 1. The
    // result is therefore counted from zero.
    const std::vector<StyleFormPage>& table = FormPageTable();
    const auto first =
        std::find_if(table.begin(), table.end(), [](const StyleFormPage& p) { return p.index == 0; });
    const int32_t wanted = gPrintMgr->printView->mPageNumber + 1;
    const auto page = std::find_if(
        first, table.end(), [wanted](const StyleFormPage& p) { return p.index == 0 && p.pageno == wanted; });
    // Without a match, as when no counting run has filled the table, printNthFormPage is left
    // alone. An empty table is harmless here because first is then the end and the second search
    // covers nothing.
    if (page != table.end())
        gPrintMgr->printNthFormPage = int32_t(page - first);
}

} // namespace

// Only registers the form and prints nothing. The registration is still in place on return, unlike
// in PrintForms, which removes its own.
bool FormStyle::RegisterFormForPrinter(int32_t templateRecNum) {
    const QString name = m_GetStyleName();
    // The style is read again on each call, whereas PrintForms reads it only if that has not been
    // done.
    if (name.isEmpty() || !m_Read(name, true))
        return false;
    return StyleFormPrinter(*this).Register(templateRecNum);
}

bool FormStyle::PrintForm(FormWinType* window, TEditType* edit) {
    // A caller may pass only the window; the transaction is then the one attached to it.
    if (!edit && window)
        edit = static_cast<TEditType*>(FormWinGetRefCon(window));
    // Having nothing to print counts as success, so callers see no error for an empty form.
    if (!edit || !edit->newT || edit->newT->lastTarg < 0)
        return true;
    // Stays alive until PrintForms has returned, so the prepared tax lines cover the whole job.
    StPrepareTaxTargs taxLines(edit, kTaxLinesInLines);
    return PrintForms({edit});
}

// The return value and done answer different questions. False is returned only when the style has
// no name or cannot be read; true also covers a job that did not start or stopped early. Callers
// that need to know whether the forms were printed must look at done.
bool FormStyle::PrintForms(const std::vector<TEditType*>& edits, bool* done) {
    if (done)
        *done = false;
    if (edits.empty() || !edits.front() || !edits.front()->newT)
        return true;
    if (!mStyleRead) {
        const QString name = m_GetStyleName();
        if (name.isEmpty() || !m_Read(name, true))
            return false;
    }
    // Has to come before the rest, since the page count below reads gPrintMgr directly.
    InitTFPrintMgr();
    StyleFormPrinter printer(*this);
    NAMED_FORM_INFO header;
    header.tag = uint8_t(printer.mDocTag & 0xFF);
    header.seqno = 1001;
    header.subDoc = 4;
    PrintSetupJobInfo(&header, uint16_t(printer.mJobFormName));
    const auto started = int16_t(PR_StartPrintJob(uint16_t(printer.mPrinterKind), &header, true));
    // At -1 the call leaves at once without ending a job. The codes -2 and -3 skip registering and
    // printing but still pass through the closing steps below.
    if (started == -1)
        return true;
    bool printed = false;
    // One registration for the job: the forms share the first one's template or the own layout.
    if (started != -2 && started != -3 && printer.Register(edits.front()->newT->template_)) {
        // Must run before the first PrintJob, because it sets which page of the form that job is
        // to draw.
        chooseFormPage();
        printed = true;
        // Empty entries are skipped, and the first form that fails stops the ones after it. Forms
        // already printed by then are not taken back, yet done reports false.
        for (TEditType* edit : edits)
            if (edit && edit->newT && !(printed = printer.PrintJob(edit)))
                break;
        // A counting run draws nothing to keep but leaves the number of pages behind. The old
        // table is dropped and rebuilt with one entry per page, all for form 0, ready for the
        // drawing runs.
        if (printed && gPrintMgr->countPagesOnly) {
            std::vector<StyleFormPage>& table = FormPageTable();
            table.clear();
            for (int32_t n = 1; n <= gPrintMgr->totalPageRange; ++n)
                table.push_back({0, n});
        }
    }
    // The job's end answers 2 whenever nothing is pending, so it is never run again on that answer.
    printer.EndCustomPrintJob(printed, nullptr);
    // The form is unregistered only after the job has ended. This also runs when registering
    // failed or was skipped.
    unregisterForm();
    printer.EndTemplateJob();
    header.data.reset();
    if (done)
        *done = printed;
    return true;
}

namespace {

using OwnedStyle = std::unique_ptr<FormStyle, std::function<void(FormStyle*)>>;

// The style a queued form prints in; none when it prints on the built-in layouts.
OwnedStyle queuedFormStyle(const TEditType& edit) {
    // Any of these leaves the pointer empty, which StylePrintQueuedForm and StyleEmailQueuedForm
    // pass on as an empty answer.
    if (!edit.newT || edit.newT->lastTarg < 0 || !StylePrintsForm(edit))
        return nullptr;
    const int16_t kind = StyleKindForView(edit.view);
    FormStyle* made = kind >= 0 ? StyleNew(kind) : nullptr;
    if (!made)
        return nullptr;
    // StyleDelete needs the kind the style was made with, so the deleter carries it along.
    return OwnedStyle(made, [kind](FormStyle* s) { StyleDelete(s, kind); });
}

} // namespace

// An empty answer means no style applies to the form; false means a style was found but the form
// was not printed.
std::optional<bool> StylePrintQueuedForm(TEditType& edit) {
    const OwnedStyle style = queuedFormStyle(edit);
    if (!style)
        return std::nullopt;
    // PrintForms does not prepare tax lines itself as PrintForm does, so it is done here for the
    // one form.
    StPrepareTaxTargs taxLines(&edit, kTaxLinesInLines);
    bool printed = false;
    // A style whose settings cannot be read starts no job; the run goes on with the next form.
    return style->PrintForms({&edit}, &printed) && printed;
}

// ---- The program's answers
// ---------------------------------------------------------------------------------

namespace {

// Record numbers of zero or below stand for no entry and give an empty text, as does a list that
// is not there.
QString listName(int16_t listId, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListOwnName(list, recNum) : QString();
}

const Item* itemOf(int16_t item) {
    ItemsEdList* list = item > 0 ? gpItemList() : nullptr;
    // The cast gives null when the element is of another class, so callers need only one test for
    // a missing item.
    return list ? dynamic_cast<const Item*>(list->GetElement(item)) : nullptr;
}

const Name* nameOf(int16_t name) {
    NamesEdList* list = name > 0 ? gpNameList() : nullptr;
    return list ? dynamic_cast<const Name*>(list->GetElement(name)) : nullptr;
}

QString preference(const char* key) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    return c ? c->preferencesValue(QString::fromLatin1(key)).toString() : QString();
}

// Answers the style's questions from the program's lists and preferences at the moment of each
// call. It stores nothing, so one object serves every form, and missing lists or preferences
// mostly come out as empty texts or false.
class ProgramStylePrintSource : public StylePrintSource {
public:
    QString itemName(int16_t item) const override {
        const Item* i = itemOf(item);
        return i ? i->name : QString();
    }
    int16_t itemType(int16_t item) const override {
        const Item* i = itemOf(item);
        // The item list is asked first; the transaction services answer for items it does not
        // hold.
        return i ? i->type : TransServices().itemType(item);
    }
    QString className(int16_t clas) const override { return listName(kClassesListID, clas); }
    QString repInitials(int16_t rep) const override {
        const Name* n = nameOf(rep);
        return n ? n->initials : QString();
    }
    QString shipMethodName(int16_t via) const override { return listName(kShipListID, via); }
    QString termsName(int16_t terms) const override { return listName(kTermsListID, terms); }
    QString paymentMethodName(int16_t method) const override { return listName(kPayMethodsListID, method); }
    QString customerMessage(int16_t message) const override { return listName(kMemosListID, message); }
    QString jobName(int16_t name) const override {
        const Name* n = nameOf(name);
        // Only a name with a parent is a job. A customer at the top level gives an empty text, so
        // its name is not printed as a job.
        return n && n->parent != 0 ? n->name : QString();
    }
    QString companyValue(int id) const override {
        const Prefs* prefs = PrefGetPref();
        switch (id) {
        case 83:
            return prefs ? prefs->companyName() : QString();
        case 85: {
            QStringList lines;
            for (int line = 0; line < 5; ++line)
                lines << (prefs ? prefs->addrLine(line) : QString());
            // Only empty lines at the end are dropped. Five lines of "A", "", "B", "", "" become
            // three, and the gap in the middle stays, so the block keeps its shape.
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            // The lines are joined by a carriage return, character 13, not by a line feed.
            return lines.join(QChar(13));
        }
        case 87:
            return preference("phoneNumber");
        case 89:
            return preference("faxNumber");
        case 91:
            return preference("emailAddress");
        case 93:
            return preference("companyWebSite");
        default:
            return QString();
        }
    }
    BalType openBalance(const TEditType& edit) const override {
        return edit.newT && edit.newT->lastTarg >= 0 ? OpenTargetBalance(*edit.newT, 0) : BalType();
    }
    bool doNotPrintZero() const override {
        const Prefs* prefs = PrefGetPref();
        return prefs && prefs->doNotPrintZero();
    }
    bool progressInvoicing() const override {
        const Prefs* prefs = PrefGetPref();
        return prefs && prefs->isProgressInvoiceActive();
    }
    bool isProgressInvoice(const TEditType& edit) const override {
        return edit.newT && SalesEstimates().isProgressInvoice(*edit.newT);
    }
    bool linkedEstimate(const TEditType& edit, int16_t line, Figures& estimate,
                        Figures& prior) const override {
        // Lines count from 1 to lastTarg; entry 0 is refused here, being the one the document
        // number is taken from when printing. On false neither estimate nor prior is changed.
        if (!edit.newT || line < 1 || line > edit.newT->lastTarg)
            return false;
        const Target& t = edit.newT->targs[size_t(line)];
        EstimateFigures e;
        EstimateFigures p;
        if (!SalesEstimates().linkedEstimateData(t, e))
            return false;
        // Only the estimate decides the answer. If there are no figures from earlier invoices to
        // fill in, p keeps its starting values.
        SalesEstimates().linkedPriorInvoiceData(t, p);
        estimate = {e.quantity, e.rate, e.amount};
        prior = {p.quantity, p.rate, p.amount};
        return true;
    }
    bool showTaxIndicator(const TEditType& edit, int16_t line, int16_t itemOverride) const override {
        return InvoiceShowTaxIndicator(edit, line, itemOverride);
    }
};

// The form alone through a print view of its own: to the printer (destination 0) or as its e-mail PDF
// (1); true when printed or handed on.
bool runThroughView(FormWinType* form, TEditType& edit, FormStyle& style, int destination,
                    PrintDisposition* outcome = nullptr) {
    std::unique_ptr<PrintEngineView> view =
        PrintEngineView::create(kOneFormMode, destination == 1 ? kPrintDestEmailPdf : kPrintDestPrinter);
    if (!view)
        return false;
    PrintJobNames names;
    names.formKind = GetIndNSString(kFormTitles, StyleDefaultTitleIndex(edit.view));
    // Reads the first entry without a check, so callers must have made sure that newT exists and
    // lastTarg is not negative. StylePrintCommand and queuedFormStyle both do.
    names.docNumber = edit.newT->targs[0].document;
    view->setNames(names);
    view->setFormTemplate(edit.newT->template_);
    // The view calls this to draw, possibly several times, once for counting and then for each
    // page. The references stay valid because run is called before this function returns.
    // PrintForm's own answer is dropped; success is judged by the view's outcome.
    view->setWork([form, &edit, &style] { style.PrintForm(form, &edit); });
    const PrintDisposition done = view->run(form ? FormWinGetWindow(form) : nullptr);
    if (outcome)
        *outcome = done;
    // A saved PDF counts as success as well as a spooled print, since that is how the e-mail path
    // ends. Callers that must tell the two apart use outcome.
    return done == PrintDisposition::Spooled || done == PrintDisposition::SavedPdf;
}

// Prints (destination 0) or e-mails (1) the form through the print view; true when printed or handed on.
bool printThroughView(FormWinType* form, TEditType& edit, FormStyle& style, int destination,
                      PrintDisposition* outcome) {
    InitTFPrintMgr();
    // Held in a local so that it covers the whole run through the view and ends with this
    // function.
    const PrintDestinationScope destinationForThisJob(destination);
    if (destination == 1) {
        // A form e-mailed from its window goes to its customer with the kind's subject and message.
        gPrintMgr->emailRecipientAddress.clear();
        gPrintMgr->emailCcRecipientAddress.clear();
        gPrintMgr->singleJobEmail = true;
        gPrintMgr->addEmailText = UserDefaults::standardUserDefaults().boolForKey(kEmailAddTextKey);
        gPrintMgr->saveEmailsAsDrafts = UserDefaults::standardUserDefaults().boolForKey(kEmailAsDraftsKey);
        FillEmailFields(edit);
    }
    return runThroughView(form, edit, style, destination, outcome);
}

// Wraps a style made only for a sample and owns it from construction to destruction. Copying is
// ruled out because two copies would delete the same style. The maker checks valid before handing
// one out, so RegisterFormForPrinter can use the style without a test.
class StyleSample : public SampleFormStyle {
public:
    explicit StyleSample(int16_t kind) : kind_(kind), style_(StyleNew(kind)) {}
    ~StyleSample() override { StyleDelete(style_, kind_); }
    StyleSample(const StyleSample&) = delete;
    StyleSample& operator=(const StyleSample&) = delete;
    bool valid() const { return style_ != nullptr; }
    bool RegisterFormForPrinter(int32_t which) override {
        // The statement lays its page out from its own print layout.
        if (auto* statement = dynamic_cast<CStatementStyle*>(style_))
            return StatementRegisterFormForPrinter(*statement, which);
        return style_->RegisterFormForPrinter(which);
    }

private:
    int16_t kind_;
    FormStyle* style_;
};

} // namespace

std::optional<bool> StyleEmailQueuedForm(TEditType& edit) {
    const OwnedStyle style = queuedFormStyle(edit);
    if (!style)
        return std::nullopt;
    // Goes straight to the view without the recipient, e-mail options and destination that
    // printThroughView sets up, so these have to be in place in gPrintMgr already.
    return runThroughView(nullptr, edit, *style, 1);
}

// An empty answer means the form has no style or no lines and the command was not handled here.
// Otherwise the result is 1 for success and 0 for failure.
std::optional<FormWord> StylePrintCommand(FormWinType* form, TEditType& edit, int32_t command) {
    FormStyle* style = edit.formStyle.get();
    if (!style || !edit.newT || edit.newT->lastTarg < 0)
        return std::nullopt;
    if (command == kCmdEmailForm2) {
        InitTFPrintMgr();
        // This command prints directly, without a print view. The shared destination is changed
        // for this one call and put back afterwards, or later jobs would go to the wrong place.
        const int32_t destination = gPrintMgr->printDestination;
        gPrintMgr->printDestination = 2;
        const bool done = style->PrintForm(form, &edit);
        gPrintMgr->printDestination = destination;
        return done ? 1 : 0;
    }
    const int destination = command == kCmdEmailForm ? 1 : 0;
    SalesEditState& state = SalesState(edit);
    // Printing must not change whether the user has already been warned about the credit limit, so
    // the mark is kept here and put back after the run.
    const bool warned = state.creditLimitWarned;
    state.printing = true;
    // Starts as Failed so that a run for which no view could be created is not taken for a print,
    // since outcome is then never written.
    PrintDisposition outcome = PrintDisposition::Failed;
    const bool printed = printThroughView(form, edit, *style, destination, &outcome);
    state.creditLimitWarned = warned;
    state.printing = false;
    // A form saved as a PDF or previewed from the panel was not printed: its mark stays.
    StylePostPrintFormConfirmation(destination == 1 ? printed : outcome == PrintDisposition::Spooled, form,
                                   &edit, destination);
    return printed ? 1 : 0;
}

void InstallStylePrinting() {
    // Static, because only its address is handed over and it must outlive this call.
    static ProgramStylePrintSource source;
    // A source that is already set is kept, so calling this again, or after another source was
    // installed, does not replace it.
    if (!StylePrintSourceOf())
        SetStylePrintSource(&source);
    salesFormHooks().stylePrint = &StylePrintCommand;
    SetSampleFormStyleMaker([](int32_t tag) -> std::unique_ptr<SampleFormStyle> {
        // Maps the document tag to the style kind; the statement is 4, and a tag outside these
        // four gives -1 and no sample.
        const int16_t kind = tag == kTagInvoice        ? 0
                             : tag == kTagCreditMemo   ? 1
                             : tag == kTagSalesReceipt ? 2
                             : tag == kTagStatement    ? 4
                                                       : -1;
        if (kind < 0)
            return nullptr;
        auto sample = std::make_unique<StyleSample>(kind);
        if (!sample->valid())
            return nullptr;
        return sample;
    });
}
