// The check window's list on a company file of 10,000 and 100,000 checks: the fetch of the kind's saved
// source lines, the item model, and the first screenful of cards painted offscreen; then a switch of the
// selection between two rows. Against a plain SQL query of the same lines in the same order, so that the
// ratio (aim: within 3x) and the growth can be read off; a switch should not grow with the list.
//
// TF_BENCH_COUNT replaces the two sizes with one for a quick run.

#include "support/BenchCompany.h"

#include "centers/transwindows/TransListSource.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransListRows.h"
#include "store/StoreValues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace centers;

// A view that only keeps the selection, as the list's own.
class ListOnlyView : public TransWindowView {
public:
    QListView* list = nullptr;
    TransListModel* model = nullptr;
    void rowsReset() override { model->reset(); }
    void selectRow(int row) override {
        list->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    int selectedRow() const override { return list->currentIndex().row(); }
    void scrollToRow(int row) override { list->scrollTo(model->index(row, 0)); }
    void setPrevEnabled(bool) override {}
    bool listVisible() const override { return true; }
    void focusList() override {}
    void focusInitial() override {}
    bool handlingKeyDown() const override { return false; }
    void beep() override {}
    void showNotice(const QString&) override {}
    void presentRecordDeleted() override {}
    void captureSnapshot() override {}
    void slideFromSnapshot(Slide) override {}
    bool formPaneVisible() const override { return false; }
    void showWindow() override {}
};

double sqlQuery(const QString& path, int* rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Z_PK FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW IN (3, 14, 20, 21) "
                       "ORDER BY ZDATE DESC, ZCREATIONDATE DESC",
                       -1, &s, nullptr);
    *rows = 0;
    while (s && sqlite3_step(s) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(s);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

void run(int n) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-transwin"));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return;
    store::Context& c = company.context();
    const QDateTime start = store::dates::epoch().addYears(20);
    for (int i = 0; i < n; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        t->setValue(u"recNum", i + 1);
        t->setValue(u"view", 3);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(store::Decimal(-(1000 + i % 5000), 2)));
        t->setValue(u"document", QString::number(1000 + i));
        t->setValue(u"date", start.addDays(i % 3000));
        t->setValue(u"creationDate", start.addSecs(i));
    }
    if (!c.save())
        return;
    int sqlRows = 0;
    const double sql = sqlQuery(company.path, &sqlRows);

    auto connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    QListView list;
    ListOnlyView view;
    view.list = &list;
    TransWindowModel model(TransKindInfoFor(TransKind::Check), view, connection);
    TransListModel rows(model);
    view.model = &rows;
    list.setModel(&rows);
    list.setItemDelegate(new TransCardDelegate(TransKindInfoFor(TransKind::Check), &list));
    list.setUniformItemSizes(true);
    list.resize(240, 600);
    QElapsedTimer t;
    t.start();
    model.refetch();
    const QPixmap first = list.grab();
    const double open = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    for (int i = 0; i < 10; ++i) {
        model.setSelectionToObj(model.rowId(1 + i % 2));
        list.viewport()->repaint();
    }
    const double sw = double(t.nsecsElapsed()) / 1e6 / 10;
    std::printf("%7d checks: SQL %8.2f ms (%d rows), open %8.2f ms (%.2fx, %zu rows listed, painted %s), "
                "switch %6.3f ms\n",
                n, sql, sqlRows, open, sql > 0 ? open / sql : 0.0, size_t(model.rowCount() - 1),
                first.isNull() ? "no" : "yes", sw);
    company.close();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes{10000, 100000};
    if (const int n = qEnvironmentVariableIntValue("TF_BENCH_COUNT"); n > 0)
        sizes = {n};
    for (int n : sizes)
        run(n);
    return 0;
}
