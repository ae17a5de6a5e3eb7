/*
 * Tells a secret the device handed out masked from one the user typed, and makes line edits draw
 * secrets as asterisks.
 */
#include "KxMasked.h"

#include <QLineEdit>

bool IsMasked(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char('*'))
            return false;
    return true;
}

bool KxStillMasked(const QString &text, const QString &asRead)
{
    // IsMasked accepts empty text, so the emptiness check keeps a field read empty from ever
    // counting as still masked.
    return !asRead.isEmpty() && text == asRead && IsMasked(asRead);
}

void KxMaskEdit(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}
