#pragma once

// The text formatters in this program's windows: the beep, strings and tool tip they use here, and the
// address formatter on a multi-line field, which has no validator of its own.

#include "palette/TextFormatters.h"

#include <QObject>
#include <QString>

class QPlainTextEdit;

// Sets the formatters' host hooks: the plain alert beep, the program's localised strings and a tool tip
// at the field for messages. Called once at start-up.
void InstallTextFormatterHost();

// Checks every change of a multi-line field with the address formatter: a refused change is replaced by
// the formatter's shortened text, or undone when it gives none. Owned by the field.
class AddressTextLimit : public QObject {
    Q_OBJECT
public:
    AddressTextLimit(palette::TFAddressFormatter formatter, QPlainTextEdit* field);
    const palette::TFAddressFormatter& formatter() const { return m_formatter; }

private:
    void check();

    palette::TFAddressFormatter m_formatter;
    QPlainTextEdit* m_field;
    QString m_accepted;
    bool m_applying = false;
};
