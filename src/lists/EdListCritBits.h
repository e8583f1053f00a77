#pragma once

// A list criterion of the edit form (the filter controls' coding) turned into the working form a check
// tests an entry against: the chosen entries as a bit set over the list's record numbers.

#include "lists/EdListCrit.h"

// The working criterion: every chosen record number's bit set, blank-only and non-blank kept. An unused
// criterion (all entries) gives one whose set holds every entry.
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
