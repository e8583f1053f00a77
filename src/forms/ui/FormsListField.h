#pragma once

// The control of a form's list field: a text field that picks one entry of a list as the user types. The
// area that owns the list picker registers the maker at start-up (the form engine stands below it);
// without one a list field is a plain text field.

#include <QWidget>

#include <cstdint>
#include <functional>

class EdListType;

class FormsListField {
public:
    virtual ~FormsListField() = default;
    // Offers the entries of the list's view (nullptr: none).
    virtual void setEdList(EdListType* list, int16_t view) = 0;
    // Closes the open list; false when none was open.
    virtual bool closeList() = 0;
    virtual bool isListOpen() const = 0;
};

// Makes the control (a QLineEdit that is a FormsListField) under the parent.
using FormsListFieldMaker = std::function<QWidget*(QWidget* parent)>;
// Registers the maker; answers the previous one.
FormsListFieldMaker SetFormsListFieldMaker(FormsListFieldMaker maker);
const FormsListFieldMaker& GetFormsListFieldMaker();
// The list field a widget is; nullptr for any other widget.
FormsListField* FormsListFieldOf(QObject* widget);
