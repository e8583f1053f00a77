/*
 * Answers what the whole-transaction actions ask, using the forms and the memorized-transactions
 * list. WholeTransFormsInstall hands the engine one FormNeighbours object, whose methods are then
 * called back. Its paycheck and condense questions look up function slots that the two Set
 * functions fill, and an empty slot means the default answer. Because the slots are read at the
 * time of each question, registration and installation can happen in either order.
 */
#include "entries/WholeTransForms.h"

#include "app/document/WinGlue.h"
#include "entries/EdListEditForm.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListMTrans.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/MTransEnter.h"

namespace {

// A new memorized transaction named for the transaction and holding a copy of it.
class FromTransaction : public CEdListPreFill {
public:
    FromTransaction(const QString& name, const TEditType& edit) : name_(name), edit_(edit) {}
    bool ClientPreFill(EdListViewEditBase* buffer) override {
        // A buffer of another kind gives a null cast, and the pre-fill then reports failure.
        auto* entry = dynamic_cast<MTransEdit*>(buffer);
        return entry && MTransStartFromTransaction(*entry, name_, &edit_);
    }

private:
    QString name_;
    // Held by reference, so the transaction must outlive this object; memorizedNewEntry keeps both
    // for the length of its edit call.
    const TEditType& edit_;
};

// The slot is a local static, created on first use, so setting it does not depend on the
// initialization order of other source files.
std::function<bool(TFWindowRef)>& condenseDeleteConfirmation() {
    static std::function<bool(TFWindowRef)> confirm;
    return confirm;
}

// Each function is tested separately, so one may be registered without the other.
struct PayCheckConfirmations {
    PayCheckVoidConfirmation confirmVoid;
    PayCheckDeleteConfirmation confirmDelete;
};

PayCheckConfirmations& payCheckConfirmations() {
    static PayCheckConfirmations c;
    return c;
}

// The paycheck and purchase-order answers stay the defaults until those areas give theirs.
class FormNeighbours : public WholeTransNeighbours {
public:
    bool confirmPayCheckVoid(const TransType& trans) override {
        const PayCheckConfirmations& c = payCheckConfirmations();
        return c.confirmVoid ? c.confirmVoid(trans) : WholeTransNeighbours::confirmPayCheckVoid(trans);
    }
    bool confirmPayCheckDelete(const TransType& trans, bool* handled, TFWindowRef window) override {
        const PayCheckConfirmations& c = payCheckConfirmations();
        return c.confirmDelete ? c.confirmDelete(trans, handled, window)
                               : WholeTransNeighbours::confirmPayCheckDelete(trans, handled, window);
    }
    bool confirmCondenseDelete(TFWindowRef window) override {
        const std::function<bool(TFWindowRef)>& confirm = condenseDeleteConfirmation();
        return !confirm || confirm(window);
    }
    // No window, or a window without a form, counts as success because there is nothing to redraw.
    bool formWinRefresh(TFWindowRef window) override {
        FormWinType* form = window ? GetFormWinType(window) : nullptr;
        return !form || FormWinRefresh(form);
    }
    // Returns 0 for no list, an empty name or no match; a negative search result also becomes 0.
    int16_t findMemorized(const QString& name) override {
        MemTransEdlist* list = gpMTransList();
        if (!list || name.isEmpty())
            return 0;
        const int16_t found = EdListFindDuplicate(list, 0, name, 0, 0);
        return found > 0 ? found : int16_t(0);
    }
    int16_t memorizedNewEntry(const QString& name, TFWindowRef mainWindow, TEditType& edit) override {
        MemTransEdlist* list = gpMTransList();
        EdListView* v = list ? list->View(0) : nullptr;
        if (!v)
            return kCancelled;
        // The memorized transaction's form opens modally on a new entry that holds the transaction.
        FromTransaction preFill(name, edit);
        // Cleared first so that a record number left by an earlier save is not taken for this one.
        // If the user cancels, it stays 0 and the result is kCancelled; a save as record 12 gives
        // kStored.
        v->lastSavedRecNum = 0;
        EdListDoEdit(list, 0, 0, 0, &preFill, mainWindow, true);
        return v->lastSavedRecNum > 0 ? kStored : kCancelled;
    }
    int16_t memorizedReplace(int16_t entry, TEditType& edit) override {
        return MTransReplaceTrans(gpMTransList(), edit, entry) ? kStored : kCancelled;
    }

private:
    static constexpr int16_t kStored = 1;
    static constexpr int16_t kCancelled = 2;
};

} // namespace

void SetCondenseDeleteConfirmation(std::function<bool(TFWindowRef window)> confirm) {
    condenseDeleteConfirmation() = std::move(confirm);
}

void SetPayCheckConfirmations(PayCheckVoidConfirmation confirmVoid,
                              PayCheckDeleteConfirmation confirmDelete) {
    payCheckConfirmations() = {std::move(confirmVoid), std::move(confirmDelete)};
}

void WholeTransFormsInstall() {
    // Static because the engine is given a pointer that must stay valid after this function
    // returns.
    static FormNeighbours neighbours;
    SetWholeTransServices(&neighbours);
}
