/*
 * Shows one company's transactions in a window with a list of sources on the left and a table on
 * the right. selectSource() moves m_path, sourceChanged() refits the banner, columns, filters and
 * search menu, and reloadRows() fetches, searches and totals the lines and hands them to the table
 * model. Data notices end in the same reload, through scheduleReload() or, when accounts change,
 * updateAccountFilters(). m_syncing mutes the widgets' own signals while code fills them. build()
 * has to run before observe(), because the notice handlers use the widgets and sources it makes.
 */
#include "centers/names/ui/TransCenterWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/sources/ArrangementControllers.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateExt.h"
#include "core/values/DateText.h"
#include "dict/BatchCommand.h"
#include "kit/RowTables.h"
#include "kit/WindowZoom.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "transactions/engine/TransEdit.h"

#include <QCborMap>
#include <QCborValue>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace centers {

namespace {

const QString kNibName = QStringLiteral("TransactionCenter");
// Holds two numbers, the heading's place and the source's place under it, so a change in the order
// of the source list changes what a saved pair selects.
const QString kSelectionKey = QStringLiteral("TransactionCenterSourceSelection");
// Written into the archive and compared again on reading, so archives already saved are refused
// once this text changes.
const QString kStoredCommandClass = QStringLiteral("TransactionCenterDisplayWindowStoredCommand");
constexpr int kOpenMode = 2;
// Role under which a source's item carries its [heading, source] pair; heading items carry nothing
// there.
constexpr int kSourceRole = Qt::UserRole + 1;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Titles by column ID, still untranslated; headerData() passes them through loc(). The abs columns
// share the titles of their signed partners, so a title does not identify a column.
const QHash<QString, const char*>& columnTitles() {
    static const QHash<QString, const char*> titles = {
        {"name", "Name"},
        {"documentReference", "Num"},
        {"refDoc", "Ref"},
        {"date", "Date"},
        {"dueDate", "Due Date"},
        {"aging", "Aging"},
        {"deliveryDate", "Delivery Date"},
        {"accountName", "Account"},
        {"debitAccount", "Debit Account"},
        {"creditAccount", "Credit Account"},
        {"memo", "Memo"},
        {"payMethodName", "Payment Method"},
        {"typeName", "Type"},
        {"amount", "Amount"},
        {"absAmount", "Amount"},
        {"openBalance", "Open Balance"},
        {"absOpenBalance", "Open Balance"},
        {"unappliedAmount", "Unapplied"},
        {"remainingCredit", "Remaining Credit"},
    };
    return titles;
}

bool isDateColumn(const QString& id) {
    return id == u"date" || id == u"dueDate" || id == u"deliveryDate";
}

// Placeholder dates (the distant past and future) show as nothing.
QString displayableDate(const QVariant& v) {
    const QDateTime d = v.toDateTime();
    // The years 1928 and 2100 themselves still show. The year is tested in the value's own time
    // zone, while the text is made from the UTC day, so the day shown does not depend on the
    // computer's zone.
    if (!v.isValid() || v.isNull() || !d.isValid() || d.date().year() < 1928 || d.date().year() > 2100)
        return QString();
    return DateToNSString(d.toUTC().date());
}

// The one place where a value becomes text: both the cells and the search in reloadRows() go
// through it, so a change here also changes what a search finds.
QString valueText(const QString& id, const QVariant& v) {
    if (isDateColumn(id))
        return displayableDate(v);
    if (v.metaType() == QMetaType::fromType<store::Decimal>())
        return AmountText(v.value<store::Decimal>());
    return v.toString();
}

QString lineText(const objects::TransactionTargetProxy& line, const QString& id) {
    return valueText(id, TransLineValue(line, id));
}

// Where a sum key's total shows when its own column is hidden.
QString sumColumnFor(const QString& key, const QStringList& visible) {
    // The key's own column wins. Otherwise openBalance falls back to unappliedAmount and
    // absOpenBalance to remainingCredit; with neither visible the result is empty, which matches
    // no column, and the total is not shown.
    if (visible.contains(key))
        return key;
    if (key == u"openBalance" && visible.contains(QStringLiteral("unappliedAmount")))
        return QStringLiteral("unappliedAmount");
    if (key == u"absOpenBalance" && visible.contains(QStringLiteral("remainingCredit")))
        return QStringLiteral("remainingCredit");
    return QString();
}

// Runs its function whenever the watched widget is resized (the divider moved or the window resized).
class ResizeFollower : public QObject {
public:
    // The parent owns the filter. Whatever the function captures has to live as long as the
    // watched widget, since it runs on each resize.
    ResizeFollower(std::function<void()> follow, QObject* parent)
        : QObject(parent), m_follow(std::move(follow)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_follow();
        // Passes the base's answer on, so the resize still reaches the widget itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_follow;
};

class TransactionCenterDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override { TransactionCenterWindowController::showTransactionCenter(); }
    // The archive holds the class name alone. Which source was selected is kept in the user
    // defaults under kSelectionKey instead.
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), kStoredCommandClass);
        return archive.toCborValue().toCbor();
    }
};

} // namespace

// The order here is the model's column numbering: data(), headerData(), sort() and the hiding in
// sourceChanged() all index by it, and saved header states refer to columns by these numbers.
// Inserting or moving an ID therefore shifts what an older saved state means.
const QStringList& TransCenterColumnIDs() {
    static const QStringList ids = {
        "name",        "documentReference", "refDoc",          "date",           "dueDate",
        "aging",       "deliveryDate",      "accountName",     "debitAccount",   "creditAccount",
        "memo",        "payMethodName",     "typeName",        "amount",         "absAmount",
        "openBalance", "absOpenBalance",    "unappliedAmount", "remainingCredit"};
    return ids;
}

// ---- The table -------------------------------------------------------------------------------------------

void TransCenterTableModel::setRows(SourceRows rows, QStringList sumKeys, QStringList visibleColumns) {
    // Replaces lines, totals and layout in one reset, so the view cannot see new lines beside old
    // totals. The lines stand in the order given; reloadRows() sorts again afterwards.
    beginResetModel();
    m_rows = std::move(rows);
    m_sumKeys = std::move(sumKeys);
    m_visible = std::move(visibleColumns);
    endResetModel();
}

// Compares addresses, not contents: a line counts as shown only if it is the very object held in a
// row.
bool TransCenterTableModel::shows(const objects::TransactionTargetProxy& line) const {
    return std::any_of(m_rows.lines.begin(), m_rows.lines.end(),
                       [&](const objects::TransactionTargetProxyPtr& shown) { return shown.get() == &line; });
}

objects::TransactionTargetProxyPtr TransCenterTableModel::lineAt(int row) const {
    // The sum row and any row out of range give null, and callers rely on that: cellText() leaves
    // such a cell empty and doubleClickRow() opens nothing.
    return row >= 0 && row < lineCount() ? m_rows.lines[size_t(row)] : nullptr;
}

QString TransCenterTableModel::cellText(int row, const QString& columnID) const {
    if (isSumRow(row)) {
        // The first key that lands in this column supplies the amount. With the key openBalance
        // and only unappliedAmount visible, the open balance total stands under Unapplied.
        for (const QString& key : m_sumKeys)
            if (sumColumnFor(key, m_visible) == columnID)
                return AmountText(m_rows.totals.value(key));
        // Reached only when no total falls in this column, so an amount takes precedence over the
        // word. The first column is the first of the source's list, not the leftmost one after the
        // user has dragged columns.
        return !m_visible.isEmpty() && m_visible.front() == columnID ? loc("Total") : QString();
    }
    const auto line = lineAt(row);
    return line ? lineText(*line, columnID) : QString();
}

int TransCenterTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // The sum row depends on the source having sum keys, not on there being lines: three lines
    // with a key make 4 rows, and no lines with a key still make 1.
    return lineCount() + (m_sumKeys.isEmpty() ? 0 : 1);
}

int TransCenterTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(TransCenterColumnIDs().size());
}

QVariant TransCenterTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const QString& id = TransCenterColumnIDs()[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), id);
    case Qt::FontRole:
        return SumRowFont(isSumRow(index.row()));
    case Qt::TextAlignmentRole: {
        // Matching "mount" without its first letter catches amount as well as absAmount and
        // unappliedAmount; "Balance" catches both open balance columns.
        const bool number = id == u"aging" || id.contains(QLatin1String("mount")) ||
                            id.contains(QLatin1String("Balance")) || id == u"remainingCredit";
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant TransCenterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= TransCenterColumnIDs().size())
        return QVariant();
    return loc(columnTitles().value(TransCenterColumnIDs()[section]));
}

void TransCenterTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= TransCenterColumnIDs().size())
        return;
    const QString id = TransCenterColumnIDs()[column];
    beginResetModel();
    // The sum row stays last: it is not one of the lines.
    std::stable_sort(m_rows.lines.begin(), m_rows.lines.end(), [&](const auto& a, const auto& b) {
        // The comparison runs the same way for both orders and only the sign asked for changes.
        // Equal lines answer false either way, which std::stable_sort requires and which keeps
        // them in their earlier order.
        const int c = store::compareByDescriptors({store::SortDescriptor{id, true, QString()}},
                                                  TransLineValues(*a), TransLineValues(*b));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    endResetModel();
}

// ---- The window ------------------------------------------------------------------------------------------

TransactionCenterWindowController* TransactionCenterWindowController::showTransactionCenter() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // One window per company: an open one is brought up again. Closed controllers that are still
    // in the document's list are passed over, as they are no longer to be shown.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<TransactionCenterWindowController*>(c); mine && !mine->isClosed()) {
            mine->showWindow();
            return mine;
        }
    auto* made = new TransactionCenterWindowController(doc);
    // Nothing here keeps the new controller for deletion; this setting has it released when its
    // window closes, so callers should not hold on to the pointer beyond that.
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

void TransactionCenterWindowController::install() {
    // The default pair 0, 0 means the first source of the first heading, which is where a user
    // with no saved selection starts.
    UserDefaults::standardUserDefaults().registerDefaults({{kSelectionKey, QVariantList{0, 0}}});
    MenuCommandHandlers::shared().setHandler(QStringLiteral("transactionCenter:"),
                                             [](int32_t) { showTransactionCenter(); });
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class is turned down with null rather
                                   // than read as this command.
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<TransactionCenterDisplayWindowStoredCommand>();
                               });
}

TransactionCenterWindowController::TransactionCenterWindowController(TFCompanyFileDoc* doc)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName), m_doc(doc),
      m_model(std::make_unique<TransCenterTableModel>()) {
    build();
    observe();
}

TransactionCenterWindowController::~TransactionCenterWindowController() {
    // The handlers capture this, so they have to be gone before the members they use are
    // destroyed.
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    // The models are members and are destroyed before the base class, which was given the window's
    // widget. Detaching them first leaves no view pointing at a dead model.
    if (m_table)
        m_table->setModel(nullptr);
    if (m_sourceView)
        m_sourceView->setModel(nullptr);
}

QString TransactionCenterWindowController::noUserAccessString() {
    // The carriage return parts title from text; build() turns it into a line feed for the label.
    return QStringLiteral("%1\r%2").arg(loc("noAccessForCurrentUserTitle"),
                                        loc("noAccessForCurrentUserText"));
}

std::unique_ptr<StoredCommand> TransactionCenterWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<TransactionCenterDisplayWindowStoredCommand>();
}

void TransactionCenterWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Transaction Center"));
    window->setMinimumSize(575, 350);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* split = new QSplitter(Qt::Horizontal, window);
    m_split = split;
    split->setObjectName(QStringLiteral("sourceSplitView"));
    layout->addWidget(split, 1);

    m_sourceView = new QTreeView(split);
    m_sourceView->setObjectName(QStringLiteral("sourceListOutlineView"));
    m_sourceView->setHeaderHidden(true);
    m_sourceView->setRootIsDecorated(false);
    m_sourceView->setItemsExpandable(false);
    m_sourceView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sourceView->setMinimumWidth(170);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 0);
    m_banner = new QLabel(right);
    m_banner->setObjectName(QStringLiteral("bannerTitleTextField"));
    QFont bannerFont = m_banner->font();
    bannerFont.setBold(true);
    m_banner->setFont(bannerFont);
    m_banner->setStyleSheet(QStringLiteral("QLabel { color: white; background: #4a5a6a; padding: 4px; }"));
    rightLayout->addWidget(m_banner);

    auto* bar = new QHBoxLayout();
    m_filterBy = new QComboBox(right);
    m_filterBy->setObjectName(QStringLiteral("filterByMenu"));
    m_dates = new QComboBox(right);
    m_dates->setObjectName(QStringLiteral("dateFilterMenu"));
    // Filled before its signal is connected further down, so adding the items starts no reload.
    // The box is not refilled later, which is why its handler needs no m_syncing check.
    for (const DateFilter& d : TransCenterDateFilters())
        m_dates->addItem(d.name);
    m_searchButton = new QToolButton(right);
    m_searchButton->setText(QStringLiteral("\u2315"));
    m_searchButton->setPopupMode(QToolButton::InstantPopup);
    m_search = new QLineEdit(right);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setClearButtonEnabled(true);
    m_searchCaption = new QLabel(loc("Search"), right);
    m_searchCaption->setObjectName(QStringLiteral("searchTextField"));
    m_searchCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(new QLabel(loc("Filter By"), right));
    bar->addWidget(m_filterBy);
    bar->addWidget(new QLabel(loc("Date"), right));
    bar->addWidget(m_dates);
    bar->addStretch(1);
    bar->addWidget(m_searchCaption);
    bar->addWidget(m_searchButton);
    bar->addWidget(m_search);
    rightLayout->addLayout(bar);

    m_noAccess = new QLabel(noUserAccessString().replace(u'\r', u'\n'), right);
    m_noAccess->setObjectName(QStringLiteral("noAccessText"));
    m_noAccess->setAlignment(Qt::AlignCenter);
    m_noAccess->hide();
    rightLayout->addWidget(m_noAccess);

    m_table = new QTableView(right);
    m_table->setObjectName(QStringLiteral("xactionTableView"));
    SetUpRowTable(m_table, m_model.get());
    m_table->setAlternatingRowColors(true);
    rightLayout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout();
    m_addButton = new QToolButton(window);
    m_addButton->setObjectName(QStringLiteral("addTransactionButton"));
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    auto* addMenu = new QMenu(m_addButton);
    addMenu->addAction(loc("Bill Credit"), this, [this] { billCredit(); });
    addMenu->addAction(loc("Credit Card Credit"), this, [this] { creditCardCredit(); });
    m_addButton->setMenu(addMenu);
    bottom->setContentsMargins(0, 4, 8, 4);
    bottom->setSpacing(0);
    // The add button stands 20 points right of the divider and follows it.
    auto* lead = new QWidget(window);
    bottom->addWidget(lead);
    bottom->addWidget(m_addButton);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    // The source pane keeps its width when the window is resized.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    window->resize(940, 520);
    // Keeps an empty widget as wide as the source pane plus the handle plus 20. With a pane of 200
    // and a handle of 5 it is 225 wide, and the button starts there.
    const auto follow = [split, lead] {
        lead->setFixedWidth(split->sizes().value(0) + split->handleWidth() + 20);
    };
    // The filter installed next hears only later resizes, so the first width has to be set by
    // hand.
    follow();
    // The source view is watched rather than the window, because its width also changes when just
    // the divider is dragged.
    m_sourceView->installEventFilter(new ResizeFollower(follow, m_sourceView));

    buildSourceList();
    // Comes after buildSourceList(), since the limits are measured from the columns of the source
    // model.
    applyDividerLimits();
    // The limits depend on the splitter's whole width, so they are worked out again each time that
    // changes.
    split->installEventFilter(new ResizeFollower([this] { applyDividerLimits(); }, split));
    m_zoomer = new WindowZoomer(window);
    connect(m_filterBy, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_syncing)
            reloadRows();
    });
    connect(m_dates, &QComboBox::currentIndexChanged, this, [this] { reloadRows(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (!m_syncing)
            reloadRows();
    });
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { doubleClickRow(i.row()); });

    const QVariantList saved = UserDefaults::standardUserDefaults().objectForKey(kSelectionKey).toList();
    // Anything but a pair of numbers counts as 0, 0.
    const int h = saved.size() == 2 ? saved[0].toInt() : 0;
    const int s = saved.size() == 2 ? saved[1].toInt() : 0;
    selectSource(h, s);
    // selectSource() ignores a pair that is out of range, for instance one saved when the list was
    // longer. Then nothing is selected yet, and the first source is tried.
    if (!selectedSource())
        selectSource(0, 0);
}

void TransactionCenterWindowController::buildSourceList() {
    // Pointers from selectedSource() lead into m_headings, so assigning it anew would leave any
    // that are still held dangling.
    m_headings = BuildSourceListContent(TransCenterAccess(), CompanyAccounts(m_doc->mainObjectsMgr().get()));
    m_sourceModel = std::make_unique<QStandardItemModel>();
    for (size_t h = 0; h < m_headings.size(); ++h) {
        auto* heading = new QStandardItem(m_headings[h].title);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Headings are group rows: never selected.
        heading->setFlags(Qt::ItemIsEnabled);
        for (size_t s = 0; s < m_headings[h].sources.size(); ++s) {
            const TransactionSource& src = m_headings[h].sources[s];
            auto* item = new QStandardItem(src.title);
            // The pair indexes m_headings, so items and m_headings have to keep the same order.
            item->setData(QVariantList{int(h), int(s)}, kSourceRole);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // A source the user may not see turns grey but can still be selected; sourceChanged()
            // then shows the no-access text.
            if (!src.activeForCurrentUser)
                item->setForeground(QColor(Qt::gray));
            heading->appendRow(item);
        }
        m_sourceModel->appendRow(heading);
    }
    m_sourceView->setModel(m_sourceModel.get());
    m_sourceView->expandAll();
    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one. A heading yields an empty path and is ignored.
    connect(m_sourceView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                const QVariantList path = current.data(kSourceRole).toList();
                if (path.size() == 2 && !m_syncing)
                    selectSource(path[0].toInt(), path[1].toInt());
            });
}

void TransactionCenterWindowController::applyDividerLimits() {
    if (!m_split || m_split->count() < 2)
        return;
    std::vector<int> columns;
    // QTreeView narrows sizeHintForColumn() to protected, while the base class has it public,
    // hence the cast.
    if (QAbstractItemModel* model = m_sourceView->model())
        for (int c = 0; c < model->columnCount(); ++c)
            if (!m_sourceView->isColumnHidden(c))
                columns.push_back(static_cast<QAbstractItemView*>(m_sourceView)->sizeHintForColumn(c));
    // The width the two panes share, without the handle between them.
    const int room = m_split->width() - m_split->handleWidth();
    const int scroller = m_sourceView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The least width set from this replaces the 170 that build() gave the source view.
    const DividerRange range = TransCenterDividerRange(0, room, columns, scroller);
    // The split view keeps each pane's least width when the divider is dragged or set.
    m_split->widget(0)->setMinimumWidth(range.least);
    // The left pane's upper limit is enforced through the right pane's least width: with 900 to
    // share and at most 300 on the left, the right keeps 600. If the limit exceeds the room, the
    // result is held at 0.
    m_split->widget(1)->setMinimumWidth(std::max(0, room - range.most));
}

// Each handler first checks isClosed(), because the controller can still receive notices after its
// window has closed. The tokens are kept so that the destructor can remove the handlers.
void TransactionCenterWindowController::observe() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (QStringView name : {NOTIFY_TARGETMGRITEMADDED, NOTIFY_TARGETMGRITEMDELETED})
        m_observers.push_back(center.addObserver(name, [this](const TFNotice&) {
            if (!isClosed())
                scheduleReload();
        }));
    // A changed line that is neither shown nor counted by the source changes nothing here.
    m_observers.push_back(center.addObserver(NOTIFY_TARGETMGRITEMMUTATED, [this](const TFNotice& n) {
        if (isClosed())
            return;
        const auto* line = n.object.pointerAs<objects::TransactionTargetProxy>();
        const TransactionSource* src = selectedSource();
        // A shown line may have to change or leave, and a line matching the predicate may have to
        // come in. The chosen filter and date range are not tested, so some reloads end with the
        // same rows. Without a line or a source to judge by, it reloads as well.
        if (!line || !src || m_model->shows(*line) ||
            store::evaluatePredicate(src->predicate, TransLineValues(*line)))
            scheduleReload();
    }));
    for (QStringView name : {NOTIFY_OBJMGRITEMADDED, NOTIFY_OBJMGRITEMDELETED, NOTIFY_OBJMGRITEMMUTATED}) {
        // Kept as a flag because the handler needs it later: a changed entry can alter text in
        // rows already shown, while one added or deleted touches only the account filters.
        const bool mutated = name == NOTIFY_OBJMGRITEMMUTATED;
        m_observers.push_back(center.addObserver(name, [this, mutated](const TFNotice& n) {
            if (isClosed())
                return;
            const auto* entry = n.object.pointerAs<objects::EdListItem>();
            // Only accounts themselves, and of the two kinds that have account filters.
            if (entry && entry->proxyClass() == objects::ProxyClass::TFAccount) {
                // The numbers 6 and 0 are the same ones updateAccountFilters() passes on for its
                // credit card and bank kinds, so the two places have to agree.
                const int type = entry->valueForKey(QStringLiteral("accountType")).toInt();
                if (type == 6)
                    updateCreditCardFilter();
                else if (type == 0)
                    updateChecksFilter();
            }
            if (mutated)
                scheduleReload();
        }));
    }
    m_observers.push_back(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice& n) {
        if (isClosed())
            return;
        const auto* before = n.dat1().pointerAs<const Prefs>();
        const auto* after = n.dat2().pointerAs<const Prefs>();
        // Preferences change for many reasons; the filters are rebuilt only when this setting
        // differs between the two states.
        if (before && after && before->useANumbers() != after->useANumbers()) {
            updateChecksFilter();
            updateCreditCardFilter();
        }
    }));
    m_observers.push_back(center.addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) {
        if (!isClosed())
            SaveWindowRestoreInfoWithStoredCommand(widget(), TransactionCenterDisplayWindowStoredCommand());
    }));
}

// Null for a path outside the list. The pointer leads into m_headings and stays good while the
// filters of a source are replaced in place.
const TransactionSource* TransactionCenterWindowController::selectedSource() const {
    const auto [h, s] = m_path;
    if (h < 0 || size_t(h) >= m_headings.size() || s < 0 || size_t(s) >= m_headings[size_t(h)].sources.size())
        return nullptr;
    return &m_headings[size_t(h)].sources[size_t(s)];
}

TransactionSource* TransactionCenterWindowController::mutableSelected() {
    // The cast is sound because m_headings is not const itself; only the const method makes it
    // look so. It spares a second copy of the range checks.
    return const_cast<TransactionSource*>(selectedSource());
}

void TransactionCenterWindowController::selectSource(int heading, int source) {
    // A bad pair changes nothing and keeps the current source, which build() relies on when it
    // tries the saved one.
    if (heading < 0 || size_t(heading) >= m_headings.size() || source < 0 ||
        size_t(source) >= m_headings[size_t(heading)].sources.size())
        return;
    // The old kind keeps its own column layout.
    if (const TransactionSource* old = selectedSource())
        UserDefaults::standardUserDefaults().setObject(
            QStringLiteral("TransactionCenter%1%2%3")
                .arg(old->heading, old->title,
                     old->predicateText.contains(u'8') ? QStringLiteral(":2") : QString()),
            m_table->horizontalHeader()->saveState());
    m_path = {heading, source};
    {
        // Without the block, setting the current index would send currentChanged and run this
        // method a second time.
        const QSignalBlocker block(m_sourceView->selectionModel());
        const QModelIndex index = m_sourceModel->index(source, 0, m_sourceModel->index(heading, 0));
        m_sourceView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    sourceChanged();
}

void TransactionCenterWindowController::sourceChanged() {
    const TransactionSource* src = selectedSource();
    if (!src)
        return;
    m_banner->setText(src->title);
    const QByteArray state =
        UserDefaults::standardUserDefaults()
            .objectForKey(QStringLiteral("TransactionCenter%1%2%3")
                              .arg(src->heading, src->title,
                                   src->predicateText.contains(u'8') ? QStringLiteral(":2") : QString()))
            .toByteArray();
    // A source without a saved layout keeps the header as the previous source left it, apart from
    // the hiding below.
    if (!state.isEmpty())
        m_table->horizontalHeader()->restoreState(state);
    const QStringList& ids = TransCenterColumnIDs();
    // Done after restoreState(), which brings back its own hidden flags; this way the source's
    // list decides which columns show.
    for (int c = 0; c < ids.size(); ++c)
        m_table->setColumnHidden(c, !src->visibleColumnIDs.contains(ids[c]));
    m_noAccess->setVisible(!src->activeForCurrentUser);
    // Clearing and filling the box changes its index, and each change would otherwise reload the
    // rows for a half-filled box.
    m_syncing = true;
    fillFilterBy();
    m_syncing = false;
    // Runs after the header is restored, because the menu follows the column order, and before
    // reloadRows(), because it empties the search.
    updateSearchMenu();
    UserDefaults::standardUserDefaults().setObject(kSelectionKey, QVariantList{m_path.first, m_path.second});
    reloadRows();
    // Needs the new rows to measure. Widths thus come from the contents, and what lasts of a
    // restored layout is the column order and the sort indicator.
    m_table->resizeColumnsToContents();
}

// Callers set m_syncing around this. The box is emptied even without a source, and entry 0 is
// chosen afterwards, which reloadRows() takes as no filter.
void TransactionCenterWindowController::fillFilterBy() {
    const TransactionSource* src = selectedSource();
    m_filterBy->clear();
    if (!src)
        return;
    // The account travels as item data, so updateAccountFilters() can find the same entry again
    // after a rebuild.
    for (const Filter& f : src->secondaryFilters)
        m_filterBy->addItem(f.name, int(f.contextAccount));
    m_filterBy->setCurrentIndex(0);
}

void TransactionCenterWindowController::updateSearchMenu() {
    if (!m_searchMenu) {
        m_searchMenu = new QMenu(loc("Search Transactions"), m_searchButton);
        m_searchButton->setMenu(m_searchMenu);
    }
    m_searchMenu->clear();
    QAction* all = m_searchMenu->addAction(loc("All"));
    all->setCheckable(true);
    all->setChecked(true);
    connect(all, &QAction::triggered, this, [this] { setSearchColumn(QString()); });
    const QStringList& ids = TransCenterColumnIDs();
    const TransactionSource* src = selectedSource();
    // Despite its name the counter is a place on screen, which logicalIndex() turns into a model
    // column. If Date, column 3, was dragged to the front, place 0 gives 3 and Date comes right
    // after All.
    for (int logical = 0; logical < ids.size(); ++logical) {
        // In the order the columns stand.
        const int c = m_table->horizontalHeader()->logicalIndex(logical);
        if (c < 0 || !src || !src->visibleColumnIDs.contains(ids[c]))
            continue;
        QAction* a =
            m_searchMenu->addAction(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        a->setCheckable(true);
        a->setData(ids[c]);
        const QString id = ids[c];
        connect(a, &QAction::triggered, this, [this, id] { setSearchColumn(id); });
    }
    // A new kind starts unsearched, over all columns.
    m_searchColumn.clear();
    m_searchCategory.clear();
    m_searchCaption->setText(loc("Search"));
    if (!m_search->text().isEmpty()) {
        // Clearing the field would send textChanged and reload at once; sourceChanged() does that
        // itself a moment later.
        m_syncing = true;
        m_search->clear();
        m_syncing = false;
    }
}

void TransactionCenterWindowController::setSearchColumn(const QString& columnID) {
    m_searchColumn = columnID;
    QString title;
    for (QAction* a : m_searchMenu->actions()) {
        // All was added without data, so it reads as an empty string and matches the empty ID.
        // Setting each action in turn makes the menu act like radio buttons, with one entry
        // checked.
        const bool mine = a->data().toString() == columnID;
        a->setChecked(mine);
        if (mine && !columnID.isEmpty())
            title = a->text();
    }
    // The leading space joins the title to the caption: choosing Memo gives "Search Memo", and All
    // gives plain "Search".
    m_searchCategory = columnID.isEmpty() ? QString() : QStringLiteral(" %1").arg(title);
    m_searchCaption->setText(loc("Search") + m_searchCategory);
    // With an empty field the column makes no difference to the rows, so the reload is left out.
    if (!m_search->text().isEmpty())
        reloadRows();
}

void TransactionCenterWindowController::scheduleReload() {
    // Gathers a burst of notices into one reload: a hundred lines added in one go set the timer
    // once, and the rows are fetched when the event loop runs again.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    // Passing this as the context cancels the call if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before reloading, so a notice that arrives during the reload can still ask for
        // another.
        m_reloadPending = false;
        if (!isClosed())
            reloadRows();
    });
}

void TransactionCenterWindowController::reloadRows() {
    const TransactionSource* src = selectedSource();
    const auto& targets = m_doc->targetMgr();
    if (!src || !targets)
        return;
    const int fi = m_filterBy->currentIndex();
    // Entry 0 stands for no filter in this box and in the date box, so both pointers stay null
    // there, as they do for an index of -1 from an empty box.
    const Filter* filter =
        fi > 0 && size_t(fi) < src->secondaryFilters.size() ? &src->secondaryFilters[size_t(fi)] : nullptr;
    const int di = m_dates->currentIndex();
    const DateFilter* range = di > 0 && size_t(di) < TransCenterDateFilters().size()
                                  ? &TransCenterDateFilters()[size_t(di)]
                                  : nullptr;
    SourceRows rows = FetchSourceRows(targets->targets(), *src, filter, range, DateExt::systemDate());
    const auto valuesOf = [](const objects::TransactionTargetProxyPtr& line) {
        return TransLineValues(*line);
    };
    const QString text = m_search->text().trimmed();
    if (!text.isEmpty()) {
        // A column is searched as it shows its values, and a number by its plain digits as well.
        SearchingController search;
        std::vector<SearchFilterDescriptor> columns;
        // Without a chosen column only the source's visible ones are searched, so a match in a
        // hidden column brings up no line.
        for (const QString& id :
             m_searchColumn.isEmpty() ? src->visibleColumnIDs : QStringList{m_searchColumn})
            columns.push_back({id, [id](const QVariant& v) { return valueText(id, v); }});
        search.setFilterDescriptors(std::move(columns));
        search.setSearchString(text);
        rows.lines = search.arrangeObjects(rows.lines, valuesOf);
        // The fetched totals cover the lines before the search. If amounts of 40, 25 and 10 were
        // fetched and only the 25 is found, the sum row has to say 25, not 75.
        rows.totals = SumRows(rows.lines, src->sumKeys);
    }
    m_model->setRows(std::move(rows), src->sumKeys, src->visibleColumnIDs);
    const QHeaderView* header = m_table->horizontalHeader();
    // New rows arrive in fetched order, so the sort the header indicates is applied again; a
    // section of -1 means none was chosen.
    if (header->sortIndicatorSection() >= 0)
        m_model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void TransactionCenterWindowController::updateAccountFilters(AccountFilterKind kind) {
    TransactionSource* selected = mutableSelected();
    const bool mine = selected && selected->accountFilters == kind;
    // The choice is remembered by account, not by place, since an added account can move it from
    // entry 3 to entry 4. Zero means that nothing was chosen.
    qint16 remembered = 0;
    if (mine && m_filterBy->currentIndex() > 0)
        remembered = qint16(m_filterBy->currentData().toInt());
    const std::vector<Filter> filters =
        CreateAccountFilters(AccountFiltersHeading(kind), kind == AccountFilterKind::Bank ? 0 : 6,
                             CompanyAccounts(m_doc->mainObjectsMgr().get()));
    // Each permitted source of this kind gets the new filters, not just the selected one, so the
    // others are up to date when they are selected later.
    for (SourceHeading& h : m_headings)
        for (TransactionSource& s : h.sources)
            if (s.accountFilters == kind && s.activeForCurrentUser)
                s.secondaryFilters = filters;
    // The box then shows the filters of another kind of source and must be left alone.
    if (!mine)
        return;
    m_syncing = true;
    fillFilterBy();
    if (remembered) {
        const int at = m_filterBy->findData(int(remembered));
        // If the account is gone, the box stays on entry 0, where fillFilterBy() put it, and the
        // rows show unfiltered.
        if (at >= 0)
            m_filterBy->setCurrentIndex(at);
    }
    m_syncing = false;
    // Index changes were muted above, so this single reload covers both the refill and the
    // restored choice.
    reloadRows();
}

void TransactionCenterWindowController::updateChecksFilter() {
    updateAccountFilters(AccountFilterKind::Bank);
}

void TransactionCenterWindowController::updateCreditCardFilter() {
    updateAccountFilters(AccountFilterKind::CreditCard);
}

void TransactionCenterWindowController::doubleClickRow(int row) {
    // Only a transaction's row opens anything; the view comes from the stored line.
    if (const objects::TransactionTargetProxyPtr line = m_model->lineAt(row))
        EditTransOfLine(line->recNum());
}

// Reached from the add button's menu; it differs from billCredit() only in the third argument, 11
// here and 12 there.
void TransactionCenterWindowController::creditCardCredit() {
    EditTrans(0, 0, 11, nullptr, kOpenMode, 0, nullptr);
}

void TransactionCenterWindowController::billCredit() {
    EditTrans(0, 0, 12, nullptr, kOpenMode, 0, nullptr);
}

} // namespace centers
