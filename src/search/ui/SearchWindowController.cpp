/*
 * Carries a search of the company's records from typed text to an opened window. A text change
 * arms a single-shot timer whose timeout runs search(), which clears the session, hands it the
 * field's text and, when the session answers true, notes the search among the recent ones. The
 * session's signals then lead to refreshCounts(), which rebuilds the table models and copies their
 * row counts into the source list. A double-click passes the row's hit to openHit(), which picks
 * one of the replaceable functions in HitOpeners(). Tables, models and RESULTS rows are addressed
 * by the number of a ResultKind, so they have to stay in the order of ResultKinds().
 */
#include "search/ui/SearchWindowController.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/names/ui/CustomerCenterWindow.h"
#include "centers/names/ui/VendorCenterWindow.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateText.h"
#include "entries/EdListEditForm.h"
#include "kit/CompanyWindowArea.h"
#include "kit/WindowZoom.h"
#include "lists/kinds/EdListName.h"
#include "records/SettingsRecords.h"
#include "registers/RegWindows.h"
#include "search/SearchRules.h"
#include "store/Context.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/ui/VehicleTripWindow.h"
#include "transactions/engine/TransEdit.h"
#include "users/UsersMgr.h"

#include <QAbstractTableModel>
#include <QCborMap>
#include <QCborValue>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace search {

namespace {

const QString kNibName = QStringLiteral("SearchWindow");
const QString kStoredCommandClass = QStringLiteral("SearchWindowStoredCommand");
// Counted from the last change of the text, since textChanged() restarts the timer each time.
constexpr int kDebounceMs = 500;
constexpr int kSourceWidth = 250;
// Marks the source-list rows that stand for a result kind; sourceSelectionChanged() tells them
// from saved and recent searches by whether this role holds a value.
constexpr int kKindRole = Qt::UserRole + 1;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Looked up afresh on each call, so it follows the current company document; null when there is
// none, which openHit() checks before using it.
store::Context* mainContext() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->managedObjectContext() : nullptr;
}

// Carries no search text: running it brings up the window, and what was typed earlier is not
// restored.
class SearchWindowStoredCommand : public StoredCommand {
public:
    void execute() override { SearchWindowController::showSearchWindow(); }
    // The class name is the whole archive. The factory registered in install() compares it with
    // kStoredCommandClass, so the two must stay the same string for a stored command to be read
    // back.
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), kStoredCommandClass);
        return archive.toCborValue().toCbor();
    }
};

// ---- The columns of the results tables: ours, over the hits' keys

struct Column {
    // English text that headerData() puts through loc(); it is not yet what the user reads.
    const char* title;
    const char* key;
};

// Column count, headers and cell values are all taken from these lists, so adding or moving an
// entry here changes the three together. The lists are static, which keeps the returned reference
// good after the call.
const std::vector<Column>& columnsOf(ResultKind kind) {
    static const std::vector<Column> transactions = {{"Type", "view"},    {"Date", "date"},
                                                     {"Num", "document"}, {"Name", "name"},
                                                     {"Memo", "memo"},    {"Amount", "amount"}};
    static const std::vector<Column> names = {{"Name", "name"},
                                              {"Phone", "phoneNumber"},
                                              {"E-mail", "emailAddress"},
                                              {"Address", "fullAddress"},
                                              {"Balance", "endingBal"}};
    static const std::vector<Column> items = {
        {"Name", "name"}, {"Description", "desc"}, {"Price", "salesPrice"}, {"On Hand", "qtyOnHand"}};
    static const std::vector<Column> accounts = {
        {"Name", "name"}, {"Type", "type"}, {"Balance", "endingBal"}};
    static const std::vector<Column> activities = {
        {"Date", "date"},     {"Customer:Job", "name"}, {"Employee", "employeeName"},
        {"Item", "itemName"}, {"Duration", "duration"}, {"Billable", "billable"},
        {"Notes", "notes"}};
    static const std::vector<Column> mileage = {{"Date", "date"},
                                                {"Customer:Job", "name"},
                                                {"Vehicle", "vehicleName"},
                                                {"Miles", "totalMiles"},
                                                {"Billable", "billable"}};
    switch (kind) {
    case ResultKind::Transactions:
        return transactions;
    case ResultKind::Items:
        return items;
    case ResultKind::Accounts:
        return accounts;
    case ResultKind::TimeActivities:
        return activities;
    case ResultKind::Mileage:
        return mileage;
    // The kinds not named above are kinds of names, and they share one set of columns.
    default:
        return names;
    }
}

// Turns a raw value into cell text by its exact stored type. Null values, NaN amounts and unset
// dates become blank cells, and anything that is not a Decimal, a date or a bool falls through to
// its plain string form.
QString shown(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<store::Decimal>()) {
        const store::Decimal d = v.value<store::Decimal>();
        if (d.isNaN())
            return QString();
        // Amounts show as amounts elsewhere do: grouped thousands and cents.
        const QString text = store::FormatUnsignedAmount(d);
        // The minus sign is put in front here because the amount is formatted without one: -1234.5
        // becomes "1,234.50" and then "-1,234.50".
        return d.isNegative() ? QLatin1Char('-') + text : text;
    }
    if (v.metaType() == QMetaType::fromType<QDateTime>()) {
        // The day is read in UTC so that the local time zone cannot shift it: midnight UTC on 5
        // March would be 4 March in a zone west of Greenwich. The distant past stands for no date
        // and shows blank.
        const QDateTime t = v.toDateTime();
        return t.isValid() && !store::dates::isDistantPast(t)
                   ? DateToNSString(t.toTimeZone(QTimeZone::utc()).date())
                   : QString();
    }
    if (v.metaType() == QMetaType::fromType<bool>())
        return v.toBool() ? loc("Yes") : QString();
    return v.toString();
}

// The count beside a kind, drawn as a rounded badge (grey on white when the row is selected).
class CountBadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Cells without a count, such as those of the group rows, go to the standard painting. For the
    // others the cell is first drawn with its text removed, which keeps the selection background,
    // and the badge is drawn over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (text.isEmpty() || text == QLatin1String("0")) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor fill = selected ? QColor(255, 255, 255) : QColor(153, 153, 153);
        const QColor ink = selected ? QColor(153, 153, 153) : QColor(255, 255, 255);
        // Seven pixels of padding on each side, so a number 16 pixels wide gets a badge of 30. The
        // height is the row's less 8 but never under 14: a 26-pixel row gives 18, a 20-pixel row
        // gives 14 rather than 12.
        const int width = option.fontMetrics.horizontalAdvance(text) + 14;
        QRect badge(0, 0, width, std::max(14, option.rect.height() - 8));
        badge.moveCenter(option.rect.center());
        // The view uses the same painter for the cells that follow, so pen, brush, font and
        // antialiasing must be put back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
        painter->setPen(ink);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(badge, Qt::AlignCenter, text);
        painter->restore();
    }
};

} // namespace

// ---- One kind's table

class ResultTableModel : public QAbstractTableModel {
public:
    // Keeps a reference, so the session must outlive the model. The controller declares m_session
    // before m_models, and members are destroyed in reverse order.
    ResultTableModel(SearchSession& session, ResultKind kind) : m_session(session), m_kind(kind) {}

    // Rebuilds the rows from the session's hits, drops those the rules reject and sorts the rest.
    // It is a full model reset because both the number and the order of the rows may change; views
    // lose their selection and current row with it.
    void refresh() {
        beginResetModel();
        m_rows.clear();
        // An empty function means that no rules are in force, and it must be tested before the
        // call because calling an empty std::function throws.
        const auto& filter = SearchRuleFilter();
        for (const SearchResult* r : m_session.results(m_kind))
            if (!filter || filter(*r))
                m_rows.push_back(r);
        // Transactions newest first, the others by their stored name: each row's key read once.
        const bool byDate = m_kind == ResultKind::Transactions || m_kind == ResultKind::TimeActivities ||
                            m_kind == ResultKind::Mileage;
        // Sorting works on pairs of key and hit, so the comparison handles ready strings and does
        // not go back to the hits for each pair it compares.
        std::vector<std::pair<QString, const SearchResult*>> keyed;
        keyed.reserve(m_rows.size());
        for (const SearchResult* r : m_rows) {
            const QVariant date = r->date();
            // Dates as fixed-width text that sorts newest first when reversed.
            keyed.emplace_back(byDate ? (date.isValid() ? date.toDateTime().toString(Qt::ISODate) : QString())
                                      : r->rowValue(QStringLiteral("name")).toString().toCaseFolded(),
                               r);
        }
        // Dates compare as ISO text, where "2024-03-05T00:00:00" is greater than
        // "2024-02-28T00:00:00" and so comes first. A hit without a date has an empty key, the
        // smallest string, and ends up last. Names are case-folded, so "adams" and "Adams" tie,
        // and the stable sort leaves ties in the session's order.
        std::stable_sort(keyed.begin(), keyed.end(), [byDate](const auto& a, const auto& b) {
            return byDate ? a.first > b.first : a.first < b.first;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_rows[i] = keyed[i].second;
        endResetModel();
    }
    // Gives null for a row outside the table, including the -1 of an invalid index; data() and the
    // double-click handler rely on that instead of checking ranges themselves.
    const SearchResult* hit(int row) const {
        return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : nullptr;
    }

    // A table has no child rows, so a valid parent must report none; columnCount() follows the
    // same rule.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(columnsOf(m_kind).size());
    }
    // Values are fetched when the view asks for them, through the context of the current document,
    // and are not cached in the model.
    QVariant data(const QModelIndex& index, int role) const override {
        const SearchResult* r = hit(index.row());
        if (!r || role != Qt::DisplayRole)
            return {};
        const Column& c = columnsOf(m_kind)[size_t(index.column())];
        const QString key = QString::fromLatin1(c.key);
        const QVariant v = r->value(key, mainContext());
        // Views and account types by their names.
        if (v.isValid() && !v.isNull() && key == QLatin1String("view"))
            return ViewName(v.toInt());
        // The key "type" occurs in the account columns alone, so the number of a name's type
        // cannot be taken for an account type here.
        if (v.isValid() && !v.isNull() && key == QLatin1String("type"))
            return AccountTypeName(v.toInt());
        return shown(v);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            size_t(section) >= columnsOf(m_kind).size())
            return {};
        return loc(columnsOf(m_kind)[size_t(section)].title);
    }

private:
    SearchSession& m_session;
    ResultKind m_kind;
    // Borrowed pointers into the session's results, good for as long as the session keeps those
    // hits.
    std::vector<const SearchResult*> m_rows;
};

// Returns a changeable reference, so a caller can replace single openers for the rest of the run.
// The functions below are matched to the fields of SearchHitOpeners by position alone, and several
// take the same int16_t, so two swapped entries would still compile and open the wrong window.
SearchHitOpeners& HitOpeners() {
    static SearchHitOpeners openers{
        [](uint32_t line) { EditTrans(0, line, 10, nullptr, 2, 0, nullptr); },
        [](int16_t account) { RegAccnt(account); },
        [](int16_t item) { centers::ShowItemsListWithSelection(item); },
        [](DateType date, int32_t recNum) { TimeActivityEdit(nullptr, date, recNum, true); },
        [](int32_t trip) { timejobs::VehicleTripWindowController::showVehicleTripWindowWithRecNum(trip); },
        [](int16_t name) {
            centers::CustomerCenterWindowController::showCustomerCenterWithSelection(name, false);
        },
        [](int16_t name) { centers::VendorCenterWindowController::showVendorCenterWithSelection(name); },
        [](int16_t name) { centers::ShowEmployeeListWithSelection(name); },
        [](int16_t name) { centers::ShowOtherNamesListWithSelection(name); },
        [](int16_t name) {
            TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
            // The search window serves as the parent of the edit window when it is open; without
            // it the form gets no parent. Without a company document nothing opens.
            SearchWindowController* w = SearchWindowController::openWindow();
            if (doc)
                EdListDoEdit(gpNameList(), 0, name, 0, nullptr, w ? w->widget() : nullptr, false);
        },
    };
    return openers;
}

// One filter for the whole program, not one per model. The controller's constructor stores a
// function here that points back to the window, so it must be emptied before that window goes
// away.
std::function<bool(const SearchResult&)>& SearchRuleFilter() {
    static std::function<bool(const SearchResult&)> filter;
    return filter;
}

// ---- Opening

SearchWindowController* SearchWindowController::openWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A closed controller may still be in the document's list, so it is passed over and a new
    // window can be made in its place.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<SearchWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

// Reuses the open window of the current company, with its text and results untouched, and
// otherwise makes one. Returns null without a company.
SearchWindowController* SearchWindowController::showSearchWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    if (SearchWindowController* open = openWindow()) {
        open->showWindow();
        open->m_field->setFocus(Qt::OtherFocusReason);
        return open;
    }
    // Nothing here deletes the window; it is marked to be released when it closes, so callers
    // should not keep the returned pointer beyond that.
    auto* made = new SearchWindowController(doc);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    // Typing goes to the search box as soon as the window is there.
    made->m_field->setFocus(Qt::OtherFocusReason);
    // The frame the user left it in, kept per user.
    const QRect kept =
        WinInfoSave::RectFromString(
            UserDefaults::standardUserDefaults()
                .objectForKey(QStringLiteral("NSWindow Frame %1").arg(made->frameAutosaveName()))
                .toString())
            .toRect();
    // With no stored frame, or one without width or height, the window keeps the size that build()
    // gave it.
    if (kept.width() > 0 && kept.height() > 0)
        CompanyWindowArea::setFrame(made->widget(), kept);
    NoteOpenedController(made);
    return made;
}

// Setting the text goes through textChanged() just as typing does, so the search starts after the
// usual pause and not before this returns; a text of one letter starts none.
SearchWindowController* SearchWindowController::showSearchWindowWithSearchString(const QString& text) {
    SearchWindowController* w = showSearchWindow();
    if (w)
        w->m_field->setText(text);
    return w;
}

void SearchWindowController::install() {
    // Guards against a second call, which would add another observer and save the window twice
    // with the desktop.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showSearchWindow"),
                                             [](int32_t) { showSearchWindow(); });
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class gives null, and no command is
                                   // made from it.
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<SearchWindowStoredCommand>();
                               });
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        // A window that is closed or hidden when the desktop is saved is left out and so does not
        // come back with it.
        if (SearchWindowController* w = openWindow(); w && w->widget()->isVisible())
            SaveWindowRestoreInfoWithStoredCommand(w->widget(), SearchWindowStoredCommand());
    });
}

std::unique_ptr<StoredCommand> SearchWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<SearchWindowStoredCommand>();
}

// ---- Making the window

SearchWindowController::SearchWindowController(TFCompanyFileDoc* doc)
    : TFRegisteredWindowController(kNibName) {
    // A document without a store leaves the session with no company set.
    std::shared_ptr<store::Store> st = doc->store();
    if (st)
        m_session.setCompany(st->path(), st->modelPtr());
    // Single-shot, so one pause in the typing leads to one search and not to a new one every half
    // second.
    m_fetchTimer.setSingleShot(true);
    m_fetchTimer.setTimerType(Qt::PreciseTimer);
    m_fetchTimer.setInterval(kDebounceMs);
    connect(&m_fetchTimer, &QTimer::timeout, this, [this] { search(); });
    // The widgets must exist before the session's signals are connected and before the first
    // refresh at the end, because the handlers write to the source list, the error label, the
    // spinner and the reload button.
    build();
    connect(&m_session, &SearchSession::resultsChanged, this,
            [this](const QString& resultType) { refreshCounts(resultType); });
    connect(&m_session, &SearchSession::runningChanged, this, [this](bool on) { runningChanged(on); });
    // The timer is stopped first so that no search can start while the window closes. The filter
    // goes last; it holds a pointer to this window, and emptying it also lets a later window set
    // its own.
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        m_fetchTimer.stop();
        m_session.reset();
        storeRecents();
        SearchRuleFilter() = nullptr;
    });
    // Without a current user the name ends after the underscore, so sessions without a user share
    // one frame.
    const auto user = UsersMgr::sharedInstance().currentUser();
    // Each user of the file keeps a window frame of his own.
    setFrameAutosaveName(QStringLiteral("TFSearchWindow_%1").arg(user ? user->userUUID : QString()));
    m_zoomer = new WindowZoomer(widget());
    SearchRuleFilter() = [this](const SearchResult& hit) { return passesRules(hit); };
    loadUserSearches();
    // Begins on an empty Transactions table with no counts, the spinner hidden and the reload
    // button off, since the field has no text yet.
    showKind(ResultKind::Transactions);
    refreshCounts(QString());
    runningChanged(false);
}

SearchWindowController::~SearchWindowController() {
    // A window that was closed has already emptied the filter, and a newer search window may have
    // set its own since then; emptying it again would switch off that window's rules.
    if (!isClosed())
        SearchRuleFilter() = nullptr;
    // The models belong to m_models and go with this object, while the tables belong to the widget
    // tree, so the tables let go of them first.
    for (QTableView* t : m_tables)
        t->setModel(nullptr);
}

void SearchWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Search"));
    window->resize(900, 560);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(window);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    m_reload = new QToolButton(bar);
    m_reload->setObjectName(QStringLiteral("reloadButton"));
    m_reload->setText(loc("Reload"));
    m_reload->setToolTip(loc("Search again"));
    connect(m_reload, &QToolButton::clicked, this, [this] { search(); });
    barLayout->addWidget(m_reload);
    m_spinner = new QProgressBar(bar);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar, as the length of a search
    // is not known beforehand.
    m_spinner->setRange(0, 0);
    m_spinner->setFixedWidth(60);
    m_spinner->setTextVisible(false);
    m_spinner->setToolTip(loc("Search Progress"));
    barLayout->addWidget(m_spinner);
    m_addPredicate = new QToolButton(bar);
    m_addPredicate->setObjectName(QStringLiteral("addPredicateButton"));
    m_addPredicate->setText(loc("Filter"));
    m_addPredicate->setToolTip(loc("Narrow the results by rules"));
    connect(m_addPredicate, &QToolButton::clicked, this, [this] { handleAddButton(); });
    barLayout->addWidget(m_addPredicate);
    m_saveSearch = new QToolButton(bar);
    m_saveSearch->setObjectName(QStringLiteral("saveSearchButton"));
    m_saveSearch->setText(loc("Save Search"));
    connect(m_saveSearch, &QToolButton::clicked, this, [this] { saveSearch(); });
    barLayout->addWidget(m_saveSearch);
    m_flip = new QToolButton(bar);
    m_flip->setObjectName(QStringLiteral("flipButton"));
    m_flip->setText(loc("Find"));
    m_flip->setToolTip(loc("Find transactions by their fields"));
    // The function is looked up at the click and not captured here, so the one set at that moment
    // is used.
    connect(m_flip, &QToolButton::clicked, this, [this] {
        if (SearchFlipToFind())
            SearchFlipToFind()(this);
    });
    // Shown once the find window's area offers the flip.
    m_flip->setVisible(bool(SearchFlipToFind()));
    barLayout->addWidget(m_flip);
    barLayout->addStretch(1);
    m_field = new QLineEdit(bar);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(loc("Search"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(260);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& t) { textChanged(t); });
    // Return searches at once and skips both the pause and the two-letter minimum that typing is
    // held to.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { search(); });
    barLayout->addWidget(m_field);
    layout->addWidget(bar);

    auto* split = new QSplitter(Qt::Horizontal, window);
    split->setObjectName(QStringLiteral("mainSplitView"));
    split->setChildrenCollapsible(false);
    auto* left = new QWidget(split);
    left->setFixedWidth(kSourceWidth);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_sources = new QStandardItemModel(0, 2, left);
    m_outline = new QTreeView(left);
    m_outline->setObjectName(QStringLiteral("outlineView"));
    m_outline->setModel(m_sources);
    m_outline->setHeaderHidden(true);
    m_outline->setRootIsDecorated(false);
    m_outline->setItemsExpandable(false);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setIconSize(QSize(25, 23));
    // Adds a bold heading row that can't be selected and returns its title item, to which child
    // rows are attached. The order of the calls fixes the rows: 0 for results, 1 for saved and 2
    // for recent searches, and other methods use these numbers directly.
    auto group = [this](const char* title) {
        auto* g = new QStandardItem(loc(title));
        g->setFlags(Qt::ItemIsEnabled);
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        auto* count = new QStandardItem();
        count->setFlags(Qt::ItemIsEnabled);
        m_sources->appendRow({g, count});
        return g;
    };
    QStandardItem* results = group("RESULTS");
    for (const ResultKindInfo& k : ResultKinds()) {
        auto* title = new QStandardItem(QIcon(QStringLiteral(":/bundle/") + QString::fromLatin1(k.image)),
                                        loc(k.title));
        // The number of the kind is stored on the title cell because the selection is read through
        // selectedRows(), which returns the index in column 0.
        title->setData(int(k.kind), kKindRole);
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* count = new QStandardItem();
        count->setData(int(k.kind), kKindRole);
        count->setTextAlignment(Qt::AlignCenter);
        count->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        results->appendRow({title, count});
    }
    // Filled by the saved and recent searches.
    group("SAVED SEARCHES")->setIcon(QIcon(QStringLiteral(":/bundle/saved_search_folder_icon.png")));
    group("RECENT SEARCHES")->setIcon(QIcon(QStringLiteral(":/bundle/recent_searches_icon.png")));
    m_outline->expandAll();
    m_outline->header()->setStretchLastSection(false);
    m_outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_outline->header()->resizeSection(1, 56);
    // The view does not take ownership of a column's delegate, so the delegate is given the view
    // as its parent.
    m_outline->setItemDelegateForColumn(1, new CountBadgeDelegate(m_outline));
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { sourceSelectionChanged(); });
    m_outline->installEventFilter(this);
    leftLayout->addWidget(m_outline, 1);
    m_error = new QLabel(left);
    m_error->setObjectName(QStringLiteral("searchError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #a00000; padding: 4px;"));
    m_error->hide();
    leftLayout->addWidget(m_error);
    split->addWidget(left);
    split->addWidget(buildRules(split));
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
}

// Page 0 of the stack is a plain background, so a kind's table sits one page further than its
// number. Pages are therefore chosen through m_tables and not by index.
QWidget* SearchWindowController::buildTables(QWidget* parent) {
    m_pane = new QStackedWidget(parent);
    m_pane->setObjectName(QStringLiteral("tableContainerView"));
    auto* defaultView = new QWidget(m_pane);
    defaultView->setObjectName(QStringLiteral("defaultView"));
    defaultView->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e6e6e6, stop:1 #aaaaaa);"));
    m_pane->addWidget(defaultView);
    for (const ResultKindInfo& k : ResultKinds()) {
        auto model = std::make_unique<ResultTableModel>(m_session, k.kind);
        auto* table = new QTableView(m_pane);
        table->setObjectName(
            QStringLiteral("table_%1").arg(QString::fromLatin1(k.type) + QString::fromLatin1(k.subType)));
        table->setModel(model.get());
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->setAlternatingRowColors(true);
        // Taken before the unique_ptr is moved into m_models. Moving the owner does not move the
        // model itself, so the pointer captured below stays good.
        ResultTableModel* m = model.get();
        connect(table, &QTableView::doubleClicked, this, [this, m](const QModelIndex& index) {
            if (const SearchResult* hit = m->hit(index.row()))
                openHit(*hit);
        });
        m_pane->addWidget(table);
        m_tables.push_back(table);
        m_models.push_back(std::move(model));
    }
    return m_pane;
}

// ---- Typing and searching

void SearchWindowController::textChanged(const QString& text) {
    // Clearing the field drops the old results at once instead of waiting for the timer.
    if (text.isEmpty())
        reset();
    // Stops a search that is still waiting, even when no new one follows: going back from "ab" to
    // "a" cancels the search for "ab". With "ab" typed at 0 ms and "abc" at 200 ms, one search
    // runs, at 700 ms.
    m_fetchTimer.stop();
    // One letter starts nothing; the search waits for a pause in the typing.
    if (text.size() >= 2)
        m_fetchTimer.start();
    // The reload button depends on whether the field has text, so it is updated here even though
    // the running state has not changed.
    runningChanged(m_session.isRunning());
}

// The reset stops a waiting timer as well, so pressing Return just after typing does not lead to a
// second search half a second later. The text is recorded as recent only if the session took it.
void SearchWindowController::search() {
    reset();
    if (m_session.search(m_field->text()))
        updateRecents();
}

void SearchWindowController::reset() {
    m_fetchTimer.stop();
    m_session.reset();
    // The results view stays; the source list keeps no chosen row.
    m_outline->selectionModel()->clearSelection();
}

void SearchWindowController::runningChanged(bool running) {
    m_spinner->setVisible(running);
    m_reload->setEnabled(!running && !m_field->text().isEmpty());
}

// An empty type refreshes all tables. Otherwise each kind with that type is refreshed, which can
// be several, since the kinds of names share one type and differ in their subtype.
void SearchWindowController::refreshCounts(const QString& resultType) {
    // Only the tables of the kind a batch brought.
    for (size_t i = 0; i < m_models.size(); ++i)
        if (resultType.isEmpty() || resultType == QLatin1String(ResultKinds()[i].type))
            m_models[i]->refresh();
    QStandardItem* results = m_sources->item(0);
    for (int i = 0; i < results->rowCount(); ++i) {
        // Taken from the model after filtering, so the count is that of the rows shown and not of
        // all hits found.
        const int n = m_models[size_t(i)]->rowCount();
        // Zero is written as empty text, for which no badge is drawn; shownCount() reads the empty
        // text back as 0.
        results->child(i, 1)->setText(n ? QString::number(n) : QString());
    }
    m_error->setText(m_session.errorText());
    m_error->setVisible(!m_session.errorText().isEmpty());
}

int SearchWindowController::shownCount(ResultKind kind) const {
    return m_sources->item(0)->child(int(kind), 1)->text().toInt();
}

bool SearchWindowController::spinnerShown() const {
    // Asks whether the spinner itself was hidden. isVisible() would also be false whenever the
    // window around it is not on screen.
    return !m_spinner->isHidden();
}

bool SearchWindowController::reloadEnabled() const {
    return m_reload->isEnabled();
}

QString SearchWindowController::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

QTableView* SearchWindowController::table(ResultKind kind) const {
    // The kind is used as an index without a range check, so it must be one of those in
    // ResultKinds().
    return m_tables[size_t(kind)];
}

// ---- The source list

void SearchWindowController::showKind(ResultKind kind) {
    const QModelIndex index = m_sources->index(int(kind), 0, m_sources->index(0, 0));
    // Selecting the row is what switches the table, by way of sourceSelectionChanged(). If the row
    // is already the selected one, no change is reported and the pane stays as it is.
    m_outline->selectionModel()->select(index,
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_outline->setCurrentIndex(index);
    m_outline->scrollTo(index);
}

void SearchWindowController::sourceSelectionChanged() {
    const QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        showDeleteButtons();
        return;
    }
    showDeleteButtons();
    const QModelIndex chosen = rows.first();
    const QVariant kind = chosen.data(kKindRole);
    // Rows of a result kind switch the table and start no search.
    if (kind.isValid()) {
        m_pane->setCurrentWidget(m_tables[size_t(kind.toInt())]);
        return;
    }
    const QModelIndex group = chosen.parent();
    // Child rows of the other groups go on from here. While m_rerunning is set, a change of the
    // selection starts no further search.
    if (!group.isValid() || m_rerunning)
        return;
    // A saved or recent search runs again; the results pane keeps the kind it showed.
    if (group.row() == 1 && chosen.row() < m_saved.size())
        runSearchAgain(m_saved[chosen.row()].rule, m_saved[chosen.row()].text);
    else if (group.row() == 2 && chosen.row() < m_recents.size())
        runSearchAgain(m_recents[chosen.row()].rule, m_recents[chosen.row()].text);
}

// ---- Opening a hit

void SearchWindowController::openHit(const SearchResult& hit) {
    if (store::Context* context = mainContext()) {
        store::Error ignored;
        const store::ObjectPtr o = context->existingObject(hit.objectId(), &ignored);
        // A record deleted since the search opens nothing. One that cannot be fetched does not
        // stop here; the opener is still called with its record number.
        if (o && o->isDeleted())
            return;
    }
    const SearchHitOpeners& open = HitOpeners();
    const QString& type = hit.resultType();
    const qint64 recNum = hit.rowValue(QStringLiteral("recNum")).toLongLong();
    // List entries are opened by 16-bit record numbers: a larger one names no entry.
    auto shortRecNum = [&](const char* what) -> std::optional<int16_t> {
        // Accepts 1 to 32767. Without the check 40000 would turn into -25536 in the cast and ask
        // for a different record; such a number is logged instead and nothing opens.
        if (recNum <= 0 || recNum > 0x7FFF) {
            qWarning().noquote() << "search: the" << what << "record number" << recNum << "opens nothing";
            return std::nullopt;
        }
        return int16_t(recNum);
    };
    if (type == QLatin1String("targs")) {
        // Takes a 32-bit line number, so the 16-bit limit for list entries does not apply.
        open.transaction(uint32_t(recNum));
    } else if (type == QLatin1String("accounts")) {
        if (auto n = shortRecNum("account"))
            open.account(*n);
    } else if (type == QLatin1String("items")) {
        if (auto n = shortRecNum("item"))
            open.item(*n);
    } else if (type == QLatin1String("activities")) {
        const QDateTime d = hit.rowValue(QStringLiteral("date")).toDateTime();
        // An activity is looked up by date and record number together; a hit without a valid date
        // passes a default DateType.
        open.activity(d.isValid() ? DateType(d) : DateType(), int32_t(recNum));
    } else if (type == QLatin1String("vehicleTrips")) {
        open.trip(int32_t(recNum));
    } else if (type == QLatin1String("names")) {
        const auto n = shortRecNum("name");
        if (!n)
            return;
        // A missing type reads as 0, so such a name opens as a customer.
        switch (hit.rowValue(QStringLiteral("type")).toInt()) {
        case 0:
            open.customer(*n);
            break;
        case 1:
            open.vendor(*n);
            break;
        case 2:
            open.employee(*n);
            break;
        case 3:
            open.otherName(*n);
            break;
        // Names of further types have no list window among the openers, so their edit window is
        // opened directly.
        default:
            open.editName(*n);
        }
    }
}

} // namespace search
