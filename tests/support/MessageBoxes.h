#pragma once
// The message boxes a test meets as a user does: each checked as it shows (its buttons whole inside it),
// pictured under the virtual display and answered with a button by its text.

#include "ModalRun.h"
#include "Screenshot.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace testsupport {

// The buttons of a message box that do not show whole: outside the box, narrower than their texts ask,
// or over another one.
inline QStringList CutMessageButtons(QMessageBox& box) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut;
    const QList<QAbstractButton*> buttons = box.buttons();
    const auto inBox = [&box](const QAbstractButton* b) {
        return b->rect().translated(b->mapTo(&box, QPoint()));
    };
    for (const QAbstractButton* b : buttons) {
        const QRect at = inBox(b);
        const bool over = std::any_of(buttons.begin(), buttons.end(), [&](const QAbstractButton* other) {
            return other != b && inBox(other).intersects(at);
        });
        if (!box.rect().contains(at) || b->width() < b->sizeHint().width() || over)
            cut << QStringLiteral("%1 at %2..%3 (%4 asked) in %5")
                       .arg(b->text())
                       .arg(at.x())
                       .arg(at.right())
                       .arg(b->sizeHint().width())
                       .arg(box.width());
    }
    return cut;
}

// The messages shown, each checked as it shows (its buttons, and what `alsoCut` finds cut in it) and
// answered with the button of the text asked; their texts and buttons ("Name Not Found: Quick Add/Cancel/
// Set Up") in the order shown. The program's own name titles a box without a title of its own, as in the
// program.
class ShownMessages {
public:
    explicit ShownMessages(std::function<QStringList(QWidget*)> alsoCut = {})
        : m_name(QGuiApplication::applicationDisplayName()), m_alsoCut(std::move(alsoCut)) {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tallyfold"));
    }
    ~ShownMessages() { QGuiApplication::setApplicationDisplayName(m_name); }
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;

    // The next message is answered with the button `answer`, after `then` ran inside it.
    void answer(const QString& answer, std::function<void()> then = {}) {
        whenModalRuns<QMessageBox>([](QWidget* w) { return qobject_cast<QMessageBox*>(w); },
                                   [this, answer, then](QMessageBox& box) { inspect(box, answer, then); });
    }
    QStringList seen;

private:
    void inspect(QMessageBox& box, const QString& answer, const std::function<void()>& then) {
        // A modal box is the modal widget before it has shown and taken its size: it is measured as the
        // user sees it, once its window is up.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, 60000)) << box.text().toStdString();
        QStringList texts;
        for (QAbstractButton* b : box.buttons())
            texts << b->text();
        seen << box.text() + QStringLiteral(": ") + texts.join(u'/');
        QStringList cut = CutMessageButtons(box);
        if (m_alsoCut)
            cut += m_alsoCut(&box);
        EXPECT_EQ(cut.join(QStringLiteral(", ")).toStdString(), "") << seen.back().toStdString();
        if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            SaveScreenshot(&box, {}, dir + QStringLiteral("/message_%1.png").arg(seen.size()), true);
        }
        if (then)
            then();
        const QList<QAbstractButton*> buttons = box.buttons();
        const auto chosen = std::find_if(buttons.begin(), buttons.end(),
                                         [&](const QAbstractButton* b) { return b->text() == answer; });
        EXPECT_NE(chosen, buttons.end()) << answer.toStdString() << " in " << seen.back().toStdString();
        if (chosen != buttons.end())
            (*chosen)->click();
        else if (!buttons.isEmpty())
            buttons.back()->click();
    }

    QString m_name;
    std::function<QStringList(QWidget*)> m_alsoCut;
};

} // namespace testsupport
