#pragma once
// The chart of accounts' entries as the account windows, pop-ups and the chart see them: number and
// name, the full path, the type's name, the online-banking state and balances summed over an account's
// sub-accounts.
//
// A TFAccount is a handle on the entry the object manager keeps (or on one made for an edit): it shares
// the entry, so a kept handle never outlives what it reads. Reads take the entry's own copy of the
// list's element; an entry without an element, or with one of another kind, answers empty values and
// its setters change nothing.

#include "core/values/BalDecimal.h"
#include "objects/EdListItem.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

class Accnt;
class EdListConnection;

namespace entries {

class TFAccount {
public:
    TFAccount() = default;
    explicit TFAccount(objects::EdListItemPtr entry) : m_entry(std::move(entry)) {}

    // The entry of record number 0 of the accounts list (a new account's place holder).
    static TFAccount init();
    // The manager's entry of the record number; a null handle when there is none.
    static TFAccount withItemID(qint16 itemID);
    // The handle of an account entry the manager keeps, for callers that are handed the entry itself (the
    // list window's rows); a null handle for any other entry.
    static TFAccount forEntry(const objects::EdListItem& entry);
    // Every account entry of the open company, by manual sort index.
    static std::vector<TFAccount> rootDescendentsAsFlatArrayOfNodes();

    const objects::EdListItemPtr& entry() const { return m_entry; }
    bool isNull() const { return !m_entry; }
    qint16 itemID() const { return m_entry ? m_entry->itemID() : 0; }
    bool getIsActive() const { return m_entry && m_entry->getIsActive(); }

    // The element as an account record; none without one.
    const Accnt* accountItemPtr() const;

    QString name() const;
    void setName(const QString& name);
    QString number() const;
    void setNumber(const QString& number);
    qint16 getParentID() const { return m_entry ? m_entry->parentItemID() : 0; }

    int16_t accountType() const;
    QVariant accountTypeAsNumber() const { return int(accountType()); }
    QString accountTypeName() const;
    uint8_t special() const;
    // Set up for online banking: download method 1 or 2.
    bool online() const;

    // "1000 — Checking" while the company uses account numbers and the number is not empty; else the name.
    QString numberAndName() const;
    // The parents' numbers and names and this account's, top first, joined by ":".
    QString pathNumberAndName() const;

    // The element's ending balance as money; zero without one.
    DecimalNumber endingBalance() const;
    // The account's own ending balance plus every sub-account's, at any depth.
    DecimalNumber endingNodeBalance() const;
    // endingNodeBalance with the type's display sign; not-a-number for the types that show no balance.
    DecimalNumber displayableEndingNodeBalance() const;

    // Tells "name" observers around the change: the name is drawn greyed while inactive.
    void setIsActive(bool active);
    // Writes the element into the accounts list under the entry's record number; false when nothing was
    // written.
    bool save(EdListConnection* connection);

    // The keys windows bind to: the account's own, then the entry's.
    QVariant valueForKey(const QString& key) const;
    // Only the account's own keys; none for the entry's.
    std::optional<QVariant> ownValueForKey(const QString& key) const;
    // The account's own keys of an account entry, as the entry answers them to windows and searches;
    // none for other kinds and keys.
    static std::optional<QVariant> keyValueOfEntry(const objects::EdListItem& entry, const QString& key);
    // Makes every account entry answer the account's keys.
    static void registerKeyReader();
    static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);

    // ---- The rules, for callers that hold the values rather than an entry.
    static QString accountTypeNameOf(int16_t type);
    static QString numberAndNameOf(const QString& number, const QString& name, bool useNumbers);
    static bool onlineFor(int32_t downloadMethod) { return downloadMethod == 1 || downloadMethod == 2; }
    // The money of an element's ending balance (zero for none).
    static DecimalNumber endingBalanceOf(const Accnt& account);
    static DecimalNumber displayableBalanceOf(const DecimalNumber& nodeBalance, int16_t type,
                                              uint8_t special);

    friend bool operator==(const TFAccount& a, const TFAccount& b) { return a.m_entry == b.m_entry; }

private:
    Accnt* mutableAccount();

    objects::EdListItemPtr m_entry;
};

} // namespace entries
