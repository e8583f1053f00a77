#pragma once

// The names list's windows: the question of a new name's kind (form 10200, laid out by 10280 where
// customers are not offered), the name of the job made from a customer's job information (form 1600), and
// the reactions of a name edit form to its fields, keys and notices (the form's data is the NEdit it
// edits). NameFormsInstall makes the names list reach them (done at start-up).

#include "core/base/AlertService.h"
#include "forms/FormMgr.h"
#include "lists/kinds/NEdit.h"

#include <QString>

#include <cstdint>
#include <optional>

class FormWinType;
struct TFNotice;

inline constexpr int16_t kNameKindForm = 10200;
inline constexpr int16_t kNameKindNoCustomers = 10280;
inline constexpr int16_t kNameKindFirstRadio = 10201; // choices 0-4: 10201-10205
inline constexpr int16_t kNameKindPrompt = 10206;
inline constexpr int16_t kJobNameForm = 1600;
inline constexpr int16_t kJobNameField = 1601;

// The objects of a name edit form its reactions name.
enum : int16_t {
    kNameFormName = 1001,
    kNameFormContact = 1002,
    kNameFormAddr = 1004, // the billing lines 1004-1008
    kNameFormAfterAddrEmp = 1009,
    kNameFormShipTo = 1012, // the ship-to lines 1012-1016
    kNameFormSSN = 1024,
    kNameFormInitials = 1025,
    kNameFormTaxID = 1026,
    kNameFormNameOnCheck = 1027,
    kNameFormTitle = 1034,
    kNameFormFirst = 1035,
    kNameFormMiddle = 1036,
    kNameFormLast = 1037,
    kNameFormJobStatus = 1046,
    kNameFormCompany = 1055,
    kNameFormBeforeShipTo = 1057,
    kNameFormTimeCard = 30967,
};

// Makes the names list ask its questions through these forms and answer its edit form's messages.
void NameFormsInstall();

// Asks the kind of a new name (0..4) in form 10200 modally; -1 when cancelled. flag picks the prompt.
int16_t NameAskForNameForm(TFWindowRef window, int16_t view, int16_t defaultKind, bool flag);
// Asks the name of the job that keeps a customer's job information; none when cancelled.
std::optional<QString> TEJGetJobName(TFWindowRef window);

// The edit form's part of the names list procedure (messages 1, 12, 19, 20, 42 and 48).
intptr_t NameFormProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3);
// The labels of the custom fields of the form's kind, after the list's custom fields changed.
void NameCustomFieldsNotifyProc(const TFNotice& notice, FormWinType* form);
