#include "ui/devices/dante/dante_page_looks.h"

#include "platform/kelzo_exception.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QPointer>
#include <QWidget>

namespace kelzo::dante {

namespace {

class EnterKeeper : public QObject
{
public:
    EnterKeeper(QWidget *field, QWidget *next) : QObject(field), m_next(next) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_next)
                    m_next->setFocus();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_next;
};

} // namespace

void keepEnterKey(QWidget *field, QWidget *next)
{
    field->installEventFilter(new EnterKeeper(field, next));
}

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
