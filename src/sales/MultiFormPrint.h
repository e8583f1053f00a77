#pragma once

// The sales forms in the printing area's runs over queued forms: one form printed into a job of many,
// and one form made its own e-mail PDF with the e-mail fields filled from the transaction.

class TEditType;

// The print manager's e-mail fields for the buffer's form: the PDF's name ("Invoice 1001 from ..."),
// the recipient's name, the address when none is set, and the kind's message when the text is added.
void FillEmailFields(const TEditType& edit);
void InstallMultiFormPrinting();
