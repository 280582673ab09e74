/*
 * Keeps one outline widget on a control that got its focus from the keyboard, driven by an event
 * filter on the application. Gaining focus moves the ring or hides it; when the target loses
 * focus, moves, resizes or is hidden, the ring follows or goes. As focus passes between controls,
 * the loss arrives before the gain, and m_handedOver carries what the first learned to the second.
 */
#include "ui/base/focus_ring.h"

#include "ui/base/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kelzo {

FocusRing::FocusRing(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("focusRing"));
    // The ring is raised over its target's surroundings, so without this it would take clicks
    // meant for what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colorScheme().onSurface, kWidth);
    painter.setPen(pen);
    // A pen is centred on its path, so the inset of half its width, 1 px here, keeps the 2 px
    // stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
    // Low boxes get fully round ends, large ones stop at 24: 106 by 38 gives 19, 206 by 106 gives
    // 24.
    const qreal radius = std::min<qreal>(std::min(box.width(), box.height()) / 2.0, 24.0);
    painter.drawRoundedRect(box, radius, radius);
}

FocusRingTracker::FocusRingTracker(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("focusRingTracker"));
}

FocusRingTracker *FocusRingTracker::install()
{
    if (auto *existing = qApp->findChild<FocusRingTracker *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *tracker = new FocusRingTracker(qApp);
    qApp->installEventFilter(tracker);
    return tracker;
}

bool FocusRingTracker::wantsRing(const QWidget *widget)
{
    // The ring becomes a child of the target's parent, so a widget without one cannot carry it.
    if (!widget || !widget->parentWidget() || widget->isWindow())
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget))
        return false;
    // A list rings its current row itself, not the whole list.
    if (qobject_cast<const QAbstractItemView *>(widget) && widget->property("ringsItsRows").toBool())
        return false;
    return widget->focusPolicy() & Qt::TabFocus;
}

bool FocusRingTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Only a focus the keyboard moved is ringed, as browsers do.
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                && !m_handedOver && wantsRing(widget))
                follow(widget);
            else if (widget != m_target)
                hideRing();
            // The flag holds for one gain of focus; left set, it would suppress the ring on the
            // next real Tab.
            m_handedOver = false;
        }
        break;
    case QEvent::FocusOut:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A focused control that is hidden (its page closed or covered)
            // hands the focus on "as by Tab", though no key was pressed.
            m_handedOver = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !widget->isVisible();
            // After a window switch or a popup the focus usually returns to the same control, so
            // the target is kept and the ring stays.
            if (watched == m_target && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                hideRing();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_target)
            place();
        break;
    case QEvent::Hide:
        if (watched == m_target)
            hideRing();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRingTracker::follow(QWidget *target)
{
    m_target = target;
    QWidget *host = target->parentWidget();
    // The ring dies with the parent it was given; the QPointer then reads null and a new one is
    // made.
    if (!m_ring) {
        m_ring = new FocusRing(host);
    } else if (m_ring->parentWidget() != host) {
        m_ring->setParent(host);
    }
    // A control that goes away takes its ring with it.
    connect(target, &QObject::destroyed, m_ring, &QWidget::hide, Qt::UniqueConnection);
    place();
    // Needed after a change of parent too, since setParent hides the widget.
    m_ring->show();
    m_ring->raise();
}

void FocusRingTracker::place()
{
    if (!m_ring || !m_target)
        return;
    // Gap plus stroke is 4 px a side: a target at (10, 10) sized 100 by 30 gets a ring at (6, 6)
    // sized 108 by 38.
    const int margin = FocusRing::kWidth + FocusRing::kGap;
    m_ring->setGeometry(m_target->geometry().adjusted(-margin, -margin, margin, margin));
}

void FocusRingTracker::hideRing()
{
    m_target.clear();
    if (m_ring)
        m_ring->hide();
}

} // namespace kelzo
