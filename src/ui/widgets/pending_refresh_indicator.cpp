/*
 * Watches a device object's counter through Qt's property system and fades a spinner in while it
 * is 0 and out otherwise. The constructor checks the property and connects its notify signal to
 * counterChanged, which holds the fading logic.
 */
#include "ui/widgets/pending_refresh_indicator.h"

#include "ui/widgets/busy_spinner.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QMetaProperty>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace kelzo {

PendingRefreshIndicator::PendingRefreshIndicator(QObject *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("pendingRefreshIndicator"));
    const QMetaObject *meta = device ? device->metaObject() : nullptr;
    const int index = meta ? meta->indexOfProperty("refresh") : -1;
    // On this path m_opacity stays null; counterChanged is never connected, so nothing uses it.
    if (index < 0 || !meta->property(index).hasNotifySignal()) {
        qWarning().noquote() << "PendingRefreshIndicator: the device object has no refresh counter";
        setFixedSize(0, 0);
        return;
    }
    m_valid = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new BusySpinner(this, Qt::white, 2);
    spinner->setFixedSize(16, 16);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    // The property is known only by name at run time, so the connection is made from method
    // objects.
    const QMetaMethod notify = meta->property(index).notifySignal();
    connect(device, notify, this, metaObject()->method(metaObject()->indexOfSlot("counterChanged()")));
    // Sets the first state, since the signal reports later changes only.
    counterChanged();
}

QSize PendingRefreshIndicator::sizeHint() const
{
    return m_valid ? QSize(20, 20) : QSize(0, 0);
}

void PendingRefreshIndicator::counterChanged()
{
    if (!m_device)
        return;
    const bool spinning = m_device->property("refresh").toInt() == 0;
    // A new opacity effect starts at neither 0 nor 1, so the first call fades even when m_spinning
    // already matches.
    if (spinning == m_spinning && m_opacity->opacity() == (spinning ? 1.0 : 0.0))
        return;
    m_spinning = spinning;
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(250);
    fade->setEndValue(spinning ? 1.0 : 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kelzo
