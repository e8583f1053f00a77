#pragma once

// What the personal-finance import does in the new company besides reading the file: finding or making
// names, accounts and items (the lists follow the store only at the commit, so what this import made is
// kept here), choosing a transaction's view and completing it before it is recorded, the password code
// of the file, amounts and check numbers.

#include "core/values/BalType.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class EdListConnection;
class TEditType;
class TransType;
class Target;
namespace store {
class TFCoreDataAccess;
}

namespace exchange {

// The file's password code: upper-cased, at most 29 characters; 0 for an empty password.
uint32_t EncodePwd(const QString& password);
// Cents as money.
BalType UAmt2PeloraBal(int64_t cents);
int64_t PFCents(const BalType& amount);
// A check number text, trimmed and cut; empty for the product's "*****" and ">>>>>" marks.
QString UCopyChknum(const QString& source, int length);
uint32_t UGetAdjustedInc(uint32_t total, uint32_t scale, uint32_t n);
// The name of the n-th free item name after a clash: the counter in place at the end of 31 characters.
QString PFNextItemName(const QString& name);

// Notice flags of the finishing message.
enum PFNotice : uint16_t {
    kPFBudgetKindSkipped = 1,
    kPFCheckMarkSeen = 2,
    kPFCompensated = 4,
    kPFWrongPassword = 8,
    kPFBudgetFlagSkipped = 16,
};

// The new company's lists as the import sees them, on its connection.
class PFCompany {
public:
    explicit PFCompany(EdListConnection* connection);
    ~PFCompany();

    EdListConnection* connection() const { return connection_; }
    store::TFCoreDataAccess* access() const;
    bool abort = false;

    // ---- Names (type 0 customer, 1 vendor, 2 employee, 3 other name)
    int16_t UPutName(const QString& text, int16_t wantedType, bool convertOther);
    bool QChangeName(int16_t rec, int16_t newType);
    int16_t nameType(int16_t rec) const;
    // Finds or makes a name of the type with the address lines (none when `addr` is empty).
    int16_t newName(const QString& text, int16_t type, const std::vector<QString>& addr);
    int16_t findName(const QString& text, int16_t type = -1) const;

    // ---- Accounts
    int16_t UCreateAccnt(const QString& name, const QString& desc, int16_t type);
    // Writes a new account of the record's fields under its parent; 0 on failure (abort set).
    int16_t addAccount(const QString& name, const QString& desc, int16_t type, int16_t parent,
                       int16_t taxLine, bool colour);
    int16_t accountType(int16_t rec) const; // -1 for none
    int16_t accountParent(int16_t rec) const;
    QString accountFullName(int16_t rec) const;
    uint8_t accountSpecial(int16_t rec) const;
    int16_t special(uint8_t kind);
    int16_t QGetInvAdjAccount();
    // The first account of the types, in the chart's order; 0 when none.
    int16_t firstAccountOf(std::initializer_list<int16_t> types) const;
    bool setAccountType(int16_t rec, int16_t type);
    bool setCheckCounters(int16_t rec, const QString& hand, const QString& print);
    std::vector<int16_t> accounts() const;
    QString accountName(int16_t rec) const;

    // ---- Classes
    int16_t addClass(const QString& name, int16_t parent);
    int16_t classParent(int16_t rec) const;

    // ---- Items
    bool QPutItem(int16_t& item, const QString& name, const QString& desc, int16_t type);
    bool PutInvoiceItem(TransType& t, int16_t line);

    // ---- Transactions
    void QSetView(TEditType& edit, const QString& memoText);
    bool QFinalTouchUpTrans(TEditType& edit);
    bool CMFinalTouchUpTransMac(TEditType& edit);
    void QCoddleAR(TransType& t);
    // Completes and records one transaction; false when the import must end. A transaction the engine
    // refuses is left out and counted.
    bool CMRecordTrans(TEditType& edit, const QString& memoText);
    int refused() const { return refused_; }
    int recorded() const { return recorded_; }
    // Texts of the import's own message group.
    static QString msg(int index);

private:
    struct Acct {
        QString name;
        int16_t type = 0;
        int16_t parent = 0;
        uint8_t special = 0;
        uint8_t subLevel = 0;
    };
    struct NameEntry {
        QString text;
        int16_t type = 0;
    };
    void load();
    int16_t lookupAccount(const QString& name) const;
    int lineType(const Target& line) const;
    int classDepth(int16_t rec) const;

    EdListConnection* connection_;
    std::vector<int16_t> accountOrder_;
    QHash<int16_t, Acct> accounts_;
    QHash<QString, std::vector<int16_t>> accountsByName_; // case-folded name
    QHash<int16_t, NameEntry> names_;
    QHash<QString, std::vector<int16_t>> namesByText_; // case-folded text
    QHash<QString, int16_t> items_;                    // case-folded name
    QHash<int16_t, int16_t> classParents_;
    QHash<uint8_t, int16_t> specials_;
    int refused_ = 0;
    int recorded_ = 0;
};

} // namespace exchange
