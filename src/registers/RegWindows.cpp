/*
 * Opens, reuses and runs the register windows of accounts and customers. The openers build the
 * criteria and either bring an open window forward or end in regCreatePrivate, which makes a
 * RegData record, enters it in openRegs and creates the form around it. The form then sends its
 * messages to RegFormProc and its grid puts its questions to RegProcFor; both turn away a record
 * that is no longer in openRegs. Editing and recording go through the RegEditing hooks, other
 * areas' windows through RegServices, and a hook that is not set is passed over. RegInitMod must
 * run first, as it fills the numbers new windows look up.
 */
#include "registers/RegWindows.h"

#include "app/document/MenuCommands.h"
#include "app/document/WinGlue.h"
#include "controls/FOEdit.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Memory.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "forms/PickList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "records/RGBColor.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "registers/FOReg.h"
#include "registers/Recon.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "registers/RegSplit.h"
#include "store/Context.h"
#include "store/Store.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// ---- Module state

// Set only while one window is created; the shown message reads them.
int32_t sOpenRegTarg = -1;
const TEditType* sOpenRegTEditMemorized = nullptr;
// Filled by RegInitMod and indexed by RegFieldDictIndex (0 to 31) and RegFrameIndex (0 to 11). The
// array sizes must keep pace with the highest index those two functions can return.
std::array<int32_t, 32> sFieldDictIDs{};
std::array<uint32_t, 12> sFrameDictIDs{};
// Replaces the real screen width when set; see RegMainScreenWidth for the order in which the
// sources are asked.
std::function<double()> sScreenWidth;

// The open registers' records, owned here for their windows' lives. A record whose window went is kept
// until the next window is made, as the grid may still ask it while its form closes.
std::vector<std::unique_ptr<RegData>>& openRegs() {
    static std::vector<std::unique_ptr<RegData>> regs;
    return regs;
}
// Holds records whose windows were deleted. kFWDeleted moves them here and regCreatePrivate
// empties the list, so a record outlives the messages that are still running while its form comes
// down.
std::vector<std::unique_ptr<RegData>>& retiredRegs() {
    static std::vector<std::unique_ptr<RegData>> regs;
    return regs;
}

// Compares addresses and never reads through data, so it may be asked about a pointer whose record
// has already been destroyed. Callbacks that captured a raw RegData pointer rely on this before
// they touch it.
bool isOpen(const RegData* data) {
    const auto& regs = openRegs();
    return data && std::any_of(regs.begin(), regs.end(), [data](const auto& r) { return r.get() == data; });
}

constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kWarnNoRegisterType = 129;
constexpr int16_t kWarnNoRegisterRetained = 175;
constexpr int16_t kWarnNoCustomers = 633;
constexpr int16_t kWarnCustomerEmpty = 661;
constexpr int16_t kWarnNoName = 277;
constexpr uint32_t kFormatNegate = 4;
// A list view's number is the name type plus one, the same shift the customer openers use for
// account types.
constexpr int16_t kNamesCustomersView = kNameCustomer + 1;

// Returns null for a record number of zero or less, for a list that is not loaded and for an
// element of another class. The pointer belongs to the list, so callers look the account up again
// each time and do not keep it.
const Accnt* accountOf(int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    return list ? dynamic_cast<const Accnt*>(list->GetElement(recNum)) : nullptr;
}

const Name* nameOf(int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(kNamesListID) : nullptr;
    return list ? dynamic_cast<const Name*>(list->GetElement(recNum)) : nullptr;
}

QString listText(int16_t listID, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listID) : nullptr;
    return list ? EdListItemToNSString(list, recNum) : QString();
}

// Null without a current document or while the document has no object context, so each caller has
// to be ready for a register without a connection.
store::TFCoreDataAccess* currentConnection() {
    TransDocument* doc = CurrentTransDocument();
    return doc && doc->managedObjectContext() ? &doc->connection() : nullptr;
}

// Gives an empty string without a connection. The result is one half of the key under which a
// register's sort is kept, the account number being the other.
QString companyUUID(store::TFCoreDataAccess* connection) {
    return connection ? DBReadString(*connection, cCompanySettingsTableID, cCompanyUUIDKey) : QString();
}

// Gathers what RegFrameIndex and RegFieldDictIndex decide by, so that those two stay plain
// functions of their argument. It reads the record afresh, which means a change to isOneLine or
// showOpenBal takes effect at the next call.
RegAccountFacts factsOf(const RegData& data) {
    RegAccountFacts f;
    if (const Accnt* a = accountOf(data.account)) {
        f.type = a->type;
        f.special = a->special;
    }
    f.customerRegister = data.fsCustReg;
    f.accountRegister = data.fsAccountReg;
    f.oneLine = data.isOneLine != 0;
    f.showOpenBal = data.showOpenBal != 0;
    if (const Prefs* prefs = PrefGetPref())
        f.classes = prefs->useClasses();
    // Looked up for receivable accounts alone, as the index functions read severalReceivables in
    // their kAccntAR branch and nowhere else.
    if (f.type == kAccntAR && data.connection) {
        int32_t first = 0;
        f.severalReceivables = AccntTypeHasMult(*data.connection, kAccntAR, 0, &first, false);
    }
    return f;
}

// The clamp keeps the index inside the twelve slots, whatever RegFrameIndex answers.
uint32_t frameIDOf(const RegData& data) {
    return sFrameDictIDs[size_t(std::clamp<int16_t>(RegFrameIndex(factsOf(data)), 0, 11))];
}

// The account's register colour; -1 for an account that has none of its own (black, the stored default),
// which keeps the register's own colour.
int16_t colourOf(int16_t account) {
    const Accnt* a = accountOf(account);
    const QColor colour = a ? a->GetColor() : QColor();
    // QColor::rgb() leaves the alpha value out, so a black with any transparency also counts as no
    // colour.
    if (!colour.isValid() || colour.rgb() == QColor(Qt::black).rgb())
        return -1;
    // The caller owns the returned colour number: it is destroyed in kFWDeleted, or in notice when
    // the account gets another colour.
    return CQ_CreatePeloraColor(colour, 0);
}

// Null until data->window is set. formBuilt sets it while the form is still being created, which
// is why the grid can be reached before regCreatePrivate has its form back.
FOReg* gridOf(const RegData* data) {
    return data && data->window ? dynamic_cast<FOReg*>(FormWinGetObj(data->window, kRegObjGrid)) : nullptr;
}

RegObj* regOf(const RegData* data) {
    FOReg* grid = gridOf(data);
    return grid ? grid->regObj() : nullptr;
}

// Without the hook a register counts as standing on its blank line, so kFMSave answers 0 and a
// download does not ask for a pending save.
bool onBlankLine(RegObj* reg) {
    return !RegEditing().onBlankLine || RegEditing().onBlankLine(reg);
}

// The transaction's terms become those of the name on its first line, when it has one.
void initTEditTerms(TEditType& edit, RegObj* reg) {
    // The first line must exist and carry a name; otherwise the terms stay as they are.
    if (!edit.newT || edit.newT->targs.empty() || edit.newT->targs[0].name <= 0)
        return;
    store::TFCoreDataAccess* connection = reg ? RegObjEditConnection(reg) : nullptr;
    const auto& readName = RegNeighbours().readName;
    if (!connection || !readName)
        return;
    if (const auto facts = readName(*connection, edit.newT->targs[0].name))
        edit.newT->terms = facts->terms;
}

// A new transaction on the blank line: the register's account on its first line, filled as a new
// transaction of view 0 and cut to the source line and one other line (the row's account field edits
// that line). In a customer's or the receivables register it is a statement charge to the customer.
void initNewTrans(RegData& data, RegObj* reg, TEditType& edit, int16_t accountType) {
    // Uses the grid's own edit connection rather than data.connection, so the transaction is
    // filled over the connection it will be edited on.
    store::TFCoreDataAccess* connection = reg ? RegObjEditConnection(reg) : nullptr;
    if (!connection)
        return;
    if (!edit.newT)
        edit.newT = NewTransType();
    // SetTotTargets takes the index of the last line, not a count: 0 leaves one line, and the 1
    // used further down leaves two.
    if (!edit.newT || !edit.newT->SetTotTargets(0))
        MemFailAbort();
    edit.newT->targs[0].accnt = data.account;
    edit.view = 0;
    // The row's edit objects are bound to the buffer's transaction: it is refilled in place.
    const std::shared_ptr<TransType> bound = edit.newT;
    if (!FillTEditBuffer(*connection, 0, edit, 0, true) || !edit.newT)
        return;
    // FillTEditBuffer may put another object in edit.newT. Its contents are copied into the bound
    // object and the pointer is put back, since otherwise the row's fields would go on editing a
    // transaction that the buffer no longer holds.
    if (edit.newT != bound) {
        *bound = *edit.newT;
        edit.newT = bound;
    }
    TransType& t = *edit.newT;
    t.SetTotTargets(1);
    edit.view = 0;
    // The criteria decide before the record does: with a customer 12 and an account 7 in the
    // criteria the first line gets name 12 and account 7, while an account of 0 there falls back
    // to data.account.
    if (data.fsCustReg || accountType == kAccntAR) {
        const int16_t customer = data.criteria ? data.criteria->nameCrit.crit : int16_t(0);
        const int16_t critAccount = data.criteria ? data.criteria->accntCrit.crit : int16_t(0);
        t.targs[0].name = customer > 0 ? customer : int16_t(0);
        t.targs[0].accnt = critAccount > 0 ? critAccount : data.account;
        edit.view = 25;
        // The name has to be on the first line by now, because the terms are read from it.
        initTEditTerms(edit, reg);
        TEditGuessView(connection, edit);
    }
    // The baseline is taken last, after account, name, view and terms are filled in, so that these
    // defaults do not differ from it. It is an object of its own and does not follow later changes
    // to newT.
    edit.oldT = std::make_shared<TransType>(t);
    edit.oldView = edit.view;
}

// Builds the title again from the lists each time, so it can simply be called after a rename, a
// preference change or a change of customer. A customer register uses the customer's name in place
// of the account's. The title is cut to 255 characters.
void setRegTitle(RegData& data) {
    if (!data.window)
        return;
    QString title = listText(kAccntsListID, data.account);
    if (data.fsCustReg) {
        title = listText(kNamesListID, data.name) + GetIndNSString(1000, 169) + GetIndNSString(1250, 1);
    }
    FormWinSetTitle(data.window, title.left(255));
}

// Record and Restore are switched together. They start disabled in kFMWillRun, message 56 sets
// them by whether the current transaction has an amount, and a successful recording turns them off
// again.
void setRecordButtons(RegData& data, bool on) {
    if (!data.window)
        return;
    if (on)
        FormWinEnableMultObj(data.window, {kRegObjRecord, kRegObjRestore});
    else
        FormWinDisableMultObj(data.window, {kRegObjRecord, kRegObjRestore});
}

// The buttons whose windows another area opens are enabled only once that area is there: a button that
// would do nothing is never offered.
void setServiceButtons(RegData& data) {
    if (!data.window)
        return;
    const RegWindowServices& services = RegServices();
    // The forms do not all carry the same buttons, so an id the form lacks is passed over.
    const auto enable = [&](int16_t id, bool on) {
        if (!FormWinValidObjID(data.window, id))
            return;
        if (on)
            FormWinEnableObj(data.window, id);
        else
            FormWinDisableObj(data.window, id);
    };
    enable(kRegObjQuickReport, bool(services.rptGlance));
    // A customer register keeps Go To disabled even when the service is there; kFMValidateMenuItem
    // applies the same rule to command 345.
    enable(kRegObjGoTo, bool(services.gotoTrans) && data.formID != kRegFormCustomer);
}

// Deferred close of a register window.
class RegDestroyMsg : public TFAction {
public:
    explicit RegDestroyMsg(FormWinType* form) : form_(form) {}
    void processMsg() override {
        for (const auto& r : openRegs())
            if (r->window == form_) {
                // Closing can reach kFWDeleted, which erases the record from the very vector this
                // loop walks. The return right after it keeps the loop from using a dead iterator.
                FormWinClose(form_, kFormDontSave, kFormClose);
                return;
            }
    }

private:
    FormWinType* form_;
};

// The close is posted because the callers run inside the window's own messages and still use the
// record and the grid after this returns. Posting twice does no harm, as the second message no
// longer finds the window.
void closeLater(RegData& data) {
    if (data.window)
        TFAction::post(std::make_unique<RegDestroyMsg>(data.window));
}

// Puts the register on a transaction line, or on the blank line when target is not positive. The
// editing hook does this when it is set; without it the list is searched for the record number and
// a target that is not found leaves the selection alone.
void gotoTarg(RegData& data, int32_t target, const TEditType* memorized) {
    RegObj* reg = regOf(&data);
    if (!reg)
        return;
    if (RegEditing().gotoTarg) {
        // No target: the blank new-transaction line, ready for typing.
        RegEditing().gotoTarg(reg, target, memorized);
    } else if (target > 0 && reg->txList && reg->listObj) {
        // The position in txList is also the row number in the list, so i can be selected
        // directly.
        for (uint32_t i = 0; i < reg->txList->count; ++i)
            if (int32_t(reg->txList->item(i).recNum()) == target) {
                ListSelectItem(*reg->listObj, int32_t(i));
                ListMakeSelectionVisible(*reg->listObj, 3);
                break;
            }
    }
}

// Opens or reuses a register window.
FormWinType* regCreatePrivate(int16_t account, bool isOneLine, int32_t target,
                              std::shared_ptr<TCritType> criteria, bool fsAccountReg, bool fsCustReg,
                              const TEditType* memorized) {
    if (!UsersMgr::sharedInstance().userHasAccess({AccessSubject::Kind::Account, account})) {
        WarnMsg(AppServices::localizedString(QStringLiteral("The user's settings do not allow this.")),
                KeyGlueWindow());
        return nullptr;
    }
    // Read before criteria is moved into the record further down.
    const int16_t customer = criteria ? criteria->nameCrit.crit : 0;
    // Customer registers are told apart by customer and all others by account. Several customer
    // registers can therefore be open on one receivable account next to that account's own
    // register.
    if (FormWinType* open = fsCustReg ? RegFindWindow(true, customer) : RegFindWindow(false, account)) {
        RegData* data = RegDataOf(open);
        if (data && data->fsCustReg && data->name != customer) {
            data->name = customer;
            RegFormProc(open, kFMObjChanged, FormWinGetObj(open, kRegObjCustomer), kRegObjCustomer, 0, 0, 0);
        }
        if (open->window)
            ChooseWindow(open->window);
        if (data)
            gotoTarg(*data, target, memorized);
        // Runs the actions that choosing the window and moving to the target have posted, so the
        // caller gets a register that has settled.
        TFAction::processAllPending();
        return open;
    }
    // Reached only when a new window is really made; reusing an open one leaves the retired
    // records alone.
    retiredRegs().clear();

    auto owned = std::make_unique<RegData>();
    // The plain pointer stays valid when the unique_ptr moves between the vectors, since the
    // record itself does not move. The callbacks below capture it for that reason.
    RegData* data = owned.get();
    data->criteria = criteria ? std::move(criteria) : std::make_shared<TCritType>();
    data->account = account;
    data->colour = colourOf(account);
    data->isOneLine = isOneLine ? 1 : 0;
    data->fsAccountReg = fsAccountReg;
    data->fsCustReg = fsCustReg;
    data->connection = currentConnection();
    const Accnt* a = accountOf(account);
    const int16_t type = a ? a->type : 0;
    const uint8_t special = a ? a->special : 0;
    data->helpID = type == kAccntAR ? kRegHelpReceivable : type == kAccntAP ? kRegHelpPayable : kRegHelpOther;

    // An account register takes the undeposited funds form or the ordinary one. Any other register
    // is a receivable register without a customer in its criteria and a customer register with
    // one.
    int16_t formID = kRegFormAccount;
    if (fsAccountReg) {
        formID = type == kAccntOtherCurrentAsset && special == kAccntSpecialUndepFunds ? kRegFormUndeposited
                                                                                       : kRegFormAccount;
    } else if (data->criteria->nameCrit.crit <= 0) {
        formID = kRegFormReceivable;
    } else {
        // A customer in the criteria makes this a customer register whatever the caller passed.
        // The flag must be set before frameIDOf is called, because the frame depends on it.
        data->fsCustReg = true;
        // previousCustomer starts equal to name, so that customerChanged can tell a real change
        // and has a value to go back to when the field is emptied.
        data->name = data->previousCustomer = data->criteria->nameCrit.crit;
        formID = kRegFormCustomer;
    }
    data->sortNum = data->criteria->sortBy;
    data->formID = formID;
    const uint32_t frameID = frameIDOf(*data);
    // Handed over through module state because kFMWillRun reads them while the form is being
    // created. Both are reset right after that call, so memorized needs to live no longer than
    // this function.
    sOpenRegTarg = target;
    sOpenRegTEditMemorized = memorized;

    data->sortList = RegSortPickList(data->fsAccountReg);
    // The controls write straight into the record through these binders. By the time a handler
    // such as applySort or toggleOneLine runs for a button or field, the record already holds the
    // new value.
    auto oneLine = FODataBinder::dataBinderWithData(&RegData::isOneLine, QStringLiteral("isOneLine"));
    auto openBal = FODataBinder::dataBinderWithData(&RegData::showOpenBal, QStringLiteral("showOpenBal"));
    auto sort = FODataBinder::dataBinderWithData(&RegData::sortNum, QStringLiteral("sortNum"));
    auto ending = FODataBinder::dataBinderWithData(&RegData::endingBal, QStringLiteral("endingBal"));
    // The grid may call this after its window has gone; RegProcFor checks the pointer against the
    // open registers before it reads anything.
    RegProc proc = [data](RegObj* reg, int16_t message, FormWord x, FormWord y) {
        return RegProcFor(data, reg, message, x, y);
    };
    FormBuildArgs args;
    // The grid gets a copy of the criteria. The record's criteria and the grid's tCrit are
    // therefore separate objects, and applySort and customerChanged have to change both.
    args.tag(50)
        .procedure(proc)
        .word(account)
        .criteria(std::make_shared<TCritType>(*data->criteria))
        .word(int32_t(frameID))
        .word(data->fsAccountReg ? 1 : 0)
        .word(data->fsCustReg ? 1 : 0);
    args.tag(6).binder(oneLine);
    args.tag(6).binder(openBal);
    args.tag(32).binder(sort).pickList(data->sortList);
    args.tag(12).binder(ending);
    if (data->fsCustReg)
        args.tag(29).binder(FODataBinder::dataBinderWithData(&RegData::name, QStringLiteral("name")));

    // Must come before the form is created. The creation sends messages to RegFormProc, which
    // drops them for a record that is not in openRegs, and formBuilt would then never run.
    openRegs().push_back(std::move(owned));
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, formID, int16_t(formID + 1), &RegFormProc, FormDataRef::of(data),
                              uint32_t(account), nullptr, 0, 0, data, false, nullptr, std::move(args));
    sOpenRegTarg = -1;
    sOpenRegTEditMemorized = nullptr;
    // A form can be closed again while it is being created. kFWDeleted has then retired the
    // record, and the form pointer must not be handed out.
    if (form && isOpen(data)) {
        data->window = form;
        setRegTitle(*data);
    } else {
        form = nullptr;
    }
    TFAction::processAllPending();
    if (form) {
        // The keyboard starts in the blank line's first field once the line's fields are made.
        const auto focusFirstField = [data] {
            RegObj* reg = isOpen(data) ? regOf(data) : nullptr;
            if (reg && reg->objsReady && reg->atEndTx && reg->formMgr &&
                !FormMgrGetCurObj(reg->formMgr.get()))
                RegObjSelect(reg, 0, 0);
        };
        focusFirstField();
        RunLoop::performInDefaultMode(focusFirstField);
    }
    return form;
}

// Criteria for one account in register mode. The sort is kept in eight bits, so the numbers in
// RegSortPickList must stay below 256.
std::shared_ptr<TCritType> accountCriteria(int16_t account, int16_t sort) {
    auto crit = std::make_shared<TCritType>();
    crit->accntCrit.crit = account;
    crit->registerMode = true;
    crit->sortBy = uint8_t(sort);
    return crit;
}

// Makes a new sort take effect and remembers it for this company and account. A customer register
// stores it under its receivable account, which is where RegCreateCustomerUseAccnt looks for it.
void applySort(RegData& data, int16_t sort) {
    RegObj* reg = regOf(&data);
    // Takes the keyboard away from the field being edited before the list under it is rebuilt.
    if (data.window)
        TFFormWindowHost().makeFirstResponder(data.window->window, nullptr);
    data.sortNum = sort;
    data.criteria->sortBy = uint8_t(sort);
    UserDefaults::standardUserDefaults().setObject(
        RegSortDefaultsKey(companyUUID(data.connection), data.account), int(sort));
    if (reg) {
        // The grid's own criteria must carry the sort before the reset, which builds the list
        // anew.
        reg->tCrit->sortBy = uint8_t(sort);
        RegObjReset(reg);
        RegObjInval(reg);
    }
}

// Two ways lead here. The button's binder has already changed isOneLine, so fromButton leaves the
// value alone; a toggle from the grid has to flip it here and redraw the button.
void toggleOneLine(RegData& data, bool fromButton) {
    if (!fromButton)
        data.isOneLine = data.isOneLine ? 0 : 1;
    if (data.window && !fromButton)
        FormWinInvalObj(data.window, kRegObjOneLine);
    if (fromButton && data.fsCustReg && data.connection) {
        // The customer's line mode is kept per user.
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        const QString user = UsersMgr::sharedInstance().currentUser()
                                 ? UsersMgr::sharedInstance().currentUser()->userUUID
                                 : QString();
        // The stored value is a map of maps: the user's id leads to that user's map, and the name
        // object's address in the store leads to true. RegCreateCustomerUseAccnt reads it with the
        // same two keys, so both places must change together.
        QVariantMap all = defaults.objectForKey(QStringLiteral("kAccountIsOneLine")).toMap();
        QVariantMap mine = all.value(user).toMap();
        store::ObjectPtr o =
            data.connection->managedObjectContext()
                ? RecNumToObject(QStringLiteral("names"), *data.connection->managedObjectContext(), data.name)
                : nullptr;
        if (o) {
            const QString key = data.connection->managedObjectContext()->store().uriForId(o->objectId());
            // One-line customers alone are stored. A missing key reads as false, so switching back
            // removes the entry and the map does not fill up with defaults.
            if (data.isOneLine)
                mine.insert(key, true);
            else
                mine.remove(key);
            all.insert(user, mine);
            defaults.setObject(QStringLiteral("kAccountIsOneLine"), all);
        }
    }
    // frameIDOf reads the new isOneLine, so this has to follow the flip above.
    if (RegObj* reg = regOf(&data))
        RegObjSetFrame(reg, frameIDOf(data));
    // The account keeps its line mode, written in one store transaction of its own.
    if (EdListDocumentStore* lists = EdListCurrentStore(); lists && EdListTypeToList(kAccntsListID)) {
        // The edit connection is owned by this block and goes once its transaction has ended.
        if (std::unique_ptr<EdListConnection> edit = lists->newEditConnection()) {
            edit->beginTransaction();
            SetAccntRegisterView(edit.get(), data.account, data.isOneLine != 0);
            edit->endTransaction(true);
        }
    }
    if (RegObj* reg = regOf(&data))
        RegObjInval(reg);
}

// Follows a new value that the customer field has put in data.name. The window keeps its record
// and grid and is pointed at another customer instead of being opened again.
void customerChanged(RegData& data) {
    if (data.name <= 0) {
        // An emptied field goes back to the last good customer. The flag is read by
        // kFMLeavingByKey, which then holds the keyboard in the field once.
        data.name = data.previousCustomer;
        data.customerRefused = true;
        WarnMsg(kWarnGroup, kWarnCustomerEmpty, data.window ? data.window->window : nullptr);
        return;
    }
    // Both the field and the criteria have to agree before the change is dismissed, so a register
    // whose criteria still name another customer is brought up to date.
    if (data.name == data.previousCustomer && data.criteria->nameCrit.crit == data.name)
        return;
    // The window's number is made from the customer's, so it is renewed as soon as the name has
    // changed.
    FormWinChangeWindowID(data.window, RegWindowNumber(data));
    data.customerRefused = false;
    data.previousCustomer = data.name;
    data.criteria->nameCrit.crit = data.name;
    RegObj* reg = regOf(&data);
    if (reg) {
        reg->tCrit->nameCrit.crit = data.name;
        RegObjReset(reg);
    }
    // Without a list after the reset the window has nothing to show. It is closed through the
    // posted message, since this code runs inside the window's own procedure.
    if (!reg || !reg->txList) {
        closeLater(data);
        return;
    }
    RegObjInval(reg);
    setRegTitle(data);
}

// Black when the account is not found, so callers have a valid colour to show or to compare with.
QColor accountColour(int16_t account) {
    const Accnt* a = accountOf(account);
    return a ? a->GetColor() : QColor(Qt::black);
}

// The quick report of the name on the selected line: the line's own name, or for another account's line
// without one its sibling's.
void quickReport(RegData& data) {
    RegObj* reg = regOf(&data);
    const RegEditingOps& ops = RegEditing();
    // The current field is validated first and the report is dropped when the entry is refused, so
    // the name is not read from a line that holds a refused value.
    if (reg && ops.validateCurObj && !ops.validateCurObj(reg, 1, 1))
        return;
    int16_t line = 0;
    TEditType* edit = reg && reg->curItem >= 0 ? RegObjGetTEdit(reg, &line) : nullptr;
    int16_t name = 0;
    // The line number is checked against lastTarg before it is used as an index, as the edit
    // buffer can have fewer lines than the grid's position suggests.
    if (edit && edit->newT && line >= 0 && line <= edit->newT->lastTarg) {
        const Target& t = edit->newT->targs[size_t(line)];
        name = t.name > 0 || t.isSource ? t.name : t.siblingName;
    }
    if (name <= 0) {
        WarnMsg(kWarnGroup, kWarnNoName, data.window ? data.window->window : nullptr);
        return;
    }
    // The account is passed as 0 from a customer register, whose name alone picks the
    // transactions.
    if (RegServices().rptGlance)
        RegServices().rptGlance(23, data.fsCustReg ? int16_t(0) : data.account, kNamesListID, 0, name);
}

// The editing hook sees each command first and a nonzero answer from it ends the matter. On 0 the
// window tries the commands it knows itself. The buttons come here too, with fromKey true, so a
// button and its menu item behave alike.
FormWord doRegCommand(RegData& data, int32_t command, bool fromKey) {
    RegObj* reg = regOf(&data);
    if (reg && RegEditing().doCommand)
        if (const FormWord answer = RegEditing().doCommand(reg, command, fromKey))
            return answer;
    switch (command) {
    case 327:
        if (data.window && FormWinValidObjID(data.window, kRegObjSplits) && reg &&
            RegEditing().turnOnSplits) {
            const bool shown = RegEditing().splitsShown && RegEditing().splitsShown(reg);
            // When the splits are showing they are simply turned off; turning them on first asks
            // okToSplit. An answer of 3 opens them at once, 2 asks the user and then sends command
            // 910, and any other answer leaves the register as it is.
            if (shown)
                RegEditing().turnOnSplits(reg, false);
            else if (RegEditing().okToSplit) {
                const int16_t ok = RegEditing().okToSplit(reg);
                if (ok == 3)
                    RegEditing().turnOnSplits(reg, true);
                else if (ok == 2 && FormWinConfirmMsg(data.window, kRegObjGrid, 12, 88))
                    FormWinDoCommand(data.window->window, 910, true);
            }
        }
        return 1;
    case 119: {
        // The notepad of the name on the line being edited, when it has one.
        int16_t line = 0;
        TEditType* edit = reg ? RegObjGetTEdit(reg, &line) : nullptr;
        const int16_t name = edit && edit->newT && line >= 0 && line <= edit->newT->lastTarg
                                 ? edit->newT->targs[size_t(line)].name
                                 : int16_t(0);
        if (name > 0)
            Notepad(data.window ? data.window->window : nullptr, 0, name);
        return 0;
    }
    case 120:
        if (RegServices().showColourPanel && data.window)
            RegServices().showColourPanel(data.window->window, accountColour(data.account));
        return 1;
    case 141:
        Reconcile(data.account);
        return 1;
    case 209:
        quickReport(data);
        return 0;
    case 196:
        if (RegServices().missingChecks)
            RegServices().missingChecks(data.account);
        return 1;
    case 345:
        // The service gets the register's own list and current row, so there must be a list; the
        // window number tells it which register asked.
        if (RegServices().gotoTrans && reg && reg->txList)
            RegServices().gotoTrans(data.account, reg->txList.get(), reg->curItem, RegWindowNumber(data));
        return 1;
    default:
        // Printing to e-mail comes with its subsystem.
        return 0;
    }
}

// Runs from kFWInit, while regCreatePrivate is still waiting for its form. It ties record, form
// and grid together and sets what depends on the account's type.
void formBuilt(FormWinType* form, RegData& data) {
    FormMgr* fm = FormWinGetMgr(form);
    FormMgrSetConnection(fm, data.connection);
    // Set here and not left to regCreatePrivate, because gridOf and regOf find the grid through
    // data.window and are used in the lines that follow.
    data.window = form;
    // RepositionEndingBal places the balance, its label and its frame by the grid's column, so
    // these three are left out of the form's own size calculation.
    if (FormObj* o = FormWinGetObj(form, kRegObjEndBalFrame))
        o->setIgnoreInMinMaxCalculation(true);
    if (FormObj* o = FormWinGetObj(form, kRegObjEndBalLabel))
        o->setIgnoreInMinMaxCalculation(true);
    if (FormObj* o = FormWinGetObj(form, kRegObjEndBal))
        o->setIgnoreInMinMaxCalculation(true);
    if (FOReg* grid = gridOf(&data)) {
        RegData* d = &data;
        // Captures the record's address and asks isOpen before each read, as the grid can outlast
        // the record's time in openRegs.
        grid->isOneLine = [d]() { return isOpen(d) && d->isOneLine != 0; };
        if (RegObj* reg = grid->regObj()) {
            RegObjSetHelpID(reg, data.helpID);
            if (data.colour >= 0)
                RegObjSetColor(reg, data.colour);
        }
    }
    FormWinSetObjTitle(form, kRegObjTimeCosts, GetIndNSString(3325, 11));
    if (const Prefs* prefs = PrefGetPref(); !prefs || !prefs->isCustJobTrackingActive())
        FormWinDisableObj(form, kRegObjTimeCosts);
    const Accnt* a = accountOf(data.account);
    // The open balance button concerns receivable and payable accounts; RegProcFor's message 27
    // tests for the same two types.
    if (!a || (a->type != kAccntAR && a->type != kAccntAP))
        FormWinHideObj(form, kRegObjOpenBal);
    // Liabilities and equity show their balance with the sign turned.
    if (a && RegNeedsNegBalance(a->type, a->special))
        FormWinAddObjFormat(form, kRegObjEndBal, kFormatNegate);
    // The ending balance the grid reported while it was built.
    if (RegObj* reg = regOf(&data)) {
        // While the grid was being built data.window was not set, so an earlier report could be
        // stored but not coloured or drawn. The message is sent again here with the address of a
        // local value, which RegProcFor copies during the call.
        const BalType ending = RegObjGetEndingBal(reg);
        RegProcFor(&data, reg, kRegMsgEndingBal, reinterpret_cast<FormWord>(&ending), 0);
    }
}

// Handles the notices that concern the window itself and passes the others to the grid. n may be
// null; its values then count as 0.
void notice(RegData& data, FormWord number, const FormNotify* n) {
    RegObj* reg = regOf(&data);
    const FormWord d1 = n ? n->lData1 : 0;
    switch (number) {
    case 1: // preferences
        setRegTitle(data);
        if (data.window) {
            if (const Prefs* prefs = PrefGetPref(); prefs && prefs->isCustJobTrackingActive())
                FormWinEnableObj(data.window, kRegObjTimeCosts);
            else
                FormWinDisableObj(data.window, kRegObjTimeCosts);
        }
        if (reg) {
            RegObjSetFrame(reg, frameIDOf(data));
            RegObjPrefsChanged(reg, true, true, true);
        }
        return;
    case 10: // account colour
        // The account is in the first value and the colour in the second, the way kFWColorChanging
        // sends them.
        if (int16_t(d1) == data.account && n) {
            // The old colour number is given back before a new one is taken, as the record owns
            // one at a time.
            if (data.colour >= 0)
                CQ_DestroyPeloraColor(data.colour);
            data.colour = CQ_CreatePeloraColor(QColor::fromRgba(QRgb(n->lData2)), 0);
            if (reg)
                if (data.colour >= 0)
                    RegObjSetColor(reg, data.colour);
        }
        return;
    case 11: { // a list entry changed
        // One word carries both numbers: the record in the upper 16 bits and the list in the
        // lower. For example 0x00050002 is record 5 of list 2.
        const int16_t recNum = int16_t(uint32_t(d1) >> 16), listID = int16_t(d1 & 0xffff);
        if (listID == kNamesListID) {
            setRegTitle(data);
            if (data.window)
                FormWinInvalObj(data.window, kRegObjCustomer);
        } else if (listID == kAccntsListID) {
            const Accnt* a = accountOf(recNum);
            // The account was changed to a type past equity, and such types have no register.
            // RegGotoAccntTarg refuses to open them by the same test.
            if (recNum == data.account && a && a->type > kAccntEquity) {
                closeLater(data);
                return;
            }
            setRegTitle(data);
        }
        if (reg)
            RegObjNotify(reg, 11, long(d1), n ? long(n->lData2) : 0);
        return;
    }
    case 19: { // a list entry was deleted
        const int16_t recNum = int16_t(uint32_t(d1) >> 16), listID = int16_t(d1 & 0xffff);
        // The window has lost its subject: the customer of a customer register, or the account the
        // register stands on. Every other deletion is passed to the grid.
        if ((listID == kNamesListID && data.fsCustReg && recNum == data.name) ||
            (listID == kAccntsListID && recNum == data.account)) {
            closeLater(data);
            return;
        }
        if (reg)
            RegObjNotify(reg, 19, long(d1), 0);
        return;
    }
    case 23: { // names merged: first the survivor, then the one merged away
        if (!data.fsCustReg || !n)
            return;
        const int16_t survivor = int16_t(n->lData1), gone = int16_t(n->lData2);
        if (gone == data.name)
            closeLater(data);
        else if (survivor == data.name)
            customerChanged(data);
        return;
    }
    default:
        // The grid takes the number in 16 bits and gets both values as they came.
        if (reg)
            RegObjNotify(reg, uint16_t(number), long(d1), n ? long(n->lData2) : 0);
        return;
    }
}

// The grid's field being edited and its text selection, noted before a button acts so that a failed
// recording can give them back.
struct NotedRegField {
    int16_t id = 0;
    // Set only when the current field is a text field; other fields are given back by their id
    // alone.
    std::optional<FormTextState> text;
};

// These buttons act on the line being edited, so the field is noted and the grid made current for
// them. For any other id the caller keeps an empty note, whose id of 0 makes reselectNotedField do
// nothing.
bool noteFieldForButton(int16_t button) {
    switch (button) {
    case kRegObjRecord:
    case kRegObjRestore:
    case kRegObjEditTx:
    case kRegObjOpenBal:
    case kRegObjOneLine:
    case kRegObjQuickReport:
    case kRegObjGoTo:
    case kRegObjSplits:
    case kRegObjTimeCosts:
        return true;
    default:
        return false;
    }
}

// Notes the grid's current field and makes the grid the window's current object, so that the button
// acts on the line the user was editing.
NotedRegField noteAndSelectGrid(FormWinType* form, RegObj* reg) {
    NotedRegField noted;
    // The field is noted before the grid is selected, since that selection can end the editing and
    // with it the text selection.
    if (reg && reg->formMgr)
        if (FormObj* current = FormMgrGetCurObj(reg->formMgr.get())) {
            noted.id = current->objID();
            if (auto* edit = dynamic_cast<FOEdit*>(current))
                noted.text = edit->textState();
        }
    FormMgr* fm = form ? form->formMgr.get() : nullptr;
    FormObj* grid = fm ? FormMgrGetObj(fm, kRegObjGrid) : nullptr;
    // Skipped when the grid is already current, so the field in it is not disturbed.
    if (grid && FormMgrGetCurObj(fm) != grid)
        FormMgrSelectObj(fm, kRegObjGrid, 0, kFocusTypeMove);
    return noted;
}

void reselectNotedField(RegObj* reg, const NotedRegField& noted) {
    if (!reg || !reg->formMgr || noted.id == 0)
        return;
    // The refusal put the keyboard where the fault is.
    if (std::exchange(reg->refusedField, int16_t(0)) != 0)
        return;
    FormMgr* fm = reg->formMgr.get();
    FormObj* field = FormMgrGetObj(fm, noted.id);
    if (!field)
        return;
    if (FormMgrGetCurObj(fm) != field)
        FormMgrSelectObj(fm, noted.id, 0, kFocusTypeMove);
    // The selection is put back only when the text is the same as before, because the noted start
    // and end are positions in that text.
    if (auto* edit = dynamic_cast<FOEdit*>(field);
        edit && noted.text && edit->stringValue() == noted.text->text)
        edit->setSelect(noted.text->selStart, noted.text->selEnd);
}

} // namespace

// One table for the whole program, empty at first. The other areas put their functions in, and the
// register tests an entry before it calls it or enables a button for it.
RegWindowServices& RegServices() {
    static RegWindowServices services;
    return services;
}

// ---- Choices by account

int16_t RegFrameIndex(const RegAccountFacts& f) {
    const int16_t one = f.oneLine ? 1 : 0;
    if (f.special == kAccntSpecialSalesTaxPayable)
        return int16_t(5 + one);
    switch (f.type) {
    case kAccntAR:
        if (f.customerRegister) {
            if (f.oneLine)
                return 11;
            if (f.severalReceivables && f.classes)
                return 10;
            if (f.severalReceivables)
                return 9;
            return f.classes ? 8 : 7;
        }
        if (f.oneLine)
            return 4;
        return f.classes ? 3 : 2;
    case kAccntAP:
        return int16_t(5 + one);
    default:
        // Types past equity have no register and get layout 0 whatever the line mode.
        return f.type > kAccntEquity ? 0 : one;
    }
}

// Picks one of 32 field sets, usually a base number plus an offset for the mode. A payable account
// with open balances shown in one line gives 8 + 2 + 1 = 11. Receivable accounts have separate
// bases for the one-line forms and add just the open balance: a two-line customer register with
// several receivables, no classes and open balances gives 26 + 1 = 27.
int16_t RegFieldDictIndex(const RegAccountFacts& f) {
    const int16_t one = f.oneLine ? 1 : 0, ob = f.showOpenBal ? 1 : 0;
    if (f.special == kAccntSpecialSalesTaxPayable)
        return int16_t(14 + one);
    switch (f.type) {
    case kAccntBank:
        return one;
    case kAccntAR:
        if (f.customerRegister) {
            if (f.oneLine)
                return int16_t(30 + ob);
            if (f.severalReceivables && f.classes)
                return int16_t(28 + ob);
            if (f.severalReceivables)
                return int16_t(26 + ob);
            return int16_t((f.classes ? 24 : 22) + ob);
        }
        if (f.oneLine)
            return int16_t(6 + ob);
        return int16_t((f.classes ? 4 : 2) + ob);
    case kAccntOtherCurrentAsset:
    case kAccntFixedAsset:
    case kAccntOtherAsset:
        return int16_t(16 + one);
    case kAccntAP:
        return int16_t(8 + 2 * ob + one);
    case kAccntCreditCard:
        return int16_t(20 + one);
    case kAccntOtherCurrentLiab:
    case kAccntLongTermLiab:
        return int16_t(18 + one);
    case kAccntEquity:
        return int16_t(12 + one);
    default:
        return 0;
    }
}

bool RegNeedsNegBalance(int16_t type, uint8_t special) {
    // Depends on the numeric order of the account types, where those from kAccntAP to kAccntEquity
    // stand together. The test for types without a register depends on that order as well.
    return (type >= kAccntAP && type <= kAccntEquity) || special == kAccntSpecialSalesTaxPayable;
}

// Decides whether the register ends in a blank line for new entries. A receivable account has one
// only when it is not opened as an account register; undeposited funds have none, in line with
// RegIsReadOnly.
bool RegHasNewTx(int16_t type, uint8_t special, bool accountRegister) {
    if (type > kAccntEquity)
        return false;
    if (type == kAccntAR)
        return !accountRegister;
    if (type == kAccntOtherCurrentAsset && special == kAccntSpecialUndepFunds)
        return false;
    return true;
}

bool RegIsReadOnly(int16_t type, uint8_t special) {
    // Both type and special number must match, as they must wherever this account is recognised
    // here.
    return type == kAccntOtherCurrentAsset && special == kAccntSpecialUndepFunds;
}

// Answers which fields a line may be changed in. An unset restricted flag means no limit, while a
// set flag with an empty list means that nothing may be changed, so callers must look at the flag
// before the list.
RegEditableFields RegEditableFieldsFor(bool accountRegister, bool oneLine, uint8_t special, int16_t view,
                                       bool hasItemLines, bool touchesUndeposited) {
    RegEditableFields out;
    const auto only = [&out](std::initializer_list<int16_t> fields) {
        out.restricted = true;
        out.fields.assign(fields);
    };
    if (!accountRegister) {
        // In receivable and customer registers a statement charge (view 25) shown in two lines is
        // editable without limit; anything else there is closed.
        if (view != 25 || oneLine)
            only({});
        return out;
    }
    switch (view) {
    case 7:
    case 14:
    case 15:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
        only({2, 19, 8});
        break;
    case 4:
    case 5:
    case 6:
    case 16:
        // In the sales tax register these views keep field 8 alone, where other registers also
        // allow 2 and 19.
        if (special == kAccntSpecialSalesTaxPayable)
            only({8});
        else
            only({8, 2, 19});
        break;
    case 13:
    case 25:
        only({8});
        break;
    case 1:
        // Limited only when the transaction has item lines; without them every field stays open.
        if (hasItemLines)
            only({2, 19, 8});
        break;
    case 2:
        if (touchesUndeposited)
            only({1, 2, 19, 3, 8, 11});
        break;
    default:
        break;
    }
    return out;
}

// The numbers are the sort values themselves: they are stored in the user defaults and copied into
// the criteria. Changing one would give registers that remember it another order.
std::shared_ptr<PickList> RegSortPickList(bool accountRegister) {
    auto list = std::make_shared<PickList>();
    const auto text = [](const char* s) { return AppServices::localizedString(QString::fromUtf8(s)); };
    list->AddItem(10, text("Date, Type, Number/Ref"));
    list->AddItem(29, text("Amount (largest first)"));
    list->AddItem(28, text("Amount (smallest first)"));
    list->AddItem(4, text("Number/Ref"));
    list->AddItem(11, text("Order Entered"));
    list->AddItem(1, text("Date and Order Entered"));
    if (accountRegister)
        list->AddItem(26, text("Cleared status"));
    return list;
}

int16_t RegStoredSort(const QString& uuid, int16_t account) {
    // A key that was never written reads as 0, and so 0 stands for nothing stored and cannot
    // itself be a remembered sort.
    const int sort =
        UserDefaults::standardUserDefaults().objectForKey(RegSortDefaultsKey(uuid, account)).toInt();
    return sort == 0 ? kRegDefaultSort : int16_t(sort);
}

// Screens up to 640 wide get the narrower grid. A width of 0, which RegMainScreenWidth gives
// without a screen, counts as unknown and takes the 700 minimum.
QSizeF RegGridMinSize(double screenWidth) {
    return QSizeF(screenWidth > 0 && screenWidth <= 640 ? 565 : 700, 245);
}

// An empty function takes the replacement out again, as RegMainScreenWidth tests it before the
// call.
void RegSetScreenWidthSource(std::function<double()> source) {
    sScreenWidth = std::move(source);
}

// Asks the replacement source first, then the window glue, then Qt's primary screen, and settles
// for 0.
double RegMainScreenWidth() {
    if (sScreenWidth)
        return sScreenWidth();
    if (GlueWindowing* w = glueWindowing())
        return w->mainScreenVisibleFrame().width();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

// Takes out the colons and leaves the rest: "Shop:12" becomes "Shop12".
QString RegCleanDownloadedName(const QString& name) {
    QString out = name;
    out.remove(QLatin1Char(':'));
    return out;
}

// The offset keeps customer 5 and account 5 apart, and the high bit marks the number as a
// register's. Account 5 gives 0x8005, which reads as -32763 in the signed result, so the number
// should be compared as a whole and not tested for being positive.
int16_t RegWindowNumber(const RegData& data) {
    const int number = data.fsCustReg ? data.name + kRegCustomerOffset : data.account;
    return int16_t(uint16_t(number) | 0x8000u);
}

// ---- Finding registers

RegData* RegDataOf(const FormWinType* form) {
    for (const auto& r : openRegs())
        if (r->window == form && form)
            return r.get();
    return nullptr;
}

FormWinType* RegFindWindow(bool customer, int16_t recNum) {
    for (const auto& r : openRegs()) {
        // A record is in the list before its window is set, so one that is still being created is
        // not offered for reuse.
        if (!r->window)
            continue;
        // A customer register also has an account number, that of its receivable account. The
        // fsCustReg test keeps it from being taken for that account's own register.
        if (customer ? (r->fsCustReg && r->name == recNum) : (!r->fsCustReg && r->account == recNum))
            return r->window;
    }
    return nullptr;
}

RegObj* RegGetRegObjForAccount(int16_t account) {
    // Each step passes null along, so an account without an open register gives null.
    return regOf(RegDataOf(RegFindWindow(false, account)));
}

bool RegAccntIsOpen(int16_t account) {
    // Numbers with the high bit set are refused, as that bit belongs to window numbers and not to
    // accounts.
    return EdListTypeToList(kAccntsListID) && !(uint16_t(account) & 0x8000u) && RegFindWindow(false, account);
}

void RegScrollToTransactionInRegister(int16_t account, int32_t target) {
    if (RegData* data = RegDataOf(RegFindWindow(false, account)))
        gotoTarg(*data, target, nullptr);
}

void RegBringAccountFront(int16_t account) {
    if (FormWinType* form = RegFindWindow(false, account); form && form->window)
        ChooseWindow(form->window);
}

int16_t RegGetNameFromWin(TFWindowRef window) {
    const RegData* data = RegDataOf(FormWinFromWindow(window));
    return data && data->fsCustReg ? data->name : 0;
}

// ---- Openers

FormWinType* RegCreate(int16_t account, bool isOneLine, int32_t target) {
    if (FormWinType* open = RegFindWindow(false, account)) {
        if (RegData* data = RegDataOf(open)) {
            if (open->window)
                ChooseWindow(open->window);
            gotoTarg(*data, target, nullptr);
        }
        TFAction::processAllPending();
        return open;
    }
    const Accnt* a = accountOf(account);
    // A receivable account opens on the receivable form and not as an account register, which also
    // gives it a blank line for statement charges; see RegHasNewTx.
    const bool receivable = a && a->type == kAccntAR;
    auto crit = accountCriteria(account, RegStoredSort(companyUUID(currentConnection()), account));
    return regCreatePrivate(account, isOneLine, target, std::move(crit), !receivable, false, nullptr);
}

FormWinType* RegCreateAccntWindow(int16_t account) {
    if (FormWinType* open = RegFindWindow(false, account))
        return RegCreate(account, false, -1), open;
    const Accnt* a = accountOf(account);
    // A new window starts in the mode that toggleOneLine last stored with the account.
    return RegCreate(account, a && a->isOneLine, -1);
}

FormWinType* RegAccnt(int16_t account) {
    // Asked here as well, because an open register is brought forward without reaching the check
    // in regCreatePrivate.
    if (!UsersMgr::sharedInstance().userHasAccess({AccessSubject::Kind::Account, account})) {
        WarnMsg(AppServices::localizedString(QStringLiteral("The user's settings do not allow this.")),
                KeyGlueWindow());
        return nullptr;
    }
    return RegCreateAccntWindow(account);
}

FormWinType* RegCreateAccntBelowTopmostWindow(int16_t account, int16_t, TFWindowRef) {
    if ((uint16_t(account) & 0x8000u) || !EdListTypeToList(kAccntsListID))
        return nullptr;
    const Accnt* a = accountOf(account);
    return RegCreate(account, a && a->isOneLine, -1);
}

// accountType is the type plus one, so that 0 can mean none: the callers pass kAccntAR + 1. The
// register itself stands on the receivable account found here, and the customer goes into the
// criteria.
FormWinType* RegCreateCustomerUseAccnt(int16_t accountType, int16_t customer, int32_t target) {
    if (accountType == 0 || customer == 0)
        return nullptr;
    store::TFCoreDataAccess* connection = currentConnection();
    const int16_t receivable =
        connection ? int16_t(FindSpecialAccnt(*connection, kAccntSpecialAR, false)) : 0;
    bool oneLine = false;
    if (connection && connection->managedObjectContext()) {
        const QString user = UsersMgr::sharedInstance().currentUser()
                                 ? UsersMgr::sharedInstance().currentUser()->userUUID
                                 : QString();
        const QVariantMap mine = UserDefaults::standardUserDefaults()
                                     .objectForKey(QStringLiteral("kAccountIsOneLine"))
                                     .toMap()
                                     .value(user)
                                     .toMap();
        // A name that no longer has an object in the store leaves the register in two-line mode,
        // as does a user without a stored entry.
        if (store::ObjectPtr o =
                RecNumToObject(QStringLiteral("names"), *connection->managedObjectContext(), customer))
            oneLine =
                mine.value(connection->managedObjectContext()->store().uriForId(o->objectId())).toBool();
    }
    // A customer register keeps the sort of its accounts-receivable account.
    auto crit = accountCriteria(receivable, RegStoredSort(companyUUID(connection), receivable));
    crit->accntCrit.types = uint8_t(accountType);
    crit->nameCrit.crit = customer;
    // Split lines carry the customer of their source line; the register lists by account, so the
    // register order stays the fetch order.
    crit->dupSourceName = true;
    return regCreatePrivate(receivable, oneLine, target, std::move(crit), false, true, nullptr);
}

// Lets code that knows nothing of register forms open them through a table of functions that
// return plain windows. Must be called before those hooks are used.
void InstallRegisterHooks() {
    RegisterHookTable& hooks = RegisterHooks();
    hooks.customerFromMenu = [](int16_t view) { return FormWinGetWindow(RegCreateCustomerFromMenu(view)); };
    hooks.customerForCharge = [](TEditType& edit) {
        return FormWinGetWindow(RegCreateCustomerUseMemorized(edit));
    };
    hooks.atLine = [](int16_t account, uint32_t target) {
        const Accnt* a = accountOf(account);
        return FormWinGetWindow(RegCreate(account, a && a->isOneLine, int32_t(target)));
    };
}

FormWinType* RegCreateCustomer(EdListType* list, int32_t position) {
    if (!list || position <= 0)
        return nullptr;
    // position counts from 1 within the customers view. It is turned first into an index of the
    // whole name list and then into a record number; either step may fail and then no register is
    // opened.
    const int16_t at = EdListViewToIndex(list, int16_t(position), kNamesCustomersView, false);
    const int16_t customer = at > 0 ? EdListIndexToItem(list, at, kEdListDisplayIndex) : int16_t(0);
    return customer > 0 ? RegCreateCustomerUseAccnt(kAccntAR + 1, customer, -1) : nullptr;
}

// Answers the menu for statement charges (view 25) and no other view. A customer register that is
// already open is preferred, whichever customer it shows; otherwise the first customer in the list
// gets one.
FormWinType* RegCreateCustomerFromMenu(int16_t view) {
    if (view != 25)
        return nullptr;
    for (const auto& r : openRegs())
        if (r->fsCustReg && r->window) {
            if (r->window->window)
                ChooseWindow(r->window->window);
            return r->window;
        }
    EdListType* names = EdListTypeToList(kNamesListID);
    if (!names || EdListViewSize(names, kNamesCustomersView) <= 0) {
        WarnMsg(kWarnGroup, kWarnNoCustomers, KeyGlueWindow());
        return nullptr;
    }
    return RegCreateCustomer(names, 1);
}

FormWinType* RegCreateCustomerUseMemorized(TEditType& edit) {
    if (!edit.newT || edit.newT->targs.empty())
        return nullptr;
    // The register dates the charge when it enters it.
    Target& first = edit.newT->targs[0];
    // The dates are cleared in the caller's own buffer, so the caller sees this change too.
    first.date = DateType();
    first.dueDate = DateType();
    store::TFCoreDataAccess* connection = currentConnection();
    const int16_t receivable =
        connection ? int16_t(FindSpecialAccnt(*connection, kAccntSpecialAR, false)) : int16_t(0);
    if (first.name <= 0 || receivable <= 0)
        return nullptr;
    // The memorized line's account goes into the criteria, while the register stands on the
    // receivable account. initNewTrans prefers the criteria's account, so the charge keeps the
    // account it was memorized with.
    auto crit = accountCriteria(first.accnt > 0 ? first.accnt : receivable, kRegDefaultSort);
    crit->nameCrit.crit = first.name;
    crit->dupSourceName = true;
    // The buffer is passed by address and read while the window is being created, so it has to
    // live until this call returns.
    return regCreatePrivate(receivable, false, -1, std::move(crit), false, true, &edit);
}

// Opens the register that shows a given line. With warn unset it refuses silently, for callers
// that handle a null result themselves. splitTarget selects a split line once the register is
// open.
FormWinType* RegGotoAccntTarg(int16_t account, int32_t target, bool warn, bool customerRegister,
                              int32_t splitTarget) {
    if (account == 0 || target == 0)
        return nullptr;
    int16_t customer = 0;
    bool statementCharge = false;
    if (customerRegister && target > 0) {
        // A statement charge opens in its customer's register, at its first line.
        if (store::TFCoreDataAccess* connection = currentConnection()) {
            Target line;
            // The line is read first to learn its view; only a statement charge is sent on to a
            // customer register.
            if (TargReadKeep(*connection, uint32_t(target), line) && line.view == 25) {
                Target source;
                const uint32_t sourceNum = SrcTargRead(*connection, uint32_t(line.master), 0, &source);
                if (sourceNum != 0) {
                    statementCharge = true;
                    // A line that is not the source gives way to its source: account, customer and
                    // target are all taken from there, so the register opens at the charge's first
                    // line. A source line already has the right account and target, and just its
                    // customer is needed.
                    if (!line.isSource) {
                        account = source.accnt;
                        customer = source.name;
                        target = int32_t(sourceNum);
                    } else {
                        customer = line.name;
                    }
                }
            }
        }
    }
    // Looked up only now, because the account may have been replaced by that of the source line.
    const Accnt* a = accountOf(account);
    if (a && a->type > kAccntEquity) {
        if (warn)
            WarnMsg(kWarnGroup, kWarnNoRegisterType, KeyGlueWindow());
        return nullptr;
    }
    if (a && a->special == kAccntSpecialRetainedEarnings) {
        if (warn)
            WarnMsg(kWarnGroup, kWarnNoRegisterRetained, KeyGlueWindow());
        return nullptr;
    }
    // The type is raised by one, as RegCreateCustomerUseAccnt expects; an account that was not
    // found counts as receivable.
    if (statementCharge && customer > 0)
        return RegCreateCustomerUseAccnt(int16_t((a ? int(a->type) : int(kAccntAR)) + 1), customer, target);
    FormWinType* form = RegCreate(account, false, target);
    if (form && splitTarget != 0)
        if (RegObj* reg = regOf(RegDataOf(form)))
            RegObjGotoSplitTarg(reg, uint32_t(splitTarget), true, -1);
    return form;
}

// ---- A downloaded transaction

store::TFCoreDataAccess* RegAddNewTransactionInRegister(int16_t account, RegDownloadedTx& tx) {
    RegData* data = RegDataOf(RegFindWindow(false, account));
    RegObj* reg = regOf(data);
    if (!reg)
        return nullptr;
    // Ends the editing in the current field, so that its text has arrived before the pending line
    // is saved.
    TFFormWindowHost().makeFirstResponder(data->window->window, nullptr);
    const RegEditingOps& ops = RegEditing();
    // A line other than the blank one may hold unsaved changes. When saving them is refused the
    // download is not entered, as it would take over the line.
    if (!onBlankLine(reg) && ops.savePending && !ops.savePending(reg))
        return nullptr;
    // The cleaned name is written back into the caller's record, and the entry and the payee text
    // below both use it.
    tx.name = RegCleanDownloadedName(tx.name);
    RegDownload entry;
    entry.datePosted = tx.datePosted;
    entry.amount = tx.amount;
    entry.name = tx.name;
    entry.checkNumber = tx.checkNumber;
    entry.memo = tx.memo;
    entry.accountName = tx.accountName;
    // Only an existing account the line may post to is taken.
    if (EdListType* accounts = EdListTypeToList(kAccntsListID)) {
        // A given account number wins; the name is looked up, by exact match, only without one. If
        // neither leads to a usable account, accountRecNum keeps its default and accountName still
        // carries the text.
        int16_t rec = tx.accountID;
        if (rec <= 0 && !tx.accountName.isEmpty())
            rec = EdListStringToItem(accounts, 0, tx.accountName, kSearchExact);
        const Accnt* a = accountOf(rec);
        const std::optional<int16_t> type =
            a && !a->GetDeleted() ? TransServices().accountType(rec) : std::optional<int16_t>();
        if (type && *type != kAccntTypeNonPosting)
            entry.accountRecNum = rec;
    }
    entry.hasPayeeAlias = tx.hasPayeeAlias;
    // The alias text replaces the name only when there is an alias and its text is not empty.
    entry.payeeText = tx.hasPayeeAlias && !tx.payeeAliasText.isEmpty() ? tx.payeeAliasText : tx.name;
    store::TFCoreDataAccess* edit = ops.enterDownload ? ops.enterDownload(reg, entry) : nullptr;
    TFAction::processAllPending();
    if (!edit)
        return nullptr;
    if (data->window && data->window->window)
        ChooseWindow(data->window->window);
    // Enabled here so that the entry can be recorded or restored by the user when there is no
    // alias.
    setRecordButtons(*data, true);
    // With an alias the transaction is recorded at once, through the Record button's validated path.
    if (tx.hasPayeeAlias)
        RegFormProc(data->window, kFMObjCommand, FormWinGetObj(data->window, kRegObjRecord), kRegObjRecord, 0,
                    0, 0);
    return edit;
}

// ---- The grid's questions

FormWord RegProcFor(RegData* data, RegObj* reg, int16_t message, FormWord a, FormWord b) {
    // Must stand before the first read of data, since the grid can still ask while or after its
    // window closes.
    if (!isOpen(data)) {
        TF_ERROR(kRegErrInternal, 0, 1);
        return 0;
    }
    const Accnt* acc = accountOf(data->account);
    const int16_t type = acc ? acc->type : 0;
    const uint8_t special = acc ? acc->special : 0;
    switch (message) {
    case kRegMsgPasteEnabled:
        return TEditIsValidAccntView(data->account, TEditScrap().view) ? 1 : 0;
    case kRegMsgCopyEnabled: {
        const auto* edit = reinterpret_cast<const TEditType*>(a);
        return edit && TEditIsValidAccntView(data->account, edit->view) ? 1 : 0;
    }
    case kRegMsgPasteTarget: {
        // The pasted transaction's line in this account, which the grid then selects; 0 when nothing was.
        // It is recorded through the grid's own connection, whose saves reach the lists like its records.
        store::TFCoreDataAccess* connection = reg ? RegObjEditConnection(reg) : data->connection;
        return connection ? FormWord(TEditPasteScrap(*connection, data->account)) : 0;
    }
    case kRegMsgFieldFocused:
        // Tells the go-to window which list and row the user is on, so that it can follow the
        // register.
        if (reg && reg->txList && RegServices().gotoSetActiveTrans)
            RegServices().gotoSetActiveTrans(reg->txList.get(), reg->curItem);
        return 0;
    case kRegMsgNameChanged:
        if (a)
            initTEditTerms(*reinterpret_cast<TEditType*>(a), reg);
        return 0;
    case kRegMsgEndingBal: {
        if (!a)
            return 0;
        // The balance is kept as the account has it, and shownEndingBal separately with the sign a
        // user expects. A payable account at -250 is shown as 250 in black; one at 250 is shown as
        // -250 in red.
        data->endingBal = *reinterpret_cast<const BalType*>(a);
        BalType shown = data->endingBal;
        if (RegNeedsNegBalance(type, special) && !shown.IsEmpty() && !IsZero(shown))
            shown.Negate();
        data->shownEndingBal = shown;
        // Red means truly negative: an empty or zero balance is ruled out first, as neither passes
        // the test for being above zero.
        data->endingBalRed = !shown.IsEmpty() && !IsZero(shown) && !IsGTZero(shown);
        // Unset while the grid is being built; formBuilt repeats the message once the window is
        // known.
        if (data->window) {
            FormWinSetObjColor(data->window, kRegObjEndBal,
                               data->endingBalRed ? QColor(Qt::red) : QColor(Qt::black), 0, std::nullopt, -1);
            FormWinRefreshObj(data->window, kRegObjEndBal);
            FormWinInvalObj(data->window, kRegObjEndBal);
        }
        return 0;
    }
    case kRegMsgGeometry:
        RepositionEndingBal(data);
        return 0;
    case kRegMsgNumberText: {
        // Another account's line shows its transaction's number, read afresh (the row keeps its texts).
        const auto* line = reinterpret_cast<const Target*>(a);
        auto* text = reinterpret_cast<QString*>(b);
        if (!line || !text || line->isSource || line->master <= 0 || !data->connection)
            return 0;
        Target source;
        // The line's master leads to the transaction's source line, which holds the number. A
        // result of 0 means there is no such line, and the grid's text is left untouched.
        if (SrcTargRead(*data->connection, uint32_t(line->master), 0, &source) == 0)
            return 0;
        *text = source.document.left(11);
        return text->isEmpty() ? 0 : 1;
    }
    case 13: { // the fields a line may be edited in, for the transaction of edit buffer b
        auto* allowed = reinterpret_cast<int16_t*>(a);
        const auto* edit = reinterpret_cast<const TEditType*>(b);
        if (!allowed || !edit || !edit->newT)
            return 0;
        bool items = false, undeposited = false;
        // 0 stands for a company without that account, and the test of funds below then keeps
        // lines with account 0 from matching.
        const int32_t funds =
            data->connection ? SpecialAccntExists(*data->connection, kAccntSpecialUndepFunds) : 0;
        for (const Target& t : edit->newT->targs) {
            items = items || t.item > 0;
            undeposited = undeposited || (funds > 0 && t.accnt == funds);
        }
        const RegEditableFields fields = RegEditableFieldsFor(data->fsAccountReg, data->isOneLine != 0,
                                                              special, edit->view, items, undeposited);
        // The answer 0 means no limit and 1 means that the listed fields alone are allowed. With
        // an empty list nothing is written and the answer is still 1.
        if (!fields.restricted)
            return 0;
        // Writes at most 32 numbers, which is the room the grid's array must have; entries after
        // the last one written keep what the grid put there.
        for (size_t i = 0; i < fields.fields.size() && i < 32; ++i)
            allowed[i] = fields.fields[i];
        return 1;
    }
    case kRegMsgFieldDict:
        // Clamped to the 32 entries of the table. The index changes with line mode and open
        // balance, so the grid has to ask again after either.
        return sFieldDictIDs[size_t(std::clamp<int16_t>(RegFieldDictIndex(factsOf(*data)), 0, 31))];
    case kRegMsgWantsBlankLine:
        return RegHasNewTx(type, special, data->fsAccountReg) ? 1 : 0;
    case 22:
        return RegIsReadOnly(type, special) ? 1 : 0;
    case kRegMsgNewTrans:
        if (a)
            initNewTrans(*data, reg, *reinterpret_cast<TEditType*>(a), type);
        return 0;
    case kFORegMsgToggleOneLine:
        toggleOneLine(*data, false);
        return 1;
    case 27:
        if (type == kAccntAR || type == kAccntAP) {
            // Flipped here because this message comes from the grid; the button's binder has
            // already changed the value, and kRegObjOpenBal in RegFormProc just rebuilds.
            data->showOpenBal = data->showOpenBal ? 0 : 1;
            if (data->window)
                FormWinInvalObj(data->window, kRegObjOpenBal);
            if (reg) {
                RegObjSetFrame(reg, frameIDOf(*data));
                // The reset is needed because showOpenBal selects another field set in
                // RegFieldDictIndex, which the grid asks for again as kRegMsgFieldDict.
                RegObjReset(reg);
                RegObjInval(reg);
            }
        }
        return 1;
    case 6:
        if (reg && RegEditing().editCurTx)
            RegEditing().editCurTx(reg);
        return 0;
    default:
        (void)b;
        return 0;
    }
}

// Places the ending balance under the column it sums, with its label to the left and a frame
// around both. The grid calls it through kRegMsgGeometry when its columns move, and kFMWillRun
// once before the window shows.
void RepositionEndingBal(RegData* data) {
    if (!data || !data->window)
        return;
    FormWinType* form = data->window;
    RegObj* reg = regOf(data);
    FormObj* oneLine = FormWinGetObj(form, kRegObjOneLine);
    if (!reg || !oneLine)
        return;
    const Accnt* a = accountOf(data->account);
    const bool balanceIs8 = data->fsAccountReg || data->fsCustReg;
    (void)a;
    // The column depends on the kind of register; a receivable register without a customer keeps
    // its balance under another field. An empty rectangle means that the column is not laid out
    // yet, and nothing is moved.
    QRectF cell = RegObjGetFieldRect(reg, balanceIs8 ? kRegFieldCleared : kRegFieldAmountRightA);
    if (cell.isNull() || cell.isEmpty())
        return;
    // The cell is relative to a row; the rows start at the grid's left edge.
    cell.translate(reg->listRect.left(), 0);
    const double bottom = reg->regRect.bottom();
    FormObj* amount = FormWinGetObj(form, kRegObjEndBal);
    FormObj* label = FormWinGetObj(form, kRegObjEndBalLabel);
    FormObj* frame = FormWinGetObj(form, kRegObjEndBalFrame);
    double top = 0, amountBottom = 0, labelLeft = 0;
    if (amount) {
        // With a cell from 400 to 480, a grid bottom of 300 and an amount 16 high, the amount lies
        // at 400, 302 and is 78 wide. A label 90 wide then starts at 400 - 6 - 90 = 304, and the
        // frame runs from 300, 298 to 484, 320.
        const QRectF r(cell.left(), bottom + 2, cell.right() - 2 - cell.left(),
                       std::trunc(amount->rect().height()));
        amount->setPosition(r);
        top = r.top();
        amountBottom = r.bottom();
    }
    if (label) {
        const double w = std::trunc(label->rect().width());
        const QRectF r(cell.left() - 6 - w, top, w,
                       amount ? amount->rect().height() : label->rect().height());
        label->setPosition(r);
        labelLeft = r.left();
    }
    if (frame)
        frame->setPosition(
            QRectF(QPointF(labelLeft - 4, top - 4), QPointF(cell.right() + 4, amountBottom + 2)));
}

// ---- The window's procedure

FormWord RegFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                     FormWord d2, FormWord d3) {
    (void)object;
    (void)d3;
    RegData* data = nullptr;
    if (form) {
        data = static_cast<RegData*>(form->refCon);
        // refCon still holds the address after the record has been retired, so it is checked
        // before use and the late messages of a closing form are dropped.
        if (!isOpen(data))
            data = nullptr;
    }
    if (message == kFWWindowID) {
        if (data && d1)
            *reinterpret_cast<int16_t*>(d1) = RegWindowNumber(*data);
        return 0;
    }
    if (!data)
        return 0;
    RegObj* reg = regOf(data);
    const RegEditingOps& ops = RegEditing();
    switch (message) {
    case kFWInit:
        formBuilt(form, *data);
        return 0;
    case kFMValidateForm: // 0: valid
        return !reg || !ops.validateTEdit || ops.validateTEdit(reg) ? 0 : 1;
    case kFMSave: {
        // Asked before the recording, which can itself move the register on to its blank line and
        // so change the answer.
        const bool wasBlank = onBlankLine(reg);
        if (reg && ops.recordCurTx)
            ops.recordCurTx(reg, true);
        TFAction::processAllPending();
        return wasBlank ? 0 : 1;
    }
    case kFMObjMsg7:
        // d2 points to the customer about to be taken, while data->name is still the old one. The
        // pending transaction must be settled now, because customerChanged resets the list it
        // stands in. An answer of 2 from queryClose stops the change, and 1 records first.
        if (id == kRegObjCustomer && d2 && *reinterpret_cast<const int16_t*>(d2) != data->name) {
            const int16_t q = reg && ops.queryClose ? ops.queryClose(reg) : 0;
            if (q == 2)
                return 1;
            if (q == 1 && ops.recordCurTx)
                ops.recordCurTx(reg, false);
        }
        return 0;
    case kFMLeavingByKey:
        if (id == kRegObjCustomer && data->customerRefused) {
            // Cleared at once, so that the keyboard is held in the customer field for one key and
            // the user is not locked in.
            data->customerRefused = false;
            return FormMgrSetExitField(kRegObjCustomer);
        }
        return 0;
    case kFMObjCommand: {
        // Done before any button acts: the grid becomes current, and the field that was being
        // edited is remembered in case a recording is refused.
        const NotedRegField noted = noteFieldForButton(id) ? noteAndSelectGrid(form, reg) : NotedRegField{};
        switch (id) {
        case kRegObjRecord:
            // A successful recording leaves nothing to record or restore, so both buttons go off.
            // After a refusal they stay as they are and the user gets the field and text selection
            // back.
            if (!reg || !ops.recordCurTx || ops.recordCurTx(reg, true))
                setRecordButtons(*data, false);
            else
                reselectNotedField(reg, noted);
            return 0;
        case kRegObjRestore:
            // This window has no handling of its own for command 110; it is carried out by the
            // editing hook that doRegCommand asks first.
            doRegCommand(*data, 110, true);
            return 0;
        case kRegObjEditTx:
            if (reg && ops.editCurTx)
                ops.editCurTx(reg);
            return 0;
        case kRegObjOpenBal:
            // The binder has already stored the new showOpenBal, so the grid is only rebuilt with
            // it.
            if (reg) {
                RegObjSetFrame(reg, frameIDOf(*data));
                RegObjReset(reg);
                RegObjInval(reg);
            }
            return 0;
        case kRegObjOneLine:
            toggleOneLine(*data, true);
            return 0;
        case kRegObjSplits:
            doRegCommand(*data, 327, true);
            return 0;
        case kRegObjQuickReport:
            doRegCommand(*data, 209, true);
            return 0;
        case kRegObjGoTo:
            doRegCommand(*data, 345, true);
            return 0;
        case kRegObjTimeCosts:
            // The jobs area takes the command, as it does from the sales forms' button.
            if (form->window)
                PostCommand(427, form->window);
            return 0;
        default:
            return 0;
        }
    }
    case kFMIsDirty:
        return 1;
    case kFMObjChanged:
        if (id == kRegObjCustomer) {
            customerChanged(*data);
            return 1;
        }
        if (id == kRegObjSort) {
            // The pick list's binder has put the chosen sort in sortNum before this message
            // arrives.
            applySort(*data, data->sortNum);
            return 0;
        }
        return 0;
    case kFWDeleted: {
        // Gives back the colour number the record owned; a negative one means the register's own
        // colour, and there is nothing to free.
        if (data->colour >= 0)
            CQ_DestroyPeloraColor(data->colour);
        auto& regs = openRegs();
        for (auto it = regs.begin(); it != regs.end(); ++it)
            if (it->get() == data) {
                // Without a window gridOf and regOf answer null, and once out of openRegs the
                // record fails isOpen, so late callbacks stop there. The record is moved to the
                // retired list before the erase, which would otherwise destroy it here.
                data->window = nullptr;
                retiredRegs().push_back(std::move(*it));
                regs.erase(it);
                break;
            }
        return 0;
    }
    case kFWNotice:
        notice(*data, d1, reinterpret_cast<const FormNotify*>(d2));
        return 0;
    case kFMObjMsg28:
        if (id == kRegObjGrid) {
            // Either address may be missing, and just the sizes asked for are filled in.
            if (auto* min = reinterpret_cast<QSizeF*>(d1))
                *min = RegGridMinSize(RegMainScreenWidth());
            if (auto* max = reinterpret_cast<QSizeF*>(d2))
                *max = QSizeF(0, 0);
        }
        return 0;
    case kFMMenuCommand:
        return doRegCommand(*data, int32_t(d1), d2 != 0);
    case kFWSaveDesktop:
        if (form->window)
            RegSaveWindowRestoreInfo(form->window, *data);
        return 0;
    case kFMWillRun:
        RepositionEndingBal(data);
        // Reads the values regCreatePrivate left for this one message, so the window opens at its
        // target or with the memorized transaction. The record buttons are set after it, so that
        // they start disabled whatever the move did to them.
        gotoTarg(*data, sOpenRegTarg, sOpenRegTEditMemorized);
        setRecordButtons(*data, false);
        setServiceButtons(*data);
        return 0;
    case kFMWhichAccount:
        return data->account;
    case kFMSkipValidation:
        // Restore throws the changes away, so a line with invalid entries must not keep the user
        // from using it.
        return id == kRegObjRestore ? 1 : 0;
    case kFMHelpID:
        return data->helpID;
    case kFMIsManeuveringKey:
        return d1 == 3 ? 1 : 0;
    case kFWJoinsDesktop:
        return 1;
    case kFWActivate:
        // An already visible colour panel follows the window that becomes active and shows its
        // account's colour; a hidden panel is not brought up.
        if (d1 && form->window && RegServices().colourPanelVisible && RegServices().colourPanelVisible() &&
            RegServices().showColourPanel)
            RegServices().showColourPanel(form->window, accountColour(data->account));
        return 0;
    case kFWColorChosen:
        if (const auto* colour = reinterpret_cast<const QColor*>(d1); colour && data->connection)
            AccntChangeColor(*data->connection, data->account, RGBColorOf(*colour));
        return 0;
    case kFWColorChanging:
        if (const auto* colour = reinterpret_cast<const QColor*>(d1);
            colour && colour->rgb() != accountColour(data->account).rgb())
            NotifyAll(true, NOTIFY_ACOLORCHANGE, NoticeValue(), int32_t(data->account),
                      qint64(colour->rgba()));
        return 0;
    case kFWBatchCommand:
        return reinterpret_cast<FormWord>(RegNewBatchCommand(*data));
    // Sent when amounts in the line change. The source amounts are brought up to date first,
    // because the buttons depend on whether the transaction's amount is empty afterwards.
    case 56: {
        if (reg && ops.updateSrcAmountFields)
            ops.updateSrcAmountFields(reg);
        const bool empty = !reg || !ops.curTxAmountEmpty || ops.curTxAmountEmpty(reg);
        setRecordButtons(*data, !empty);
        return 1;
    }
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        // The editing hook gives the first answer. The commands listed below are the window's own
        // and replace that answer, but not while a modal window is up.
        bool on = reg && item && ops.validateMenuItem && ops.validateMenuItem(reg, *item);
        const bool modal = tEditCommandHooks().modalWindowIsUp && tEditCommandHooks().modalWindowIsUp();
        if (item && !modal) {
            const RegWindowServices& services = RegServices();
            // The colour panel, the quick report and the go-to window only once their areas are there.
            if (item->tag == 327 && FormWinValidObjID(form, kRegObjSplits))
                on = true;
            else if (item->tag == 120)
                on = bool(services.showColourPanel);
            else if (item->tag == 209)
                on = bool(services.rptGlance);
            else if (item->tag == 196)
                on = bool(services.missingChecks);
            else if (item->tag == 345)
                on = bool(services.gotoTrans) && data->formID != kRegFormCustomer;
        }
        return on ? 1 : 0;
    }
    default:
        return 0;
    }
}

// ---- What the saved desktop checks

RegEntryState RegAccountState(int16_t account) {
    const Accnt* a = accountOf(account);
    // A missing account and a deleted one give the same default state. A live one also reports its
    // delCount, so that a saved entry can be compared with what now stands under the number.
    return a && !a->GetDeleted() ? RegEntryState{true, a->delCount} : RegEntryState{};
}

RegEntryState RegCustomerState(int16_t customer) {
    const Name* n = nameOf(customer);
    return n && !n->GetDeleted() ? RegEntryState{true, n->delCount} : RegEntryState{};
}

// ---- Start-up

const std::array<int32_t, 32>& RegFieldDictIDs() {
    return sFieldDictIDs;
}

const std::array<uint32_t, 12>& RegFrameDictIDs() {
    return sFrameDictIDs;
}

int RegInitMod() {
    // The built-in sets get consecutive numbers, so the first of each kind is enough: with a first
    // dictionary number of 500, index 11 becomes 511. The order in which they are registered must
    // therefore match RegFieldDictIndex and RegFrameIndex.
    int32_t firstDict = 0;
    const uint32_t firstFrame = RegRegisterBuiltIns(&firstDict);
    for (size_t i = 0; i < sFieldDictIDs.size(); ++i)
        sFieldDictIDs[i] = firstDict + int32_t(i);
    for (size_t i = 0; i < sFrameDictIDs.size(); ++i)
        sFrameDictIDs[i] = firstFrame + uint32_t(i);
    RegInstallBatchHandler();
    // Gives the account list a way to open registers without knowing their forms. It goes through
    // RegAccnt and so through the access check, and reports whether a window came of it.
    AccntServices().openRegister = [](int16_t account) { return RegAccnt(account) != nullptr; };
    return 1;
}
