#pragma once

// The lowest layer of the transaction engine: one header (Master) or one line (Target) between its record
// and its store object, lookups by record number, deletes, the before/after pair of a change of one
// stored line, and the storing of new links as mirrored pairs. Every function works on the caller's
// connection and inside whatever store transaction the caller opened: single writes commit only when none
// is open.
//
// Stored chain of a transaction: the header's firstTarg names line 0, each line's nextTarg the next line,
// the last line's nextTarg is 0; every stored line has thisTarg == recNum and names its header. While a
// line sits in a TransType, its nextTarg holds the line's own record number instead (TargOwnRecNum).

#include "store/Object.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

using TFConnection = store::TFCoreDataAccess;

// The header text that stands for "take this value from the transaction's name": one DEL character.
extern QString gAddrClean;
// Makes gAddrClean; once at start-up.
void TransioInitMod();

// ---- Lookups (record number 0 gives none)
store::ObjectPtr MasterMOForRecNum(TFConnection& connection, uint32_t recNum);
// A missing line is an internal error (the program ends) unless quiet.
store::ObjectPtr TargetMOForRecNum(TFConnection& connection, uint32_t recNum, bool quiet);
// A missing header is a continuable internal error unless quiet.
bool MasterForRecNum(TFConnection& connection, uint32_t recNum, Master& master, bool quiet);
// `target.nextTarg` is then the stored chain value.
bool TargetForRecNum(TFConnection& connection, uint32_t recNum, Target& target, bool quiet);
// TargetForRecNum, quiet, keeping the virtual-line kind of `target`.
bool TargReadKeep(TFConnection& connection, uint32_t recNum, Target& target);
// The record number of the transaction's source line, read into `target` with its own number set; 0 when
// `target` is null, both numbers are 0, or the line cannot be found.
uint32_t SrcTargRead(TFConnection& connection, uint32_t masterRecNum, uint32_t targRecNum, Target* target);
uint32_t TargNumToMasterNum(TFConnection& connection, uint32_t targRecNum);
// The index of the line with the own number; a continuable internal error and 0 when none has it.
int16_t FindTarg(const TransType& trans, uint32_t recNum);
// The index of the first line with the same thisTarg; last index + 1 when none.
int16_t TransGetTargOffset(const TransType& trans, const Target& target);

// ---- Writing and deleting
bool MasterWrite(TFConnection& connection, uint32_t recNum, const Master& master);
// With a name: when the five bill-to lines equal the name's address, addr0 is stored as gAddrClean.
bool MasterWrite(TFConnection& connection, uint32_t recNum, Master& master, int16_t name);
// As the one with a name, into `fresh`: the header object inserted under a number the caller took from
// the pool for it, so that nothing else can be stored under it (no look-up).
bool MasterWriteNew(TFConnection& connection, uint32_t recNum, Master& master, int16_t name,
                    const store::ObjectPtr& fresh);
bool MasterWrite(TFConnection& connection, uint32_t recNum, const store::ObjectPtr& masterMO);
bool MasterDelete(TFConnection& connection, uint32_t recNum);
// How a line's write finds its object: by its number, or as new, inserted without a look-up, for a
// number the caller took from the pool for this line and has written nothing under.
enum class LineWrite { Lookup, New };
// Writes the line as it is under the number; false when two stored lines have the number.
bool TargWrite(TFConnection& connection, uint32_t recNum, const Target& target,
               LineWrite how = LineWrite::Lookup);
// Prepares the line (empty open figures when they equal the amounts, transIsArOrAp, a fresh number when
// recNum is 0, thisTarg) and writes it. Answers the number used; 0 when nothing was written.
uint32_t TargWrite(TFConnection& connection, uint32_t recNum, Target& target, bool flag,
                   LineWrite how = LineWrite::Lookup);
// The same preparation on a store object.
bool TargWrite(TFConnection& connection, uint32_t recNum, const store::ObjectPtr& targetMO);
bool TargDelete(TFConnection& connection, uint32_t recNum);

// One pending change of a stored line: the caller edits `after`, moves the balances, then saves.
struct TargChange {
    Target before;
    Target after;
    uint32_t recNum = 0;

    TargChange(TFConnection& connection, uint32_t recNum);
    explicit TargChange(const Target& line);
    // Writes `after`; both copies then hold recNum as their own number. False when nothing was written.
    bool Save(TFConnection& connection);
    // Save for a change of the line's references only (accounts, names, item): writes just those that
    // `after` changed onto the line's object, with Save's preparation; the rest of the row stays as
    // stored. Writes as Save does where the object is not at hand or while WholeLineWrites lives.
    bool SaveRefs(TFConnection& connection);
    // SaveRefs that writes the amount and the cost of goods too, for a change of those (and the
    // references) only. Nothing checks that no other line has the number: the caller knows it.
    bool SaveAmounts(TFConnection& connection);
};

// While one lives, SaveRefs writes whole lines, nothing is loaded ahead and balances are written at each
// mark: the line-by-line form of the bulk edits, which their lean form must store the same as.
class WholeLineWrites {
public:
    WholeLineWrites();
    ~WholeLineWrites();
    WholeLineWrites(const WholeLineWrites&) = delete;
    WholeLineWrites& operator=(const WholeLineWrites&) = delete;
    // Whether one lives.
    static bool live();
};

// Lines a bulk edit walks, loaded ahead into the connection's context with one fetch per few hundred
// of them and held while this lives, so that the walk's lookups of them (and, with `transactions`, of
// their headers and every line of those headers) need no store round trip.
class LoadedLines {
public:
    LoadedLines(TFConnection& connection, const std::vector<uint32_t>& lines, bool transactions);
    // Saves the change with SaveRefs; a number two loaded lines have is written as Save writes it,
    // which looks it up and refuses.
    bool save(TFConnection& connection, TargChange& change) const;

private:
    std::vector<store::ObjectPtr> held_;
    std::vector<uint32_t> shared_;
    mutable std::vector<std::tuple<const QString*, int32_t, store::ObjectPtr>> targets_;
};

// The headers with these numbers and every line of theirs, loaded ahead into the connection's context with
// one fetch per few hundred, so that reading those transactions whole needs no store round trip per
// header or line; they stay loaded while the answer is held.
std::vector<store::ObjectPtr> LoadTransactionsAhead(TFConnection& connection,
                                                    const std::vector<uint32_t>& headers);

// Calls `each` for every number in order, each group of them loaded ahead; stops at the first false.
bool ForEachLoadedLine(TFConnection& connection, const std::vector<uint32_t>& lines, bool transactions,
                       const std::function<bool(const LoadedLines&, uint32_t)>& each);

// Stores the dirty links of the list, each as a primary record and its mirror. All or nothing: on any
// failure the store transaction is abandoned and false answered.
bool RecordLinks(TFConnection& connection, LinkList& links);

// The value of the last run of digits of a document number (CHK12 -> 12, 5ABC -> 5, ABC -> 0).
uint64_t ExtractDocumentNum(const QString& document);
// The general pool's next record number (0 when none can be given); the open document's pool.
uint32_t TransNextRecNum();
