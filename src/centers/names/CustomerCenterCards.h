#pragma once

// Address cards dropped on the customer center become customers: names, organisation, telephones by
// label, the work e-mail, the bill-to and ship-to addresses, the name shown, and the sync mark while
// sync is on. The whole drop is refused when a card is no person or has no name and no organisation;
// otherwise each card is stored in a store transaction of its own, so one that fails leaves the others.

#include "platform/VCardReader.h"
#include "records/AccountRecords.h"

#include <functional>

class QMimeData;

namespace centers {

// Why the cards are refused; none when they may be dropped.
std::optional<QString> RefusalOfCustomerCards(const std::vector<vcard::Card>& cards);
// The customer a card gives.
Name CustomerRecordFromCard(const vcard::Card& card, bool syncOn);
// The vendor a card gives: the same names, telephones and e-mail, the first work address only.
Name VendorRecordFromCard(const vcard::Card& card, bool syncOn);

// Stores one record in a store transaction of its own; false when it was not stored.
using CustomerWriter = std::function<bool(const Name& record)>;
// Writes into the view of the names list (1 customers, 2 vendors).
CustomerWriter NamesListCustomerWriter(int16_t view = 1);
using RecordFromCard = Name (*)(const vcard::Card& card, bool syncOn);
// Makes a customer (or what `make` gives) of each card, sync suspended meanwhile while sync is on; the
// names not stored.
QStringList CreateCustomersFromCards(const std::vector<vcard::Card>& cards, bool syncOn,
                                     const CustomerWriter& write = NamesListCustomerWriter(),
                                     RecordFromCard make = &CustomerRecordFromCard);
// Writes the sync flag of the names (of the view) in one store transaction on a connection of its own,
// sync suspended meanwhile: empty, or the error.
QString WriteNameSyncMarks(int16_t view, const std::vector<qint16>& names, bool sync);

// What a center needs to mark its names for sync and to take dropped address cards; the program fills
// them (the window gives its drop layer's readers).
struct CenterCardHooks {
    // Writes the sync flag of the names in one store transaction: empty, or the error.
    std::function<QString(const std::vector<qint16>& names, bool sync)> markSync;
    // Whether sync is on for the company (never for a shared file).
    std::function<bool()> syncOn;
    // Address cards dropped on the list; none: no drops.
    QStringList cardTypes;
    std::function<bool(const QMimeData&)> offersCards;
    std::function<std::optional<std::vector<vcard::Card>>(const QMimeData&, QString* error)> cardsOfDrop;

    bool syncIsOn() const { return syncOn && syncOn(); }
    QStringList dropTypes() const { return offersCards ? cardTypes : QStringList(); }
    bool canDrop(const QMimeData& data) const { return offersCards && offersCards(data); }
    // Marks (or unmarks) the names: empty, or the error to show.
    QString markNames(const std::vector<qint16>& names, bool sync) const;
    // Makes a name of each dropped card with `make`, each stored by `write`: true when all were stored;
    // otherwise `error` says why none were made or which cards were not stored.
    bool dropCards(const QMimeData& data, const CustomerWriter& write, RecordFromCard make,
                   QString* error) const;
};
// The program's sync hooks for the names of a view (1 customers, 2 vendors); no card readers.
CenterCardHooks DefaultCenterCardHooks(int16_t view);

} // namespace centers
