#pragma once

// The edit buffer as it was before a save, put back whole when the save stores nothing: the transaction
// objects the window holds stay the same, their contents return, so the form keeps the user's entries.

#include "transactions/engine/TransType.h"

#include <memory>

class KeptEdit {
public:
    explicit KeptEdit(TEditType& edit)
        : m_edit(edit), m_fields(edit), m_new(*edit.newT), m_old(edit.oldT ? *edit.oldT : TransType()) {}
    void restore() {
        const std::shared_ptr<TransType> newT = m_edit.newT;
        const std::shared_ptr<TransType> oldT = m_edit.oldT;
        const std::shared_ptr<void> formRef = m_edit.formRef;
        m_edit = m_fields;
        m_edit.newT = newT;
        m_edit.oldT = oldT;
        m_edit.formRef = formRef;
        *newT = m_new;
        if (oldT) {
            *oldT = m_old;
        }
    }

protected:
    TEditType& edit() { return m_edit; }

private:
    TEditType& m_edit;
    const TEditType m_fields;
    const TransType m_new;
    const TransType m_old;
};

// The same with the form's own state that lives in the buffer's form reference.
template <class State, State& (*stateOf)(TEditType&)>
class KeptEditWithState : public KeptEdit {
public:
    explicit KeptEditWithState(TEditType& edit) : KeptEdit(edit), m_state(stateOf(edit)) {}
    void restore() {
        KeptEdit::restore();
        stateOf(edit()) = m_state;
    }

private:
    const State m_state;
};
