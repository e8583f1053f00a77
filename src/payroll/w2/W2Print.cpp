/*
 * Composes the W-2s of chosen employees and prints them one per page, or prints their totals as a
 * single W-3. ComposeW2s yields the W2 values; W2FormValues and W3FormValues turn them into pairs
 * of field number and text, leaving out what is empty. runJob gives these pages to a
 * W2FormPrinter, whose printAll is the work that a print view runs, and the engine takes the pages
 * one at a time through BuildFieldDataToPrint. Field numbers are a base plus the slot, so
 * renumbering slots moves values on the form.
 */
#include "payroll/w2/W2Print.h"

#include "core/values/AmountText.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintJob.h"
#include "printing/layouts/CFFieldRecord.h"

#include <array>
#include <functional>
#include <memory>

namespace {

constexpr int16_t kW2Layout = 30500, kW3Layout = 30510;
constexpr int16_t kW2Labels = 30740, kW3Labels = 30741;
// The tax forms' printer and panel, as the 1096 prints.
constexpr int32_t kTaxFormMode = 18;
constexpr int16_t kTaxFormPrinter = 10;
constexpr uint16_t kYearField = 30502, kW3CountField = 30504;
// Each base is followed by its slot number: text slot 10 goes to 30560, and the 23 amounts take
// 30580 to 30602. A longer range must stay below the next base, or two values would share a field.
constexpr uint16_t kTextField0 = 30550, kBoxField0 = 30580, kCheckField0 = 30610, kBox13Field = 30630;
// The texts the printed W-2 shows: the employer's number and block, the employee, the state and local
// lines and box 14's descriptions (slots 2-5 are in the block already).
constexpr int kPrintedSlots[] = {0, 1, 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23};
constexpr QChar kReturn(13);

// The rows the composition asks for: the chosen employees, counted from 1.
class ChosenRows : public W2Rows {
public:
    // The list is held by reference, so it has to outlive this object.
    ChosenRows(int16_t year, const std::vector<W2Chosen>& who) : year_(year), who_(who) {}
    int16_t Year() const override { return year_; }
    // A row number outside 1 to the list's size gives 0, which stands for no employee.
    int16_t EmployeeOf(int n) const override { return valid(n) ? who_[size_t(n - 1)].employee : 0; }
    bool IsReviewed(int n) const override { return valid(n) && who_[size_t(n - 1)].reviewed; }
    // The marks are ignored here, so composing for print changes no row's state.
    void MarkAsReviewed(int) override {}
    void MarkAsNotPrinted(int) override {}

private:
    bool valid(int n) const { return n >= 1 && size_t(n) <= who_.size(); }
    int16_t year_;
    const std::vector<W2Chosen>& who_;
};

bool shows(const BalType& b) {
    // Empty and zero amounts are treated alike: neither is printed.
    return !b.IsEmpty() && !IsZero(b);
}

QString amountText(const BalType& b) {
    return shows(b) ? Money2NSString(b, kAmtNoGrouping) : QString();
}

BalType sum(const BalType& a, const BalType& b) {
    // BalAdd is reached only when both amounts show. A box that is empty on every W-2 therefore
    // stays empty in the total and gets no field.
    if (!shows(b))
        return a;
    return shows(a) ? BalAdd(a, b) : b;
}

void addAmount(W2PrintValues& values, uint16_t field, const BalType& b) {
    if (shows(b))
        values.emplace_back(field, amountText(b));
}

// The engine's form of the tax forms: custom layout, portrait, the tax forms' printer.
class W2FormPrinter : public PrintGeneric {
public:
    W2FormPrinter(int16_t layout, int16_t labels, std::vector<W2PrintValues> pages)
        : pages_(std::move(pages)) {
        mResID = layout;
        mLabelGroup = labels;
        mDocTag = 28;
        mSubDoc = 4;
        mPrinterKind = kTaxFormPrinter;
        mOrientation = 1;
        mFormFlag = true;
        mPointerLineScale = 6000;
        mHeadings = 2;
        mLines = 2;
    }

    // One run of the job: every page, each form on its own; true when the job ended printed.
    bool printAll() {
        std::unique_ptr<CUSTOM_JOB_INFO> header = JobHeader();
        header->data.reset();
        const int started = StartCustomPrintJob(*header, -1, true);
        // Here the job is left at once, without the closing calls below.
        if (started == -1)
            return false;
        bool printed = false;
        // For -2 and -3 no page is printed, but the job is still ended, with printed false.
        if (started != -3 && started != -2) {
            next_ = 0;
            printed = true;
            // The loop counts on each PrintJob reaching BuildFieldDataToPrint, the only place that
            // moves next_ on. It stops at the first page that fails.
            while (printed && next_ < pages_.size())
                printed = PrintJob(nullptr);
        }
        const int16_t ended = EndCustomPrintJob(printed, nullptr);
        if (CustomFormRegistration().unregisterForm)
            CustomFormRegistration().unregisterForm(1);
        return printed && ended != 0;
    }

protected:
    int BuildFieldDataToPrint(QByteArray& values, TEditType*) override {
        if (next_ >= pages_.size())
            return 0;
        // Takes the page and advances in one step, so the next call gets the following form; the
        // result is the page's number of fields.
        const W2PrintValues& page = pages_[next_++];
        values = PackTexts(page);
        return int(page.size());
    }
    std::optional<PrintLayout> ReadPrintResource() override { return ReadPrintLayoutResource(mResID); }
    // The captions and the ruled frames print as the form's own texts.
    void CustomizeFieldFormat(CFField& field) override {
        if (field.text)
            field.type = kCFLabel;
    }

private:
    std::vector<W2PrintValues> pages_;
    size_t next_ = 0;
};

bool runJob(int16_t layout, int16_t labels, std::vector<W2PrintValues> pages, const QString& kind,
            QObject* window) {
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kTaxFormMode);
    if (!view)
        return false;
    PrintJobNames names;
    names.formKind = kind;
    view->setNames(names);
    W2FormPrinter printer(layout, labels, std::move(pages));
    // The work refers to the local printer, so it may be called only while this function is still
    // running.
    view->setWork([&printer] { printer.printAll(); });
    // Success is judged by the view's disposition alone; the result of printAll is dropped in the
    // work above.
    const PrintDisposition done = view->run(window);
    return done == PrintDisposition::Spooled || done == PrintDisposition::SavedPdf;
}

} // namespace

std::vector<W2> ComposeW2s(store::TFCoreDataAccess& connection, int16_t year,
                           const std::vector<W2Chosen>& who) {
    ChosenRows rows(year, who);
    std::vector<W2> out;
    out.reserve(who.size());
    for (size_t n = 1; n <= who.size(); ++n) {
        std::unique_ptr<W2> w2 = SetupW2();
        if (!w2)
            break;
        // Rows count from 1, so the first employee has index 1, which ChosenRows maps to element 0
        // of the list.
        w2->empIndex = int16_t(n);
        w2->empCount = int16_t(who.size());
        w2->processWindow = &rows;
        W2GetW2(connection, *w2);
        // rows ends with this function, so the pointer must not travel with the W-2. Employee()
        // and Year() give 0 from here on, which is why the form functions are passed the year.
        w2->processWindow = nullptr;
        out.push_back(std::move(*w2));
    }
    return out;
}

W2PrintValues W2FormValues(const W2& w2, int16_t year) {
    W2PrintValues values;
    values.emplace_back(kYearField, QString::number(year));
    for (int k : kPrintedSlots)
        if (!w2.strings[size_t(k)].isEmpty())
            values.emplace_back(uint16_t(kTextField0 + k), w2.strings[size_t(k)]);
    // Only the first 23 of the 40 amount slots have a field on the form.
    for (int i = 0; i < kW2UsedBals; ++i)
        addAmount(values, uint16_t(kBoxField0 + i), w2.bals[size_t(i)]);
    for (int j = 0; j < kW2Checkboxes; ++j)
        if (w2.bools[size_t(j)])
            values.emplace_back(uint16_t(kCheckField0 + j), QStringLiteral("X"));
    QStringList box13;
    // All the items share one field, one line each, holding the code, two spaces and the amount.
    // An item with a zero amount is left out even if it has a code.
    for (const Box13Item& item : w2.box13)
        if (shows(item.amount))
            box13 << item.code + QStringLiteral("  ") + amountText(item.amount);
    if (!box13.isEmpty())
        values.emplace_back(kBox13Field, box13.join(kReturn));
    return values;
}

W2PrintValues W3FormValues(const std::vector<W2>& w2s, int16_t year) {
    W2PrintValues values;
    values.emplace_back(kYearField, QString::number(year));
    const std::unique_ptr<W2> employer = SetupW2();
    for (int k : {int(kW2EmployerID), int(kW2EmployerBlock)})
        if (employer && !employer->strings[size_t(k)].isEmpty())
            values.emplace_back(uint16_t(kTextField0 + k), employer->strings[size_t(k)]);
    // Counts every W-2 in the list, including those without any amount.
    values.emplace_back(kW3CountField, QString::number(w2s.size()));
    // Boxes 1 to 12; the state and local lines of every W-2 together.
    std::array<BalType, 16> totals{};
    // Starting from empty lets sum take over the first amount that shows.
    for (BalType& t : totals)
        t.SetEmptyDollar();
    QString state, stateID;
    bool oneState = true;
    for (const W2& w2 : w2s) {
        for (int i = 0; i < 16; ++i)
            totals[size_t(i)] = sum(totals[size_t(i)], w2.bals[size_t(i)]);
        // State and local line 2 (slots 16 to 19) beside line 1 (12 to 15).
        for (int i = 0; i < 4; ++i)
            totals[size_t(12 + i)] = sum(totals[size_t(12 + i)], w2.bals[size_t(16 + i)]);
        // Both state lines count, so one employee with two different states is enough to leave the
        // state box blank. Lines without a state name are passed over.
        for (int line = 0; line < 2; ++line) {
            const QString& name = w2.strings[size_t(kW2State1 + line)];
            if (name.isEmpty())
                continue;
            if (state.isEmpty()) {
                state = name;
                // The employer's state number comes from the first line that names a state; later
                // lines are compared by name only.
                stateID = w2.strings[size_t(kW2StateID1 + line)];
            } else if (name != state) {
                // Never set back to true: one differing name settles it for the whole list, while
                // the amounts of all states remain in the totals.
                oneState = false;
            }
        }
    }
    for (int i = 0; i < 16; ++i)
        addAmount(values, uint16_t(kBoxField0 + i), totals[size_t(i)]);
    // The state box names a state only when every W-2 is of the same one.
    if (oneState && !state.isEmpty()) {
        values.emplace_back(uint16_t(kTextField0 + kW2State1), state);
        if (!stateID.isEmpty())
            values.emplace_back(uint16_t(kTextField0 + kW2StateID1), stateID);
    }
    return values;
}

bool PrintW2Forms(const std::vector<W2>& w2s, int16_t year, QObject* window) {
    std::vector<W2PrintValues> pages;
    pages.reserve(w2s.size());
    for (const W2& w2 : w2s)
        pages.push_back(W2FormValues(w2, year));
    // An empty list stops here, since a job without pages would be started and ended with no form
    // in it.
    return !pages.empty() &&
           runJob(kW2Layout, kW2Labels, std::move(pages), QStringLiteral("W-2 Forms"), window);
}

bool PrintW3Form(const std::vector<W2>& w2s, int16_t year, QObject* window) {
    // The W-3 is a job of exactly one page, printed even for an empty list, with a count of 0.
    return runJob(kW3Layout, kW3Labels, {W3FormValues(w2s, year)}, QStringLiteral("W-3 Form"), window);
}
