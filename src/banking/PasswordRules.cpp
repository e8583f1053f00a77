/*
 * Describes and checks the password rules held as texts in an institution's sign-on record.
 * PasswordRuleFailure is the core: it sorts the password's characters into classes and returns the
 * message of the first rule broken. PasswordIsValid reduces that to yes or no, and
 * PasswordIsValidConfirm puts comparisons with the old password and the confirmation around it.
 * The functions keep no state of their own, and a null record means there are no rules to break.
 */
#include "banking/PasswordRules.h"

#include "core/base/UserDefaults.h"

#include <QCoreApplication>

namespace banking {
namespace {

// The context name is part of the key under which Qt looks up a translation; a text without one
// comes back unchanged.
QString tr(const char* text) {
    return QCoreApplication::translate("PasswordRules", text);
}

bool isYes(const QString& flag) {
    return flag == QLatin1String("Y");
}

// Which kinds of character occur at least once. The kinds overlap: for "a 1" all six flags are
// set, as the space counts as space, special, nonLetter and nonDigit at once.
struct Classes {
    bool letter = false, digit = false, space = false, special = false, nonLetter = false, nonDigit = false;
};

Classes classesOf(const QString& password) {
    Classes c;
    for (const QChar ch : password) {
        const bool letter = ch.isLetter();
        const bool digit = ch.isDigit();
        c.letter |= letter;
        c.digit |= digit;
        c.space |= ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
        // Everything that is neither letter nor digit counts as special, not just punctuation.
        c.special |= !letter && !digit;
        c.nonLetter |= !letter;
        c.nonDigit |= !digit;
    }
    return c;
}

} // namespace

QString PasswordRulesString(const OFXPlainRecord* rules) {
    if (!rules)
        return {};
    // The limits are put in as the record's own text, without being read as numbers. Both go in
    // through one arg call, so a "%2" inside the first value would not be replaced by the second.
    QString text = tr("Your password must be between %1 and %2 characters long.")
                       .arg(rules->text(QStringLiteral("min")), rules->text(QStringLiteral("max")));
    const QString type = rules->text(QStringLiteral("charType"));
    // True while the last sentence still lacks its full stop, which decides whether the next part
    // continues it or starts a new one. ALPHAONLY with spaces "N" and special "N" gives " No
    // numbers, no spaces and no special characters such as punctuation."; an unknown type with
    // special "Y" gives " Your password must contain no spaces."
    bool open = true;
    if (type == QLatin1String("ALPHAONLY"))
        text += tr(" No numbers");
    else if (type == QLatin1String("NUMERICONLY"))
        text += tr(" No letters");
    else if (type == QLatin1String("ALPHAANDNUMERIC"))
        text += tr(" Your password must contain both letters and numbers");
    else
        open = false;
    const QString spaces = rules->text(QStringLiteral("spaces"));
    if (spaces.isEmpty() || spaces == QLatin1String("N")) {
        text += open ? tr(", no spaces") : tr(" Your password must contain no spaces");
        open = true;
    }
    if (!isYes(rules->text(QStringLiteral("special"))))
        text += open ? tr(" and no special characters such as punctuation.")
                     : tr(" Your password must contain no special characters such as punctuation.");
    else if (open)
        text += QStringLiteral(".");
    if (isYes(rules->text(QStringLiteral("caseSensitive"))))
        text += tr(" Your password is case sensitive.");
    return text;
}

std::optional<QString> PasswordRuleFailure(const OFXPlainRecord* rules, const QString& password) {
    if (!rules)
        return std::nullopt;
    const QString min = rules->text(QStringLiteral("min"));
    const QString max = rules->text(QStringLiteral("max"));
    const QString type = rules->text(QStringLiteral("charType"));
    const Classes c = classesOf(password);
    // A missing minimum, or one that is not a number, converts to 0 and so sets no lower limit.
    // Length is counted in UTF-16 units.
    if (password.size() < min.toInt())
        return tr("Your password is too short, it must be at least %1 characters long").arg(min);
    // A missing or zero maximum means no upper limit: otherwise no password could ever be changed.
    if (max.toInt() > 0 && password.size() > max.toInt())
        return tr("Your password is too long, it must be at less than %1 characters long").arg(max);
    // Comes before the class checks because a space is also a non-letter, a non-digit and special;
    // this way it gets the message about spaces.
    if (c.space && !isYes(rules->text(QStringLiteral("spaces"))))
        return tr("You cannot put spaces in your password");
    if (c.nonLetter && type == QLatin1String("ALPHAONLY"))
        return tr("Your password can only contain letters");
    if (c.nonDigit && type == QLatin1String("NUMERICONLY"))
        return tr("Your password can only contain numbers");
    if (c.special && !isYes(rules->text(QStringLiteral("special"))))
        return tr("Your password cannot contain punctuation marks");
    // Can only be judged on the whole password: both kinds must occur, so "abc" and "123" fail and
    // "abc1" passes this rule.
    if (type == QLatin1String("ALPHAANDNUMERIC") && (!c.digit || !c.letter))
        return tr("Your password must contain both letters and numbers");
    return std::nullopt;
}

bool PasswordIsValid(const OFXPlainRecord* rules, const QString& password) {
    return !PasswordRuleFailure(rules, password);
}

std::optional<QString> PasswordIsValidConfirm(const OFXPlainRecord* rules, const QString& password,
                                              const QString& confirmation, const QString& oldPassword) {
    // Decomposed forms are compared, so an "é" typed as one character equals an "e" followed by a
    // combining accent. This test comes first, so a new password equal to the old one gets this
    // message whatever the confirmation says.
    if (password.normalized(QString::NormalizationForm_D) ==
        oldPassword.normalized(QString::NormalizationForm_D))
        return tr("The password you entered is the same as the old one. Please enter a new password");
    if (password.normalized(QString::NormalizationForm_D) !=
        confirmation.normalized(QString::NormalizationForm_D))
        return tr("The passwords you entered do not match. Please reenter them");
    if (auto failure = PasswordRuleFailure(rules, password))
        return failure;
    // Without a record the type is empty, so the exact comparison below applies then too.
    const QString type = rules ? rules->text(QStringLiteral("charType")) : QString();
    const bool known = type == QLatin1String("ALPHAONLY") || type == QLatin1String("NUMERICONLY") ||
                       type == QLatin1String("ALPHAANDNUMERIC");
    // The normalized forms are equal by now, so this only refuses two entries that are spelled
    // with different code units, such as a composed and a decomposed "é". The three named types
    // accept such a pair.
    if (!known && password != confirmation)
        return tr("The two passwords are not the same");
    return std::nullopt;
}

bool PasswordRulesBypassAllowed() {
    const QString value =
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("debugging:bypasspasswordrules"));
    // Only the first letter counts: "YES", "yes" and "y" allow the bypass, while "1", "true" and
    // an empty value do not.
    return value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

} // namespace banking
