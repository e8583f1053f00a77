/*
 * Assembles a small working form on plain Qt widgets so tests can drive a form manager through
 * real key, mouse and paint events. BuildSamplerForm creates the window, places each widget, wraps
 * it in a form object and registers that object with the manager. Edits travel from the line edit
 * through the object's data binder towards the caller's Record. Keys reach an object's objProc,
 * which acts on them or passes them back through fieldKey. The list widget and its FOTxl point at
 * each other, so the widget must exist before the FOTxl, and the FOTxl needs its lines before a
 * row can be selected.
 */
#pragma once

// The tests' sampler form in a real window, made in code: a label, two bound edit fields, a transaction
// list drawn by the transaction-list object over a fixed list of three lines, OK and Cancel. The objects
// stand in for the real controls with plain Qt widgets. BuildSamplerForm is installed as the form-window
// builder; the form resource builder takes its place once the sampler resource exists.

#include "FormTestSupport.h"

#include "controls/FOTxl.h"
#include "forms/FormWin.h"
#include "kit/TFWindowController.h"
#include "printing/engine/DrawContext.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace sampler {

inline constexpr int16_t kFormID = 32000;
inline constexpr int16_t kLabelID = 32010;
inline constexpr int16_t kCustomerID = 32011;
inline constexpr int16_t kMemoID = 32012;
inline constexpr int16_t kListID = 32013;

// BuildSamplerForm gives the binders this record's address together with member pointers, so the
// caller must keep the record in place while the form is alive.
struct Record {
    QString customer;
    QString memo;
    std::vector<int32_t> ticked; // record numbers of the ticked lines, filled when the form saves
};

class Lines : public FOTxlTxList {
public:
    Lines() {
        // Every line gets one entry in lines_ and one in flags_, so the same index serves both
        // vectors.
        const auto add = [this](int32_t rec, const char* num, const char* name, const char* memo, int cents) {
            FOTxlLine line;
            line.recNum = rec;
            // The size is read before the push, so the first argument runs 20, 21, 22 over the
            // three lines.
            line.date = DateType(20 + int(lines_.size()), 12, 126);
            line.docNum = QString::fromLatin1(num);
            line.nameFullName = QString::fromLatin1(name);
            line.memo = QString::fromLatin1(memo);
            // Whole units and cents are passed apart: 48050 becomes 480 and 50, and 9999 becomes
            // 99 and 99.
            line.amount = DollarType(uint32_t(cents / 100), uint8_t(cents % 100), true);
            lines_.push_back(line);
            flags_.push_back(0);
        };
        add(501, "1041", "Riverside Bakery", "Invoice 1041", 125000);
        add(502, "1042", "Harbor Supply", "Invoice 1042", 48050);
        add(503, "1043", "Pine Street Cafe", "Invoice 1043", 9999);
    }
    int32_t count() const override { return int32_t(lines_.size()); }
    // The index must lie in 0 to count() - 1 here and in the two flag methods; readLine alone
    // checks it and answers false outside that range.
    int32_t recNum(int32_t index) const override { return lines_[size_t(index)].recNum; }
    uint16_t itemFlags(int32_t index) const override { return flags_[size_t(index)]; }
    void setItemFlags(int32_t index, uint16_t flags) override { flags_[size_t(index)] = flags; }
    bool readLine(int32_t index, FOTxlLine* line) const override {
        if (index < 0 || index >= count())
            return false;
        *line = lines_[size_t(index)];
        return true;
    }

private:
    std::vector<FOTxlLine> lines_;
    std::vector<uint16_t> flags_;
};

// The list field: a header and rows drawn by the transaction-list object, one selected row.
class ListView : public QWidget, public FOTxlListField {
public:
    static constexpr int kHeader = 20;
    static constexpr int kRow = 18;

    explicit ListView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

    // The body leaves out the header strip: at the built height of 98 it starts at 20 and is 78
    // high.
    QRectF bodyRect() const override { return QRectF(0, kHeader, width(), height() - kHeader); }
    int32_t selection() const override { return sel; }
    // The list does not scroll, which lets painting and mouse handling treat the row number on
    // screen as the line index.
    int32_t topVisibleItem() const override { return 0; }
    // The change notices ignore their arguments and ask for a full repaint, since paintEvent reads
    // the count and the lines afresh.
    void itemAdded(int32_t, int32_t, bool) override { update(); }
    void itemDeleted(int32_t, int32_t) override { update(); }
    void itemChanged(int32_t, int32_t, bool) override { update(); }
    void refresh() override { update(); }
    QColor eraseColor() const override { return Qt::white; }
    TFWindowRef fieldWindow() const override { return window(); }

    void select(int32_t index) {
        // A missing FOTxl or line list counts as no lines, and the selection then stays as it was.
        const int32_t count = txl && txl->txList ? txl->txList->count() : 0;
        if (count == 0)
            return;
        // Out-of-range requests land on the nearest line, so callers may pass sel + 1 or sel - 1
        // unchecked. With three lines, 3 becomes 2 and -1 becomes 0.
        sel = std::clamp(index, 0, count - 1);
        // The new selection is stored before the message goes out, because the handler can ask for
        // it through selection().
        FOTxlMsgHandler(txl, nullptr, 12, 0, 0);
        update();
    }

    // Borrowed pointer, owned by Built::txl. It is set after construction because FOTxlCreate
    // needs this field first.
    FOTxl* txl = nullptr;
    // -1 means that no line is selected, the state until the first successful select().
    int32_t sel = -1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawFocusScope focus(painter, this);
        // The header travels by the same draw message as the rows and is told apart by element -1.
        FOTxlDrawItem header;
        header.window = window();
        header.lineRect = QRectF(0, 0, width(), kHeader);
        header.section = 0;
        header.element = -1;
        FOTxlMsgHandler(txl, nullptr, 17, reinterpret_cast<FormWord>(&header), 0);
        const int32_t count = txl && txl->txList ? txl->txList->count() : 0;
        // Rows are sent until the widget is full, beyond the last line too. At height 98 they
        // start at 20, 38, 56, 74 and 92; the first three carry lines and the other two have draw
        // set to false.
        for (int y = kHeader, i = 0; y < height(); y += kRow, ++i) {
            FOTxlDrawItem item;
            item.window = window();
            item.lineRect = QRectF(0, y, width(), kRow);
            item.element = i;
            item.draw = i < count;
            item.current = i == sel;
            item.needsErasing = !item.current;
            // The highlight goes down before the draw message so that the row's text lands on top
            // of it, and needsErasing is false for this row so the fill is not asked to be wiped.
            if (item.current)
                painter.fillRect(item.lineRect, hasFocus() ? QColor(181, 213, 255) : QColor(220, 220, 220));
            FOTxlMsgHandler(txl, nullptr, 17, reinterpret_cast<FormWord>(&item), 0);
        }
        painter.setPen(Qt::gray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        // The cast drops the fraction: y 40 gives 20 / 18, which is row 1. A click in the header
        // at y 5 gives -0.83, which becomes row 0, and one below the last line is clamped by
        // select().
        select(int32_t((event->position().y() - kHeader) / kRow));
    }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
    // Keys go to the form, which hands them to the list's object.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

// The objects.
class WidgetObj : public TestObj {
public:
    WidgetObj(const FormObjInit& init, TestAnswers answers, QWidget* view)
        : TestObj(init, answers), view_(view) {}
    // The view knows its object once the object is shared.
    void attachView() { setViewer(view_); }
    // A field hands Tab keys back to the form, which moves the focus; other keys it offers to the form.
    FormWord fieldKey(uint16_t key) {
        // Tab and back tab count as handled whatever the procedure answers, hence the fixed 1.
        if (key == FormKey::kTab || key == FormKey::kBackTab) {
            tellProc(15, 0, key);
            return 1;
        }
        // The procedure receives a pointer to a pointer to the record. Both live on this stack
        // frame, so they are valid only during the call.
        const FormKeyRecord record{key, 0};
        const FormKeyRecord* handle = &record;
        return tellProc(2, objID(), reinterpret_cast<FormWord>(&handle));
    }

private:
    QWidget* view_;
};

// Registration comes first and the view is attached second, as attachView relies on the object
// already being shared. T has to offer attachView, as WidgetObj and its subclasses do.
template <class T>
void add(FormMgr* fm, std::shared_ptr<T> object) {
    AddFormObject(fm, object);
    object->attachView();
}

class EditObj : public WidgetObj {
public:
    EditObj(const FormObjInit& init, QLineEdit* edit) : WidgetObj(init, {}, edit) {
        // textChanged also fires when code sets the text, not only on typing, so a setText from a
        // test reaches the binder as well. An object without a binder ignores the change.
        QObject::connect(edit, &QLineEdit::textChanged, [this](const QString& text) {
            if (dataBinder())
                dataBinder()->setValue(text);
        });
    }
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        return message == kObjKey ? fieldKey(uint16_t(d1)) : TestObj::objProc(message, d1, d2, d3);
    }
};

class ListObjStub : public WidgetObj {
public:
    // The base class keeps its view private and as a plain QWidget, so this class holds its own
    // typed pointer to reach select() and sel.
    ListObjStub(const FormObjInit& init, ListView* view) : WidgetObj(init, {}, view), view_(view) {}
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        if (message != kObjKey)
            return TestObj::objProc(message, d1, d2, d3);
        // The record is handed over by address and the switch below reads record.key rather than
        // d1, so a key changed by the handler is the one acted on.
        FormKeyRecord record{uint16_t(d1), 0};
        FOTxlMsgHandler(view_->txl, nullptr, 25, reinterpret_cast<FormWord>(&record), 0);
        switch (record.key) {
        case FormKey::kDownArrow:
            // At the last line the selection stays put, and the arrow still counts as handled.
            view_->select(view_->sel + 1);
            return 1;
        case FormKey::kUpArrow:
            view_->select(view_->sel - 1);
            return 1;
        default:
            return fieldKey(record.key);
        }
    }

private:
    ListView* view_;
};

// Everything the built form holds besides its objects.
struct Built {
    // The list widget draws through a raw pointer to this object, so Built has to outlive the
    // widget's painting. The widgets below belong to their Qt parent, not to this struct.
    std::unique_ptr<FOTxl> txl;
    ListView* list = nullptr;
    QLineEdit* customer = nullptr;
    QLineEdit* memo = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// The object's rectangle is copied from the widget's geometry, so place() must have run before
// this.
inline FormObjInit initFor(FormMgr* fm, int16_t id, QWidget* view) {
    FormObjInit init;
    init.id = id;
    init.window = FormMgrGetWindow(fm);
    init.rect = QRectF(view->geometry());
    init.refCon = fm;
    init.proc = MyFormObjProc;
    return init;
}

template <class T>
T* place(QWidget* base, const QRect& rect, T* view) {
    // Changing the parent hides a widget in Qt, which is why show() comes last. The base widget
    // owns the view from here on.
    view->setParent(base);
    view->setGeometry(rect);
    view->show();
    return view;
}

// A push-button object over the widget: a click on the widget clicks the object.
inline void AddPushButton(FormMgr* fm, int16_t id, QPushButton* button) {
    TestAnswers answers;
    answers.pushButton = true;
    auto object = std::make_shared<WidgetObj>(initFor(fm, id, button), answers, button);
    add(fm, object);
    // The connection holds a weak pointer, so the button does not keep its object alive and a
    // click after the object is gone does nothing.
    QObject::connect(button, &QPushButton::clicked, [weak = std::weak_ptr<FormObj>(object)] {
        if (auto pressed = weak.lock())
            pressed->click(nullptr);
    });
}

// A client procedure for window tests: the first object takes the focus when the form runs, there is
// always something to save, `save` stores it (true when stored), and `form` is forgotten at close.
inline FormWinProc SavingClientProc(std::function<bool()> save, FormWinType*& form) {
    // The caller's pointer variable is captured by reference and written at close, so it must live
    // as long as the procedure does.
    return [save = std::move(save), &form](FormWinType* f, int16_t message, FormObj*, int16_t, FormWord,
                                           FormWord, FormWord) -> FormWord {
        switch (message) {
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(f), 0, kFocusTypeMove);
            return 0;
        case kFMIsDirty:
        case kFMAskSave:
            return 1;
        case kFMSave:
            // The answer is inverted: a successful save returns 0, and a failed one returns 1.
            return save() ? 0 : 1;
        case kFMClose:
            form = nullptr;
            return 0;
        default:
            return 0;
        }
    };
}

// The builder: the window (through the form window) and the objects at their rectangles.
inline bool BuildSamplerForm(FormWinType& form, Built& built, Record& record,
                             const QString& controllerClass = {}) {
    FormMgr* fm = form.formMgr.get();
    TFWindowRef window = CreateFormWindow(fm, form.windowID, true, false, FormMgrIsModal(fm),
                                          QStringLiteral("Sampler"), {}, controllerClass);
    auto* controller = TFWindowController::controllerOf(window);
    // Without a controller or base widget the build stops here, before anything is stored in
    // built.
    if (!controller || !controller->formsBase())
        return false;
    QWidget* base = controller->formsBase();
    controller->widget()->resize(440, 260);

    auto* label = place(base, QRect(12, 12, 70, 22), new QLabel(QStringLiteral("Customer")));
    built.customer = place(base, QRect(90, 12, 200, 22), new QLineEdit);
    built.memo = place(base, QRect(90, 40, 200, 22), new QLineEdit);
    built.list =
        place(base, QRect(12, 72, 416, 2 * ListView::kHeader + 3 * ListView::kRow + 4), new ListView(base));
    built.ok = place(base, QRect(268, 220, 76, 26), new QPushButton(QStringLiteral("OK")));
    built.cancel = place(base, QRect(352, 220, 76, 26), new QPushButton(QStringLiteral("Cancel")));

    auto labelObj = std::make_shared<WidgetObj>(initFor(fm, kLabelID, label), TestAnswers{false}, label);
    add(fm, labelObj);
    const auto addEdit = [&](int16_t id, QLineEdit* edit, std::shared_ptr<FODataBinder> binder) {
        FormObjInit init = initFor(fm, id, edit);
        init.dataBinder = std::move(binder);
        // The binder gets its data before the object is registered, so the manager is handed a
        // field that is already bound.
        init.dataBinder->setData(FormDataRef::of(&record));
        add(fm, std::make_shared<EditObj>(init, edit));
    };
    addEdit(kCustomerID, built.customer,
            FODataBinder::dataBinderWithData(&Record::customer, QStringLiteral("customer"), 41));
    addEdit(kMemoID, built.memo, FODataBinder::dataBinderWithData(&Record::memo, QStringLiteral("memo"), 41));

    built.txl =
        FOTxlCreate(built.list, 0x10000000 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x80000, nullptr, {});
    // The lines go in before the FOTxl is linked to the widget and sized. select(0) further down
    // would find a count of 0 without them and leave nothing selected.
    built.txl->txList = std::make_unique<Lines>();
    built.list->txl = built.txl.get();
    SizeFOTxl(built.txl.get(), built.list);
    add(fm, std::make_shared<ListObjStub>(initFor(fm, kListID, built.list), built.list));
    built.list->select(0);

    AddPushButton(fm, kOKButtonID, built.ok);
    AddPushButton(fm, kCancelButtonID, built.cancel);
    built.ok->setDefault(true);
    // Qt's default button and the manager's own button ids are separate state, so both are set to
    // the OK button.
    fm->defaultBtnID = kOKButtonID;
    fm->state->curBtnID = kOKButtonID;
    fm->cancelBtnID = kCancelButtonID;
    // Objects are shown in one pass after the last of them is registered, so this loop must stay
    // behind all the add calls.
    for (const FormObjInfo& info : fm->state->objInfos())
        info.formObj()->show();
    return true;
}

} // namespace sampler
