// The 1099 and 1096 forms from a company started as the program starts: the 1099 window's selection of
// vendors (a report's figures standing in for the 1099 report), the forms' fields, and the sheets printed
// through the print view to a PDF whose words pdftotext -bbox finds in their boxes.

#include "../../support/ProgramCompany.h"

#include "core/values/AmountText.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "purchases/Print1099Forms.h"
#include "purchases/T1099.h"

#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

// Lets GoogleTest show a QString as text in its failure messages. It stands outside the unnamed
// namespace because the lookup goes by the namespace of QString, the global one.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using programtest::turn;

// Splits signed cents into dollars, cents and a flag for not negative: -5000 gives 50, 0 and
// false. Zero counts as positive.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return DollarType(uint32_t(m / 100), uint8_t(m % 100), cents >= 0);
}

// The 1099 report's figures: vendor n has `amounts[n][category id]`.
class Figures : public Report1099Figures {
public:
    int vendorsToPrint() const override { return int(vendors.size()); }
    // A position outside the list gives no value at all, while a known vendor without an amount in
    // the category gives a default DollarType. A caller can thus tell a missing vendor from a
    // missing amount.
    std::optional<std::pair<int16_t, BalType>> vendorInfo(int vendor, int16_t category) const override {
        if (vendor < 0 || vendor >= int(vendors.size()))
            return std::nullopt;
        const auto it = amounts[size_t(vendor)].find(category);
        return std::pair(vendors[size_t(vendor)],
                         it == amounts[size_t(vendor)].end() ? DollarType() : it->second);
    }
    std::vector<int16_t> vendors;
    std::vector<std::map<int16_t, BalType>> amounts;
};

// Text of the first field with this id. The marker for a missing field keeps it apart from a field
// that is there with empty text; the summary test relies on both outcomes.
QString valueOf(const std::vector<Form1099Field>& fields, int16_t id) {
    for (const Form1099Field& f : fields)
        if (f.field == id)
            return f.text;
    return QStringLiteral("<none>");
}

TEST(Forms1099PhoneTest, PhonesSplitIntoAreaCodeAndNumber) {
    struct Case {
        const char* text;
        const char* area;
        const char* number;
    };
    // A leading 1 before ten digits is dropped, seven digits leave the area code empty, and a
    // number that fits neither pattern stays whole as it was typed.
    const Case cases[] = {{"1 (555) 123-4567", "555", "123-4567"},
                          {"555.123.4567", "555", "123-4567"},
                          {"123-4567", "", "123-4567"},
                          {"+44 20 7946 0000", "", "+44 20 7946 0000"}};
    for (const Case& c : cases) {
        const PrintedPhone p = BuildPhoneNumberToPrint(QString::fromLatin1(c.text));
        EXPECT_EQ(p.areaCode, QString::fromLatin1(c.area)) << c.text;
        EXPECT_EQ(p.number, QString::fromLatin1(c.number)) << c.text;
    }
}

// Sets up four vendors with their figures, a selection that leaves out the second, and the company
// settings that the summary form prints.
class Forms1099Test : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A failed assertion in the base set-up only returns from that function, so it has to be
        // asked about here before the company is used.
        if (HasFatalFailure())
            return;
        // The position in this list is also the row in the amounts below, so both must keep the
        // same order and length.
        for (const char* n : {"Able Rentals", "Skipped Co", "Baker Legal", "Cole Farms"})
            figures.vendors.push_back(vendor(n));
        // Category ids of the 1099 categories: 1 rents, 4 federal tax withheld, 9 is no category.
        figures.amounts = {{{1, money(123456)}, {4, money(-5000)}},
                           {{1, money(99999)}},
                           {{1, money(70000)}, {3, money(0)}},
                           {{3, money(-200)}}};
        // The record holds a pointer to the figures and no copy, so a test may still change
        // amounts after the set-up and have them printed.
        record.report = &figures;
        record.numVendors = 4;
        for (size_t i = 0; i < 4; ++i) {
            Vendor1099 v;
            v.vendor = figures.vendors[i];
            // Only index 1, Skipped Co, is left out; its 999.99 is the figure that must not turn
            // up on paper.
            v.selected = i != 1;
            record.vendors.push_back(v);
        }
        // Count and total are written by hand and have to agree with the marks above: three
        // vendors, and 1234.56 + 700.00 = 1934.56. The negative amounts in categories 3 and 4 are
        // not part of this total.
        record.numVendorsSelected = 3;
        record.totalForSelected = money(123456 + 70000);
        PrefsCompanyConnection* c = PrefsCurrentConnection();
        ASSERT_TRUE(c);
        c->beginTransaction();
        for (const auto& [k, v] :
             std::vector<std::pair<const char*, const char*>>{{"companyName", "Acme Ltd"},
                                                              {"cCompanyStreetAddress", "1 Quay Street"},
                                                              {"cCompanyCity", "Wellington"},
                                                              {"cCompanyState", "WA"},
                                                              {"cCompanyZip", "98001"},
                                                              {"cCompanyContactName", "Ann Baker"},
                                                              {"cCompanyContactPhone", "1 (555) 123-4567"},
                                                              {"cCompanyContactFax", "123-4567"},
                                                              {"cCompanyContactSSN", "999-00-1111"}})
            ASSERT_TRUE(c->writeSetting(QString::fromLatin1(k), QString::fromLatin1(v)));
        ASSERT_TRUE(c->endTransaction(true));
    }
    // Writes a vendor to the name list and returns its record number, narrowed to the 16 bits in
    // which the figures and the 1099 record keep it.
    int16_t vendor(const char* name) {
        Name n(1);
        n.name = QString::fromLatin1(name);
        n.taxID = QStringLiteral("12-3456789");
        n.street1[0] = QStringLiteral("5 Mill Road");
        n.city[0] = QStringLiteral("Tacoma");
        n.region[0] = QStringLiteral("WA");
        n.postalCode[0] = QStringLiteral("98402");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        // A non-fatal check, because GoogleTest's fatal ones can only stand in functions that
        // return void.
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // Declared before the record that points to it, so it is destroyed after the record.
    Figures figures;
    Print1099Fancy record;
};

TEST_F(Forms1099Test, TheSelectedVendorsFillTheirForms) {
    // Places in the selection count from 0 over the selected vendors only: place 0 is index 0,
    // place 1 is index 2 and place 2 is index 3.
    const Selection1099 selection(record);
    ASSERT_EQ(selection.selectedCount(), 3);
    EXPECT_EQ(selection.selectedVendor(1), figures.vendors[2]) << "the unselected vendor takes no place";
    T1099Printer printer(&selection);
    // The arguments are the place in the selection and an offset added to each field id. The lower
    // form uses 1000, so the amount found as 101 here is 1101 there.
    const std::vector<Form1099Field> upper = printer.VendorFields(0, 0);
    EXPECT_EQ(valueOf(upper, 101), QStringLiteral("1234.56")) << "no thousands separator";
    EXPECT_EQ(valueOf(upper, 104), QStringLiteral("-50.00"));
    EXPECT_EQ(valueOf(upper, 4), QStringLiteral("Able Rentals"));
    EXPECT_EQ(valueOf(upper, 8), QStringLiteral("Tacoma, WA 98402"));
    const std::vector<Form1099Field> lower = printer.VendorFields(1, 1000);
    EXPECT_EQ(valueOf(lower, 1101), QStringLiteral("700.00"));
    // This vendor's category 3 holds an explicit zero, and a zero yields no field. The third
    // vendor's -2.00 in the same category is printed with its sign.
    EXPECT_EQ(valueOf(lower, 1103), QStringLiteral("<none>")) << "no amount, no value";
    const std::vector<Form1099Field> third = printer.VendorFields(2, 0);
    EXPECT_EQ(valueOf(third, 103), QStringLiteral("-2.00"));

    T1096Printer summary(&selection);
    std::vector<Form1099Field> s = summary.SummaryFields();
    // With no employer number set, field 17 is present but empty and field 18 carries the
    // contact's number. Setting one further down turns this round, so just one of the two is
    // filled.
    EXPECT_EQ(valueOf(s, 17), QString());
    EXPECT_EQ(valueOf(s, 18), QStringLiteral("999-00-1111"));
    EXPECT_EQ(valueOf(s, 24), QStringLiteral("555"));
    EXPECT_EQ(valueOf(s, 14), QStringLiteral("123-4567"));
    // The fax number has no area code, so its area field is left out altogether, while the seven
    // digits still go into field 16.
    EXPECT_EQ(valueOf(s, 25), QStringLiteral("<none>"));
    EXPECT_EQ(valueOf(s, 16), QStringLiteral("123-4567"));
    EXPECT_EQ(valueOf(s, 19), QStringLiteral("3"));
    // The vendor's own form shows the withheld amount as -50.00; the summary gives it without the
    // minus.
    EXPECT_EQ(valueOf(s, 20), QStringLiteral("50.00"));
    EXPECT_EQ(valueOf(s, 21), QStringLiteral("1934.56"));
    EXPECT_EQ(valueOf(s, 12), QStringLiteral("Wellington, WA 98001"));
    // The printer is not built again: the next call to SummaryFields picks up the changed
    // preference by itself.
    PrefGetPref()->setEmpID(QStringLiteral("91-1234567"));
    s = summary.SummaryFields();
    EXPECT_EQ(valueOf(s, 17), QStringLiteral("91-1234567"));
    EXPECT_EQ(valueOf(s, 18), QString());
    // Without the company's state: 42/1316 and no 1096.
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    c->beginTransaction();
    // This comes last because the state stays empty from here on, and the summary has no fields
    // without it.
    ASSERT_TRUE(c->writeSetting(QStringLiteral("cCompanyState"), QString()));
    ASSERT_TRUE(c->endTransaction(true));
    bool missing = false;
    EXPECT_TRUE(summary.SummaryFields(&missing).empty());
    EXPECT_TRUE(missing);
}

// Each word of a printed PDF with its page and top left corner, in points.
struct Word {
    int page;
    double x, y;
    QString text;
};

// Prints the work to a temporary PDF in the given mode and returns the words that pdftotext finds.
// If no view can be created the list is empty and the page count is not written, which is why
// callers start it at 0.
std::vector<Word> printedWords(int16_t mode, const std::function<void()>& work, int32_t* pages) {
    InitTFPrintMgr();
    // The mode is given twice, to the print manager and to the view created next, and the two must
    // be the same.
    gPrintMgr->printMode = mode;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(mode);
    EXPECT_TRUE(view);
    if (!view)
        return {};
    view->setWork(work);
    const QString path =
        QDir::temp().filePath(QStringLiteral("forms1099-%1.pdf").arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(view->writePdf(path));
    *pages = gPrintMgr->totalPageRange;
    view.reset();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // If the tool is missing or too slow, no output is read and the list stays empty, so the tests
    // fail on the words they expect.
    p.waitForFinished(20000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    QFile::remove(path);
    std::vector<Word> words;
    // Each page tag raises the number before that page's words are read, so starting at -1 makes
    // the first page 0.
    int page = -1;
    // Matches either the start of a page tag or a whole word tag. Only the left and top edges are
    // captured; the right and bottom ones are skipped by the pattern before the closing bracket.
    static const QRegularExpression tag(
        QString::fromLatin1("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return words;
}

TEST_F(Forms1099Test, ThreeVendorsPrintOnTwoSheetsWithTheirFieldsInTheirBoxes) {
    int32_t pages = 0;
    const std::vector<Word> words = printedWords(
        17, [this] { DoPrint1099s(record); }, &pages);
    EXPECT_EQ(pages, 2);
    // Looks for a word by page and by the height of its top edge. The lower limit counts and the
    // upper one does not, so a word at exactly 396 belongs to the lower form only.
    const auto at = [&](const QString& text, int onPage, double top, double bottom) {
        return std::any_of(words.begin(), words.end(), [&](const Word& w) {
            return w.text == text && w.page == onPage && w.y >= top && w.y < bottom;
        });
    };
    EXPECT_TRUE(at(QStringLiteral("1234.56"), 0, 36, 396));
    EXPECT_TRUE(at(QStringLiteral("700.00"), 0, 396, 792)) << "the second vendor on the lower form";
    EXPECT_TRUE(at(QStringLiteral("-2.00"), 1, 36, 396)) << "the third on the next sheet's upper form";
    // Searched on all pages without regard to place, since the unselected vendor's amount may
    // appear nowhere.
    EXPECT_FALSE(std::any_of(words.begin(), words.end(), [](const Word& w) { return w.text == "999.99"; }));
    EXPECT_FALSE(at(QStringLiteral("Tacoma,"), 1, 396, 792)) << "the second sheet's lower form is empty";
}

TEST_F(Forms1099Test, TheSummaryPrintsEachFieldInItsBox) {
    int32_t pages = 0;
    const std::vector<Word> words = printedWords(
        18, [this] { DoPrint1096(record); }, &pages);
    EXPECT_EQ(pages, 1);
    // The field boxes of the 1096 layout (left, top, width, height in points from the page's top left).
    struct Box {
        const char* text;
        double x, y, w, h;
    };
    const Box boxes[] = {
        {"Acme", 36, 60, 270, 14},    {"Quay", 36, 76, 270, 14},          {"Wellington,", 36, 92, 270, 14},
        {"555", 250, 120, 40, 14},    {"999-00-1111", 170, 176, 120, 14}, {"3", 300, 176, 60, 14},
        {"50.00", 370, 176, 100, 14}, {"1934.56", 480, 176, 100, 14},     {"X", 300, 230, 20, 14}};
    for (const Box& b : boxes) {
        // Only the word's top left corner is tested, with 2 points of slack to the left and above.
        // That is why Quay passes although it is the second word in its box.
        const bool inside = std::any_of(words.begin(), words.end(), [&](const Word& w) {
            return w.text == QString::fromLatin1(b.text) && w.page == 0 && w.x >= b.x - 2 &&
                   w.x < b.x + b.w && w.y >= b.y - 2 && w.y < b.y + b.h;
        });
        EXPECT_TRUE(inside) << b.text;
    }
}

TEST_F(Forms1099Test, ACheckBoxIsMarkedOnlyForAPositiveAmount) {
    T1099Manager* m = Ensure1099Manager();
    // The built-in categories are read first and the extra one is added to them afterwards.
    ASSERT_TRUE(m && m->m_ReadCategoryList(false));
    // Box 9 (direct sales) is the layout's check box; no built-in category prints there.
    const int16_t checkBoxCategory = 9;
    ASSERT_TRUE(
        m->m_AddCategory(checkBoxCategory, QStringLiteral("Box 9: Direct sales"), 5000, false, false, 9));
    // Written through the fixture after its set-up, which works because the record only points to
    // the figures.
    figures.amounts[0][checkBoxCategory] = money(500000);
    figures.amounts[2][checkBoxCategory] = money(-100);
    const Selection1099 selection(record);
    T1099Printer printer(&selection);
    // Field 109 gets a mark and not the figure 5000.00.
    EXPECT_EQ(valueOf(printer.VendorFields(0, 0), 109), QStringLiteral("X"));
    EXPECT_EQ(valueOf(printer.VendorFields(2, 0), 109), QStringLiteral("<none>")) << "a negative amount";
    EXPECT_EQ(valueOf(printer.VendorFields(1, 0), 109), QStringLiteral("<none>")) << "no amount";
    m->m_Reset();
}

} // namespace
