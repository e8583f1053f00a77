#pragma once

// The find window's controller: a form window of the company area that shows form 3500 below a bar with
// the button that flips to the search window. Edit > Search… opens this window instead of the search
// window while the user last flipped to it.

#include "forms/ui/TFFormWindowController.h"
#include "search/FindForm.h"

#include <memory>

class QToolButton;

namespace search {

class FindWindowController : public TFFormWindowController {
    Q_OBJECT
public:
    explicit FindWindowController(const QString& nibName = QString());

    // The company's find window, made on first use, brought to the front; none without a company.
    static FindWindowController* showFindWindow();
    // The open one; none when closed.
    static FindWindowController* openWindow();
    // The window class, "showFindWindow", the flips between the two windows, the find module. Once.
    static void install();

    std::shared_ptr<FindData> findStruct() const { return FindDataOf(formWin()); }
    QToolButton* gotoSearchButton() const { return m_gotoSearch; }
    // Flips to the search window; once for a double click.
    void flip();

private:
    QToolButton* m_gotoSearch = nullptr;
    bool m_flipped = false;
};

} // namespace search
