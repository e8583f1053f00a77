/*
 * Keeps the payment terms: it converts each term between its record and the edit buffer, checks
 * what is typed, and finds out who uses a term before it is deleted or merged. The list's proc
 * answers the form's messages first, then the few that terms treat specially, and hands the rest
 * to the flat-list base. A record has one set of due and discount fields whose meaning depends on
 * its kind, while the buffer has a set per kind, so both conversions branch on the kind. The
 * functions for enabled fields, cursor order and typed values use no list state and depend on
 * their arguments alone.
 */
#include "lists/kinds/EdListTerms.h"

#include "core/base/Messages.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {

const QString kMasters = QStringLiteral("masters");
const QString kMemTxnMasters = QStringLiteral("memTxnMasters");

constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyBackTab = 25;
constexpr int32_t kKeyShiftReturn = 4101;
constexpr int32_t kKeyUp = 0xF700;
constexpr int32_t kKeyDown = 0xF701;

// The parameter must hold a pointer to the buffer's base class, since that is the type it is cast
// back to; a null or a buffer of another list gives null.
TermEdit* termEditOf(intptr_t p) {
    return dynamic_cast<TermEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

} // namespace

TermsEdList::TermsEdList() : EdListFlatKind(cPaymentTermsTableID, kTermsListID, 1, 64, 31, 41, TermCompare) {}

EdListFlatKind<Term, TermEdit>::Setup TermsEdList::setup() const {
    return {31, 6, 15160, 3800, 3012, 9, kEdListWarnEmptyName, 0};
}

bool TermsEdList::MTransMasterUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, kMemTxnMasters);
}

// Points every memorized transaction that uses term `from` at term `to`, and commits at once.
// Without a company connection and its store context nothing is changed.
void TermsEdList::MTransUpdateItemInMasters(EdListConnection* c, int16_t from, int16_t to) {
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    store::Context* context = company ? company->access().managedObjectContext() : nullptr;
    if (!context) {
        return;
    }
    const store::ObjectPtr target =
        store::TFCoreDataAccessHelper::moForTableID(cPaymentTermsTableID, to, *context);
    const auto headers = context->fetch(store::FetchRequest(
        cMemTxnMastersTableID,
        store::Predicate::format(QStringLiteral("termsMO.recNum == %d"), {qint64(from)})));
    for (const store::ObjectPtr& header : headers) {
        header->setToOne(u"termsMO", target);
    }
    store::CommitPendingChanges(company->access());
}

// The first use found decides the warning: names and stored masters give 145, and 228 appears only
// when memorized transactions alone use the term.
int16_t TermsEdList::DeleteWarning(EdListConnection* c, int16_t recNum) {
    if (EdListType* names = EdListTypeToList(kNamesListID)) {
        // Index positions start at 1 and are not record numbers, so each one is translated before
        // the name is fetched.
        for (int16_t p = 1; p <= names->count; ++p) {
            const auto* name = dynamic_cast<const Name*>(
                names->GetElement(EdListIndexToItem(names, p, kEdListMainIndex), c));
            if (name && !name->GetDeleted() && name->terms == recNum) {
                return kTermsWarnInUse;
            }
        }
    }
    if (c && c->entryHasRelated(*this, recNum, kMasters)) {
        return kTermsWarnInUse;
    }
    if (MTransMasterUsesItem(c, recNum)) {
        return kTermsWarnMemTrans;
    }
    return 0;
}

void TermsEdList::BufferFromRecord(TermEdit& edit, const Term& record) const {
    // An existing term shows its own kind's values; the other kind's fields start empty.
    edit.dueDays = edit.stdDiscPerc = edit.discDays = 0;
    edit.dueDay = edit.dateDiscPerc = edit.discDay = edit.minDays = 0;
    // A date-driven record with dueDays 15, discPerc 2 and discDays 10 becomes dueDay 15,
    // dateDiscPerc 2 and discDay 10, with the standard fields at 0. Any other kind value is read
    // as standard.
    if (record.termsType == kTermsDateDriven) {
        edit.dueDay = record.dueDays;
        edit.minDays = record.minDays;
        edit.dateDiscPerc = record.discPerc;
        edit.discDay = record.discDays;
    } else {
        edit.dueDays = record.dueDays;
        edit.stdDiscPerc = record.discPerc;
        edit.discDays = record.discDays;
    }
    edit.delCount = record.delCount;
    edit.timeStamp = record.timeStamp;
    edit.termsType = uint8_t(record.termsType);
}

// Reverses BufferFromRecord: only the chosen kind's fields are written, and what was typed for the
// other kind is dropped.
void TermsEdList::RecordFromBuffer(Term& record, const TermEdit& edit) const {
    if (edit.termsType == kTermsDateDriven) {
        record.dueDays = edit.dueDay;
        record.minDays = edit.minDays;
        record.discPerc = edit.dateDiscPerc;
        record.discDays = edit.discDay;
    } else {
        record.dueDays = edit.dueDays;
        record.discPerc = edit.stdDiscPerc;
        record.discDays = edit.discDays;
        // Standard terms have no such days, so a value left from a date-driven term is cleared
        // when the kind changes.
        record.minDays = 0;
    }
    record.delCount = edit.delCount;
    record.timeStamp = edit.timeStamp;
    record.termsType = edit.termsType;
}

intptr_t TermsEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    if (intptr_t answer = 0; ListKindFormMessage(this, view, message, p1, p2, p3, &answer)) {
        return answer;
    }
    EdListView* v0 = views.empty() ? nullptr : views[0].get();
    switch (message) {
    // Answers 1 to accept the buffer, and 0 after a warning or when no terms buffer is open.
    case kEdProcValidateEdit: {
        const TermEdit* edit = v0 ? dynamic_cast<const TermEdit*>(v0->editItem) : nullptr;
        if (!edit) {
            return 0;
        }
        const int16_t warning = ValidationWarning(edit->name, v0->editRecNum);
        if (warning != 0) {
            ListFormWarning(reinterpret_cast<TFWindowRef>(p1), warning, kTermsObjName);
            return 0;
        }
        return 1;
    }
    case kEdProcSetNewItemName: {
        // The base runs first so that these date-driven defaults are set last; a new term switched
        // to that kind then starts with usable days instead of zeros.
        const intptr_t answer = EdListFlatKind::proc(view, message, p1, p2, p3);
        if (TermEdit* edit = termEditOf(p1)) {
            edit->discDay = 10;
            edit->dueDay = 31;
            edit->minDays = 5;
        }
        return answer;
    }
    // Here 1 means refused, the reverse of kEdProcValidateEdit. For p2 = 0x00280EE6 the object is
    // 3814 (the due day) and the value 40, which brings warning 12.
    case kEdProcFieldCheck: {
        // p2: the value typed in the high half, the object in the low half.
        const int16_t warning = TermsFieldWarning(int16_t(p2 & 0xFFFF), int16_t((p2 >> 16) & 0xFFFF));
        if (warning != 0) {
            TFWarnMsg(warning);
            return 1;
        }
        return 0;
    }
    case kEdProcInitViews: {
        const intptr_t answer = EdListFlatKind::proc(view, message, p1, p2, p3);
        if (v0) {
            v0->allowsSetUp = false;
        }
        return answer;
    }
    default:
        return EdListFlatKind::proc(view, message, p1, p2, p3);
    }
}

// In both branches the other kind's objects are switched off before the own ones are switched on.
// Ranges include both ends, and 3822 is in neither group.
std::vector<std::pair<int16_t, bool>> TermsEnabledFields(int16_t termsType) {
    std::vector<std::pair<int16_t, bool>> out;
    auto range = [&](int16_t first, int16_t last, bool on) {
        for (int16_t o = first; o <= last; ++o) {
            out.emplace_back(o, on);
        }
    };
    if (termsType == kTermsDateDriven) {
        range(3804, 3812, false);
        range(3813, 3815, true);
        range(3816, 3821, true);
        range(3823, 3825, true);
    } else if (termsType == kTermsStandard) {
        range(3813, 3815, false);
        range(3823, 3825, false);
        range(3816, 3821, false);
        range(3804, 3811, true);
        range(3812, 3812, true);
    }
    return out;
}

int16_t TermsExitField(int16_t object, int32_t key) {
    const bool forward = key == kKeyTab || key == kKeyReturn || key == kKeyDown;
    const bool backward = key == kKeyBackTab || key == kKeyShiftReturn || key == kKeyUp;
    if (!forward && !backward) {
        return 0;
    }
    struct Exit {
        int16_t leaving, forward, backward;
    };
    // A 0 leaves that direction to the form. Leaving 3811 with Tab goes to the date-driven button
    // 3803, and going back from 3803 returns to 3811, so the cursor passes between the groups
    // through the buttons.
    static constexpr Exit exits[] = {
        {kTermsObjStandard, kTermsObjStdFirst, 0}, {kTermsObjDateDriven, kTermsObjDueDay, kTermsObjStdLast},
        {kTermsObjStdFirst, 0, kTermsObjStandard}, {kTermsObjStdLast, kTermsObjDateDriven, 0},
        {kTermsObjDueDay, 0, kTermsObjDateDriven}, {kTermsObjAfterGroup, 0, kTermsObjDiscDay},
    };
    for (const Exit& e : exits) {
        if (e.leaving == object) {
            return forward ? e.forward : e.backward;
        }
    }
    return 0;
}

int16_t TermsFieldWarning(int16_t object, int16_t value) {
    if (object == kTermsObjStdPercent || object == kTermsObjDatePercent) {
        // The unsigned cast lets one comparison refuse negatives too: -1 becomes 65535, which is
        // above 100.
        return uint16_t(value) > 100 ? kTermsWarnPercent : int16_t(0);
    }
    if (object == kTermsObjDueDay || object == kTermsObjDiscDay) {
        return value < 1 || value > 31 ? kTermsWarnDayOfMonth : int16_t(0);
    }
    return 0;
}

std::unique_ptr<EdListType> makeTermList() {
    return std::make_unique<TermsEdList>();
}

TermsEdList* gpTermList() {
    return dynamic_cast<TermsEdList*>(EdListTypeToList(kTermsListID));
}
