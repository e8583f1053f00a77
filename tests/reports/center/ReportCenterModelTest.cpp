// The report center's model and entries without a window: hidden reports, favourites and their store,
// memorized reports among the entries, date choices and running an entry.

#include "reports/center/ReportCenterModel.h"
#include "app/document/ReportMenus.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "reports/center/ReportCenterEntries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests build a ReportCenterModel from callbacks that read the fixture's maps, preferences and
// ids, so a test steers the model by changing a field and then either telling the model or
// building a new one. Favourites take a second path: they are written to and read from the shared
// UserDefaults, which SetUp points at a file in a temporary folder before a model exists. The
// entry tests at the end create single entries without a model. The last one replaces the
// process-wide run services with recorders and puts them back when it is done.
QVariantMap description(const char* reportID, const char* calendar = "YEAR_CALENDAR",
                        const char* date = "DTCRIT_THISMONTH", const char* name = "") {
    // With an empty overrideName the entry keeps the report's own name: DESC_PNL_STD shows as
    // "Profit & Loss", while DESC_BS_STD, which passes "Balance", shows that instead.
    return {{QStringLiteral("reportID"), QString::fromLatin1(reportID)},
            {QStringLiteral("calendarType"), QString::fromLatin1(calendar)},
            {QStringLiteral("dateType"), QString::fromLatin1(date)},
            {QStringLiteral("overrideName"), QString::fromLatin1(name)}};
}

// A QVariantMap is sorted by key, which would put RPTGROUP_COMPANY before RPTGROUP_FAVORITES. The
// order number is what lets the model place the company group fourth.
QVariantMap group(int order, const QStringList& members) {
    return {{QStringLiteral("groupOrdering"), order},
            {QStringLiteral("groupDescriptionID"), QStringLiteral("RPTGROUPDESC")},
            {QStringLiteral("groupDescIDs"), members}};
}

// Keeps the sequence of the entries, so comparing with a list checks their order as well as their
// presence.
QStringList ids(const std::vector<ReportInfoElement::Ptr>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e->descID();
    return out;
}

QStringList groupIDs(const std::vector<ReportGroupElement*>& groups) {
    QStringList out;
    for (const auto* g : groups)
        out << g->descID();
    return out;
}

// The source's callbacks capture the fixture, so a model must not outlive it. The tests hold their
// models in locals, which are gone before the fixture is destroyed.
class ReportCenterModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test works with a storage
        // path under a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        // The defaults object is shared by the whole process. Redirecting it here gives each test
        // a new folder, so favourites stored by one test do not show up in the next.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        descriptions = {
            {QStringLiteral("DESC_PNL_STD"), description("STDREP_PANDL_STD", "YEAR_FISCAL")},
            {QStringLiteral("DESC_BS_STD"),
             description("STDREP_BS_STD", "YEAR_FISCAL", "DTCRIT_THISYTD", "Balance")},
            {QStringLiteral("DESC_ARAGING_SMRY"), description("STDREP_ARAGING_SMRY")},
            {QStringLiteral("DESC_SALESTAX"), description("STDREP_SALESTAX")},
            {QStringLiteral("DESC_INCTAXSMRY"), description("STDREP_INCOMETAX_SMRY", "YEAR_INCOMETAX")},
            {QStringLiteral("DESC_INCTAXDETAIL"), description("STDREP_INCOMETAX_DETAIL", "YEAR_INCOMETAX")},
            {QStringLiteral("DESC_INV_VALSMRY"), description("STDREP_INV_VALSMRY")},
            {QStringLiteral("DESC_INV_PRICELIST"), description("STDREP_INV_PRICELIST", "NO_CALENDAR")},
            {QStringLiteral("DESC_BROKEN"), description("STDREP_NO_SUCH_REPORT")},
        };
        // The first three groups list no members of their own. Favourites are filled from the
        // stored ids and memorized reports from the memorized rows, both empty unless a test sets
        // them.
        groups = {
            {QStringLiteral("RPTGROUP_FAVORITES"), group(0, {})},
            {QStringLiteral("RPTGROUP_MEMORIZED"), group(1, {})},
            {QStringLiteral("RPTGROUP_SEPARATOR"), group(2, {})},
            {QStringLiteral("RPTGROUP_COMPANY"),
             group(3, {"DESC_PNL_STD", "DESC_BS_STD", "DESC_ARAGING_SMRY", "DESC_BROKEN"})},
            {QStringLiteral("RPTGROUP_TAXES"),
             group(4, {"DESC_SALESTAX", "DESC_INCTAXSMRY", "DESC_INCTAXDETAIL"})},
            {QStringLiteral("RPTGROUP_INVENTORY"), group(5, {"DESC_INV_VALSMRY", "DESC_INV_PRICELIST"})},
        };
        // Filled by position: sales tax on, country 1 for the US (2 is Canada), income-tax lines
        // on, inventory on.
        prefs = {true, 1, true, true};
    }
    // Runs before dir is destroyed and removes its folder, so the shared defaults let go of this
    // test's file while it still exists.
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }

    // The callbacks capture the fixture and not the values, so each call sees the field as it is
    // then. That is how a test can switch prefs, company or user after the source was handed over.
    ReportCenterSource source() {
        ReportCenterSource s;
        s.descriptions = [this] { return descriptions; };
        s.groupDescriptions = [this] { return groups; };
        s.companyUUID = [this] { return company; };
        s.userUUID = [this] { return user; };
        s.memorizedReports = [this] { return memorized; };
        s.prefs = [this] { return prefs; };
        return s;
    }
    // Favourites already in the store and the current field values go into the build, so a test
    // that wants them in the first list must set them before calling this.
    std::unique_ptr<ReportCenterModel> made() {
        auto model = std::make_unique<ReportCenterModel>(source());
        model->build();
        return model;
    }
    // Reads the store past the model: the user's key holds a map from company to a list of
    // favourite ids. A user or company without an entry falls through the conversions to an empty
    // list.
    QStringList stored() const {
        return UserDefaults::standardUserDefaults()
            .objectForKey(ReportFavoritesStoreKey(user))
            .toMap()
            .value(company)
            .toStringList();
    }

    QTemporaryDir dir;
    QVariantMap descriptions, groups;
    ReportCenterPrefsFacts prefs;
    std::vector<MemorizedReportRow> memorized;
    QString company = QStringLiteral("company-1"), user = QStringLiteral("user-1");
};

TEST(ReportCenterHidden, PreferencesHideTheirReports) {
    const QSet<QString> canadaTax = {"DESC_CANADASALESTAX", "DESC_TRANSGSTPAID", "DESC_TRANSGSTCOLL",
                                     "DESC_CANADASALESREVENUE"};
    const QSet<QString> incomeTax = {"DESC_INCTAXSMRY", "DESC_INCTAXDETAIL"};
    const QSet<QString> inventory = {"DESC_INV_PHYSWKSHT",   "DESC_INV_PRICELIST", "DESC_INV_STOCKBYITEM",
                                     "DESC_INV_STOCKBYVEND", "DESC_INV_VALDETAIL", "DESC_INV_VALSMRY"};
    // One row for each combination of preferences; the text in what names the failing row.
    struct Row {
        const char* what;
        ReportCenterPrefsFacts facts;
        // The whole expected set, compared for equality, so one id too many fails just like a
        // missing one. For sales tax off with country 2 it is the four Canadian reports,
        // DESC_SALESTAX and the two income-tax reports, the last two hidden because of the
        // country.
        QSet<QString> hidden;
    } rows[] = {
        {"everything on, US", {true, 1, true, true}, canadaTax},
        {"Canada hides the US sales tax and income tax",
         {true, 2, true, true},
         QSet<QString>{"DESC_SALESTAX"} + incomeTax},
        {"sales tax off hides both kinds",
         {false, 2, true, true},
         canadaTax + QSet<QString>{"DESC_SALESTAX"} + incomeTax},
        {"income-tax lines off", {true, 1, false, true}, canadaTax + incomeTax},
        {"inventory off", {true, 1, true, false}, canadaTax + inventory},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReportCenterHiddenIDs(r.facts), r.hidden) << r.what;
}

TEST_F(ReportCenterModelTest, GroupsFollowTheirOrderAndAnUnknownReportIsNotBuilt) {
    auto model = made();
    EXPECT_EQ(groupIDs(model->groupsList()),
              (QStringList{"RPTGROUP_FAVORITES", "RPTGROUP_MEMORIZED", "RPTGROUP_SEPARATOR",
                           "RPTGROUP_COMPANY", "RPTGROUP_TAXES", "RPTGROUP_INVENTORY"}));
    // Entries come group by group in group order. Nine descriptions are given and eight entries
    // come out; the three special groups add none here.
    EXPECT_EQ(ids(model->arrangedObjects()),
              (QStringList{"DESC_PNL_STD", "DESC_BS_STD", "DESC_ARAGING_SMRY", "DESC_SALESTAX",
                           "DESC_INCTAXSMRY", "DESC_INCTAXDETAIL", "DESC_INV_VALSMRY", "DESC_INV_PRICELIST"}))
        << "DESC_BROKEN names no registered report and is left out";
    EXPECT_EQ(model->arrangedObjects()[0]->name(), QStringLiteral("Profit & Loss"));
    EXPECT_EQ(model->arrangedObjects()[1]->name(), QStringLiteral("Balance")) << "the override name";
}

TEST_F(ReportCenterModelTest, HiddenReportsLeaveTheirGroupsButNotTheFavorites) {
    // Stored before the model is made, because the favourites are read from the store then.
    UserDefaults::standardUserDefaults().setObject(
        ReportFavoritesStoreKey(user), QVariantMap{{company, QStringList{"FAVORITE:DESC_INV_VALSMRY"}}});
    prefs.inventory = false;
    prefs.incomeTaxOn = false;
    auto model = made();
    const QStringList shown = ids(model->arrangedObjects());
    EXPECT_FALSE(shown.contains("DESC_INV_VALSMRY"));
    EXPECT_TRUE(shown.contains("FAVORITE:DESC_INV_VALSMRY")) << "favourites are never hidden";
    EXPECT_FALSE(groupIDs(model->groupsList()).contains("RPTGROUP_INVENTORY"))
        << "all its members are hidden";
    // Index 4 is the taxes group, after favourites, memorized, separator and company. Of its three
    // members the two income-tax reports are hidden.
    EXPECT_EQ(ids(model->groupsList()[4]->groupMembers()), QStringList{"DESC_SALESTAX"});
    // Switching inventory on while the model lives brings its reports back at once.
    prefs.inventory = true;
    // Changing the field alone tells the model nothing; the notice makes it ask for the
    // preferences again. The checks follow directly, so the model must have rearranged itself by
    // the time post returns.
    NotificationCenter::defaultCenter().post(TFNotice{NOTIFY_PREFSCHANGED.toString(), {}, {}});
    EXPECT_TRUE(ids(model->arrangedObjects()).contains("DESC_INV_VALSMRY"));
    EXPECT_TRUE(groupIDs(model->groupsList()).contains("RPTGROUP_INVENTORY"));
}

TEST_F(ReportCenterModelTest, ASearchLeavesOnlyTheSpecialGroupsWhenNothingMatches) {
    auto model = made();
    model->setSearchText(QStringLiteral("aging"));
    EXPECT_EQ(ids(model->arrangedObjects()), QStringList{"DESC_ARAGING_SMRY"});
    model->setSearchText(QStringLiteral("no such report"));
    EXPECT_TRUE(model->arrangedObjects().empty());
    // The three special groups stay although they hold no entries, while company, taxes and
    // inventory go because no member matches.
    EXPECT_EQ(groupIDs(model->groupsList()),
              (QStringList{"RPTGROUP_FAVORITES", "RPTGROUP_MEMORIZED", "RPTGROUP_SEPARATOR"}));
}

TEST_F(ReportCenterModelTest, FavoritesAreStoredPerUserAndCompanyAndInsertedByName) {
    auto model = made();
    // Looks the entry up afresh on each use, since every added or removed favourite changes the
    // arranged list.
    auto entry = [&](const char* id) { return model->arrangedEntryWithID(QString::fromLatin1(id)); };
    EXPECT_TRUE(model->addRemoveFavorite(entry("DESC_PNL_STD"))) << "the first favourite of this user";
    EXPECT_FALSE(model->addRemoveFavorite(entry("DESC_ARAGING_SMRY")));
    // The aging report was added second but is stored first: the list is kept by name, not by the
    // time of adding.
    EXPECT_EQ(stored(), (QStringList{"FAVORITE:DESC_ARAGING_SMRY", "FAVORITE:DESC_PNL_STD"}));
    // A favourite named like an existing one goes before it.
    descriptions.insert(QStringLiteral("DESC_PNL_TWIN"), description("STDREP_PANDL_STD"));
    // The model was built before the twin's description was added and has no entry for it, so the
    // element is made by hand and attached to the model.
    auto twin =
        ReportInfoElement::itemWithDescID(QStringLiteral("DESC_PNL_TWIN"), QStringLiteral("STDREP_PANDL_STD"),
                                          QString(), QString(), QString(), QString(), model.get());
    model->addRemoveFavorite(twin);
    EXPECT_EQ(stored(),
              (QStringList{"FAVORITE:DESC_ARAGING_SMRY", "FAVORITE:DESC_PNL_TWIN", "FAVORITE:DESC_PNL_STD"}));
    // The group shown and the stored list must agree in order, not just in content.
    EXPECT_EQ(ids(model->favoritesGroup()->groupMembers()),
              (QStringList{"FAVORITE:DESC_ARAGING_SMRY", "FAVORITE:DESC_PNL_TWIN", "FAVORITE:DESC_PNL_STD"}));
    // Removing through the report's own row removes its favourite.
    EXPECT_TRUE(model->isFavoriteElement(entry("DESC_PNL_STD").get()));
    // The same call adds or removes. The row passed has the plain id DESC_PNL_STD, yet the entry
    // with the FAVORITE: prefix is the one that goes.
    model->addRemoveFavorite(entry("DESC_PNL_STD"));
    EXPECT_FALSE(ids(model->arrangedObjects()).contains("FAVORITE:DESC_PNL_STD"));
    EXPECT_EQ(stored(), (QStringList{"FAVORITE:DESC_ARAGING_SMRY", "FAVORITE:DESC_PNL_TWIN"}));

    // Another company and another user keep lists of their own.
    const QString first = company;
    // The switch is checked through newly made models, which read the lists for the company and
    // user of that moment.
    company = QStringLiteral("company-2");
    EXPECT_TRUE(made()->favoritesGroup()->groupMembers().empty());
    company = first;
    user = QStringLiteral("user-2");
    EXPECT_TRUE(made()->favoritesGroup()->groupMembers().empty());
    user = QStringLiteral("user-1");
    // The aging report and the twin are left. The twin counts because its description is still in
    // the map, so a new model can build it.
    EXPECT_EQ(made()->favoritesGroup()->groupMembers().size(), 2u);
}

TEST_F(ReportCenterModelTest, AFavoriteAddedElsewhereJoinsOnlyWhenThisUserStoredIt) {
    auto model = made();
    auto other = made();
    // Both models share one store, so the favourite is already stored under this user when the
    // first model hears of it.
    other->addRemoveFavorite(other->arrangedEntryWithID(QStringLiteral("DESC_BS_STD")));
    EXPECT_TRUE(ids(model->arrangedObjects()).contains("FAVORITE:DESC_BS_STD")) << "told by the notice";
    // A notice of a favourite that this user's store does not hold adds it to the group's ids only.
    TFNotice notice{NOTIFY_REPORT_ADD_FAVORITE.toString(), NoticeValue::pointer(other.get()), {}};
    // The notice carries the prefixed favourite id, the same form as in the store.
    notice.userInfo.insert(QString::fromLatin1(kFavoriteDescIDKey),
                           NoticeValue(QStringLiteral("FAVORITE:DESC_PNL_STD")));
    NotificationCenter::defaultCenter().post(notice);
    EXPECT_FALSE(ids(model->arrangedObjects()).contains("FAVORITE:DESC_PNL_STD"));
    EXPECT_TRUE(model->favoritesGroup()->groupDescIDs().contains("FAVORITE:DESC_PNL_STD"));
}

TEST_F(ReportCenterModelTest, AStoredFavoriteOfAnUnknownReportIsSkippedAndKept) {
    // Two ways of being unknown: DESC_GONE has no description at all, while DESC_BROKEN has one
    // that names an unregistered report.
    UserDefaults::standardUserDefaults().setObject(
        ReportFavoritesStoreKey(user),
        QVariantMap{{company, QStringList{"FAVORITE:DESC_GONE", "FAVORITE:DESC_BROKEN"}}});
    auto model = made();
    EXPECT_TRUE(model->favoritesGroup()->groupMembers().empty());
    // Building skips both ids but does not write the shortened list back.
    EXPECT_EQ(stored(), (QStringList{"FAVORITE:DESC_GONE", "FAVORITE:DESC_BROKEN"}));
}

TEST_F(ReportCenterModelTest, MemorizedReportsFollowTheFavoritesInNameOrder) {
    UserDefaults::standardUserDefaults().setObject(
        ReportFavoritesStoreKey(user), QVariantMap{{company, QStringList{"FAVORITE:DESC_PNL_STD"}}});
    memorized = {{"x-tfstore://s/memRpts/p1", "Audit", 1}, {"x-tfstore://s/memRpts/p2", "Year End", 2}};
    auto model = made();
    // Favourites are group 0 and memorized reports group 1, so the first three entries are the one
    // favourite and then Audit and Year End.
    EXPECT_EQ(ids(model->arrangedObjects()).mid(0, 3),
              (QStringList{"FAVORITE:DESC_PNL_STD", "x-tfstore://s/memRpts/p1", "x-tfstore://s/memRpts/p2"}));
    EXPECT_EQ(model->memorizedGroup()->groupMembers()[0]->name(), QStringLiteral("Audit"));
    memorized = {{"x-tfstore://s/memRpts/p2", "Year End", 2}};
    prefs.inventory = false;
    model->handlePrefs();
    // The memorized rows are read again here, so the removed Audit report leaves the group.
    model->refreshMemorized();
    EXPECT_EQ(ids(model->memorizedGroup()->groupMembers()), QStringList{"x-tfstore://s/memRpts/p2"});
    EXPECT_TRUE(ids(model->allEntries()).contains("DESC_INV_VALSMRY"))
        << "hidden reports stay in the master list";
}

// ---- Entries ----

TEST_F(ReportCenterModelTest, DateChoicesOfTheEntries) {
    // Entries can be made without a model; the date tests need none.
    auto all = ReportInfoElement::itemWithDescID("A", "STDREP_PANDL_STD", {}, "YEAR_FISCAL", "DTCRIT_ALL", {},
                                                 nullptr);
    ASSERT_TRUE(all);
    // The All choice has no bounds, so both dates are empty optionals and not some earliest or
    // latest day.
    EXPECT_FALSE(all->selectedLowDate());
    EXPECT_FALSE(all->selectedHighDate());
    ASSERT_TRUE(all->calendar());
    // The index is a position in the choices and the key identifies the choice, so a check goes
    // through the list from one to the other. Key 0 is All.
    EXPECT_EQ(all->calendar()->at(size_t(all->selectedCalendarIndex())).key, 0);
    // A typed from date makes the range custom; the other date stays.
    all->setSelectedCalendarIndex(3); // "This Month"
    // Kept before the edit, because the end of this month depends on the day the test runs and
    // cannot be written as a fixed date.
    const std::optional<QDate> to = all->selectedHighDate();
    ASSERT_TRUE(to);
    all->setSelectedLowDate(QDate(2026, 1, 5));
    EXPECT_EQ(all->selectedDateCrit().code, 13);
    EXPECT_EQ(all->selectedLowDate(), QDate(2026, 1, 5));
    EXPECT_EQ(all->selectedHighDate(), to);
    // The selected position has to follow the change: code 13 of the date criterion and key 13 of
    // the choice are the same custom range.
    EXPECT_EQ(all->calendar()->at(size_t(all->selectedCalendarIndex())).key, 13);

    auto vat = ReportInfoElement::itemWithDescID("V", "STDREP_TRANSGSTPAID", {}, "YEAR_VAT",
                                                 "DTCRIT_LASTMONTH", {}, nullptr);
    // A VAT calendar gives a criterion of kind 2 and no list of choices, so calendar() is null and
    // must be tested before use.
    EXPECT_EQ(vat->selectedDateCrit().kind, 2);
    EXPECT_EQ(vat->calendar(), nullptr);
    auto budget = ReportInfoElement::itemWithDescID("B", "STDREP_BUDGET", {}, "NP_DATECRITNOALL",
                                                    "DTCRIT_THISYEAR", {}, nullptr);
    ASSERT_TRUE(budget->calendar());
    EXPECT_EQ(budget->calendar()->front().key, 1) << "no All among these choices";
    EXPECT_EQ(budget->calendar()->size(), 24u);
    auto list =
        ReportInfoElement::itemWithDescID("L", "STDREP_INV_PRICELIST", {}, "NO_CALENDAR", {}, {}, nullptr);
    EXPECT_TRUE(list->noCalendar());
    EXPECT_TRUE(list->noModify());
    // An unregistered report yields null instead of an entry, which is why the model can leave
    // such reports out.
    EXPECT_EQ(ReportInfoElement::itemWithDescID("X", "STDREP_NOPE", {}, {}, {}, {}, nullptr), nullptr);
}

TEST_F(ReportCenterModelTest, RunningAnEntry) {
    ReportCenterRunServices& run = ReportCenterRunning();
    // The services are process-wide, and the replacements below refer to locals of this test. They
    // are copied here and put back at the end so that no later caller reaches those locals.
    const ReportCenterRunServices saved = run;
    struct Call {
        QString what;
        int16_t number;
        bool print, modify;
    };
    std::vector<Call> calls;
    int printed = 0;
    // Its address serves as a window handle that is not null; nothing here reads through it.
    static int window = 0;
    run.report = [&](int16_t n, const DateCritType*, bool print, bool modify) -> TFWindowRef {
        calls.push_back({"report", n, print, modify});
        return reinterpret_cast<TFWindowRef>(&window);
    };
    // The graph service takes no modify flag, so false is recorded in its place, and the graph
    // kind goes into number.
    run.graph = [&](int16_t kind, const DateCritType*, bool print) {
        calls.push_back({"graph", kind, print, false});
    };
    run.print = [&](TFWindowRef) { ++printed; };
    // Variants by job, class, customer or rep share the kind of their base graph: income and
    // expense is 0 in all three of its forms, and sales is 4 in its three.
    const std::pair<const char*, int16_t> graphs[] = {
        {"STDREP_GRAPHINCEXP", 0},      {"STDREP_GRAPHBALSHEET", 2},      {"STDREP_GRAPHBUDGET", 3},
        {"STDREP_GRAPHSALESBYITEM", 4}, {"STDREP_GRAPHARSUMMARY", 5},     {"STDREP_GRAPHAPSUMMARY", 6},
        {"STDREP_GRAPHINCEXPBYJOB", 0}, {"STDREP_GRAPHINCEXPBYCLASS", 0}, {"STDREP_GRAPHSALESBYCUST", 4},
        {"STDREP_GRAPHSALESBYREP", 4},  {"STDREP_GRAPHBUDGETBYJOB", 3},   {"STDREP_GRAPHBUDGETBYCLASS", 3},
    };
    for (const auto& [name, kind] : graphs) {
        // Emptied for each graph, so a size of 1 proves that this entry made exactly one call.
        calls.clear();
        auto e =
            ReportInfoElement::itemWithDescID("G", name, {}, "YEAR_FISCAL", "DTCRIT_THISYTD", {}, nullptr);
        ASSERT_TRUE(e) << name;
        EXPECT_TRUE(e->isGraph());
        e->reportOrGraphWithPrint(true, false);
        ASSERT_EQ(calls.size(), 1u) << name;
        EXPECT_EQ(calls[0].what, QStringLiteral("graph")) << name;
        EXPECT_EQ(calls[0].number, kind) << name;
        EXPECT_TRUE(calls[0].print);
    }
    EXPECT_EQ(printed, 0) << "a printed graph needs no report window";
    // Drops the last graph's call, so that calls[0] below is the first run of the aging report.
    calls.clear();
    auto aging = ReportInfoElement::itemWithDescID("R", "STDREP_ARAGING_SMRY", {}, "YEAR_CALENDAR",
                                                   "DTCRIT_TODAY", {}, nullptr);
    // The first argument is print, the second modify. Printing first makes the report and then
    // hands the returned window to the print service, which raises printed to 1; the second run
    // asks to modify and leaves it there.
    aging->reportOrGraphWithPrint(true, false);
    aging->reportOrGraphWithPrint(false, true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].number, 12);
    EXPECT_TRUE(calls[0].print) << "printing makes the report without showing its window";
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(calls[1].modify);
    run = saved;
}

} // namespace
