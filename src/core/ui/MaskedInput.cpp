#include "core/ui/MaskedInput.h"

#include "core/base/StringExt.h"

#include <QLineEdit>

MaskedFormatter::MaskedFormatter() : maskingChar_(u'X'), mask_(32, u'X') {}

QString MaskedFormatter::digitsInString(const QString& text) const {
    return StringExt::stringByRetainingOnlyCharactersIn(text, digitSet());
}

QString MaskedFormatter::stringForObjectValue(const QVariant& value) const {
    if (value.typeId() != QMetaType::QString)
        return QString(QLatin1String(""));
    const QString d = digitsInString(value.toString());
    const qsizetype n = std::min(mask_.size(), d.size());
    QString out;
    qsizetype i = 0;
    for (qsizetype j = 0; j < n && i < mask_.size(); ++j) {
        const qsizetype slot = mask_.indexOf(maskingChar_, i);
        if (slot < 0)
            break; // no place left for a digit
        out += QStringView(mask_).mid(i, slot - i);
        out += d[j];
        i = slot + 1;
    }
    return out;
}

bool MaskedFormatter::getObjectValue(QVariant* value, const QString& text, QString*) const {
    if (value)
        *value = digitsInString(text);
    return true;
}

bool MaskedFormatter::isPartialStringValid(QString* partial, TextRange* proposed, const QString&,
                                           TextRange original, QString*) const {
    const QString typed = *partial;
    const QString formatted = stringForObjectValue(typed);
    TextRange p = *proposed;
    if (p.location == typed.size()) {
        p = {formatted.size(), 0};
    } else if (original.length == 0 && !(p == original)) {
        p.location = stringForObjectValue(typed.left(p.location)).size();
    }
    p.location = std::min(p.location, formatted.size());
    p.length = std::min(p.length, formatted.size() - p.location);

    *partial = formatted;
    if (formatted.size() == typed.size() && (formatted.size() == mask_.size() || formatted.isEmpty()))
        return true;
    *proposed = p;
    return false;
}

// ---- Line edits --------------------------------------------------------------------------------------

MaskedInput::MaskedInput(QLineEdit* edit, std::shared_ptr<MaskedFormatter> formatter)
    : QObject(edit), edit_(edit), formatter_(std::move(formatter)) {
    remember();
    // The selection before an edit is what the user worked on: it is taken while the text stands still.
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] {
        if (edit_ && edit_->text() == lastText_)
            remember();
    });
    connect(edit, &QLineEdit::selectionChanged, this, [this] {
        if (edit_ && edit_->text() == lastText_)
            remember();
    });
    connect(edit, &QLineEdit::textEdited, this, &MaskedInput::edited);
}

void MaskedInput::remember() {
    lastText_ = edit_->text();
    lastSelection_ = edit_->hasSelectedText()
                         ? TextRange{edit_->selectionStart(), edit_->selectedText().size()}
                         : TextRange{edit_->cursorPosition(), 0};
}

void MaskedInput::edited() {
    if (updating_ || !edit_)
        return;
    QString text = edit_->text();
    TextRange selection{edit_->cursorPosition(), 0};
    const bool asTyped = formatter_->isPartialStringValid(&text, &selection, lastText_, lastSelection_);
    if (!asTyped || text != edit_->text()) {
        updating_ = true;
        edit_->setText(text);
        if (selection.length)
            edit_->setSelection(int(selection.location), int(selection.length));
        else
            edit_->setCursorPosition(int(selection.location));
        updating_ = false;
    }
    remember();
}

QString MaskedInput::value() const {
    QVariant digits;
    formatter_->getObjectValue(&digits, edit_ ? edit_->text() : QString());
    return digits.toString();
}

void MaskedInput::setValue(const QString& digits) {
    if (!edit_)
        return;
    updating_ = true;
    edit_->setText(formatter_->stringForObjectValue(digits));
    updating_ = false;
    remember();
}
