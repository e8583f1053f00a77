#pragma once

// The sales forms in the printing area's runs over queued forms: one form printed into a job of many,
// and one form made its own e-mail PDF with the e-mail fields filled from the transaction.

#include "printing/EmailForms.h"

#include <cstdint>

class Name;
class TEditType;

// What the e-mail fields are made of for a form or statement going to the name: the name record, the
// company and the kinds' messages (the user's stored text, else the standard one).
EmailSource EmailSourceOf(const Name* name, int16_t nameRecord, bool statement);

// The print manager's e-mail fields for the buffer's form: the PDF's name ("Invoice (No. 1001) - from
// ..., Customer"), the recipient's name, the addresses when none are set, and the kind's message with its
// greeting when the text is added.
void FillEmailFields(const TEditType& edit);
void InstallMultiFormPrinting();
