/*
 * Shows a rule as editable rows and reads the rows back as a rule. The chosen key picks a row's
 * template, which fills the operators and decides the kind of value editor; valueOf() relies on
 * that kind to cast the editor back. Changes by the user end in edited(), which rebuilds the
 * predicate, refreshes the problem labels and emits ruleEdited. While code fills the widgets,
 * m_setting silences edited(), because a half-filled row can have a template and a value editor
 * that do not match.
 */
#include "search/ui/RuleEditor.h"

#include "core/base/AppServices.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace search {

namespace {

constexpr int kValueWidth = 200;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// A row's widgets go on the next turn (a button of the row may be the sender); until then they say
// nothing more, since their row is gone.
void retire(QWidget* widget) {
    widget->blockSignals(true);
    // blockSignals covers a single object, so each descendant needs its own call. The handlers of
    // a removed row hold a pointer to its freed Row and must not run again.
    for (QObject* child : widget->findChildren<QObject*>())
        child->blockSignals(true);
    widget->hide();
    widget->deleteLater();
}

} // namespace

// The widgets belong to their Qt parents and a Row only points at them. Signal handlers capture
// the Row's address, which stays fixed when m_rows shifts because the vector holds unique_ptrs.
struct RuleEditor::Row {
    QWidget* widget = nullptr;
    QHBoxLayout* layout = nullptr;
    QComboBox* key = nullptr;
    QComboBox* op = nullptr;
    QWidget* value = nullptr;
    QLabel* problem = nullptr;
    const RuleTemplate* t = nullptr;
};

RuleEditor::RuleEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("predicateEditor"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Rows are inserted ahead of this stretch, which keeps them packed at the top.
    m_layout->addStretch(1);
}

// Defined here, where Row is a complete type, because the unique_ptrs in m_rows have to delete it.
RuleEditor::~RuleEditor() = default;

void RuleEditor::addRow(int after) {
    auto row = std::make_unique<Row>();
    Row* r = row.get();
    r->widget = new QWidget(this);
    r->widget->setFixedHeight(kRowHeight);
    r->layout = new QHBoxLayout(r->widget);
    r->layout->setContentsMargins(8, 2, 8, 2);
    r->key = new QComboBox(r->widget);
    r->key->setObjectName(QStringLiteral("lhs"));
    r->key->setAccessibleDescription(QStringLiteral("lhs"));
    // Filled before the handlers are connected, so selecting the first key does not trigger
    // keyChosen(); it is called by hand further down.
    for (const RuleTemplate& t : RuleTemplates())
        r->key->addItem(RuleKeyTitle(t.key), t.key);
    r->op = new QComboBox(r->widget);
    r->op->setObjectName(QStringLiteral("op"));
    r->op->setAccessibleDescription(QStringLiteral("op"));
    r->problem = new QLabel(r->widget);
    r->problem->setObjectName(QStringLiteral("rowProblem"));
    r->problem->setStyleSheet(QStringLiteral("color: #a00000;"));
    r->problem->hide();
    auto* add = new QToolButton(r->widget);
    add->setObjectName(QStringLiteral("addRow"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(loc("Add a rule"));
    auto* remove = new QToolButton(r->widget);
    remove->setObjectName(QStringLiteral("removeRow"));
    remove->setText(QStringLiteral("\u2212"));
    remove->setToolTip(loc("Remove this rule"));
    r->layout->addWidget(r->key);
    r->layout->addWidget(r->op);
    // The value editor goes here (index 2).
    r->layout->addWidget(r->problem);
    r->layout->addStretch(1);
    r->layout->addWidget(remove);
    r->layout->addWidget(add);
    connect(r->key, &QComboBox::currentIndexChanged, this, [this, r] {
        if (!m_setting)
            keyChosen(*r);
    });
    connect(r->op, &QComboBox::currentIndexChanged, this, [this] { edited(); });
    // The position is looked up at each click, since rows added or removed above this one change
    // it.
    connect(add, &QToolButton::clicked, this, [this, r] { addRow(indexOf(r)); });
    connect(remove, &QToolButton::clicked, this, [this, r] { removeRow(indexOf(r)); });
    // With three rows, an after of 0 gives position 1, while 2 gives 3. A negative or too large
    // value also gives 3, the end.
    const int at = after < 0 || after >= rowCount() ? rowCount() : after + 1;
    m_layout->insertWidget(at, r->widget);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    // keyChosen() ends in edited(). Holding that back lets rowsChanged go out first, followed by a
    // single ruleEdited.
    m_setting = true;
    keyChosen(*r);
    m_setting = false;
    r->widget->show();
    Q_EMIT rowsChanged();
    edited();
}

void RuleEditor::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // The widget must be retired first: its signals are then blocked before erase frees the Row
    // they refer to.
    retire(m_rows[size_t(row)]->widget);
    m_rows.erase(m_rows.begin() + row);
    Q_EMIT rowsChanged();
    edited();
}

void RuleEditor::removeAllRows() {
    if (m_rows.empty())
        return;
    for (auto& r : m_rows)
        retire(r->widget);
    m_rows.clear();
    // Unlike removeRow(), this emits no ruleEdited.
    Q_EMIT rowsChanged();
}

int RuleEditor::indexOf(const Row* row) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return int(i);
    // removeRow() ignores -1, and addRow() takes it as the end.
    return -1;
}

void RuleEditor::keyChosen(Row& row) {
    row.t = RuleTemplateFor(row.key->currentData().toString());
    if (!row.t)
        return;
    // Refilling the operators fires currentIndexChanged while the row still has the old key's
    // value editor; without the flag, edited() would have valueOf() cast that editor to the wrong
    // type. The earlier state is put back rather than false, since addRow() calls with the flag
    // already set.
    const bool setting = m_setting;
    m_setting = true;
    row.op->clear();
    for (RuleOp op : row.t->ops)
        row.op->addItem(RuleOpTitle(op), int(op));
    m_setting = setting;
    rebuildValueEditor(row, QVariant());
    edited();
}

void RuleEditor::rebuildValueEditor(Row& row, const QVariant& value) {
    if (row.value)
        retire(row.value);
    QWidget* editor = nullptr;
    switch (row.t->kind) {
    case RuleValueKind::String:
    case RuleValueKind::Decimal: {
        auto* field = new QLineEdit(row.widget);
        if (row.t->kind == RuleValueKind::Decimal) {
            const store::Decimal d = value.value<store::Decimal>();
            // A missing value and NaN both show as an empty field.
            field->setText(value.isValid() && !d.isNaN() ? d.toString() : QString());
            field->setAlignment(Qt::AlignRight);
        } else {
            field->setText(value.toString());
        }
        // Connected after the text is set, so filling the field does not count as an edit.
        connect(field, &QLineEdit::textChanged, this, [this] { edited(); });
        editor = field;
        break;
    }
    case RuleValueKind::Date: {
        auto* field = new TFDateField(row.widget);
        if (value.isValid())
            field->setDate(value.toDateTime());
        connect(field, &TFDateField::dateChanged, this, [this] { edited(); });
        connect(field, &QLineEdit::textChanged, this, [this] { edited(); });
        editor = field;
        break;
    }
    default: {
        auto* popUp = new QComboBox(row.widget);
        for (int c : RuleConstants(row.t->kind))
            popUp->addItem(RuleConstantTitle(row.t->kind, c), c);
        if (value.isValid()) {
            // The constants are kept as ints, so a Boolean true is looked up as 1. For a value not
            // in the list findData gives -1, which max turns into 0, the first entry.
            const int want = row.t->kind == RuleValueKind::Boolean ? int(value.toBool()) : value.toInt();
            popUp->setCurrentIndex(std::max(0, popUp->findData(want)));
        }
        connect(popUp, &QComboBox::currentIndexChanged, this, [this] { edited(); });
        editor = popUp;
    }
    }
    editor->setObjectName(QStringLiteral("rhs"));
    editor->setAccessibleDescription(QStringLiteral("rhs"));
    editor->setFixedWidth(kValueWidth);
    // Index 2 lies right after the key and operator pop-ups. A retired editor may still be in the
    // layout, hidden, and is pushed behind the new one.
    row.layout->insertWidget(2, editor);
    row.value = editor;
}

QVariant RuleEditor::valueOf(const Row& row) const {
    switch (row.t->kind) {
    case RuleValueKind::String:
        return static_cast<QLineEdit*>(row.value)->text();
    case RuleValueKind::Decimal: {
        bool ok = false;
        const store::Decimal d =
            store::Decimal::fromString(static_cast<QLineEdit*>(row.value)->text().trimmed(), &ok);
        // Text that does not parse becomes NaN, so the row stays in the rule as an incomplete one.
        return QVariant::fromValue(ok ? d : store::Decimal::nan());
    }
    case RuleValueKind::Date: {
        // Whole days: the field's calendar day at midnight UTC.
        const QDateTime d = static_cast<TFDateField*>(row.value)->date();
        // Without a valid date the result is still a valid QVariant, holding a null QDateTime.
        return d.isValid() ? QVariant(RuleDay(d.toTimeZone(QTimeZone::utc()).date())) : QVariant(QDateTime());
    }
    case RuleValueKind::Boolean:
        return QVariant(static_cast<QComboBox*>(row.value)->currentData().toInt() != 0);
    default:
        return static_cast<QComboBox*>(row.value)->currentData();
    }
}

std::optional<RulePredicate> RuleEditor::predicate() const {
    if (m_rows.empty())
        return std::nullopt;
    QList<SearchRule> rules;
    for (const auto& r : m_rows)
        if (r->t)
            rules << SearchRule{r->t->key, RuleOp(r->op->currentData().toInt()), valueOf(*r)};
    return RulePredicate(rules);
}

void RuleEditor::setPredicate(const std::optional<RulePredicate>& rule) {
    // This blocks only the editor's own signals. The pop-ups inside the rows still fire, which is
    // why m_setting is needed as well.
    const QSignalBlocker block(this);
    removeAllRows();
    if (!rule)
        return;
    for (const SearchRule& s : rule->rows()) {
        addRow();
        Row& r = *m_rows.back();
        m_setting = true;
        // A key without a template falls back to the first one. The handler skips keyChosen()
        // while m_setting is on, so the template and operators are set here.
        r.key->setCurrentIndex(std::max(0, r.key->findData(s.key)));
        r.t = RuleTemplateFor(r.key->currentData().toString());
        r.op->clear();
        for (RuleOp op : r.t->ops)
            r.op->addItem(RuleOpTitle(op), int(op));
        r.op->setCurrentIndex(std::max(0, r.op->findData(int(s.op))));
        rebuildValueEditor(r, s.value);
        m_setting = false;
    }
    // Refreshes the problem labels for the finished rows; ruleEdited stays blocked.
    edited();
}

void RuleEditor::edited() {
    if (m_setting)
        return;
    const std::optional<RulePredicate> p = predicate();
    for (int i = 0; i < rowCount(); ++i) {
        // Problems are asked for by row number, which fits only while predicate() leaves out no
        // row for want of a template.
        const QString problem = p ? p->rowProblem(i) : QString();
        m_rows[size_t(i)]->problem->setText(problem);
        m_rows[size_t(i)]->problem->setVisible(!problem.isEmpty());
    }
    Q_EMIT ruleEdited();
}

QComboBox* RuleEditor::keyPopUp(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)]->key : nullptr;
}
QComboBox* RuleEditor::opPopUp(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)]->op : nullptr;
}
// Choosing another key replaces this widget, so a pointer kept from before no longer belongs to
// the row.
QWidget* RuleEditor::valueEditor(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)]->value : nullptr;
}
QLabel* RuleEditor::problemLabel(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)]->problem : nullptr;
}

} // namespace search
