/*
 * Offers the filter entries as combo box rows and completes edited text against them.
 * initOriginalList makes the rows and remembers which entry each row text stands for.
 * completeEditedText passes every edit to ListTypeAhead along with the text left by the previous
 * one, so m_lastText must follow the field; setShown keeps it in step when the field is filled
 * from outside.
 */
#include "reports/engine/ListFilterComboSource.h"

#include <algorithm>

namespace reports {

ListFilterComboSource::ListFilterComboSource(const ListFilterEntries& entries) : m_entries(entries) {}

void ListFilterComboSource::initOriginalList() {
    QStringList names;
    QHash<QString, QString> kinds;
    m_entryOfRow.clear();
    const auto& all = m_entries.all();
    names.reserve(qsizetype(all.size()));
    for (int i = 0; i < int(all.size()); ++i) {
        const ListFilterEntry& e = all[size_t(i)];
        // Separator lines among the named choices are never offered.
        if (e.namedChoice && (e.critValue == kListFilterSeparator || e.name == QLatin1String("-")))
            continue;
        const QString row = e.namedChoice ? e.name : e.paths.pathString;
        // The row text is the only way back to the entry, so the first of two equal texts wins;
        // named choices come first and thus beat a list path spelled the same.
        if (m_entryOfRow.contains(row))
            continue;
        m_entryOfRow.insert(row, i);
        names << row;
        if (!e.category.isEmpty())
            kinds.insert(row, e.category);
        m_pathWidth = std::max(m_pathWidth, textWidth(e.namedChoice ? e.name : e.indentedPathString()));
        m_categoryWidth = std::max(m_categoryWidth, textWidth(e.category));
    }
    setOriginalList(std::move(names), std::move(kinds));
    TFComboBoxDelegate::initOriginalList();
}

int ListFilterComboSource::entryOfText(const QString& text) const {
    return m_entryOfRow.value(text, -1);
}

void ListFilterComboSource::setShown(int entry, const QString& text) {
    m_lastMatched = entry;
    m_lastText = text;
}

double ListFilterComboSource::popUpMinimumWidth() const {
    return m_categoryWidth > 0 ? m_pathWidth + m_categoryWidth + 6 : m_pathWidth;
}

bool ListFilterComboSource::completeEditedText(const QString& text, bool typed) {
    entries::ComboControl* control = comboBox();
    if (!control)
        return false;
    const TypeAheadResult r =
        ListTypeAhead(m_entries.typeAhead(), m_lastText, text, !typed, m_entries.secondWalk());
    if (r.beep && m_beep)
        m_beep();
    // An edit without a match keeps the earlier one. Type-ahead positions leave out the named
    // choices, hence the conversion.
    if (r.matched >= 0)
        m_lastMatched = m_entries.entryIndex(r.matched);
    if (control->text() != r.text)
        control->setText(r.text);
    // Selected only after the text is set, since the range refers to the completed text.
    if (r.selectionLength > 0)
        control->setSelection({r.selectionStart, r.selectionLength});
    else if (typed)
        control->setSelection({r.selectionStart, 0});
    m_lastText = r.text;
    // A row taken from the pop-up earlier no longer stands for the text.
    selectionIndexDidChange(-1);
    return true;
}

} // namespace reports
