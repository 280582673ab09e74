#include "ui/devices/dante/dante_page_looks.h"

#include "platform/kelzo_exception.h"

#include <QLayout>
#include <QLayoutItem>
#include <QWidget>

namespace kelzo::dante {

QColor danteAccent()
{
    return QColor(0xFF00897Bu);
}

QHostAddress parseDanteAddress(const QString &text)
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()))
        throw KelzoException(QStringLiteral("\"") + text + QStringLiteral("\" is not an IP address"));
    return address;
}

void clearDanteLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Gone at once for lookups by name, deleted on the loop.
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearDanteLayout(inner);
        }
        delete item;
    }
}

} // namespace kelzo::dante
