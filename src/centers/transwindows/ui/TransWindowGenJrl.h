#pragma once

// The general journal window: the journal form of the entry's lines, with the entry's date and number in
// fields of the window itself. The date field and the entry follow each other both ways: typing a date
// writes the entry's date, showing another entry writes the field without writing back. In a shared
// company a new entry still numbered as it began takes the next number when another user's save comes in.

#include "centers/transwindows/ui/TransWindowController.h"
#include "sales/other/GenJrnlForm.h"

class QLineEdit;
class TFDateField;

namespace centers {

class GenJrlWindowController : public TransWindowController, public GenJrnlHost {
    Q_OBJECT
public:
    GenJrlWindowController(const TransKindInfo& kind, uint32_t recNum);
    ~GenJrlWindowController() override;

    TFDateField* dateField() const { return dateField_; }
    QLineEdit* entryNumberField() const { return entryNo_; }
    bool observingDate() const { return observingDate_; }

    bool isDuplicatingEntry() const override { return duplicating_; }
    void setIsDuplicatingEntry(bool on) { duplicating_ = on; }

    // The entry's number (its source line's document); empty without a form or an entry.
    QString selectedObjectEntryNo() const;
    void setSelectedObjectEntryNo(const QString& number);

    // Shows the entry's date in the date field without writing it back.
    void updateGenJrlDateField();
    // The next entry number again for a new entry in a shared company (after another user's save).
    void renumberAfterMerge();

    void formsWillProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                 FormWord d2, FormWord d3) override;
    void formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool initFormsSystem(TEditType& edit, uint32_t recNum) override;

private:
    void buildHeader();
    void dateEdited();
    void commitDateField();
    TransType* shownTrans() const;

    TFDateField* dateField_ = nullptr;
    QLineEdit* entryNo_ = nullptr;
    bool observingDate_ = false;
    bool duplicating_ = false;
    NotificationCenter::Token mergeObserver_{};
    NotificationCenter::Token prefsObserver_{};
};

} // namespace centers
