#pragma once

// Text that a device or a peer supplied (a port, preset or account name, a
// reply quoted in a message), drawn as it stands: a label never reads it as
// rich text, a button or menu entry never takes an "&" in it for a shortcut,
// a tool tip never renders its tags.
#include <QString>

class QLabel;

namespace kelzo {

// The label draws its text as plain text, now and after every setText.
QLabel *plainLabel(QLabel *label);
// The text for a button, a check box or a menu entry: every "&" drawn as one.
QString buttonText(const QString &text);
// A tool tip that shows `text` as it stands.
QString plainToolTip(const QString &text);

} // namespace kelzo
