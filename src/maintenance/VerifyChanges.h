#pragma once

// What a rebuild's checks changed in rows they kept: a copy salvaged from a damaged file tells the user
// this beside what the damaged pages took and what the checks removed.

#include "maintenance/Verify.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace maintenance {

struct TFVerify::Changes {
    // The rows whose to-one reference the relationship check cut (it named a row that is not there), by
    // entity and relationship.
    QHash<QString, QSet<qint64>> cut;
    // Lines given an account for the one they lost, with the transactions (header record numbers) they
    // belong to, by that account's record number.
    struct Moved {
        int lines = 0;
        QSet<uint32_t> headers;
    };
    std::map<int32_t, Moved> linesMoved;
    // Items given an account for one they lost, by that account's record number.
    std::map<int32_t, int> itemsMoved;
    std::map<int32_t, int> memorizedMoved; // memorized transactions' lines
    // Payroll items given an account for one they lost, by that account's record number; and those whose
    // agency (a name) was lost, cleared.
    std::map<int32_t, int> payItemsMoved;
    int payItemAgenciesCleared = 0;
    // Items whose tax agency (a name) was lost, by the name given in its place (empty: cleared).
    std::map<QString, int> itemAgencies;
    // Transactions (header record numbers) given a balancing line, by the line's account.
    std::map<int32_t, QSet<uint32_t>> balanced;
    // Names whose texts were cut, by the field's words for the user, with the length kept.
    std::map<QString, std::pair<int, int>> namesCut;
    // Payroll items whose names were cut, with the length kept.
    std::pair<int, int> payItemNamesCut{0, 0};
    // Stored balances made the sum of their lines: the account's or name's name, the balance it had and the
    // one it has, as the user reads amounts; accounts by record number.
    struct Balance {
        QString name, was, now;
    };
    std::map<int32_t, Balance> accountBalances;
    std::vector<Balance> nameBalances;

    bool wasCut(const char* entity, const char* relationship, qint64 pk) const {
        const auto it = cut.constFind(QString::fromLatin1(entity) + u'.' + QString::fromLatin1(relationship));
        return it != cut.cend() && it->contains(pk);
    }
};

} // namespace maintenance
