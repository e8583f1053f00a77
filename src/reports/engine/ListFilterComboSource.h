#pragma once

// The list-entry filter's picker behind its combo box: the named choices followed by every entry of the
// list (full paths, the entry's kind in the second column), completing as the report filters do: over
// the full paths first and, for accounts, the plain names; a text that begins no entry beeps and stays
// as it was; a deletion never completes. The pop-up keeps every row and widens to the widest path and
// kind; editing always ends (the text decides only what applying writes).

#include "entries/TFComboBoxDelegate.h"
#include "reports/engine/ListFilterEntries.h"

#include <QHash>

#include <functional>

namespace reports {

class ListFilterComboSource : public entries::TFComboBoxDelegate {
public:
    // The entries are the caller's and outlive the picker.
    explicit ListFilterComboSource(const ListFilterEntries& entries);

    // The entry a text names (an index of entries().all()): the row of that text, -1 for none.
    int entryOfText(const QString& text) const;
    // The entry the last completion matched, -1 for none.
    int lastMatched() const { return m_lastMatched; }
    // The field now shows the entry (or nothing, for -1) with this text.
    void setShown(int entry, const QString& text);
    // The widest indented path and kind measured so far; they only grow while the picker lives.
    double pathWidth() const { return m_pathWidth; }
    double categoryWidth() const { return m_categoryWidth; }
    // Sounds the refusal of an edit.
    void setBeeper(std::function<void()> beep) { m_beep = std::move(beep); }

    bool completeEditedText(const QString& text, bool typed) override;
    bool narrowsPopUp() const override { return false; }
    double popUpMinimumWidth() const override;
    bool textShouldEndEditing() override { return true; }

protected:
    void initOriginalList() override;

private:
    const ListFilterEntries& m_entries;
    QHash<QString, int> m_entryOfRow;
    QString m_lastText;
    int m_lastMatched = -1;
    double m_pathWidth = 0;
    double m_categoryWidth = 0;
    std::function<void()> m_beep;
};

} // namespace reports
