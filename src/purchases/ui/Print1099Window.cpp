/*
 * Shows the vendors for a date range with a mark each, and prints 1099s or a 1096 from them.
 * Print1099Selection holds the real state (dates, rows, marks, order); each user action changes it
 * first, and then showDates() and reload() copy it back into the widgets. The loading_ flag keeps
 * that copying from being taken for user input. Printing goes through printRecord(), for the 1099s
 * after validation and for the 1096 after its contact dialog has been accepted, which requires
 * that the contact data was stored.
 */
#include "purchases/ui/Print1099Window.h"

#include "app/document/MenuCommands.h"
#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "core/values/DateText.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/ui/BatchWindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The mode selects the engine view, is stored in the print manager, and decides in printRecord
// which of the two printing functions runs.
constexpr int32_t k1099Mode = 17;
constexpr int32_t k1096Mode = 18;

QPointer<Print1099Window>& openDialog() {
    // Turns null when the window deletes itself on closing, so the next openOrRaise() builds a new
    // one instead of touching a dead pointer.
    static QPointer<Print1099Window> dialog;
    return dialog;
}

// DateType counts years from 1900 and uses 0 for no date, which becomes an invalid QDate. A stored
// year of 124 gives 2024.
QDate calendarDate(DateType d) {
    return d.Get() == 0 ? QDate() : QDate(d.GetYear() + 1900, d.GetMonth(), d.GetDay());
}

// The reverse of calendarDate: 5 March 2024 is built as day 5, month 3, year 124, and an invalid
// date becomes the default DateType.
DateType packed(const QDate& d) {
    return d.isValid() ? DateType(d.day(), d.month(), d.year() - 1900) : DateType();
}

// Makes a cell the user can select but not edit or tick; the table takes ownership once it is set.
QTableWidgetItem* cell(const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Runs the engine view of the mode over the printer of the record; the view reports a running job.
void printRecord(int32_t mode, const Print1099Fancy& record, QWidget* window) {
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(mode);
    if (!view)
        return;
    // Set before the view runs, so that the print manager already has the mode when the work
    // starts.
    gPrintMgr->printMode = mode;
    // The record is captured by reference, so it has to stay alive for as long as the work can
    // run.
    view->setWork([&record, mode] { mode == k1099Mode ? DoPrint1099s(record) : DoPrint1096(record); });
    view->run(window);
}

} // namespace

Print1099Window* Print1099Window::openWindow() {
    return openDialog().data();
}

Print1099Window* Print1099Window::openOrRaise() {
    if (Print1099Window* w = openWindow()) {
        w->raise();
        w->activateWindow();
        return w;
    }
    auto* w = new Print1099Window(QApplication::activeWindow());
    // Closing destroys the window along with its selection, so dates and marks start afresh at the
    // next opening.
    w->setAttribute(Qt::WA_DeleteOnClose);
    openDialog() = w;
    w->show();
    return w;
}

// Builds the widgets, connects them, and only then fills them from selection_. Since the handlers
// are live during that first fill, loading_ is needed even here.
Print1099Window::Print1099Window(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("print1099Window"));
    setWindowTitle(QStringLiteral("Select 1099s/1096 to Print"));
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    range_ = new QComboBox(this);
    range_->setObjectName(QStringLiteral("dateRangePopUp"));
    const std::pair<const char*, int16_t> ranges[] = {{"This Calendar Year", kDTCritThisYear},
                                                      {"Last Calendar Year", kDTCritLastYear},
                                                      {"This Quarter", kDTCritThisQuarter},
                                                      {"Last Quarter", kDTCritLastQuarter},
                                                      {"This Month", kDTCritThisMonth},
                                                      {"Last Month", kDTCritLastMonth},
                                                      {"Custom", kDTCritCustom}};
    // The range code travels as item data; showDates() finds the entry by code, so the titles can
    // be reordered freely.
    for (const auto& [title, code] : ranges)
        range_->addItem(QString::fromLatin1(title), int(code));
    const auto [from, to] = batchwindow::makeDateRangeEdits(this);
    from_ = from;
    to_ = to;
    dates->addWidget(new QLabel(QStringLiteral("Dates:"), this));
    dates->addWidget(range_);
    dates->addWidget(new QLabel(QStringLiteral("From"), this));
    dates->addWidget(from_);
    dates->addWidget(new QLabel(QStringLiteral("To"), this));
    dates->addWidget(to_);
    dates->addStretch();
    layout->addLayout(dates);
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("formsTable"));
    table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Vendor"), QStringLiteral("Valid ID"),
                                       QStringLiteral("Valid Address"), QStringLiteral("Amount")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of all sections and would undo the stretch
    // of the vendor column.
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(table_);
    count_ = new QLabel(this);
    total_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("vendorsCount"));
    total_->setObjectName(QStringLiteral("vendorsTotal"));
    auto* texts = new QHBoxLayout;
    texts->addWidget(count_);
    texts->addStretch();
    texts->addWidget(total_);
    layout->addLayout(texts);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Select All"), this);
    auto* none = new QPushButton(QStringLiteral("Select None"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    print1099s_ = new QPushButton(QStringLiteral("Print 1099s\u2026"), this);
    print1096_ = new QPushButton(QStringLiteral("Print 1096\u2026"), this);
    print1099s_->setObjectName(QStringLiteral("print1099sButton"));
    print1096_->setObjectName(QStringLiteral("print1096Button"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(print1096_);
    buttons->addWidget(print1099s_);
    layout->addLayout(buttons);

    // activated fires only for a choice by the user, so setCurrentIndex in showDates() doesn't
    // come back here. The new range can move both dates, hence the refresh of the edits before the
    // rows.
    connect(range_, &QComboBox::activated, this, [this](int) {
        selection_.newDateRangeSelected(int16_t(range_->currentData().toInt()));
        showDates();
        reload();
    });
    // One handler serves both edits; comparing d with from_ tells the selection which end was
    // edited. The range popup is refreshed too, as its code is read from the same criteria.
    for (QDateEdit* d : {from_, to_})
        connect(d, &QDateEdit::editingFinished, this, [this, d] {
            if (loading_)
                return;
            selection_.dateEdited(d == from_, packed(d->date()));
            showDates();
            reload();
        });
    connect(all, &QPushButton::clicked, this, [this] {
        selection_.selectAll();
        reload();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        selection_.selectNone();
        reload();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(print1099s_, &QPushButton::clicked, this, &Print1099Window::print1099s);
    connect(print1096_, &QPushButton::clicked, this, &Print1099Window::print1096);
    // Only the mark column matters. The table row is used directly as an index into
    // selection_.rows(), and toggle() is called only if the check box and the stored mark differ,
    // so a change that leaves the check state alone can't flip the mark. The reload then brings
    // count, total and print buttons up to date.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (loading_ || item->column() != 0)
            return;
        const size_t row = size_t(item->row());
        if (row < selection_.rows().size() &&
            selection_.rows()[row].mark != (item->checkState() == Qt::Checked))
            selection_.toggle(row);
        reload();
    });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        static int last = -1;
        static bool ascending = true;
        // A first click on a column sorts ascending and a repeated click reverses it: clicking 1,
        // 1, 4 gives ascending, descending, ascending.
        ascending = column == last ? !ascending : true;
        last = column;
        // The selection is sorted, not the table widget, so that table row i remains rows()[i] as
        // the mark handler expects.
        selection_.sortBy(column, ascending);
        reload();
    });
    showDates();
    reload();
    resize(640, 400);
    batchwindow::KeepFrame(this, batchwindow::FrameAutosaveName(QStringLiteral("Print1099")));
}

// Copies the date criteria into the popup and both edits. A code that is not in the popup gives
// index -1, which leaves it with no current entry.
void Print1099Window::showDates() {
    loading_ = true;
    const DateCritType& crit = selection_.dateCrit();
    range_->setCurrentIndex(range_->findData(int(crit.code)));
    from_->setDate(calendarDate(crit.from));
    to_->setDate(calendarDate(crit.to));
    loading_ = false;
}

// Rebuilds the whole table, both texts and the state of the print buttons from selection_. Call it
// after any change to the selection made from outside, since the window isn't told of such
// changes.
void Print1099Window::reload() {
    // Setting items emits itemChanged; without the flag the mark handler would call reload() again
    // from inside the loop.
    loading_ = true;
    const std::vector<Vendor1099Row>& rows = selection_.rows();
    table_->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i);
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mark->setCheckState(rows[i].mark ? Qt::Checked : Qt::Unchecked);
        // setItem deletes the item it replaces, so pointers to cells must not be kept across a
        // reload.
        table_->setItem(row, 0, mark);
        table_->setItem(row, 1, cell(rows[i].name));
        table_->setItem(row, 2, cell(rows[i].validId));
        table_->setItem(row, 3, cell(rows[i].validAddr));
        table_->setItem(row, 4, cell(rows[i].amount, true));
    }
    count_->setText(selection_.countText());
    total_->setText(selection_.totalText());
    print1099s_->setEnabled(selection_.printEnabled());
    print1096_->setEnabled(selection_.printEnabled());
    loading_ = false;
}

// Validation puts its questions through the callback, which shows them as yes/no messages over
// this window; nothing is printed unless it returns true.
void Print1099Window::print1099s() {
    const bool go = selection_.validate1099sForPrint(
        [this](int16_t message) { return YesNoMsg(2000, 1, message, false, this); });
    if (go)
        printRecord(k1099Mode, selection_.record(), this);
}

void Print1099Window::print1096() {
    Contact1096Dialog contact(this);
    contact.setWindowModality(Qt::ApplicationModal);
    // The dialog accepts only after its data has been stored, so cancelling or closing it ends
    // here without printing.
    if (contact.exec() != QDialog::Accepted)
        return;
    printRecord(k1096Mode, selection_.record(), this);
}

// ---- The 1096 contact dialog
// -------------------------------------------------------------------------------

Contact1096Dialog::Contact1096Dialog(QWidget* parent) : QDialog(parent), contact_(Load1096Contact()) {
    setObjectName(QStringLiteral("contact1096"));
    setWindowTitle(QStringLiteral("1096 Contact Information"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds a labelled line edit and returns it; the object name makes the edit findable through
    // Qt's object tree.
    auto add = [&](const char* label, const QString& text, const char* name) {
        auto* line = new QLineEdit(text, this);
        line->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(label), line);
        return line;
    };
    companyName_ = add("Company name:", contact_.companyName, "companyName");
    // A disabled edit still shows its loaded text, and okAction() reads it back like the others,
    // so the value is kept. The taxpayer ID works the same way.
    companyName_->setEnabled(contact_.companyNameEnabled);
    street_ = add("Street address:", contact_.street, "streetAddr");
    city_ = add("City:", contact_.city, "city");
    state_ = add("State:", contact_.state, "state");
    zip_ = add("ZIP code:", contact_.zip, "zip");
    contactName_ = add("Contact name:", contact_.contactName, "contactName");
    phone_ = add("Telephone:", contact_.phone, "phoneNum");
    fax_ = add("Fax:", contact_.fax, "faxNum");
    email_ = add("E-mail:", contact_.email, "emailAddr");
    taxId_ = add("Taxpayer ID:", contact_.taxId, "taxId");
    taxId_->setEnabled(contact_.taxIdEnabled);
    finalReturn_ = new QCheckBox(QStringLiteral("This is the final return"), this);
    finalReturn_->setChecked(contact_.finalReturn);
    form->addRow(finalReturn_);
    layout->addLayout(form);
    const auto [cancel, ok] = batchwindow::addOkCancelButtons(this, layout);
    ok_ = ok;
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &Contact1096Dialog::okAction);
}

// Maps a required field to its edit so that okAction() can focus it. None gives null, so callers
// have to test the pointer.
QLineEdit* Contact1096Dialog::field(Contact1096Field which) const {
    switch (which) {
    case Contact1096Field::CompanyName:
        return companyName_;
    case Contact1096Field::Street:
        return street_;
    case Contact1096Field::City:
        return city_;
    case Contact1096Field::State:
        return state_;
    case Contact1096Field::Zip:
        return zip_;
    case Contact1096Field::TaxId:
        return taxId_;
    case Contact1096Field::None:
        break;
    }
    return nullptr;
}

// Collects, checks, stores and then accepts, in that order. Either failure returns early with the
// dialog still open and the typed text intact, so the user can correct it and press OK again.
void Contact1096Dialog::okAction() {
    contact_.companyName = companyName_->text();
    contact_.street = street_->text();
    contact_.city = city_->text();
    contact_.state = state_->text();
    contact_.zip = zip_->text();
    contact_.contactName = contactName_->text();
    contact_.phone = phone_->text();
    contact_.fax = fax_->text();
    contact_.email = email_->text();
    contact_.taxId = taxId_->text();
    contact_.finalReturn = finalReturn_->isChecked();
    // The check works on contact_, not on the edits, so all the texts must have been copied before
    // it.
    const Contact1096Field missing = Missing1096Field(contact_);
    if (missing != Contact1096Field::None) {
        WarnMsg(2000, Missing1096Warning(missing), this);
        if (QLineEdit* f = field(missing))
            f->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!Store1096Contact(contact_)) {
        WarnMsg(QStringLiteral("The 1096 contact information could not be saved."), this);
        return;
    }
    accept();
}

// The hooks are tested once, at the moment of this call. It therefore has to come after their
// installation; if one is still unset, no handler is registered and later hooks don't change that.
void InstallPrint1099Window() {
    // Reachable once the 1099 summary and both printers are installed.
    if (!Report1099MakerHook() || !Printers1099Hooks().print1099s || !Printers1099Hooks().print1096)
        return;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("Print1099Window"),
                                             [](int32_t) { Print1099Window::openOrRaise(); });
}
