#pragma once
// A control without a window for the picker tests: one text, its selection, the selected row.

#include "entries/TFComboBoxDelegate.h"

namespace entriestest {

class FakeControl : public entries::ComboControl {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override {
        m_text = text;
        m_selection = {int(text.size()), 0};
    }
    entries::ComboRange selection() const override { return m_selection; }
    void setSelection(entries::ComboRange range) override { m_selection = range; }
    int selectedRow() const override { return m_row; }
    void selectRow(int row) override { m_row = row; }
    void reloadData() override { ++reloads; }
    QObject* window() const override { return windowRef; }
    double availableWidth() const override { return width; }

    // The part selected.
    QString selectedText() const {
        return m_selection.length > 0 ? m_text.mid(m_selection.location, m_selection.length) : QString();
    }

    QObject* windowRef = nullptr;
    double width = 0;
    int reloads = 0;

private:
    QString m_text;
    entries::ComboRange m_selection{0, 0};
    int m_row = -1;
};

// A picker over fixed strings.
class FixedCombo : public entries::TFComboBoxDelegate {
public:
    explicit FixedCombo(QStringList names, QHash<QString, QString> kinds = {})
        : m_names(std::move(names)), m_kinds(std::move(kinds)) {}
    void initOriginalList() override {
        setOriginalList(m_names, m_kinds);
        TFComboBoxDelegate::initOriginalList();
    }
    QStringList m_names;
    QHash<QString, QString> m_kinds;
};

// Widths that do not depend on fonts: 7 points a character.
inline double SevenPerCharacter(const QString& s) {
    return 7.0 * double(s.size());
}

} // namespace entriestest
