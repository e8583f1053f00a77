#pragma once

// Storing what the reader read: list entries (found by full name and updated, or added), item groups,
// transactions recorded through the transaction engine and budgets. Everything is written on the reader's
// connection, each entry and transaction in a store transaction of its own (nested in the caller's when
// the caller holds one).

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "exchange/CImportLXF.h"
#include "exchange/InterchangeFormat.h"
#include "records/PayrollDefaults.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class EdListConnection;
class EdListType;
class PayItemType;
class TEditType;

namespace exchange {

// ---- Reading the fields of a record

// The first field of that number from column `from` on (any value type when type is 0); null when none.
const LxfField* FindField(const LxfRecord& record, uint16_t field, uint16_t type = 0, size_t from = 0,
                          size_t* at = nullptr);
// A text field shaped by its field number and cut to size - 1 bytes; empty when missing.
QString GetText(const LxfRecord& record, uint16_t field, int size, int itemType = 0);
BalType GetAmount(const LxfRecord& record, uint16_t field);
BalType GetQuantity(const LxfRecord& record, uint16_t field);
// The value of a numeric, flag or enumeration field; `otherwise` when missing or of another type.
int64_t GetNumber(const LxfRecord& record, uint16_t field, uint16_t type, int64_t otherwise);
const LxfDate* GetDate(const LxfRecord& record, uint16_t field);
// The day of a read date; the null date for none.
DateType LxfDay(const LxfDate* date);

// Shapes a text by its field number (parts at ":", each part cut, a number of parts kept).
QString ShapeText(const QString& text, uint16_t field, uint16_t lineType, int itemType);

// ---- The storing

class ImportStorage {
public:
    ImportStorage(EdListConnection* connection, const KeywordTables& tables);
    ~ImportStorage();

    // Stores one record of a stored line type; errors go to `error`.
    void store(const LxfRecord& record, LxfError& error);
    // A text of the record being stored, cut to the characters the company keeps of the field; a cut is
    // counted, and the first one's field (the user's words) and line kept, for the import to say so.
    QString fitText(const QString& text, int chars, const char* field);
    // The entry name (field 9) of the record being stored, as the file's rules shape it within `size`
    // bytes and, with `chars`, cut to those characters; a cut of what the file gave is counted as
    // fitText counts one.
    QString entryName(const LxfRecord& record, int size, int chars = 0);
    // Counts a cut when `kept` is shorter than `whole`, as fitText does.
    void noteCut(const QString& whole, const QString& kept, const char* field);
    struct TextCuts {
        int count = 0;
        uint32_t firstLine = 0;
        QString field;
    };
    const TextCuts& textCuts() const { return cuts_; }
    // Whether an account without a number was added (the preference that hides parents stays off).
    bool addedAccountWithoutNumber() const { return addedUnnumbered_; }

    // Finds or creates by full name (0 for an empty name).
    int16_t findOrAddAccount(const QString& fullName, int imatType, LxfError& error);
    int16_t findOrAddName(const QString& fullName, int readerKind, LxfError& error);
    int16_t findOrAddItem(const QString& fullName, int imitType, LxfError& error);
    int16_t findOrAddClass(const QString& fullName, LxfError& error);
    int16_t findOrAddTerms(const QString& name, LxfError& error);
    int16_t findOrAddPayMethod(const QString& name, LxfError& error);
    int16_t findOrAddShip(const QString& name, LxfError& error);
    int16_t findOrAddMemo(const QString& name, LxfError& error);
    int16_t findOrAddType(int16_t listId, const QString& fullName, LxfError& error);

    // The record number an entry of the list has under that full name (names: of that view); 0 when none.
    static int16_t Existing(EdListType* list, int16_t view, const QString& fullName);
    // The same, counting the entries this import made: inside a caller's store transaction the lists
    // follow the store only when the caller commits.
    int16_t existing(EdListType* list, int16_t view, const QString& fullName) const;
    // Record numbers created by the last header line while a transaction is open, for tests.
    bool transactionOpen() const { return edit_ != nullptr; }
    bool groupOpen() const { return group_.open; }

private:
    void storeAccount(const LxfRecord& r, LxfError& e);
    void storeName(const LxfRecord& r, int readerKind, LxfError& e);
    void storeItem(const LxfRecord& r, LxfError& e);
    void storeTerms(const LxfRecord& r, LxfError& e);
    void storeSimple(const LxfRecord& r, LxfError& e);
    void storeToDo(const LxfRecord& r, LxfError& e);
    void storeVehicle(const LxfRecord& r, LxfError& e);
    void storeBudget(const LxfRecord& r, LxfError& e);
    void storePayrollAccount(const LxfRecord& r, LxfError& e);
    void storePayItem(const LxfRecord& r, LxfError& e);
    int16_t matchPayItem(const PayItemType& item) const;
    void openEmpPay(const LxfRecord& r, LxfError& e);
    void addEmpPayLine(const LxfRecord& r);
    void closeEmpPay(LxfError& e);
    // Writes the employee's payroll data in a store transaction of its own.
    void writeEmpPayroll(int16_t employee, const TFPEmpType& payroll, LxfError& e);
    void openTransaction(const LxfRecord& r, LxfError& e);
    void addSplit(const LxfRecord& r, LxfError& e);
    void recordTransaction(const LxfRecord& r, LxfError& e);
    void closeGroup(int itemKind, LxfError& e);
    // The company's special charge item, found or made, takes the line's values; its number, or 0.
    int16_t addSpecialItem(const LxfRecord& r, int imit, LxfError& e);
    int16_t addSpecialAccount(const LxfRecord& r, int marker, LxfError& e);
    int16_t writeNew(EdListType* list, int16_t view, class EdListItemHdrType& record, const QString& fullName,
                     LxfError& e);
    bool writeExisting(EdListType* list, int16_t view, int16_t recNum, const class EdListItemHdrType& record,
                       LxfError& e);

    EdListConnection* connection_;
    const KeywordTables& tables_;
    TextCuts cuts_;
    uint32_t line_ = 0;            // of the record being stored
    QHash<QString, int16_t> made_; // "list/view/full name" of the entries this import made
    bool addedUnnumbered_ = false;
    QHash<QString, int16_t> madePayItems_; // "special/case-folded name" of the payroll items made
    bool localTrackingSeen_ = false;       // the first local tax takes the first local W-2 box
    // The employee payroll record open from its line 60 to its line 64.
    struct OpenEmpPay {
        TFPEmpType record;
        QString name;
        int16_t employee = 0; // 0 while the company has no employee of that name
    };
    std::unique_ptr<OpenEmpPay> emp_;
    std::unique_ptr<TEditType> edit_;
    struct Group {
        bool open = false;
        bool isNew = true;
        int16_t recNum = 0;
        int itemType = 0;
        QString name;
        QString desc;
        bool printSubs = false;
        std::array<QString, 5> custom;
        int members = 0;
        std::array<int16_t, 30> memberRecs{};
        std::array<BalType, 30> quantities{};
    } group_;
};

} // namespace exchange
