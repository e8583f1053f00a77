/*
 * Keeps two lists of full names: m_originalList with every entry, and m_comboList with the rows
 * now shown, which indexes passed to and from the control refer to. Loading fills the first,
 * splits it into m_levels and copies it to the second; typing and opening the pop-up only replace
 * the second. An edit runs through shouldChangeTextInRange, completedString and
 * controlTextDidChange, which hand over state in m_textPriorToColon and m_newSelection. Ending the
 * edit turns the picked row or the typed text into a full name, or tries to add it, then restores
 * the full list. Notices trigger reloads through a queued, numbered ticket.
 */
#include "entries/TFComboBoxDelegate.h"

#include "controls/FOEdit.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "prefs/Prefs.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace entries {

namespace {

// Case is ignored, so callers that complete a text join the typed letters to the rest of the name
// and leave the user's capitals alone.
bool beginsWith(QStringView text, QStringView typed) {
    return text.startsWith(typed, Qt::CaseInsensitive);
}

// The 95th percentile of the widths, so that a few very long names do not widen the pop-up.
float percentile95(std::vector<float>& widths) {
    if (widths.empty())
        return 0;
    // The index stays below the size for any list that is not empty. With 20 widths it is 19, the
    // largest; with 40 it is 38, so the widest name is ignored.
    const size_t at = widths.size() * 95 / 100;
    // Only the element at this position ends up in sorted place; the caller's vector is left
    // reordered.
    std::nth_element(widths.begin(), widths.begin() + ptrdiff_t(at), widths.end());
    return widths[at];
}

// Added once, to the last column shown: the second if it has a width, otherwise the first.
constexpr float kColumnMargin = 24;

} // namespace

TFComboBoxDelegate::TFComboBoxDelegate() = default;

// The observers and the queued reload capture this object, so both must be gone before it is.
TFComboBoxDelegate::~TFComboBoxDelegate() {
    unregister();
}

// ---- Notices ----------------------------------------------------------------------------------------------

void TFComboBoxDelegate::registerForNotifications() {
    // Registering twice would otherwise run each handler twice for one notice.
    unregister();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (QStringView name :
         {NOTIFY_EDLISTCHANGED, NOTIFY_EDLISTDELETE, NOTIFY_EDLISTACTIVECHANGED, NOTIFY_EDLISTRESORTED})
        m_tokens.push_back(center.addObserver(name, [this](const TFNotice& n) { handleEdlistChanged(n); }));
    m_tokens.push_back(
        center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice& n) { handlePrefsChanged(n); }));
}

// Can be called repeatedly: with no tokens and no ticket it does nothing.
void TFComboBoxDelegate::unregister() {
    for (auto token : m_tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_tokens.clear();
    // A reload still queued finds its ticket gone.
    m_reloadTicket.reset();
}

void TFComboBoxDelegate::parentWindowWillClose() {
    unregister();
}

void TFComboBoxDelegate::handleEdlistChanged(const TFNotice& notice) {
    // Only the low 16 bits of the notice's number carry the list id.
    const auto listId = int16_t(notice.dat1().integerValue() & 0xFFFF);
    // A picker whose list type is still 0 reacts to the notices of every list.
    if (m_edListType != 0 && m_edListType != listId)
        return;
    scheduleReload();
}

void TFComboBoxDelegate::scheduleReload() {
    // A burst of notices gives one reload: each notice takes the ticket, only the latest call runs.
    if (!m_reloadTicket)
        m_reloadTicket = std::make_shared<quint64>(0);
    // Three notices in a row queue the numbers 1, 2 and 3; when the calls run, the ticket holds 3,
    // so the first two do nothing.
    const quint64 mine = ++*m_reloadTicket;
    // The weak pointer lets the queued call notice that unregister() dropped the ticket. It must
    // be checked before anything is reached through the captured object, which may be destroyed by
    // then.
    std::weak_ptr<quint64> ticket = m_reloadTicket;
    RunLoop::performInDefaultMode([this, ticket, mine] {
        const auto held = ticket.lock();
        if (held && *held == mine)
            unconditionalReloadComboList();
    });
}

void TFComboBoxDelegate::handlePrefsChanged(const TFNotice& notice) {
    const auto* before = notice.dat1().pointerAs<const Prefs>();
    const auto* after = notice.dat2().pointerAs<const Prefs>();
    // Reloads at once instead of through the queue, and only when the account number preference
    // really differs between the two states.
    if (before && after && before->useANumbers() != after->useANumbers() && m_edListType == 1)
        unconditionalReloadComboList();
}

// ---- Loading ----------------------------------------------------------------------------------------------

void TFComboBoxDelegate::setOriginalList(QStringList names, QHash<QString, QString> column2) {
    // Replaces the strings only. m_levels still describes the former names until buildLevels()
    // runs, so initOriginalList() of the base has to follow.
    m_originalList = std::move(names);
    m_column2 = std::move(column2);
}

// A subclass sets its strings first and then calls this. The levels must be built before the
// widths, because measuring a name reads its last level through m_levels.
void TFComboBoxDelegate::initOriginalList() {
    m_usesAccountNumbers = std::any_of(m_originalList.cbegin(), m_originalList.cend(), [](const QString& n) {
        return n.contains(kComboAccountNumberSeparator);
    });
    buildLevels();
    calculatePopUpColumnSizes();
    m_loaded = true;
    ++m_loadCount;
    if (m_control)
        m_control->popUpColumnsChanged();
}

void TFComboBoxDelegate::buildLevels() {
    // m_levels runs parallel to m_originalList: entry i describes name i, and each has at least
    // one level, even for a name without a colon.
    m_levels.clear();
    m_levels.reserve(size_t(m_originalList.size()));
    for (const QString& name : m_originalList) {
        Levels lv;
        lv.starts.push_back(0);
        // "Auto:Fuel" gives the starts 0 and 5, each the position just after a colon.
        for (qsizetype i = name.indexOf(u':'); i >= 0; i = name.indexOf(u':', i + 1))
            lv.starts.push_back(int(i + 1));
        m_levels.push_back(std::move(lv));
    }
}

// Returns a view into the stored name, without copying. It is valid only until m_originalList is
// replaced, and both indexes must be in range, as nothing is checked here.
QStringView TFComboBoxDelegate::level(int name, int i) const {
    const QString& n = m_originalList[name];
    const Levels& lv = m_levels[size_t(name)];
    const int start = lv.starts[size_t(i)];
    // The next level's start minus one leaves out the colon: for "Auto:Fuel", level 0 spans 0 to 4
    // and level 1 spans 5 to 9.
    const int end = i + 1 < lv.count() ? lv.starts[size_t(i + 1)] - 1 : int(n.size());
    return QStringView(n).mid(start, end - start);
}

void TFComboBoxDelegate::reloadControl() {
    if (m_control)
        m_control->reloadData();
}

// Once m_loaded is false, unconditionalReloadComboList() does nothing, so change notices cost
// nothing until loadComboList() is called again.
void TFComboBoxDelegate::dropLists() {
    m_loaded = false;
    m_originalList.clear();
    m_levels.clear();
    m_comboList.clear();
    m_column2.clear();
    m_hasCachedPartial = false;
}

// Builds the strings on first use; later calls return at once, so callers can ask for the list
// freely.
void TFComboBoxDelegate::loadComboList() {
    if (m_loaded)
        return;
    initOriginalList();
    m_comboList = m_originalList;
    m_hasCachedPartial = false;
    reloadControl();
    // A lone entry is picked first, then the default name is looked up. A default that is set
    // therefore overrides this pick, while an empty one leaves it.
    if (m_selectOnlyItemInList && m_comboList.size() == 1) {
        m_lastSelectedItemIndex = 0;
        if (m_control)
            m_control->selectRow(0);
    }
    synchSelectionWithDefaultEdlistItemString(false);
}

void TFComboBoxDelegate::unconditionalReloadComboList() {
    // A list nobody has used yet is not built just because it changed; its first load reads the
    // current state.
    if (!m_loaded)
        return;
    initOriginalList();
    // The rows go back to the full list, so any narrowing is lost and the cached partial text no
    // longer describes them.
    m_comboList = m_originalList;
    m_hasCachedPartial = false;
    reloadControl();
}

// Looks for the default name among the rows now shown, ignoring case; the first match wins. If a
// default is set but not found, the remembered index becomes -1 and the control's own row is left
// as it is.
void TFComboBoxDelegate::synchSelectionWithDefaultEdlistItemString(bool clearWhenNone) {
    if (m_defaultItemString.isEmpty()) {
        if (clearWhenNone)
            m_lastSelectedItemIndex = -1;
        return;
    }
    m_lastSelectedItemIndex = -1;
    for (int i = 0; i < m_comboList.size(); ++i) {
        if (m_comboList[i].compare(m_defaultItemString, Qt::CaseInsensitive) == 0) {
            if (m_control)
                m_control->selectRow(i);
            m_lastSelectedItemIndex = i;
            return;
        }
    }
}

// ---- Rows and widths --------------------------------------------------------------------------------------

QString TFComboBoxDelegate::objectValueForItemAtIndex(int index, int column) const {
    // Out-of-range indexes, including the -1 for no selection, give a null string.
    if (index < 0 || index >= m_comboList.size())
        return QString();
    const QString& name = m_comboList[index];
    return column == 1 ? m_column2.value(name) : name;
}

// Needs m_levels to match m_originalList. Measures the full list, not the narrowed rows, so the
// columns keep their width while the user types.
void TFComboBoxDelegate::calculatePopUpColumnSizes() {
    m_col1Width = 0;
    m_col2Width = 0;
    // Without a width function every text measures 0, and the first column takes the larger of the
    // margin and the control's width.
    const WidthFn width = m_width ? m_width : [](const QString&) { return 0.0; };
    const double available = m_control ? m_control->availableWidth() : 0;
    const double indent = width(kComboIndentUnit);
    const bool second = hasColumn2();
    std::vector<float> first, other;
    first.reserve(size_t(m_originalList.size()));
    if (second)
        other.reserve(size_t(m_originalList.size()));
    for (int i = 0; i < m_originalList.size(); ++i) {
        const int levels = m_levels[size_t(i)].count();
        // Only the last level is measured, plus one indent unit for each level, itself included.
        // If "Fuel" measures 30 and the unit 9, "Auto:Fuel" needs 30 + 2 * 9 = 48.
        first.push_back(float(std::floor(width(level(i, levels - 1).toString()) + levels * indent)));
        if (second) {
            QString kind = m_column2.value(m_originalList[i]);
            // Measured by the shorter text that TFComboBoxTableCellFormatter gives for this value.
            if (kind == kComboCustomerJob)
                kind = kComboCustomer;
            other.push_back(float(std::floor(width(kind))));
        }
    }
    if (!m_originalList.isEmpty()) {
        m_col1Width = percentile95(first);
        if (second)
            m_col2Width = percentile95(other);
    }
    // Either there is no second column or its texts measured 0; the first column then fills the
    // control's width.
    if (m_col2Width == 0) {
        m_col1Width += kColumnMargin;
        m_col1Width = std::max(m_col1Width, float(available));
    } else {
        m_col2Width += kColumnMargin;
        // Spare width goes to the second column. With 300 available, a first column of 120 and a
        // second of 60 + 24 = 84, the second grows to 180.
        if (available > m_col1Width + m_col2Width)
            m_col2Width = float(available) - m_col1Width;
    }
}

// ---- Matching and completion ------------------------------------------------------------------------------

QStringList TFComboBoxDelegate::stringsMatchingString(const QString& partial) const {
    // Returns full names in list order. While the pop-up is closed the search stops at the first
    // match; while it is open it collects all matches together with their ancestors.
    if (partial.isEmpty())
        return m_originalList;
    if (partial == u"-")
        return {};
    const bool typedColon = partial.contains(u':');
    QStringList out;
    // Siblings share ancestors: "fu" matches both "Auto:Fuel" and "Auto:Fuses", yet "Auto" must
    // appear only once.
    QSet<QString> added;
    auto add = [&](const QString& s) {
        if (!added.contains(s)) {
            added.insert(s);
            out << s;
        }
    };
    for (int i = 0; i < m_originalList.size(); ++i) {
        const QString& name = m_originalList[i];
        const Levels& lv = m_levels[size_t(i)];
        // Text with a colon describes a path from the top, so it is compared with the full name;
        // otherwise any single level may match.
        if (typedColon || lv.count() <= 1) {
            if (beginsWith(name, partial)) {
                add(name);
                if (!m_popUpIsDisplayed)
                    break;
            }
            continue;
        }
        bool any = false;
        for (int l = 0; l < lv.count() && !any; ++l)
            any = beginsWith(level(i, l), partial);
        if (!any)
            continue;
        if (!m_popUpIsDisplayed) {
            add(name);
            break;
        }
        // The whole chain: each ancestor's full name, then the name itself.
        for (int l = 1; l < lv.count(); ++l)
            add(name.left(lv.starts[size_t(l)] - 1));
        add(name);
    }
    return out;
}

// Skips the work when the text is the same as last time. The separate flag is needed because an
// empty text is a valid cached value.
void TFComboBoxDelegate::rebuildListToMatchPartialString(const QString& partial) {
    if (m_hasCachedPartial && partial == m_cachedPartialString)
        return;
    m_comboList = narrowsPopUp() ? stringsMatchingString(partial) : m_originalList;
    reloadControl();
    m_cachedPartialString = partial;
    m_hasCachedPartial = true;
}

// Tries first levels over the whole list before any deeper level, so a top-level match further
// down beats a job higher up. In both passes the first match in list order wins.
QString TFComboBoxDelegate::completedString(const QString& typed) {
    const QString& sep = kComboAccountNumberSeparator;
    if (!typed.contains(u':')) {
        // A first level that begins with the text, or the name part of a numbered account.
        for (int i = 0; i < m_originalList.size(); ++i) {
            const QString& name = m_originalList[i];
            const QStringView first = level(i, 0);
            if (beginsWith(first, typed)) {
                // Selects the part the user did not type: "au" on "Auto:Fuel" gives "auto:Fuel"
                // with 7 characters selected from position 2, so the next keystroke replaces them.
                m_newSelection = {int(typed.size()), int(name.size() - typed.size())};
                return typed + name.mid(typed.size());
            }
            if (!m_usesAccountNumbers)
                continue;
            const qsizetype at = first.indexOf(sep);
            if (at < 0)
                continue;
            const qsizetype typedSep = typed.indexOf(sep);
            // If the typed text already holds a number and separator, only what follows the
            // separator is compared with the account's name.
            const QString key = typedSep >= 0 ? typed.mid(typedSep + sep.size()) : typed;
            const qsizetype nameStart = at + sep.size();
            if (beginsWith(first.mid(nameStart), key)) {
                // Typing "ca" on "1000 — Cash": the name starts at 7 and the typed part ends at 9,
                // so the result is "1000 — cash" with the last 2 characters selected.
                const qsizetype end = nameStart + key.size();
                m_newSelection = {int(end), int(name.size() - end)};
                return name.left(nameStart) + key + name.mid(end);
            }
        }
        // A deeper level that begins with the text: typing a job's name completes to its full name.
        for (int i = 0; i < m_originalList.size(); ++i) {
            const QString& name = m_originalList[i];
            const Levels& lv = m_levels[size_t(i)];
            for (int l = 1; l < lv.count(); ++l) {
                if (beginsWith(level(i, l), typed)) {
                    // Typing "fu" on "Auto:Fuel": the level starts at 5 and the typed part ends at
                    // 7, giving "Auto:fuel" with "el" selected.
                    const int start = lv.starts[size_t(l)];
                    const int end = start + int(typed.size());
                    m_newSelection = {end, int(name.size()) - end};
                    return name.left(start) + typed + name.mid(end);
                }
            }
        }
    } else {
        for (const QString& name : m_originalList)
            if (beginsWith(name, typed))
                return typed + name.mid(typed.size());
    }

    // Nothing matches: keep only the levels the user typed.
    const QStringList parts = typed.split(u':');
    // Text that ends in a colon has an empty last level; the user is about to type it, so the
    // field is left alone.
    if (parts.back().isEmpty())
        return QString();
    // Levels put in front by a completion are removed again. After "fu" became "Auto:fuel", typing
    // x gives "Auto:fux"; no colon was typed, so one level is kept and the field reads "fux".
    const qsizetype keep = std::min<qsizetype>(qsizetype(m_userTypedColonCount) + 1, parts.size());
    QString kept = parts.mid(parts.size() - keep).join(u':');
    if (m_usesAccountNumbers) {
        const qsizetype at = kept.indexOf(sep);
        if (at >= 0)
            kept = kept.mid(at + sep.size());
    }
    if (m_control && m_control->text() != kept)
        m_control->setText(kept);
    return QString();
}

// ---- Typing -----------------------------------------------------------------------------------------------

bool TFComboBoxDelegate::shouldChangeTextInRange(ComboRange range, const QString& replacement) {
    const QString current = m_control ? m_control->text() : QString();
    if (replacement == u":") {
        ++m_userTypedColonCount;
        // The shown completion is taken and the next level begins.
        m_textPriorToColon = current + u':';
    }
    // The largest unsigned value stands for no limit.
    if (m_maxLength == uint32_t(-1))
        return true;
    QString after = current;
    // A negative location means the end of the text. The clamps keep the replaced range inside the
    // current text.
    const int from =
        std::clamp(range.location < 0 ? int(current.size()) : range.location, 0, int(current.size()));
    after.replace(from, std::clamp(range.length, 0, int(current.size()) - from), replacement);
    const QString& sep = kComboAccountNumberSeparator;
    for (QStringView lvl : QStringView(after).split(u':')) {
        const qsizetype at = lvl.lastIndexOf(sep);
        const QStringView own = at >= 0 ? lvl.mid(at + sep.size()) : lvl;
        // The limit applies to each level by itself and leaves out an account number: with a limit
        // of 4, "1000 — Cash:Till" is allowed.
        if (uint32_t(own.size()) > m_maxLength)
            return false;
    }
    return true;
}

void TFComboBoxDelegate::controlTextDidChange() {
    // Once the text changes, the earlier pick no longer stands for it; keeping the index would
    // make the end of editing write the old pick over the new text.
    m_lastSelectedItemIndex = -1;
    // Null, not empty, marks that no colon is waiting. The text is restored before the selection
    // below, whose positions count from the final text.
    if (!m_textPriorToColon.isNull()) {
        if (m_control)
            m_control->setText(m_textPriorToColon);
        m_textPriorToColon = QString();
    }
    if (m_control && m_newSelection.length != 0 && m_control->selection() != m_newSelection)
        m_control->setSelection(m_newSelection);
    m_newSelection = {};
    if (m_control) {
        const int colons = int(m_control->text().count(u':'));
        // The count is only ever lowered here, after colons were deleted. Colons that came from a
        // completion are not counted as typed.
        if (colons < m_userTypedColonCount)
            m_userTypedColonCount = colons;
    }
}

// ---- The pop-up -------------------------------------------------------------------------------------------

void TFComboBoxDelegate::comboBoxWillPopUp() {
    if (m_popUpIsDisplayed)
        return;
    // Must be set before the rebuild below, because stringsMatchingString() returns a single match
    // while the pop-up counts as closed.
    m_popUpIsDisplayed = true;
    m_lastSelectedItemIndex = -1;
    m_hasCachedPartial = false;
    QString partial;
    if (m_control) {
        const QString text = m_control->text();
        const ComboRange sel = m_control->selection();
        // A selected tail is taken as a completion and ignored: "auto" with "to" selected narrows
        // by "au".
        partial = sel.length == 0 || sel.location < 0 ? text : text.left(sel.location);
    }
    rebuildListToMatchPartialString(partial);
}

void TFComboBoxDelegate::textviewSelectionDidChange() {
    if (!m_popUpIsDisplayed || m_selectingNewPopUpIndex || !m_control)
        return;
    const QString text = m_control->text();
    const ComboRange sel = m_control->selection();
    QString partial;
    // With the whole text selected, as after a pick, the partial text stays empty and every row is
    // shown.
    if (!(sel.location == 0 && sel.length == text.size() && !text.isEmpty())) {
        const int start = std::clamp(sel.location < 0 ? int(text.size()) : sel.location, 0, int(text.size()));
        // The check for a start above 0 matters because searching back from -1 would begin at the
        // last character.
        const qsizetype colon = start > 0 ? text.lastIndexOf(u':', start - 1) : -1;
        // Uses the level in front of the selection: in "Auto:fuel" at position 7 that is "fu".
        // Right after a colon it uses the whole "Auto:", which matches the names below Auto.
        partial = colon < 0 || colon == start - 1 ? text.left(start) : text.mid(colon + 1, start - colon - 1);
    }
    rebuildListToMatchPartialString(partial);
}

void TFComboBoxDelegate::selectionIndexDidChange(int index) {
    // A picked name counts as if its colons had been typed, so a later mismatch does not cut off
    // its upper levels.
    m_userTypedColonCount =
        index >= 0 && index < m_comboList.size() ? int(m_comboList[index].count(u':')) : 0;
    m_lastSelectedItemIndex = index;
}

void TFComboBoxDelegate::comboBoxWillDismiss() {
    if (!m_popUpIsDisplayed)
        return;
    m_popUpIsDisplayed = false;
    // The index is tested against the rows still shown, as the pick was made among them; a
    // dismissal without a pick leaves the text unchanged.
    if (m_control && m_lastSelectedItemIndex >= 0 && m_lastSelectedItemIndex < m_comboList.size()) {
        const QString picked = m_comboList[m_lastSelectedItemIndex];
        // While this is set, textviewSelectionDidChange() ignores the selection changes made here.
        m_selectingNewPopUpIndex = true;
        m_control->setText(picked);
        m_control->setSelection({0, int(picked.size())});
        m_selectingNewPopUpIndex = false;
    }
}

// ---- The end of editing -----------------------------------------------------------------------------------

int TFComboBoxDelegate::originalRowOf(const QString& text) const {
    // Without a colon the text must equal one whole level, so "fuel" finds "Auto:Fuel" but "fu"
    // finds nothing. With a colon a beginning is enough: "auto:fu" finds it. The first match in
    // list order wins.
    if (!text.contains(u':')) {
        for (int i = 0; i < m_originalList.size(); ++i)
            for (int l = 0; l < m_levels[size_t(i)].count(); ++l)
                if (level(i, l).compare(text, Qt::CaseInsensitive) == 0)
                    return i;
    } else {
        for (int i = 0; i < m_originalList.size(); ++i)
            if (beginsWith(m_originalList[i], text))
                return i;
    }
    return -1;
}

int TFComboBoxDelegate::privateIndexOfItemWithStringValue(const QString& text) const {
    // Searches the full list first, so the result is normally a row there. The exact,
    // case-sensitive search among the shown rows is only a fallback.
    const int row = originalRowOf(text);
    return row >= 0 ? row : int(m_comboList.indexOf(text));
}

QString TFComboBoxDelegate::fullyQualifiedNameForName(const QString& name) {
    loadComboList();
    const int row = originalRowOf(name.trimmed());
    return row >= 0 ? m_originalList[row] : name;
}

bool TFComboBoxDelegate::textShouldEndEditing() {
    m_userTypedColonCount = 0;
    bool ok = false;
    // A picked row decides without looking at the text. Otherwise empty text is accepted, then a
    // known name, then a newly added one; editing is refused only if all of these fail.
    if (m_lastSelectedItemIndex != -1) {
        const QString picked = objectValueForItemAtIndex(m_lastSelectedItemIndex);
        if (m_control)
            m_control->setText(picked.isNull() ? QString() : picked);
        ok = true;
    } else {
        const QString trimmed = m_control ? m_control->text().trimmed() : QString();
        if (trimmed.isEmpty()) {
            if (m_control && !m_control->text().isEmpty())
                m_control->setText(QString());
            ok = true;
        } else if (const int found = privateIndexOfItemWithStringValue(trimmed); found >= 0) {
            m_lastSelectedItemIndex = found;
            // An entry named by one level of its name only (typed where nothing completes it) takes its full
            // name, by which the list finds it; the letters typed otherwise stay as typed.
            if (const QString full = fullyQualifiedNameForName(trimmed);
                m_control && full.compare(trimmed, Qt::CaseInsensitive) != 0)
                m_control->setText(full);
            ok = true;
        } else if (const int32_t added = tryAddingNewItem(trimmed); added > 0) {
            const QString path = pathNameOfAddedItem(added);
            if (m_control && !path.isEmpty())
                m_control->setText(path);
            // The next use loads the list afresh.
            dropLists();
            ok = true;
        }
    }
    // Brings back the full list after narrowing. Skipped after an added entry, since dropLists()
    // has just cleared m_loaded.
    if (m_loaded)
        unconditionalReloadComboList();
    return ok;
}

bool TFComboBoxDelegate::controlTextShouldEndEditing() {
    FOEdit* field = m_formField ? m_formField() : nullptr;
    const bool ok = field ? formFieldShouldEndEditing(*field) : textShouldEndEditing();
    // Cleared whatever the answer, so the next check starts from the text.
    m_lastSelectedItemIndex = -1;
    return ok;
}

bool TFComboBoxDelegate::formFieldShouldEndEditing(FOEdit& field) {
    // Taken out before the check and put back if it fails, because editing then goes on with the
    // same text.
    const int colons = std::exchange(m_userTypedColonCount, 0);
    if (m_lastSelectedItemIndex != -1 && m_control) {
        const QString picked = objectValueForItemAtIndex(m_lastSelectedItemIndex);
        m_control->setText(picked.isNull() ? QString() : picked);
    }
    // The field's own check, which may offer to add a typed name. The form's client checks the value
    // when the field exits, right after: asking it here too would ask its questions twice.
    const bool ok = field.fieldValidate(true, true, true);
    if (!ok) {
        m_userTypedColonCount = colons;
    } else if (field.isTableField() && field.tableFieldOwner()) {
        // A grid cell hands its entry to the row at once (the row hears of a change only).
        field.moveDataFromControl(false);
    }
    // The rows may still be narrowed by the typed text; the next use should start with all of
    // them.
    if (m_loaded)
        unconditionalReloadComboList();
    return ok;
}

} // namespace entries
