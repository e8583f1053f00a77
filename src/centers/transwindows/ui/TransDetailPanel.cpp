/*
 * Shows the facts about the name on a transaction window: contact details, balances, recent
 * transactions and notes, with buttons to edit the name, write to it or open reports. build()
 * creates the widgets once, choosing the rows by the nib name, and refresh() fills them from the
 * window's current name. The actions ask the window for the name again at each click instead of
 * keeping it. Reports go through the table of functions in detailPanelReports(), and recentLines_
 * links the rows of the recent list to their stored lines for rowClicked.
 */
#include "centers/transwindows/ui/TransDetailPanel.h"

#include "app/document/TFCompanyFileDoc.h"
#include "centers/sources/CenterMaps.h"
#include "centers/transwindows/TransWindowExtensions.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/WindowGlue.h"
#include "core/values/DateText.h"
#include "lists/kinds/EdListName.h"
#include "objects/EdListProxyUpdate.h"
#include "objects/ObjectsMgr.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/Zoomthrough.h"
#include "transactions/txlist/TCrit.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace centers {

namespace {

// The stretching column with the kind's name; only its cells look and act like links.
constexpr int kKindColumn = 1;
constexpr int16_t kOneTransactionReport = 28;
constexpr uint16_t kViewNames = 4300;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Asked for at each call instead of being kept, so a report gets the list that is current when it
// is opened.
EdListType* namesList() {
    return gpNameList();
}

} // namespace

// Returns a reference that can be written to, so an entry can be replaced or emptied for the whole
// process. That is why the panel tests an entry before calling it.
DetailPanelReports& detailPanelReports() {
    static DetailPanelReports reports{
        [](int16_t name) { RptGlanceBal(kGlanceListChooses, 0, namesList(), name, nullptr); },
        [](int16_t name) { RptGlanceActiveEstimates(kGlanceListChooses, 0, namesList(), name); },
        [](int16_t name) { RptGlanceOpenPOs(kGlanceListChooses, 0, namesList(), name); },
        [](int16_t name) { RptGlance(kGlanceListChooses, 0, namesList(), name); },
        [](uint32_t transNum) {
            std::unique_ptr<TCritEditType> criteria = TCritEditNew();
            if (!criteria)
                return;
            // Equal bounds narrow the range to a single transaction: for number 1042 it runs from
            // 1042 to 1042.
            criteria->transNumFrom = transNum;
            criteria->transNumTo = transNum;
            // The criteria are lent to the report call and destroyed when this function ends, so
            // the call must take what it needs from them before it returns.
            if (TFWindowRef report =
                    CreateStdReport(kOneTransactionReport, nullptr, criteria.get(), false, nullptr, false))
                if (auto* w = qobject_cast<QWidget*>(report)) {
                    w->raise();
                    w->activateWindow();
                }
        },
    };
    return reports;
}

// ---- The link column -----------------------------------------------------------------------------------

QFont DetailLinkDelegate::linkFont(const QFont& base, int row) const {
    QFont f = base;
    // Only the row under the mouse is underlined. A hovered row of -1 matches none.
    f.setUnderline(row == hovered_);
    return f;
}

void DetailLinkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The option arrives const, so the link's look is set on a copy.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    o.font = linkFont(o.font, index.row());
    o.palette.setColor(QPalette::Text, QColor(0, 0, 238));
    // The base class initialises the option from the index again. The font and colour set here
    // survive because the cells carry no font or foreground of their own.
    QStyledItemDelegate::paint(painter, o, index);
}

// ---- The pane ------------------------------------------------------------------------------------------

DetailPanelViewController::DetailPanelViewController(const QString& nibName, TransWindowController& window,
                                                     QWidget* parent)
    : QWidget(parent), nibName_(nibName), window_(window) {
    setObjectName(nibName);
    // The widgets have to exist before refresh(), which writes to the notes and the recent list
    // without testing them.
    build();
    refresh();
}

DetailPanelViewController::~DetailPanelViewController() = default;

// Makes a button owned by the panel whose click runs the given member function. The lambda drops
// the checked flag that clicked() sends, and passing the panel as context ends the connection with
// it.
QPushButton* DetailPanelViewController::button(const QString& title,
                                               void (DetailPanelViewController::*action)()) {
    auto* b = new QPushButton(title, this);
    // Clicking a button leaves the keyboard focus in the field the user was editing.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return b;
}

void DetailPanelViewController::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* facts = new QGridLayout;
    facts->setColumnStretch(0, 1);
    // The next free grid row, shared by reference with the helpers below: a wide entry uses two
    // rows, a figure one.
    int row = 0;
    const auto title = [&](const char* text) {
        auto* label = new QLabel(loc(text), this);
        label->setWordWrap(true);
        // Without this the label's text would set a lower limit to the panel's width.
        label->setMinimumWidth(1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    const auto value = [&](const QString& key) {
        auto* label = new QLabel(this);
        label->setObjectName(key);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Registering the label under its key is what lets refresh() find it. A key that this kind
        // of panel does not create is simply absent.
        values_.emplace_back(key, label);
        return label;
    };
    // A name or an address takes the panel's width under its title and goes on in further lines at its
    // words; a figure or a telephone number stands whole at the right of its title, which wraps instead.
    const auto wide = [&](const QString& key, const char* text) {
        facts->addWidget(title(text), row++, 0, 1, 2);
        QLabel* label = value(key);
        label->setWordWrap(true);
        label->setMinimumWidth(1);
        label->setContentsMargins(8, 0, 0, 0);
        // Hidden until refresh() finds text for it; wideValues_ lists the labels treated this way.
        label->hide();
        wideValues_.push_back(label);
        facts->addWidget(label, row++, 0, 1, 2);
    };
    const auto figure = [&](const QString& key, const char* text) {
        facts->addWidget(title(text), row, 0);
        QLabel* label = value(key);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        facts->addWidget(label, row++, 1);
    };
    // Any other nib name gets the general panel, with name, phone and e-mail but no balances or
    // reports.
    const bool customer = nibName_ == kCustomerDetailPanel;
    const bool vendor = nibName_ == kVendorDetailPanel;
    // For a customer the name takes rows 0 and 1, the phone row 2, the e-mail rows 3 and 4, and
    // the three figures rows 5 to 7.
    wide(QStringLiteral("detailPathName"), customer ? "Customer" : vendor ? "Vendor" : "Name");
    figure(QStringLiteral("detailPhone"), "Phone");
    wide(QStringLiteral("detailEmail"), "E-mail");
    if (customer || vendor)
        figure(QStringLiteral("detailOpenBalance"), "Open Balance");
    if (customer) {
        figure(QStringLiteral("detailUnbilledAmount"), "Unbilled");
        figure(QStringLiteral("detailNumEstimates"), "Active Estimates");
    }
    if (vendor)
        figure(QStringLiteral("detailNumOpenPOs"), "Open Purchase Orders");
    layout->addLayout(facts);

    auto* buttons = new QHBoxLayout;
    QPushButton* edit = button(loc("Edit"), &DetailPanelViewController::editName);
    edit->setObjectName(QStringLiteral("editName"));
    QPushButton* mail = button(loc("E-mail"), &DetailPanelViewController::sendEmail);
    mail->setObjectName(QStringLiteral("sendEmail"));
    buttons->addWidget(edit);
    buttons->addWidget(mail);
    layout->addLayout(buttons);
    if (customer || vendor) {
        auto* reports = new QHBoxLayout;
        QPushButton* balance = button(loc("Balance"), &DetailPanelViewController::openBalanceReport);
        balance->setObjectName(QStringLiteral("openBalanceReport"));
        reports->addWidget(balance);
        // Within this branch a panel that is not the customer's is the vendor's, so testing one
        // flag is enough.
        QPushButton* second =
            customer ? button(loc("Estimates"), &DetailPanelViewController::activeEstimatesReport)
                     : button(loc("Orders"), &DetailPanelViewController::openPOsReport);
        second->setObjectName(customer ? QStringLiteral("activeEstimatesReport")
                                       : QStringLiteral("openPOsReport"));
        reports->addWidget(second);
        layout->addLayout(reports);
    }

    auto* recentTitle = new QLabel(loc("Recent Transactions"), this);
    QFont bold = recentTitle->font();
    bold.setBold(true);
    recentTitle->setFont(bold);
    layout->addWidget(recentTitle);
    // Starts without rows; refresh() sets their number. The columns are date, kind and amount.
    recent_ = new QTableWidget(0, 3, this);
    recent_->setObjectName(QStringLiteral("recentTransactionsTableView"));
    recent_->horizontalHeader()->hide();
    recent_->verticalHeader()->hide();
    // A row is a link and not a choice, so nothing is selected; clicks still arrive through
    // cellClicked.
    recent_->setSelectionMode(QAbstractItemView::NoSelection);
    recent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recent_->setFocusPolicy(Qt::NoFocus);
    recent_->setShowGrid(false);
    recent_->horizontalHeader()->setSectionResizeMode(kKindColumn, QHeaderView::Stretch);
    // A kind's name goes on in a second line at its words rather than being cut; the date and the
    // amount keep their widths.
    recent_->setWordWrap(true);
    recent_->setTextElideMode(Qt::ElideNone);
    recent_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Without tracking, mouse moves would be reported only while a button is held, and the hover
    // underline would not follow the mouse.
    recent_->setMouseTracking(true);
    // The table's mouse events go to its viewport, so the filter belongs there and not on the
    // table.
    recent_->viewport()->installEventFilter(this);
    link_ = new DetailLinkDelegate(recent_);
    recent_->setItemDelegateForColumn(kKindColumn, link_);
    connect(recent_, &QTableWidget::cellClicked, this, &DetailPanelViewController::rowClicked);
    // The list takes the spare height of the panel; the other parts keep to their own.
    layout->addWidget(recent_, 1);
    QPushButton* all = button(loc("Transactions"), &DetailPanelViewController::transactionsReport);
    all->setObjectName(QStringLiteral("transactionsReport"));
    layout->addWidget(all);

    auto* notesRow = new QHBoxLayout;
    auto* notesTitle = new QLabel(loc("Notes"), this);
    notesTitle->setFont(bold);
    notesRow->addWidget(notesTitle, 1);
    QPushButton* editNotes = button(loc("Edit Notes"), &DetailPanelViewController::editNotes);
    editNotes->setObjectName(QStringLiteral("editNotes"));
    notesRow->addWidget(editNotes);
    layout->addLayout(notesRow);
    notes_ = new QTextBrowser(this);
    notes_->setObjectName(QStringLiteral("detailNotes"));
    QFont small = notes_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    notes_->setFont(small);
    // Longer notes scroll within this height instead of taking room from the recent list.
    notes_->setMaximumHeight(90);
    layout->addWidget(notes_);
}

// A linear search, which suits the handful of labels; the answer is null for a key this panel does
// not have.
QLabel* DetailPanelViewController::valueLabel(const QString& key) const {
    for (const auto& [name, label] : values_)
        if (name == key)
            return label;
    return nullptr;
}

// Fills the whole panel again from the window's current name. It can be called any number of
// times, since it replaces texts and rows and adds no widgets.
void DetailPanelViewController::refresh() {
    const store::ObjectPtr name = window_.detailNameMO();
    const DetailValues v = DetailValuesOf(name);
    const auto put = [this](const char* key, const QString& text) {
        // All the keys are offered for every kind of panel, and those without a label here are
        // passed over.
        if (QLabel* l = valueLabel(QString::fromLatin1(key)))
            l->setText(text);
    };
    put("detailPathName", v.pathName);
    put("detailPhone", v.phone);
    put("detailEmail", v.email);
    put("detailOpenBalance", v.openBalance);
    put("detailUnbilledAmount", v.unbilledAmount);
    // Without a name the counts are left blank, because a 0 would read as a fact about somebody.
    put("detailNumEstimates", name ? QString::number(v.numEstimates) : QString());
    put("detailNumOpenPOs", name ? QString::number(v.numOpenPOs) : QString());
    // An empty line under its title would only read as a gap.
    for (QLabel* label : wideValues_)
        label->setVisible(!label->text().isEmpty());
    notes_->setPlainText(v.notes);
    // Row r of the table must stay line r of this list: rowClicked finds the stored line by the
    // row number alone. Both are therefore replaced together.
    recentLines_ = v.recentTransactions;
    recent_->setRowCount(int(recentLines_.size()));
    for (int r = 0; r < int(recentLines_.size()); ++r) {
        const store::Object& line = *recentLines_[size_t(r)];
        // The table owns the items it is given and deletes the one that was in the cell before.
        recent_->setItem(r, 0, new QTableWidgetItem(DateToNSString(line.value(u"date").toDate())));
        auto* kind = new QTableWidgetItem(GetIndNSString(kViewNames, uint16_t(line.value(u"view").toInt())));
        recent_->setItem(r, kKindColumn, kind);
        const QString amount = store::FormatUnsignedAmount(TransAbsAmount(line));
        auto* figure = new QTableWidgetItem(amount);
        figure->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        recent_->setItem(r, 2, figure);
    }
    // Done after filling, since the widths come from the contents. The kind's column then
    // stretches over what remains.
    recent_->resizeColumnToContents(0);
    recent_->resizeColumnToContents(2);
}

// Gives no value, rather than 0, when the window has no name, so that the callers do nothing
// instead of acting on record 0.
std::optional<int16_t> DetailPanelViewController::nameRecNum() const {
    const store::ObjectPtr name = window_.detailNameMO();
    if (!name)
        return std::nullopt;
    return int16_t(name->value(u"recNum").toInt());
}

// Opens the editor of the name's list entry. The stored name gives only a type and a record
// number: the type selects the proxy class, and the two together find the entry. If any step finds
// nothing, the click has no effect.
void DetailPanelViewController::editName() {
    const store::ObjectPtr name = window_.detailNameMO();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!name || !doc || !doc->mainObjectsMgr())
        return;
    const std::optional<objects::ProxyClass> cls =
        objects::itemProxyClassForType(name->value(u"type").toInt());
    if (!cls)
        return;
    if (objects::EdListItemPtr entry =
            doc->mainObjectsMgr()->lookupObjectOfClass(*cls, qint16(name->value(u"recNum").toInt())))
        entry->edit();
}

void DetailPanelViewController::sendEmail() {
    const store::ObjectPtr name = window_.detailNameMO();
    // An address that would carry more than one recipient opens nothing.
    if (const QUrl url = MailtoUrl(name ? name->value(u"email").toString() : QString()); url.isValid())
        QDesktopServices::openUrl(url);
}

void DetailPanelViewController::editNotes() {
    if (const std::optional<int16_t> name = nameRecNum())
        Notepad(nullptr, 0, *name);
}

void DetailPanelViewController::openBalanceReport() {
    // The entry is tested as well as the name, because calling an empty std::function would throw.
    // The three report actions below follow the same pattern.
    if (const std::optional<int16_t> name = nameRecNum(); name && detailPanelReports().openBalance)
        detailPanelReports().openBalance(*name);
}

void DetailPanelViewController::activeEstimatesReport() {
    if (const std::optional<int16_t> name = nameRecNum(); name && detailPanelReports().activeEstimates)
        detailPanelReports().activeEstimates(*name);
}

void DetailPanelViewController::openPOsReport() {
    if (const std::optional<int16_t> name = nameRecNum(); name && detailPanelReports().openPOs)
        detailPanelReports().openPOs(*name);
}

void DetailPanelViewController::transactionsReport() {
    if (const std::optional<int16_t> name = nameRecNum(); name && detailPanelReports().transactions)
        detailPanelReports().transactions(*name);
}

void DetailPanelViewController::rowClicked(int row, int column) {
    // The date and amount cells are not links. The bounds test keeps the index within
    // recentLines_.
    if (column != kKindColumn || row < 0 || row >= int(recentLines_.size()))
        return;
    const store::ObjectPtr line = recentLines_[size_t(row)];
    const TEditType* edit = window_.model().edit().get();
    // A line of the kind this window shows opens as a report, which leaves the transaction being
    // edited in place. Other kinds, or a window without an edit, go on to the target window below.
    if (edit && line->value(u"view").toInt() == edit->view) {
        // A line that belongs to a master takes its transaction number from there; a line without
        // one supplies its own.
        const store::ObjectPtr master = line->toOne(u"masterMO");
        const uint32_t transNum =
            uint32_t((master ? master->value(u"transNum") : line->value(u"transNum")).toLongLong());
        if (detailPanelReports().oneTransaction)
            detailPanelReports().oneTransaction(transNum);
        return;
    }
    // The other kind's window opens after the click has ended.
    const uint32_t lineRecNum = uint32_t(line->value(u"recNum").toLongLong());
    // Only the number is captured, so the call does not depend on this panel or its lines still
    // being there. With the window as context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, &window_, [lineRecNum] { TransWindowController::editTransWithTarget(lineRecNum); });
}

// Keeps the hovered row of the link column up to date. It only watches: the table still receives
// its events.
bool DetailPanelViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == recent_->viewport()) {
        // Stays -1 when the mouse leaves the list, is over another column or is below the last
        // row, which clears the underline.
        int row = -1;
        if (event->type() == QEvent::MouseMove) {
            // The position is relative to the viewport, as columnAt and rowAt expect.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (recent_->columnAt(at.x()) == kKindColumn)
                row = recent_->rowAt(at.y());
        }
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) &&
            row != link_->hoveredRow()) {
            // Reached only when the row changes, so moving within one cell does not repaint the
            // list.
            link_->setHoveredRow(row);
            recent_->viewport()->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace centers
