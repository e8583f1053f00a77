// The report filter editors driven by their controls over a real criteria record of a new company: a
// stand-in row per filter (the filter window's rows implement the same interface), the rows' view, and a
// picture of the rows with each editor active.

#include "reports/ui/ReportFilterEditors.h"
#include "reports/engine/ListFilterEntries.h"
#include "reports/engine/ReportFilterFields.h"
#include "reports/ui/PopUpFilterEditor.h"
#include "reports/ui/ReportFilterEditor.h"

#include "core/base/CarbonResourceMgr.h"
#include "entries/AccntForm.h"
#include "forms/PickList.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListSelect.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListCustVendTypes.h"
#include "palette/FormatterValidators.h"
#include "records/ListRecords.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/txlist/TCrit.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

using namespace reports;

namespace {

// A filter row as the filter window makes it: a kind and two handles into the window's criteria.
class FakeRow : public ReportFilterRow {
public:
    FakeRow(int32_t kind, FilterField d1, FilterField d2 = {}) : m_kind(kind), m_d1(d1), m_d2(d2) {}
    int32_t filterType() const override { return m_kind; }
    QString filterName() const override { return FilterNameOf(m_kind); }
    const FilterField& filterData1() const override { return m_d1; }
    const FilterField& filterData2() const override { return m_d2; }

private:
    int32_t m_kind;
    FilterField m_d1, m_d2;
};

FakeRow AccountRow(TCritEditType& e) {
    return FakeRow(4, ListCritRef::Of(e.accntCrit));
}
FakeRow AmountRow(TCritEditType& e) {
    return FakeRow(5, SignRef{&e.amountRule}, NumberRef{&e.amount, nullptr});
}
FakeRow DateRow(TCritEditType& e) {
    return FakeRow(1, DateCritRef(e.dateRange));
}

int64_t Cents(const BalType& b) {
    const double d = Bal2Double(b);
    return std::isnan(d) ? INT64_MIN : int64_t(std::llround(d * 100));
}

// Opens the combo box's list and takes the row with the keyboard, as the user picks an entry.
void Pick(QComboBox* combo, int index) {
    ASSERT_GE(index, 0);
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
}

// Types the text key by key (any characters, not only those on a keyboard's keys).
void Keys(QWidget* target, const QString& text) {
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(target, char(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// The list editor's pop-up row of a full name (or of a named choice), -1 for none.
int RowOfText(entries::TFComboBox* box, const QString& text) {
    return int(box->dataSource()->comboList().indexOf(text));
}

// Opens the list editor's pop-up and clicks the row, as the user picks an entry.
void PickRow(entries::TFComboBox* box, int row) {
    ASSERT_GE(row, 0);
    box->setExpanded(true);
    QApplication::processEvents();
    QTreeView* popUp = box->popUpView();
    ASSERT_TRUE(popUp->isVisible());
    const QModelIndex index = popUp->model()->index(row, 0);
    popUp->scrollTo(index);
    QTest::mouseClick(popUp->viewport(), Qt::LeftButton, {}, popUp->visualRect(index).center());
    QApplication::processEvents();
    ASSERT_FALSE(popUp->isVisible());
}

int IndexOfText(QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).trimmed().startsWith(text)) {
            return i;
        }
    }
    return -1;
}

QString ScreenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

class ReportFilterEditors : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        edit = TCritEditNew();
        ASSERT_TRUE(edit);
        window.resize(700, 420);
    }
    void TearDown() override {
        view.reset();
        EdListSetAccountSettings({});
        ProgramCompanyBase::TearDown();
    }
    // The rows' view over the stand-in rows, shown.
    ReportFiltersCollectionView& rows(const std::vector<const ReportFilterRow*>& list) {
        view = std::make_unique<ReportFiltersCollectionView>(&window);
        view->resize(window.size());
        view->setRows(list);
        window.show();
        view->show();
        programtest::turn();
        return *view;
    }
    // Switches a row on by its switch, as the user does.
    void switchOn(int row, bool on = true) {
        QCheckBox* box = view->rowSwitch(row);
        ASSERT_TRUE(box);
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        programtest::turn();
        ASSERT_EQ(view->isActive(row), on);
    }
    template <class E>
    E* editorOf(int row) {
        auto* e = dynamic_cast<E*>(view->editor(row));
        EXPECT_TRUE(e) << row;
        return e;
    }
    void typeInto(QLineEdit* line, const QString& text) {
        line->setFocus();
        Keys(line, text);
        programtest::turn();
    }

    std::unique_ptr<TCritEditType> edit;
    QWidget window;
    std::unique_ptr<ReportFiltersCollectionView> view;
};

// ---- The rows' contract

TEST_F(ReportFilterEditors, RowsStartActiveExactlyWhenTheirCriterionFilters) {
    TCritEditType& e = *edit;
    e.amountRule = 1;
    e.docTo = QStringLiteral("42");
    FakeRow account = AccountRow(e), amount = AmountRow(e), date = DateRow(e);
    FakeRow memo(7, TextRef{&e.memo}), number(6, TextRef{&e.docFrom}, TextRef{&e.docTo});
    FakeRow custom(-999, TextRef{&e.custFields[0]});
    ReportFiltersCollectionView& v = rows({&account, &amount, &date, &memo, &number, &custom});
    const bool active[] = {false, true, false, false, true, false};
    for (int i = 0; i < v.count(); ++i) {
        EXPECT_EQ(v.isActive(i), active[i]) << i;
        ASSERT_TRUE(v.editor(i)) << i;
        // An active row's editor sits at the left edge of the editors inside the row.
        EXPECT_EQ(v.editor(i)->parentWidget() == v.filterView(i), active[i]) << i;
    }
    EXPECT_EQ(v.editor(1)->pos(), QPoint(kFilterEditorLeft, 0));
    EXPECT_EQ(editorOf<CompareNumberEditor>(1)->signMenu()->currentText(), QStringLiteral("<"));
    EXPECT_EQ(editorOf<FromToEditor>(4)->highField()->text(), QStringLiteral("42"));
    // The custom field holds an empty string while it is unfiltered; typing stores it at once.
    EXPECT_TRUE(e.custFields[0].isEmpty());
    switchOn(5);
    typeInto(editorOf<EditTextEditor>(5)->textField(), QStringLiteral("blue"));
    EXPECT_EQ(e.custFields[0], QStringLiteral("blue"));
    EXPECT_EQ(v.filterView(0)->findChild<QCheckBox*>()->text(), QStringLiteral("Account"));
}

TEST_F(ReportFilterEditors, SwitchingARowOffResetsItsCriterionAtOnce) {
    TCritEditType& e = *edit;
    FakeRow amount = AmountRow(e), date = DateRow(e), memo(7, TextRef{&e.memo});
    rows({&amount, &date, &memo});
    switchOn(0);
    auto* compare = editorOf<CompareNumberEditor>(0);
    Pick(compare->signMenu(), 2);
    typeInto(compare->numberField(), QStringLiteral("100"));
    switchOn(1);
    auto* dates = editorOf<DateFilterEditor>(1);
    Pick(dates->periodMenu(), IndexOfText(dates->periodMenu(), QStringLiteral("This Month")));
    switchOn(2);
    typeInto(editorOf<EditTextEditor>(2)->textField(), QStringLiteral("rent"));
    EXPECT_EQ(view->applyAll(), 0);
    EXPECT_EQ(e.amountRule, 1);
    EXPECT_EQ(Cents(e.amount), 10000);
    EXPECT_EQ(e.dateRange.code, kDTCritThisMonth);
    EXPECT_NE(e.dateRange.from.Get(), 0);
    EXPECT_EQ(e.memo, QStringLiteral("rent"));
    for (int i = 0; i < 3; ++i) {
        switchOn(i, false);
    }
    // Off: "Any", but the number stays; all dates; no text. Apply then asks nothing of them.
    EXPECT_EQ(e.amountRule, kAmountRuleAny);
    EXPECT_EQ(Cents(e.amount), 10000);
    EXPECT_EQ(e.dateRange.code, 0);
    EXPECT_EQ(e.dateRange.from.Get(), 0);
    EXPECT_EQ(e.dateRange.to.Get(), 0);
    EXPECT_TRUE(e.memo.isEmpty());
    EXPECT_EQ(view->applyAll(), 0);
    EXPECT_EQ(e.amountRule, kAmountRuleAny);
    // Switched on again, the editor shows the reset value.
    switchOn(0);
    EXPECT_EQ(compare->signMenu()->currentText(), QStringLiteral("Any"));
}

TEST_F(ReportFilterEditors, AnEditorThatAppliesNothingDoesNotStopTheOthers) {
    TCritEditType& e = *edit;
    FakeRow account = AccountRow(e), amount = AmountRow(e);
    rows({&account, &amount});
    switchOn(0);
    switchOn(1);
    auto* list = editorOf<EdListFilterEditor>(0);
    // Cleared, then a text that begins no entry: refused, so nothing is chosen.
    QLineEdit* accountText = list->comboBox();
    accountText->selectAll();
    QTest::keyClick(accountText, Qt::Key_Backspace);
    typeInto(accountText, QStringLiteral("qqq"));
    EXPECT_TRUE(list->comboBox()->text().isEmpty());
    Pick(editorOf<CompareNumberEditor>(1)->signMenu(), 3);
    EXPECT_EQ(view->applyAll(), 1);
    EXPECT_EQ(e.accntCrit.crit, 0);
    EXPECT_EQ(e.amountRule, 2);

    // No editor edits an unknown kind; an editor over a kind it does not know has its plain behaviour.
    FakeRow unknown(14, SignRef{&e.amountRule});
    EXPECT_FALSE(MakeReportFilterEditor(unknown));
    FakeRow strange(999, SignRef{&e.amountRule}, NumberRef{&e.amount, nullptr});
    CompareNumberEditor plain(strange, nullptr);
    EXPECT_EQ(plain.signMenu()->count(), 0);
    plain.setCritValueToDefault();
    plain.syncWithCritValue();
    EXPECT_TRUE(plain.applyCrit());
    EXPECT_EQ(e.amountRule, 2);
}

// ---- Comparison

TEST_F(ReportFilterEditors, ComparisonSignsAndNumbers) {
    TCritEditType& e = *edit;
    struct Case {
        int32_t kind;
        uint8_t sign;
        bool unfiltered;
        const char* shown;
    } cases[] = {{5, 3, true, "Any"},
                 {5, 2, false, ">"},
                 {32, 0, true, "Any"},
                 {32, 3, false, ">"},
                 {32, 2, false, "="}};
    for (const Case& c : cases) {
        e.listRule1 = c.sign;
        FakeRow row(c.kind, SignRef{&e.listRule1}, NumberRef{&e.listAmount1, nullptr});
        CompareNumberEditor editor(row, nullptr);
        EXPECT_EQ(editor.isCritValueDefault(), c.unfiltered) << c.kind << " " << int(c.sign);
        editor.syncWithCritValue();
        EXPECT_EQ(editor.signMenu()->currentText(), QString::fromLatin1(c.shown)) << c.kind;
    }
    // "Any" still stores the number; an empty field stores 0; a count is a 16-bit integer.
    FakeRow amount = AmountRow(e);
    FakeRow aging(24, SignRef{&e.listRule2}, NumberRef{nullptr, &e.agingDays});
    rows({&amount, &aging});
    switchOn(0);
    switchOn(1);
    auto* money = editorOf<CompareNumberEditor>(0);
    auto* days = editorOf<CompareNumberEditor>(1);
    EXPECT_EQ(money->signMenu()->currentText(), QStringLiteral("Any"));
    typeInto(money->numberField(), QStringLiteral("250.5"));
    Pick(days->signMenu(), 2);
    typeInto(days->numberField(), QStringLiteral("30"));
    view->applyAll();
    EXPECT_EQ(e.amountRule, kAmountRuleAny);
    EXPECT_EQ(Cents(e.amount), 25050);
    EXPECT_EQ(e.listRule2, 1);
    EXPECT_EQ(e.agingDays, 30);
    money->numberField()->clear();
    days->numberField()->clear();
    view->applyAll();
    EXPECT_EQ(Cents(e.amount), 0);
    EXPECT_EQ(e.agingDays, 0);
}

// ---- Dates

TEST_F(ReportFilterEditors, DatePeriodsAndCustomDates) {
    TCritEditType& e = *edit;
    FakeRow date = DateRow(e);
    rows({&date});
    switchOn(0);
    auto* dates = editorOf<DateFilterEditor>(0);
    const DateType today = GetSystemDate();
    // Custom with both dates empty: today twice; the date fields are for the custom range only.
    EXPECT_FALSE(dates->lowField()->isEnabled());
    EXPECT_FALSE(dates->lowField()->dateButton()->isEnabled());
    Pick(dates->periodMenu(), IndexOfText(dates->periodMenu(), QStringLiteral("Custom")));
    EXPECT_EQ(e.dateRange.code, kDTCritCustom);
    EXPECT_EQ(e.dateRange.from.Get(), today.Get());
    EXPECT_EQ(e.dateRange.to.Get(), today.Get());
    EXPECT_TRUE(dates->lowField()->isEnabled());
    // A typed date changes only that date.
    QLineEdit* low = dates->lowField();
    TFDateField shown;
    shown.setDateType(DateType(15, 3, 124));
    low->selectAll();
    typeInto(low, shown.text());
    QTest::keyClick(low, Qt::Key_Tab);
    programtest::turn();
    EXPECT_EQ(e.dateRange.from.Get(), DateType(15, 3, 124).Get());
    EXPECT_EQ(e.dateRange.to.Get(), today.Get());
    EXPECT_EQ(e.dateRange.code, kDTCritCustom);
    // Each date field's calendar button stands beside it for good: the focus neither makes nor removes it,
    // and it opens the calendar at the button.
    QToolButton* calendar = dates->lowField()->dateButton();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisibleTo(dates));
    EXPECT_TRUE(calendar->isEnabled());
    EXPECT_EQ(dates->lowField()->dateButtonFrame(), calendar->geometry());
    low->setFocus();
    QTest::qWait(TFDateField::kButtonDelayMs + 100);
    dates->highField()->setFocus();
    programtest::turn();
    EXPECT_EQ(dates->lowField()->dateButton(), calendar);
    EXPECT_TRUE(calendar->isVisibleTo(dates));
    QTest::mouseClick(calendar, Qt::LeftButton);
    programtest::turn();
    EXPECT_TRUE(dates->lowField()->calendarIsOpen());
    QTest::mouseClick(calendar, Qt::LeftButton);
    programtest::turn();
    EXPECT_FALSE(dates->lowField()->calendarIsOpen());
    // A date the books cannot hold is refused with a message and the stored date stays.
    EXPECT_FALSE(dates->setHighDate(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC)));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("12/31/2099")));
    alerts.shown.clear();
    EXPECT_EQ(e.dateRange.to.Get(), today.Get());
    // Custom again with dates set keeps them; a named period overwrites them; all dates clears them.
    Pick(dates->periodMenu(), IndexOfText(dates->periodMenu(), QStringLiteral("Custom")));
    EXPECT_EQ(e.dateRange.from.Get(), DateType(15, 3, 124).Get());
    Pick(dates->periodMenu(), IndexOfText(dates->periodMenu(), QStringLiteral("Today")));
    EXPECT_EQ(e.dateRange.from.Get(), today.Get());
    Pick(dates->periodMenu(), IndexOfText(dates->periodMenu(), QStringLiteral("All")));
    EXPECT_EQ(e.dateRange.from.Get(), 0);
    EXPECT_TRUE(dates->isCritValueDefault());

    // A fiscal-year criterion offers the fiscal periods.
    e.dateRange.kind = kDateCritFiscal;
    dates->syncWithCritValue();
    EXPECT_GE(IndexOfText(dates->periodMenu(), QStringLiteral("This Fiscal Quarter")), 0);
    e.dateRange.kind = kDateCritCalendar;
    dates->syncWithCritValue();
    EXPECT_LT(IndexOfText(dates->periodMenu(), QStringLiteral("This Fiscal Quarter")), 0);
}

// ---- Pop-ups

std::vector<int32_t> SelectedValues(const PopUpFilterEditor& p) {
    std::vector<int32_t> out;
    for (int position : p.selection()) {
        out.push_back(p.info().items[size_t(position)].value);
    }
    return out;
}

void ClickSheetRows(PopUpFilterEditor& p, std::initializer_list<int> rows) {
    QListWidget* list = p.sheetList();
    for (int r : rows) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(r)).center());
    }
    QApplication::processEvents();
}

TEST_F(ReportFilterEditors, PopUpChoicesAndSets) {
    TCritEditType& e = *edit;
    e.viewMask = 0x12;
    FakeRow types(3, ChoiceRef{nullptr, &e.viewChoice, nullptr},
                  ChoiceRef{nullptr, nullptr, reinterpret_cast<uint32_t*>(&e.viewMask)});
    FakeRow cleared(20, ChoiceRef{&e.clearedFilter, nullptr, nullptr});
    rows({&types, &cleared});
    EXPECT_TRUE(view->isActive(0));
    EXPECT_FALSE(view->isActive(1));
    auto* p = editorOf<PopUpFilterEditor>(0);
    QComboBox* popUp = p->popUp();
    const QString several = p->info().items[1].title;
    // The set {2, 5} shows as several choices, 2 and 5 among them; picking several again opens nothing.
    EXPECT_EQ(popUp->currentText(), several);
    EXPECT_EQ(SelectedValues(*p), (std::vector<int32_t>{-1, 2, 5}));
    Pick(popUp, popUp->findText(several));
    EXPECT_EQ(p->sheetRuns(), 0);
    EXPECT_TRUE(view->applyAll() == 0);
    EXPECT_EQ(e.viewMask, 0x12);

    // From "All", the several-choices entry opens the sheet once; two marks confirmed are a set.
    Pick(popUp, popUp->findText(QStringLiteral("All")));
    Pick(popUp, popUp->findText(several));
    ASSERT_EQ(p->sheetRuns(), 1);
    ASSERT_TRUE(p->sheet()->isVisible());
    ClickSheetRows(*p, {0, 3});
    QTest::mouseClick(p->confirmButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(p->sheet()->isVisible());
    EXPECT_EQ(SelectedValues(*p), (std::vector<int32_t>{-1, 1, 4}));
    view->applyAll();
    EXPECT_EQ(e.viewMask, 0x9);
    EXPECT_EQ(e.viewChoice, 0);

    // Cancel restores the choice before the sheet; confirming no mark returns to "All"; every mark is "All".
    Pick(popUp, popUp->findText(QStringLiteral("All")));
    Pick(popUp, popUp->findText(several));
    ClickSheetRows(*p, {1});
    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(SelectedValues(*p), (std::vector<int32_t>{0}));
    Pick(popUp, popUp->findText(several));
    QTest::mouseClick(p->confirmButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(SelectedValues(*p).front(), 0);
    Pick(popUp, popUp->findText(several));
    EXPECT_EQ(p->sheetRuns(), 4);
    for (int r = 0; r < p->sheetList()->count(); ++r) {
        ClickSheetRows(*p, {r});
    }
    QTest::mouseClick(p->confirmButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(SelectedValues(*p).front(), 0);
    view->applyAll();
    EXPECT_EQ(e.viewMask, 0);
    EXPECT_TRUE(p->isCritValueDefault());

    // One choice of an 8-bit code; switched off, the default at once.
    switchOn(1);
    auto* c = editorOf<PopUpFilterEditor>(1);
    Pick(c->popUp(), c->popUp()->findText(QStringLiteral("Cleared")));
    view->applyAll();
    EXPECT_EQ(e.clearedFilter, 2);
    switchOn(1, false);
    EXPECT_EQ(e.clearedFilter, 0);
    switchOn(1);
    EXPECT_EQ(c->popUp()->currentText(), QStringLiteral("All"));
}

TEST_F(ReportFilterEditors, TransactionTypesFollowTheUsersRights) {
    TCritEditType& e = *edit;
    FakeRow types(3, ChoiceRef{nullptr, &e.viewChoice, nullptr},
                  ChoiceRef{nullptr, nullptr, reinterpret_cast<uint32_t*>(&e.viewMask)});
    const size_t all = PopUpFilterEditor(types, nullptr).info().items.size();
    UsersMgr& users = UsersMgr::sharedInstance();
    const RightsTable before = users.rightsTable();
    // A user who may open checks (view 3, value 1) and invoices (view 4, value 3) only.
    RoleRights limited;
    limited.grants = {{int(RightArea::TransactionView), 3}, {int(RightArea::TransactionView), 4}};
    RightsTable table;
    table.setRole(kAdminRoleType, limited);
    users.setRightsTable(table);
    {
        e.viewMask = 0x12;
        PopUpFilterEditor fewer(types, nullptr);
        std::vector<int32_t> values;
        for (const PopUpMenuItem& item : fewer.info().items) {
            values.push_back(item.value);
        }
        EXPECT_LT(fewer.info().items.size(), all);
        EXPECT_EQ(values, (std::vector<int32_t>{0, -1, -2, 1, 3}));
        // The stored set reads the same and stays as it was.
        EXPECT_FALSE(fewer.isCritValueDefault());
        EXPECT_TRUE(fewer.applyCrit());
        EXPECT_EQ(e.viewMask, 0x12);
        fewer.setCritValueToDefault();
        EXPECT_EQ(e.viewMask, 0);
    }
    users.setRightsTable(before);
}

TEST_F(ReportFilterEditors, APickListChoosesThePeriodsAndTaxLinesAreTheCompanys) {
    TCritEditType& e = *edit;
    // The row's second field names the pick list of periods.
    int16_t pickList = kDateMacroPickList;
    FakeRow date(1, DateCritRef(e.dateRange), PickListIdRef{&pickList});
    DateFilterEditor dates(date, nullptr);
    ASSERT_GT(dates.periods().size(), 13u);
    EXPECT_EQ(dates.periods()[13].key, kDTCritCustom);
    EXPECT_EQ(dates.periods()[0].name, QStringLiteral("All"));

    // The income-tax lines: "All" as 1, then the company's lines by their identifiers.
    FakeRow taxLine(20011, ChoiceRef{nullptr, &e.listCrits.accntTaxLine, nullptr});
    PopUpFilterEditor lines(taxLine, nullptr);
    ASSERT_FALSE(lines.info().items.empty());
    EXPECT_EQ(lines.info().items[0].value, 1);
    EXPECT_TRUE(lines.isCritValueDefault());
    const auto& items = lines.info().items;
    const std::unique_ptr<PickList> company = AcctBuildTaxLinePickList(1);
    ASSERT_TRUE(company);
    ASSERT_EQ(items.size(), size_t(company->GetItemCount()) + 1);
    for (int16_t k = 0; k < int16_t(company->GetItemCount()); ++k) {
        EXPECT_EQ(items[size_t(k) + 1].value, company->GetItemID(k));
    }
    // A line other than "All" (when the company's tax form has one) is stored by its identifier.
    const auto line =
        std::find_if(items.begin() + 1, items.end(), [](const PopUpMenuItem& i) { return i.value > 1; });
    if (line != items.end()) {
        const PopUpMenuItem chosen = *line;
        Pick(lines.popUp(), lines.popUp()->findText(chosen.title));
        lines.applyCrit();
        EXPECT_EQ(e.listCrits.accntTaxLine, chosen.value);
        EXPECT_FALSE(lines.isCritValueDefault());
    }
}

// ---- Texts

TEST_F(ReportFilterEditors, TextBuffersAndFromTo) {
    TCritEditType& e = *edit;
    FakeRow company(20047, TextRef::OfBuffer(e.listCrits.nameCompanyName));
    FakeRow number(6, TextRef{&e.docFrom}, TextRef{&e.docTo});
    rows({&company, &number});
    switchOn(0);
    auto* text = editorOf<EditTextEditor>(0);
    EXPECT_TRUE(text->isCharString());
    ASSERT_NE(text->lengthLimit(), nullptr);
    int beeps = 0;
    text->lengthLimit()->setBeeper([&beeps] { ++beeps; });
    // 41 characters at most, and no more than the 41 bytes the buffer holds beside its NUL: the field
    // refuses with a beep what would not be kept, so it shows what is stored.
    typeInto(text->textField(), QString(41, QLatin1Char('a')));
    EXPECT_EQ(beeps, 0);
    typeInto(text->textField(), QStringLiteral("b"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(text->textField()->text(), QString(41, QLatin1Char('a')));
    text->textField()->clear();
    beeps = 0;
    typeInto(text->textField(), QString(21, QChar(0x00E9)) + QString(25, QLatin1Char('a')));
    EXPECT_GT(beeps, 0);
    const QString shown = QString(20, QChar(0x00E9)) + QLatin1Char('a');
    EXPECT_EQ(text->textField()->text(), shown);
    const size_t stored = ::strnlen(e.listCrits.nameCompanyName, sizeof e.listCrits.nameCompanyName);
    EXPECT_EQ(stored, 41u);
    EXPECT_EQ(QString::fromUtf8(e.listCrits.nameCompanyName, qsizetype(stored)), shown);
    // A paste too long is cut to what fits.
    text->textField()->clear();
    QApplication::clipboard()->setText(QString(50, QChar(0x00E9)));
    text->textField()->setFocus();
    QTest::keyClick(text->textField(), Qt::Key_V, Qt::ControlModifier);
    programtest::turn();
    EXPECT_EQ(text->textField()->text(), QString(20, QChar(0x00E9)));
    text->textField()->clear();
    EXPECT_TRUE(text->isCritValueDefault());

    switchOn(1);
    auto* fromTo = editorOf<FromToEditor>(1);
    typeInto(fromTo->highField(), QStringLiteral("1005"));
    EXPECT_TRUE(e.docFrom.isEmpty());
    EXPECT_EQ(e.docTo, QStringLiteral("1005"));
    EXPECT_FALSE(fromTo->isCritValueDefault());
    switchOn(1, false);
    EXPECT_TRUE(e.docTo.isEmpty());
}

// ---- List entries

class ListFilterEditors : public ReportFilterEditors {
protected:
    void SetUp() override {
        ReportFilterEditors::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        cupboards = addAccount("Cupboards", 12);
        customerA = addAccount("Customer A", 12);
        ASSERT_GT(cupboards, 0);
        ASSERT_GT(customerA, 0);
    }
    int16_t cupboards = 0, customerA = 0;
};

TEST_F(ListFilterEditors, EntriesAreStoredAfterTheNamedChoices) {
    TCritEditType& e = *edit;
    FakeRow account = AccountRow(e);
    rows({&account});
    switchOn(0);
    auto* list = editorOf<EdListFilterEditor>(0);
    const int16_t n = list->entries().numCrits();
    ASSERT_GT(n, 1);
    entries::TFComboBox* combo = list->comboBox();
    // The pop-up offers every row whatever the field shows, each entry's kind in a column of its own, and
    // is as wide as the widest path and kind.
    combo->setExpanded(true);
    programtest::turn();
    QAbstractItemModel* popUp = combo->popUpView()->model();
    ASSERT_EQ(popUp->rowCount(), combo->dataSource()->originalList().size());
    const int at = RowOfText(combo, QStringLiteral("Cupboards"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(popUp->index(at, 1).data().toString(), GetIndNSString(1250, 12));
    const ListFilterComboSource& source = list->source();
    EXPECT_GT(source.categoryWidth(), 0);
    EXPECT_GE(combo->popUpView()->width(), int(source.pathWidth() + source.categoryWidth() + 6));
    combo->setExpanded(false);
    PickRow(combo, at);
    EXPECT_EQ(combo->text(), QStringLiteral("Cupboards"));
    view->applyAll();
    EXPECT_EQ(e.accntCrit.crit, cupboards + n - 1);
    // The criteria engine decodes the stored value to the same account.
    std::unique_ptr<TCritType> working = EditToCrit(e);
    ASSERT_TRUE(working);
    EXPECT_EQ(working->accntCrit.crit, cupboards);
    // The first named choice, all accounts, is 0: the no-filtering value.
    PickRow(combo, 0);
    view->applyAll();
    EXPECT_EQ(e.accntCrit.crit, 0);
    EXPECT_TRUE(list->isCritValueDefault());

    // With three named choices record 10 is stored as 12.
    FakeRow terms(17, ListCritRef::Of(e.termsCrit));
    ListFilterEntries termEntries(17);
    if (termEntries.numCrits() == 3) {
        for (const ListFilterEntry& entry : termEntries.all()) {
            if (!entry.namedChoice) {
                EXPECT_EQ(entry.critValue, entry.recNum + 2);
            }
        }
    }
    // Kinds without named choices store plain record numbers, and 0 shows no selection.
    EXPECT_EQ(termEntries.numCrits(), 3);
    int16_t retail = 0;
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        NType type;
        type.name = QStringLiteral("Retail");
        retail = int16_t(EdListWriteElement(c.get(), gpCTypeList(), 0, 0, type));
        ASSERT_TRUE(c->endTransaction(true));
    }
    programtest::turn();
    ASSERT_GT(retail, 0);
    ListFilterEntries customerTypes(26);
    EXPECT_EQ(customerTypes.numCrits(), 0);
    ASSERT_GE(customerTypes.indexOfCritValue(retail), 0);
    FakeRow typeRow(26, ListCritRef{&e.custType, nullptr});
    EdListFilterEditor typeEditor(typeRow, nullptr);
    typeEditor.syncWithCritValue();
    EXPECT_TRUE(typeEditor.comboBox()->text().isEmpty());
    EXPECT_EQ(typeEditor.selectedEntry(), -1);
    PickRow(typeEditor.comboBox(), RowOfText(typeEditor.comboBox(), QStringLiteral("Retail")));
    EXPECT_TRUE(typeEditor.applyCrit());
    EXPECT_EQ(e.custType, retail);
    for (const ListFilterEntry& entry : customerTypes.all()) {
        EXPECT_FALSE(entry.namedChoice);
        EXPECT_EQ(entry.critValue, entry.recNum);
    }
    EXPECT_EQ(customerTypes.indexOfCritValue(0), -1);
    // The items' root is never offered.
    ListFilterEntries items(15);
    for (const ListFilterEntry& entry : items.all()) {
        EXPECT_NE(entry.recNum, kListFilterSkippedItem);
    }
}

TEST_F(ListFilterEditors, TypingCompletesTheFullPath) {
    TCritEditType& e = *edit;
    FakeRow account = AccountRow(e);
    rows({&account});
    switchOn(0);
    auto* list = editorOf<EdListFilterEditor>(0);
    QLineEdit* line = list->comboBox();
    EXPECT_EQ(line->text(), list->entries().all()[0].name);
    line->selectAll();
    typeInto(line, QStringLiteral("cu"));
    EXPECT_EQ(line->text(), QStringLiteral("Cupboards"));
    EXPECT_EQ(line->selectedText(), QStringLiteral("pboards"));
    typeInto(line, QStringLiteral("s"));
    EXPECT_EQ(line->text(), QStringLiteral("Customer A"));
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_EQ(line->cursorPosition(), 10);
    // Nothing begins "Customer Ax": the text stays.
    typeInto(line, QStringLiteral("x"));
    EXPECT_EQ(line->text(), QStringLiteral("Customer A"));
    // Deleting never completes.
    QTest::keyClick(line, Qt::Key_Backspace);
    programtest::turn();
    EXPECT_EQ(line->text(), QStringLiteral("Customer "));
    typeInto(line, QStringLiteral("A"));
    view->applyAll();
    EXPECT_EQ(e.accntCrit.crit, customerA + list->entries().numCrits() - 1);
}

TEST_F(ListFilterEditors, WithAccountNumbersAPlainNameStillCompletes) {
    TCritEditType& e = *edit;
    const int16_t rent = addAccount("Rent", 12, "6100");
    EdListSetAccountSettings({true, false});
    programtest::turn();
    FakeRow account = AccountRow(e);
    rows({&account});
    switchOn(0);
    auto* list = editorOf<EdListFilterEditor>(0);
    QLineEdit* line = list->comboBox();
    line->selectAll();
    typeInto(line, QStringLiteral("ren"));
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("6100"))) << line->text().toStdString();
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("Rent")));
    view->applyAll();
    EXPECT_EQ(e.accntCrit.crit, rent + list->entries().numCrits() - 1);
}

TEST_F(ListFilterEditors, SeveralEntriesOpensTheChooserOnce) {
    TCritEditType& e = *edit;
    int runs = 0;
    int32_t answer = 0; // cancel
    EdListSelectRunner previous = EdListSetSelectRunner([&](EdListSelect& data, TFWindowRef) {
        ++runs;
        if (answer == 51) {
            for (int32_t row = 0; row < int32_t(data.rows.size()); ++row) {
                if (data.rows[size_t(row)] == cupboards) {
                    EdListSelectClickRow(data, row, true);
                }
            }
        }
        return answer;
    });
    FakeRow account = AccountRow(e);
    rows({&account});
    switchOn(0);
    auto* list = editorOf<EdListFilterEditor>(0);
    entries::TFComboBox* combo = list->comboBox();
    const int severalEntry = list->entries().indexOfCritValue(kEdListCritSeveral);
    ASSERT_GE(severalEntry, 0);
    const int several = RowOfText(combo, list->entries().all()[size_t(severalEntry)].name);
    ASSERT_GE(several, 0);
    // Cancelled: the previous set stays.
    e.accntCrit.selection = std::make_shared<EdListSelType>();
    e.accntCrit.selection->items.push_back({customerA, 0, 0});
    PickRow(combo, several);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(e.accntCrit.selection);
    ASSERT_EQ(e.accntCrit.selection->items.size(), 1u);
    EXPECT_EQ(e.accntCrit.selection->items[0].item, customerA);
    EXPECT_TRUE(list->multipleNamesSelected());
    EXPECT_TRUE(list->chooseButton()->isVisibleTo(list));
    // Confirmed: the set is stored at once, the choice only on Apply.
    answer = 51;
    QTest::mouseClick(list->chooseButton(), Qt::LeftButton);
    programtest::turn();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(e.accntCrit.selection->items.size(), 2u);
    EXPECT_EQ(e.accntCrit.crit, 0);
    view->applyAll();
    EXPECT_EQ(e.accntCrit.crit, kEdListCritSeveral);
    // Showing a stored choice of several entries does not open the chooser.
    view->setRows({&account});
    EXPECT_TRUE(view->isActive(0));
    EXPECT_EQ(runs, 2);
    EdListSetSelectRunner(previous);
}

TEST_F(ListFilterEditors, ARenamedAccountShowsItsNewName) {
    TCritEditType& e = *edit;
    FakeRow account = AccountRow(e);
    rows({&account});
    switchOn(0);
    auto* list = editorOf<EdListFilterEditor>(0);
    PickRow(list->comboBox(), RowOfText(list->comboBox(), QStringLiteral("Cupboards")));
    view->applyAll();
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Accnt a = *gpAccntList()->GetElement(cupboards);
        a.name = QStringLiteral("Pantry");
        ASSERT_GT(EdListWriteElement(c.get(), gpAccntList(), 0, cupboards, a), 0);
        ASSERT_TRUE(c->endTransaction(true));
    }
    programtest::turn();
    EXPECT_EQ(list->comboBox()->text(), QStringLiteral("Pantry"));
    EXPECT_GE(RowOfText(list->comboBox(), QStringLiteral("Pantry")), 0);
    EXPECT_LT(RowOfText(list->comboBox(), QStringLiteral("Cupboards")), 0);
}

// ---- A walk through the rows by keys, then the same criteria shown again

TEST_F(ListFilterEditors, KeysInTheRowsViewSetTheCriteria) {
    TCritEditType& e = *edit;
    const int16_t checking = addAccount("Checking", 0);
    FakeRow account = AccountRow(e), amount = AmountRow(e), date = DateRow(e);
    e.dateRange.kind = kDateCritFiscal;
    rows({&account, &amount, &date});
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(view->isActive(i));
        switchOn(i);
    }
    QLineEdit* accountText = editorOf<EdListFilterEditor>(0)->comboBox();
    accountText->selectAll();
    typeInto(accountText, QStringLiteral("ch"));
    EXPECT_EQ(accountText->text(), QStringLiteral("Checking"));
    auto* compare = editorOf<CompareNumberEditor>(1);
    Pick(compare->signMenu(), 3);
    typeInto(compare->numberField(), QStringLiteral("100"));
    auto* dates = editorOf<DateFilterEditor>(2);
    Pick(dates->periodMenu(), IndexOfText(dates->periodMenu(), QStringLiteral("This Fiscal Quarter")));
    EXPECT_EQ(view->applyAll(), 0);
    const int16_t n = editorOf<EdListFilterEditor>(0)->entries().numCrits();
    EXPECT_EQ(e.accntCrit.crit, checking + n - 1);
    EXPECT_EQ(e.amountRule, 2);
    EXPECT_EQ(Cents(e.amount), 10000);
    EXPECT_EQ(e.dateRange.code, kDTCritThisQuarter);
    EXPECT_NE(e.dateRange.from.Get(), 0);
    EXPECT_LE(e.dateRange.from.Get(), GetSystemDate().Get());
    EXPECT_GE(e.dateRange.to.Get(), GetSystemDate().Get());

    // Rows made again over the same criteria start active and show them.
    rows({&account, &amount, &date});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(view->isActive(i)) << i;
    }
    EXPECT_EQ(editorOf<EdListFilterEditor>(0)->comboBox()->text(), QStringLiteral("Checking"));
    EXPECT_EQ(editorOf<CompareNumberEditor>(1)->signMenu()->currentText(), QStringLiteral(">"));
    EXPECT_EQ(editorOf<CompareNumberEditor>(1)->numberField()->text(), QStringLiteral("100.00"));
    EXPECT_EQ(editorOf<DateFilterEditor>(2)->periodMenu()->currentText(),
              QStringLiteral("This Fiscal Quarter"));
    failShown();
}

TEST_F(ListFilterEditors, ScreenshotOfTheRowsWithEachEditor) {
    TCritEditType& e = *edit;
    e.accntCrit.crit = int16_t(cupboards + ListFilterEntries(4).numCrits() - 1);
    e.amountRule = 2;
    e.amount = Double2Bal(100, kBalDollar, false);
    e.dateRange.code = kDTCritCustom;
    e.dateRange.from = DateType(1, 1, 125);
    e.dateRange.to = DateType(31, 3, 125);
    e.memo = QStringLiteral("Rent");
    e.docFrom = QStringLiteral("1001");
    e.docTo = QStringLiteral("1099");
    FakeRow account = AccountRow(e), amount = AmountRow(e), date = DateRow(e), memo(7, TextRef{&e.memo});
    FakeRow number(6, TextRef{&e.docFrom}, TextRef{&e.docTo}), klass(12, ListCritRef::Of(e.classCrit));
    e.clearedFilter = 2;
    FakeRow cleared(20, ChoiceRef{&e.clearedFilter, nullptr, nullptr});
    window.setWindowTitle(QStringLiteral("Filters"));
    rows({&account, &amount, &date, &memo, &number, &cleared, &klass});
    window.repaint();
    programtest::turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(&window, {}, ScreenshotPath("report_filter_editors.png"), true));
    // The account list open: named choices, then the accounts with their types beside them.
    entries::TFComboBox* accounts = editorOf<EdListFilterEditor>(0)->comboBox();
    accounts->setExpanded(true);
    programtest::turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(&window, {accounts->popUpView()},
                                            ScreenshotPath("report_filter_account_list.png"), true));
    accounts->setExpanded(false);
}

} // namespace
