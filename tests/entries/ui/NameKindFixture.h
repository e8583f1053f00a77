#pragma once

// A company made as the program makes it, with helpers to store names as a list window's New would
// leave them, to read what a fresh connection holds, and to type into the name windows.

#include "../../support/ProgramCompany.h"

#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "registers/RegWindows.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <optional>

namespace nametest {

using entries::NameEditWindow;
using programtest::turn;

// The kind question's choices and its OK.
inline constexpr int16_t kCustomerKind = 10201;
inline constexpr int16_t kVendorKind = 10202;
inline constexpr int16_t kEmployeeKind = 10203;
inline constexpr int16_t kKindOK = 51;

class NameKindFixture : public programtest::ProgramCompany {
protected:
    using programtest::ProgramCompany::click;

    void TearDown() override {
        for (NameEditWindow* w : windows()) {
            w->controller()->setIsDirty(false);
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        programtest::ProgramCompany::TearDown();
    }
    static NamesEdList* names() { return dynamic_cast<NamesEdList*>(EdListTypeToList(kNamesListID)); }

    // A name stored as a list window's New would leave it; `fill` sets its fields first.
    static int16_t addName(const QString& text, int16_t type, const std::function<void(Name&)>& fill = {}) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Name n(type);
        n.name = text;
        if (fill)
            fill(n);
        const int32_t rec = EdListWriteElement(c.get(), names(), int16_t(type + 1), 0, n);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    static std::optional<Name> stored(int16_t recNum) {
        std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
        Name n;
        if (recNum <= 0 || !fresh->readRecord(*names(), recNum, n) || n.deleted)
            return std::nullopt;
        return n;
    }
    static int16_t findName(const QString& text, int16_t parent = 0) {
        return FindDuplicateName(names(), text, parent, 0);
    }
    NameEditWindow* open(int16_t recNum, int16_t view) { return windowOf(recNum, view); }
    // The window opened on the stored name (0: a new one of the view).
    NameEditWindow* windowOf(int16_t recNum, int16_t view) {
        const std::vector<NameEditWindow*> before = windows();
        names()->EditItem(recNum, view, 0);
        turn();
        for (NameEditWindow* w : windows()) {
            const bool fresh = std::find(before.begin(), before.end(), w) == before.end();
            if (recNum > 0 ? w->controller()->originalItem()->itemID() == recNum : fresh)
                return w;
        }
        return nullptr;
    }
    static std::vector<NameEditWindow*> windows() {
        std::vector<NameEditWindow*> out;
        // In the main window's area a name window is framed by a sub-window, not a top-level window.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* n = dynamic_cast<NameEditWindow*>(w); n && n->isVisible())
                out.push_back(n);
        return out;
    }
    template <class T>
    static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Shows the field's tab, then types into it as a user would, and leaves it with Tab.
    static void typeInto(NameEditWindow* w, const char* name, const QString& text) {
        auto* line = child<QLineEdit>(w, name);
        if (!line)
            return;
        for (QWidget* p = line->parentWidget(); p; p = p->parentWidget())
            if (w->tabs()->indexOf(p) >= 0)
                w->tabs()->setCurrentWidget(p);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // A date as the company's date fields show it (the short date form of the system's language).
    static QString dateText(DateType date) {
        TFDateField field;
        field.setDateType(date);
        return field.text();
    }
    static void typeBlock(QWidget* w, const char* name, const QStringList& lines) {
        auto* box = child<QPlainTextEdit>(w, name);
        box->setFocus();
        box->selectAll();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
        turn();
    }
    static void click(QWidget* w, const char* name) {
        auto* b = child<QAbstractButton>(w, name);
        if (!b)
            return;
        QTest::mouseClick(b, Qt::LeftButton);
        turn();
    }
    static QStringList tabTitles(NameEditWindow* w) {
        QStringList out;
        for (int i = 0; i < w->tabs()->count(); ++i)
            out << w->tabs()->tabText(i);
        return out;
    }
    QString sqlite(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Lists ▸ Chart of Accounts, the account's row, Use Register: its register window.
    QWidget* openRegister(int16_t account) {
        EXPECT_TRUE(DoMenuCommand(122, nullptr));
        turn();
        centers::ChartOfAccountsWindowController* chart = nullptr;
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
                chart = found;
        if (!chart)
            return nullptr;
        QTreeView* view = chart->outline();
        const QModelIndex index = chart->model()->indexForNode(chart->nodeForAccount(account), 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        for (QPushButton* b : chart->widget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Use Register")) {
                QTest::mouseClick(b, Qt::LeftButton);
                turn();
            }
        FormWinType* reg = RegFindWindow(false, account);
        return reg ? qobject_cast<QWidget*>(FormWinGetWindow(reg)) : nullptr;
    }
    QStringList alertTexts() {
        QStringList out;
        for (const AlertRequest& r : alerts.shown)
            out << r.message + u'|' + r.informativeText;
        alerts.shown.clear();
        return out;
    }
};

} // namespace nametest
