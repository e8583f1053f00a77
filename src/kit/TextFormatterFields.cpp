/*
 * Supplies the palette formatters with this program's beep, strings and tool tips, and holds a
 * multi-line field to the address formatter after the fact: textChanged runs check(), which
 * compares the new text with the last accepted one and writes a replacement back when the
 * formatter refuses it.
 */
#include "kit/TextFormatterFields.h"

#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "palette/FormatterHost.h"
#include "palette/FormatterValidators.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

void InstallTextFormatterHost() {
    palette::FormatterHost host;
    host.beep = [] { TFAlerts::TFBeep(); };
    host.localize = [](const QString& english) { return AppServices::localizedString(english); };
    host.showMessage = [](QObject* field, const QString& message) {
        auto* widget = qobject_cast<QWidget*>(field);
        if (!widget)
            return;
        QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), message, widget);
    };
    palette::setFormatterHost(std::move(host));
}

AddressTextLimit::AddressTextLimit(palette::TFAddressFormatter formatter, QPlainTextEdit* field)
    : QObject(field), m_formatter(std::move(formatter)), m_field(field), m_accepted(field->toPlainText()) {
    connect(field, &QPlainTextEdit::textChanged, this, &AddressTextLimit::check);
}

void AddressTextLimit::check() {
    if (m_applying)
        return;
    const QString proposed = m_field->toPlainText();
    if (proposed == m_accepted)
        return;
    const auto recheck = [this](const QString& text) { return m_formatter.isPartialStringValid(text); };
    const std::optional<QString> shown =
        palette::ApplyCheck(recheck(proposed), recheck, proposed, m_field, {});
    const QString text = shown.value_or(m_accepted);
    if (text != proposed) {
        // setPlainText() emits textChanged again; the flag makes that nested check() return before
        // it judges the replacement.
        m_applying = true;
        const QTextCursor before = m_field->textCursor();
        m_field->setPlainText(text);
        QTextCursor cursor = m_field->textCursor();
        // Text the formatter supplied puts the cursor at its end. An undone change keeps the old
        // position, cut to the restored length: position 12 in a restored text of 10 characters
        // becomes 10.
        if (shown)
            cursor.movePosition(QTextCursor::End);
        else
            cursor.setPosition(std::min(before.position(), int(text.size())));
        m_field->setTextCursor(cursor);
        m_applying = false;
    }
    m_accepted = text;
}
