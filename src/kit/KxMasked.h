// The device hands out keys, passphrases and secrets masked; a field still holding the
// mask was not typed by the user and must not be written back.
#pragma once

#include <QString>

class QLineEdit;

// True for an empty text or one of asterisks only.
bool IsMasked(const QString &text);
// Whether a secret's field still holds what the device handed out for it, and that was
// a mask: such a text is no secret of the user's and is never written back. Any other
// text was typed, asterisks or nothing at all included, and is the secret to set.
bool KxStillMasked(const QString &text, const QString &asRead);
// A field for a secret: its text shows as asterisks, the device's own mask character,
// whatever the style would draw.
void KxMaskEdit(QLineEdit *edit);
