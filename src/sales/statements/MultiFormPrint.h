#pragma once

// The sales forms in the printing area's runs over queued forms: one form printed into a job of many,
// and one form made its own e-mail PDF with the e-mail fields filled from the transaction.

#include "printing/layouts/EmailForms.h"

#include <cstdint>

class Name;
class TEditType;

// The print manager's e-mail fields for the buffer's form (made first when there is none).
void FillEmailFields(const TEditType& edit);
void InstallMultiFormPrinting();
