#pragma once

// What the whole-transaction actions (void, delete, memorize) ask of the forms and of the memorized-
// transactions list: a voided transaction's form redraws, and memorizing finds, adds or replaces the
// memorized transaction of the transaction's name through the list and its edit form.

// Registers those answers with the transaction engine (done at start-up).
void WholeTransFormsInstall();
