#include "KxMasked.h"

#include <QLineEdit>

bool IsMasked(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char('*'))
            return false;
    return true;
}

void KxMaskEdit(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}
