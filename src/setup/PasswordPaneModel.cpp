/*
 * Keeps what is typed for three password pairs and turns a confirmed pair into a verifier in the
 * preferences. Typed text goes through the byte limit into the entry or confirmation array; the
 * enabled checks compare the two and test the entry against the stored verifier. Applying runs
 * those checks again, so a call while nothing is ready changes nothing.
 */
#include "setup/PasswordPaneModel.h"

#include "core/base/DateType.h"
#include "prefs/Prefs.h"
#include "users/PasswordVerifier.h"

namespace setup {

QString PasswordPaneModel::cutToLimit(const QString& text, bool* cut) {
    QString out = text;
    // The limit counts UTF-8 bytes, not characters: six "é" take 12 bytes, so one is dropped to
    // reach 10.
    while (out.toUtf8().size() > kMaxPasswordBytes) {
        out.chop(1);
        // Removing the second half of a surrogate pair would leave a broken character, so its
        // first half goes too.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    if (cut)
        *cut = out.size() != text.size();
    return out;
}

bool PasswordPaneModel::setText(Pair pair, bool confirmation, const QString& text) {
    bool cut = false;
    (confirmation ? m_confirm : m_entry)[size_t(pair)] = cutToLimit(text, &cut);
    return !cut;
}

QString PasswordPaneModel::text(Pair pair, bool confirmation) const {
    return (confirmation ? m_confirm : m_entry)[size_t(pair)];
}

QString PasswordPaneModel::stored(Pair pair) const {
    switch (pair) {
    case Owner:
        return m_prefs.ownerPswd();
    case DataEntry:
        return m_prefs.dataEntryPswd();
    case ClosingDate:
        return m_prefs.datePswd();
    }
    return QString();
}

bool PasswordPaneModel::hasStoredPassword(Pair pair) const {
    return !stored(pair).isEmpty();
}

// A pair that matches and holds a password other than the stored one.
bool PasswordPaneModel::pairChanged(Pair pair) const {
    const QString& entry = m_entry[size_t(pair)];
    // An empty entry is no change, even though it matches an empty confirmation.
    if (entry.isEmpty() || entry != m_confirm[size_t(pair)])
        return false;
    const QString verifier = stored(pair);
    // The preferences hold a verifier, so the entry can't be compared with it as text.
    return verifier.isEmpty() || !PasswordVerifier::verify(entry, verifier);
}

bool PasswordPaneModel::applyEnabled() const {
    // Two empty fields match, so one pair can change alone, but a mismatch in either blocks both.
    const auto matches = [this](Pair p) { return m_entry[size_t(p)] == m_confirm[size_t(p)]; };
    return matches(Owner) && matches(DataEntry) && (pairChanged(Owner) || pairChanged(DataEntry));
}

bool PasswordPaneModel::applyDateEnabled() const {
    return pairChanged(ClosingDate);
}

void PasswordPaneModel::store(Pair pair) {
    // apply() calls this for both pairs, though one may be blank; its stored password must
    // survive.
    if (m_entry[size_t(pair)].isEmpty())
        return;
    const QString verifier = PasswordVerifier::make(m_entry[size_t(pair)]);
    if (pair == Owner)
        m_prefs.setOwnerPswd(verifier);
    else if (pair == DataEntry)
        m_prefs.setDataEntryPswd(verifier);
    else
        m_prefs.setDatePswd(verifier);
    m_entry[size_t(pair)].clear();
    m_confirm[size_t(pair)].clear();
}

void PasswordPaneModel::apply() {
    if (!applyEnabled())
        return;
    store(Owner);
    store(DataEntry);
}

void PasswordPaneModel::applyDate(QDate closingDate) {
    if (!applyDateEnabled())
        return;
    store(ClosingDate);
    // The date is written only together with a changed closing-date password.
    m_prefs.setDatePswdDate(DateFromQDate(closingDate));
}

void PasswordPaneModel::clear(bool onlyMismatched) {
    for (size_t i = 0; i < m_entry.size(); ++i)
        if (!onlyMismatched || m_entry[i] != m_confirm[i]) {
            m_entry[i].clear();
            m_confirm[i].clear();
        }
}

QDate PasswordPaneModel::shownClosingDate(QDate today) const {
    const QDate stored = DateToQDate(m_prefs.datePswdDate());
    // Dates up to and including 1 January 1970 count as none stored.
    return stored.isValid() && stored > QDate(1970, 1, 1) ? stored : today;
}

} // namespace setup
