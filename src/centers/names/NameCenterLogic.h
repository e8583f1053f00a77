#pragma once

// What the customer and the vendor centers' lists share over the list-window base: the names list's view
// filters and their default, Note Pad, the open balance report, the list-shape toggle, the sync marks
// written through the hooks, and dropped address cards made into names of the center's kind.

#include "centers/listwindows/ListWindowLogic.h"
#include "centers/names/CustomerCenterCards.h"
#include "centers/sources/CenterFilters.h"

#include <functional>

namespace centers {

// The commands both centers have; the negative tags are no main-menu command's.
namespace NameCenterCmd {
inline constexpr int NotePad = 119;
inline constexpr int OpenBalanceReport = 916;
inline constexpr int ToggleSync = -11;
inline constexpr int ToggleListOnly = -12;
} // namespace NameCenterCmd

struct NameCenterHooks : CenterCardHooks {
    std::function<void(qint16 name)> notePad;
    // The window's two shapes.
    std::function<bool()> listOnly;
    std::function<void()> toggleListOnly;
};
// The program's hooks for the names of a view (1 customers, 2 vendors); no card readers, one shape.
NameCenterHooks DefaultNameCenterHooks(int16_t view);

class NameCenterLogic : public ListWindowLogic {
public:
    // The sync item: the title it shows (none: it keeps its own), whether it is shown and enabled.
    struct SyncItem {
        bool visible = false;
        bool enabled = false;
        std::optional<QString> title;
    };

    // The names list's entries of the kind, found by the typed text in their names.
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    QString windowTitle() const override;
    std::optional<store::Predicate> searchFilterPredicate() const override;
    QStringList viewFilterTitles() const override;
    unsigned defaultViewSelection() const override;

    ListItemValidation validateCommand(int tag) const override;
    bool handleMenuCommand(int tag) override;

    void displayNotePad();
    // "Show <kind> List and Details" in the list shape, else "Show Full <kind> List Only".
    QString listToggleTitle() const;
    virtual SyncItem syncItem() const = 0;
    virtual void toggleSync() = 0;

    // ---- Dropped address cards: each becomes a name of the kind (the last one made is selected).
    QStringList externalDropTypes() const override;
    bool canDropExternal(const QMimeData& data) const override;
    // False when the drop was refused or a card was not stored (the names are shown).
    bool dropExternal(const QMimeData& data) override;

protected:
    // What differs between the kinds of names: the texts, the record a card gives.
    struct NameKind {
        const char* menuName;
        const char* menuNamePlural;
        const char* windowTitle;
        const char* listAndDetailsTitle;
        const char* listOnlyTitle;
        RecordFromCard recordFromCard;
    };
    NameCenterLogic(ListWindowContext context, ListWindowView& view, NameKind kind,
                    std::vector<Filter> viewFilters);

    virtual const NameCenterHooks& nameHooks() const = 0;
    // The key the typed text is looked for in.
    virtual QString searchNameKey() const { return hierarchicalNameKey(); }
    // How a name made of a card is stored.
    virtual const CustomerWriter& nameWriter() const = 0;

    bool oneSelected() const { return selectedItems().size() == 1 && selectionValidForCurrentUser(); }
    // Marks (or unmarks) the names for sync; an error is shown.
    void markNames(const std::vector<qint16>& names, bool sync);

private:
    NameKind m_kind;
    std::vector<Filter> m_viewFilters;
};

} // namespace centers
