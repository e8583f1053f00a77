#pragma once

// The list-procedure answers that every kind whose entries have a `name` gives alike: the search key in
// the scratch element, own names, parents, views and the deleted mark. A kind answers its own messages and
// passes the rest to NamedProc. Record pointers travel as EdListItemHdrType pointers.

#include "lists/engine/EdList.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"

#include <QString>

template <class Rec, class Edit>
class EdListNamedTemplate : public EdListTemplate<Rec, Edit> {
public:
    using Base = EdListTemplate<Rec, Edit>;
    using Base::Base;

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override {
        return NamedProc(view, message, p1, p2, p3);
    }
    QString RecordName(const EdListItemHdrType& record) const override {
        const auto* r = dynamic_cast<const Rec*>(&record);
        return r ? r->name : QString();
    }

protected:
    // The view an entry belongs to (0 for a list of one view).
    virtual int16_t ViewOfRecord(const Rec& record) const { return 0; }
    // Prepares the search key for a view (the kinds whose compare function orders by view first).
    virtual void SetKeyView(Rec& key, int16_t viewMinusOne) {}
    // Whether view 0 shows sub-entries.
    virtual bool TreeList() const { return false; }
    virtual QString ListName(bool plural) const { return this->entityName; }
    // The kind shown after a tab in the pop-up text of an entry; empty: the pop-up shows the full name only.
    virtual QString PopupKind(const Rec& record) const { return QString(); }

    intptr_t NamedProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
        switch (message) {
        case kEdProcSetKeyName: {
            Rec* key = this->GetElement(0);
            key->name = p2 == -1 ? EdListMaxName() : *reinterpret_cast<const QString*>(p2);
            SetKeyView(*key, int16_t(p3));
            return 0;
        }
        case kEdProcClearKeyName:
            *this->GetElement(0) = Rec();
            return 0;
        case kEdProcGetName:
            *reinterpret_cast<QString*>(p2) = this->GetElement(int16_t(p1))->name;
            return 0;
        case kEdProcGetListName:
            *reinterpret_cast<QString*>(p1) = ListName(p2 != 0);
            return 0;
        case kEdProcGetItemType: {
            // The entry's current type, for the kinds whose entries have one.
            const Rec* record = this->GetElement(int16_t(p1));
            if constexpr (requires { record->type; }) {
                return record->type;
            } else {
                return 0;
            }
        }
        case kEdProcGetParent:
            return this->GetElement(int16_t(p1), reinterpret_cast<EdListConnection*>(p2))->GetParent();
        case kEdProcSetParent:
            this->GetElement(int16_t(p1), reinterpret_cast<EdListConnection*>(p3))->SetParent(int16_t(p2));
            return 0;
        case kEdProcInitViews:
            if (!this->views.empty()) {
                this->views[0]->hasSubs = TreeList();
            }
            return 0;
        case kEdProcCanHaveSubs:
            return VIEW_HAS_SUBS(this, view) ? 1 : 0;
        case kEdProcGetItemView: {
            if (p2 == 1) {
                return ViewOfRecord(*this->GetElement(int16_t(p1)));
            }
            // An edit buffer (2) is no record: these lists tell the view of records only.
            if (p2 == 2) {
                return 0;
            }
            const auto* record = dynamic_cast<const Rec*>(reinterpret_cast<const EdListItemHdrType*>(p1));
            return record ? ViewOfRecord(*record) : 0;
        }
        case kEdProcItemNotInView:
            return view > 0 && ViewOfRecord(*this->GetElement(int16_t(p1))) != view ? 1 : 0;
        case kEdProcGetDropString: {
            QString* text = reinterpret_cast<QString*>(p2);
            const int16_t recNum = int16_t(p1);
            *text = EdListItemToNSString(this, recNum);
            const QString kind = PopupKind(*this->GetElement(recNum));
            if (!text->isEmpty() && !kind.isEmpty()) {
                *text += QLatin1Char('\t') + kind;
            }
            return 0;
        }
        case kEdProcSetTimeStamp:
            // The creation time of a new entry, in the record handed over (p1), not in the list.
            if (auto* record = dynamic_cast<Rec*>(reinterpret_cast<EdListItemHdrType*>(p1))) {
                if constexpr (requires { record->timeStamp; }) {
                    record->timeStamp = uint32_t(p2);
                }
            }
            return 0;
        case kEdProcMarkUsed:
            return EdListMarkUsedMsg(this, p1, p2);
        case kEdProcSetRecordDeleted:
            EdListSetDeletedMsg(p1, p2);
            return 0;
        default:
            return 0;
        }
    }
};
