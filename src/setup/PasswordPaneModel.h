#pragma once

// The password pane without its widgets: three pairs of entry and confirmation (owner, data entry,
// closing date). The fields start empty (a stored password never comes back into a field); an empty pair
// keeps the stored password. A change takes effect when it is applied, which stores a verifier, never the
// password.

#include <QDate>
#include <QString>

#include <array>

class Prefs;

namespace setup {

class PasswordPaneModel {
public:
    enum Pair { Owner = 0, DataEntry = 1, ClosingDate = 2 };
    static constexpr int kMaxPasswordBytes = 10;

    explicit PasswordPaneModel(Prefs& prefs) : m_prefs(prefs) {}

    // The text cut to the limit at a character boundary; `cut` tells whether anything was dropped.
    static QString cutToLimit(const QString& text, bool* cut);
    // Takes what the user typed; false when it was too long and was cut (the field shows text()).
    bool setText(Pair pair, bool confirmation, const QString& text);
    QString text(Pair pair, bool confirmation) const;
    bool hasStoredPassword(Pair pair) const;

    bool applyEnabled() const;     // owner and data-entry pairs
    bool applyDateEnabled() const; // closing-date pair
    bool hasPendingChanges() const { return applyEnabled() || applyDateEnabled(); }
    void apply();
    void applyDate(QDate closingDate);
    // Empties the pairs (only those whose entry differs from its confirmation); stored values stay.
    void clear(bool onlyMismatched);

    // The closing date the date field starts with: the stored one, or today when none is stored.
    QDate shownClosingDate(QDate today) const;

private:
    bool pairChanged(Pair pair) const;
    QString stored(Pair pair) const;
    void store(Pair pair);

    Prefs& m_prefs;
    std::array<QString, 3> m_entry;
    std::array<QString, 3> m_confirm;
};

} // namespace setup
