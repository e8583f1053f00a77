#pragma once

// The edit windows of the classes, payment terms, customer and vendor types, to-do, memorized-transaction
// and memorized-report lists: each made from its form resource with the bindings its list gives, and the
// rules that enable, show and title their objects as the entry changes. The lists reach them through their
// form hook; ListKindFormsInstall fills it in (done at start-up).

#include "core/base/DateType.h"

#include "store/Object.h"
#include "transactions/engine/TransIO.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FormWinType;
class PickList;
struct MTransEdit;
struct TermEdit;
struct TreeEdit;

// Makes the small lists open their edit windows through these forms and show their warnings on the
// forms' objects.
void ListKindFormsInstall();

// The objects of the terms form the buffer's kind enables, the others disabled.
void SetTermsEnabledFields(FormWinType* form, const TermEdit& edit);
// The parent field of a class or type form enabled with its sub-entry box; the inactive box shown.
void SetTreeEntrySub(FormWinType* form, const TreeEdit& edit, int16_t parentObject);

// The frequencies the memorized-transaction form offers (codes 0-9).
std::unique_ptr<PickList> MTransFrequencyPickList();
// The groups a memorized transaction may belong to, after the "none" choice; null when it cannot be made.
std::unique_ptr<PickList> MTransGroupPickList();
// The controls the memorized-transaction form enables for the buffer's enter type, its layout for the
// frequency (second date shown only twice a month) and its title.
void SetMTransForm(FormWinType* form, const MTransEdit& edit);

// Asks, in the modal group-date form, the date a memorized group is entered on; false when cancelled.
bool MTransAskGroupDateInForm(const QString& prompt, DateType& date);
// Makes using a memorized group ask its date in that form (done at start-up).
void MTransInstallFormServices();
// The window that asks which due memorized transactions the run at company open enters: the record
// numbers chosen among the candidates. While none is set nothing is entered.
using MTransSelectionWindow = std::function<std::vector<int32_t>(
    TFConnection& connection, const std::vector<store::ObjectPtr>& candidates)>;
void MTransSetSelectionWindow(MTransSelectionWindow window);
