#pragma once

// Small pieces the Dante page's files share: its accent colour, the address
// parse of a device's IP text, and the emptying of a rebuilt list.
#include <QColor>
#include <QHostAddress>
#include <QString>

class QLayout;
class QWidget;

namespace kelzo::dante {

// The page's own accent, a dark teal.
QColor danteAccent();
// Throws a KelzoException naming the text when it is no IP address.
QHostAddress parseDanteAddress(const QString &text);
// Removes and deletes every item of the layout (widgets later, on the loop).
void clearDanteLayout(QLayout *layout);
// The Enter key in the field moves the focus to `next`, or does nothing when
// there is none; it never reaches the dialog's default button.
void keepEnterKey(QWidget *field, QWidget *next = nullptr);

} // namespace kelzo::dante
