#pragma once

// A list criterion of the edit form (the filter controls' coding) turned into the working form a check
// tests an entry against: the chosen entries as a bit set over the list's record numbers.

#include "lists/engine/EdListCrit.h"

// The working criterion: all entries none to test; several chosen entries their bits (one bit for an
// empty list); a fixed choice its type byte (choice - 2) and its entries' bits; one entry its record
// number when only that entry counts, else its bits with its sub-entries. Blank-only, non-blank and the
// last flag byte are kept.
EdListCritType EdListCritToBitString(EdListType* list, int16_t view, const EdListCritType& crit);

class UTagBufReader;
class UTagBufWriter;

// Assigns the source and gives the destination a bit set of its own (none when the source has none);
// nothing when either is missing.
void EdListCritBitStringCopy(EdListCritType* destination, const EdListCritType* source);
// Appends one record (the tag, version 1) holding the criterion's stored form in the byte order; false
// when the criterion cannot be stored or the record does not fit.
bool WriteEdListCritToBuf(UTagBufWriter& writer, uint16_t tag, const EdListCritType& crit, EdListType* list,
                          int32_t byteOrder);
// Reads the reader's current record (its tag just read) into the criterion; false, the criterion left as
// it was, for a missing or damaged record.
bool MakeEdListCritFromBuf(EdListType* list, EdListCritType& crit, UTagBufReader& reader);
