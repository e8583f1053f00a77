// A list window's outline over 4,000 and 32,000 classes in three levels: the first arrangement, then one
// add notice and one rename notice handled through the item model, with expansion and selection kept.
// Reports each time and the arrangement's time per n log n, so that the growth can be read off.
//
// TF_BENCH_COUNT replaces the two sizes with one for a quick run.

#include "centers/listwindows/ListOutlineModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

using namespace centers;
using objects::EdListItem;
using objects::EdListItemPtr;
using objects::EdListItemRecord;
using objects::ProxyClass;

// Passes the window logic's rearrange brackets on to the item model. The pointer starts null
// because the window needs its view first and the model needs the window, so a bracket that comes
// before `run` links them does nothing.
class ModelView : public ListWindowView {
public:
    void beginRearrange() override {
        if (model)
            model->beginRearrange();
    }
    void endRearrange() override {
        if (model)
            model->endRearrange();
    }
    void showError(const QString&) override {}
    ListOutlineModel* model = nullptr;
};

// Answers the logic's questions with constants: no search predicate, every move accepted, and
// "name" as the one sortable key.
class BenchWindow : public ListWindowLogic {
public:
    using ListWindowLogic::ListWindowLogic;
    ProxyClass displayedObjectClass() const override { return ProxyClass::TFClass; }
    int16_t displayedObjectListId() const override { return 0; }
    QString displayedObjectMenuName() const override { return QStringLiteral("Class"); }
    QString displayedObjectMenuNamePlural() const override { return QStringLiteral("Classes"); }
    int16_t displayedObjectPopUpResID() const override { return 15100; }
    int16_t displayedObjectPopUpView() const override { return 0; }
    QString layoutName() const override { return QStringLiteral("BenchClassList"); }
    QString windowTitle() const override { return QStringLiteral("Class List"); }
    std::optional<store::Predicate> searchFilterPredicate() const override { return std::nullopt; }
    bool validateObjectMove(int16_t, int16_t, int16_t, EdListConnection*) override { return true; }
    QStringList sortableKeys() const override { return {QStringLiteral("name")}; }
};

// The three times are in milliseconds; `kept` tells whether expansion and selection outlived both
// notices.
struct Result {
    double arrange = 0, add = 0, rename = 0;
    bool kept = false;
};

// A tenth of the entries at the top, three tenths below them and the rest at the third level.
Result run(int n) {
    // The context's lambdas read this map by reference, so an entry put in later is visible to the
    // window without rebuilding the context.
    std::map<qint16, EdListItemPtr> entries;
    auto make = [&](qint16 id, qint16 parent) {
        // The multiplier scatters names against ids: with n = 4000, id 1 becomes "Class 3919" and
        // id 2 "Class 3838", so the sort has real work. The product is computed as int and does
        // not overflow at these sizes.
        entries[id] = std::make_shared<EdListItem>(
            ProxyClass::TFClass, id, store::ObjectId{},
            EdListItemRecord{parent,
                             {{QStringLiteral("name"), QStringLiteral("Class %1").arg((id * 7919) % n)}}});
    };
    // At least 1 each, since both serve as divisors below. For n = 4000 ids 1-400 are top,
    // 401-1600 middle and 1601-4000 third level.
    const int top = std::max(1, n / 10), middle = std::max(1, n * 3 / 10);
    for (int i = 1; i <= n; ++i) {
        qint16 parent = 0;
        // With n = 4000, id 1601 goes under 401 + 1601 % 1200 = 802, a middle entry, and id 401
        // under 1 + 401 % 400 = 2, a top one.
        if (i > top + middle)
            parent = qint16(top + 1 + (i % middle));
        else if (i > top)
            parent = qint16(1 + (i % top));
        make(qint16(i), parent);
    }
    ListWindowContext context;
    context.companyUUID = QStringLiteral("bench");
    context.entries = [&] {
        std::vector<EdListItemPtr> out;
        out.reserve(entries.size());
        for (const auto& [id, e] : entries)
            out.push_back(e);
        return out;
    };
    // Tests first, because `operator[]` would insert a null entry for an unknown id.
    context.lookup = [&](qint16 id) { return entries.count(id) ? entries[id] : nullptr; };
    // Top entries carry parent 0, an id no entry has, so they get null here.
    context.parentOf = [&](const EdListItem& e) -> EdListItemPtr {
        const auto it = entries.find(e.parentItemID());
        return it == entries.end() ? nullptr : it->second;
    };
    ModelView view;
    BenchWindow window(std::move(context), view);
    ListOutlineModel model(window, {{QStringLiteral("Name"), QString()}});
    view.model = &model;

    Result r;
    QElapsedTimer t;
    t.start();
    window.awake();
    window.setManualSortModeSelected(false, {QStringLiteral("name"), true, QString()});
    r.arrange = double(t.nsecsElapsed()) / 1e6;

    // Expand a top entry and select one of its children.
    ObjectFilterProxy* first = window.visibleRows().front();
    window.setExpanded(first, true);
    // Falls back to the top entry itself when it has no children, as in a very small run.
    const EdListItemPtr selected = first->childNodes().empty()
                                       ? first->representedObject()
                                       : first->childNodes().front()->representedObject();
    window.setSelectedItems({selected});
    window.updateSelection();
    // Holds the entry rather than its node, so that the final check can look the node up afresh
    // after the notices.
    const EdListItemPtr expanded = first->representedObject();

    // Made before the clock restarts, and placed under the expanded entry so that the add touches
    // visible rows.
    make(qint16(n + 1), expanded->itemID());
    t.restart();
    window.handleAddObject(entries[qint16(n + 1)], false);
    r.add = double(t.nsecsElapsed()) / 1e6;

    const EdListItemPtr renamed = entries[qint16(n / 2)];
    // The record is replaced whole, so the parent id is handed over again to leave the entry where
    // it is in the tree.
    renamed->setFEdListItemPtr(
        EdListItemRecord{renamed->parentItemID(), {{QStringLiteral("name"), QStringLiteral("Renamed")}}});
    t.restart();
    window.handleMutateObject(renamed);
    r.rename = double(t.nsecsElapsed()) / 1e6;

    r.kept = window.isExpanded(window.nodeFor(expanded.get())) && window.selectedItems().size() == 1 &&
             window.selectedItems().front() == selected && model.rowCount() > 0;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes{4000, 32000};
    // Ids are qint16 and the add uses n + 1, so the bound keeps them below 32767; an unset,
    // non-numeric or out-of-range value leaves both default sizes.
    if (const int n = qEnvironmentVariableIntValue("TF_BENCH_COUNT"); n > 0 && n < 32700)
        sizes = {n};
    for (int n : sizes) {
        const Result r = run(n);
        // Milliseconds times 1e6 gives nanoseconds: 10 ms at n = 4000 is 1e7 / (4000 * 11.97),
        // about 209. Similar figures at both sizes mean growth near n log n.
        std::printf("%6d entries: arrange %8.2f ms (%.1f ns per n log n), add notice %8.2f ms, rename notice "
                    "%8.2f ms, expansion and selection kept: %s\n",
                    n, r.arrange, r.arrange * 1e6 / (n * std::log2(double(n))), r.add, r.rename,
                    r.kept ? "yes" : "NO");
    }
    return 0;
}
