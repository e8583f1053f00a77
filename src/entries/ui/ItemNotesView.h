#pragma once

// The text view of an entry's notes, and their printing as "Customer Notes" pages: the title and the
// date at the top of every page and its number at the bottom.

#include "objects/EdListItem.h"

#include <QPlainTextEdit>

class QPrinter;

namespace entries {

class ItemNotesView : public QPlainTextEdit {
public:
    explicit ItemNotesView(QWidget* parent = nullptr);

    void setItem(objects::EdListItemPtr item) { m_item = std::move(item); }
    // The title of the print job: "Customer Notes for" and the entry's name.
    QString printJobTitle() const;

    // Prints the notes on the printer as it is set up (portrait, 54-point margins); false when the
    // printer could not start.
    bool printTo(QPrinter& printer) const;
    // Asks for a printer in a window-modal dialog and prints there.
    void print();

private:
    objects::EdListItemPtr m_item;
};

} // namespace entries
