#pragma once

// The form object that holds a sub-form: to its parent form one object with a rectangle, which hands the
// focus, keys, clicks, accelerators, commands, drawing and validation to the sub-form's own form manager
// and turns the sub-form's reports into messages of its own procedure.

#include "forms/FormObj.h"
#include "forms/SubForm.h"

#include <memory>

class FOSubForm : public FormObj {
public:
    static std::shared_ptr<FOSubForm> make(const FormObjInit& init, FormDataRef subData, FormMgrProc subProc);
    explicit FOSubForm(const FormObjInit& init);

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;
    // Moves the sub-form's objects by the change of origin.
    void setRect(const QRectF& rect) override;
    void close() override;
    void windowKeynessChanged() override;
    bool validateUserInterfaceItem(const FormMenuItem& item) override;
    // Only while some object of the sub-form takes accelerators.
    bool isAcceleratable() const override;

    SubForm* subForm() const { return subForm_.get(); }

private:
    FormWord fromSubForm(int16_t message, FormWord a, FormWord b);

    std::unique_ptr<SubForm> subForm_;
};

// Makes sub-form objects (kind 13) through the form-object factory; the creation data are the client
// data (a FormDataRef) and the client procedure (a FormMgrProc).
void RegisterSubFormObject();
