/*
 * Paints the remote's keys and times the volume rocker. The round, arrow and Select keys leave
 * pressing to QAbstractButton and report through its clicked signal. A rocker half reports through
 * two callbacks instead: a press starts the hold timer, its timeout starts the repeat timer, and
 * release, hiding, disabling or destruction stops both. Labels, tooltips and focus are set in one
 * shared helper and icons are drawn in another.
 */
#include "ui/remotes/appletv/apple_tv_pad_keys.h"

#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTimer>

namespace kelzo::appletv {

namespace {

void drawIcon(QPainter &painter, const QWidget *widget, const QString &name, int size, const QColor &color)
{
    const QPixmap icon = materialIconPixmap(name, size, color, widget->devicePixelRatioF());
    // The pixmap's size is in device pixels; dividing by its ratio gives the logical size that
    // centring needs. A 68-pixel pixmap with ratio 2 counts as 34, so in a 52-pixel key it starts
    // at (52 - 34) / 2 = 9.
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((widget->width() - iconSize.width()) / 2, (widget->height() - iconSize.height()) / 2),
                       icon);
}

void prepareKey(QAbstractButton *button, const QString &label, const QString &tooltip)
{
    // The text is not painted by the keys' own paint handlers; it serves as the key's name, and
    // the pad reads it back to register the key.
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolTip(tooltip.isEmpty() ? label : tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
}

} // namespace

AppleTvRoundKey::AppleTvRoundKey(const QString &icon, const QString &label, int diameter, const QString &tooltip,
                                 const QColor &iconColor, bool emphasised, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_diameter(diameter)
    , m_iconColor(iconColor.isValid() ? iconColor : QColor::fromRgba(AppleTvRemoteColors::icon))
    , m_emphasised(emphasised)
{
    prepareKey(this, label, tooltip);
    setFixedSize(diameter, diameter);
}

void AppleTvRoundKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(m_emphasised ? AppleTvRemoteColors::emphasisedKey : AppleTvRemoteColors::key);
    // The emphasised fill is so dark that the usual factor would hardly show: its brightness of 19
    // would reach only about 27 at 140, but reaches about 47 at 250.
    if (isDown())
        fill = fill.lighter(m_emphasised ? 250 : 140);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The icon scales with the key: a diameter of 40 gives 17 pixels, 52 gives 22 and 56 gives 24.
    drawIcon(painter, this, m_icon, qRound(m_diameter * 0.42), m_iconColor);
}

AppleTvDirHit::AppleTvDirHit(const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    prepareKey(this, label, QString());
    setFixedSize(kSize, kSize);
}

void AppleTvDirHit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nothing is filled while the key is up, so the click pad beneath shows through around the
    // arrow.
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 36));
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    drawIcon(painter, this, m_icon, kIconSize, QColor::fromRgba(AppleTvRemoteColors::icon));
}

AppleTvSelectKey::AppleTvSelectKey(int diameter, QWidget *parent) : QAbstractButton(parent), m_diameter(diameter)
{
    prepareKey(this, QStringLiteral("Select"), QString());
    setFixedSize(diameter, diameter);
}

void AppleTvSelectKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Filled in the body's colour, which sets the button off from the lighter click pad around it.
    QColor fill = QColor::fromRgba(AppleTvRemoteColors::body);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
    painter.setBrush(isDown() ? fill.lighter(170) : fill);
    painter.drawEllipse(circle);
    const qreal dot = 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppleTvRemoteColors::icon));
    painter.drawEllipse(QRectF(circle.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
}

// Both timers are children of the half and stay idle until a press. The hold timer fires once per
// press; the repeat timer runs on until stop().
AppleTvRockerHalf::AppleTvRockerHalf(const QString &icon, const QString &label, bool upper, std::function<void()> tap,
                                     std::function<void()> repeat, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_upper(upper)
    , m_tap(std::move(tap))
    , m_repeat(std::move(repeat))
    , m_hold(new QTimer(this))
    , m_repeatTimer(new QTimer(this))
{
    prepareKey(this, label, QString());
    m_hold->setSingleShot(true);
    connect(m_hold, &QTimer::timeout, this, &AppleTvRockerHalf::startRepeat);
    m_repeatTimer->setInterval(kRepeatInterval_ms);
    connect(m_repeatTimer, &QTimer::timeout, this, [this] {
        if (m_repeat)
            m_repeat();
    });
}

// The timers are deleted only later, by the QObject base, so they are stopped while the callbacks
// still exist.
AppleTvRockerHalf::~AppleTvRockerHalf()
{
    stop();
}

bool AppleTvRockerHalf::repeating() const
{
    return m_repeatTimer->isActive();
}

void AppleTvRockerHalf::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first so that isDown() and the pressed drawing follow the mouse; other
    // buttons then start no hold.
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Each press starts from a clean state, whatever an earlier one left behind, and measures its
    // hold by the platform's own interval.
    m_held = false;
    m_repeatTimer->stop();
    m_hold->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void AppleTvRockerHalf::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before stop(), which clears m_held; read afterwards, a long hold would count as a tap
    // and send one key too many.
    const bool wasHeld = m_held;
    // A release outside the key sends nothing, as with an ordinary button.
    const bool inside = hitButton(event->position().toPoint());
    stop();
    QAbstractButton::mouseReleaseEvent(event);
    // A hold already sent its keys; a tap sends one.
    if (event->button() == Qt::LeftButton && !wasHeld && inside && m_tap)
        m_tap();
}

void AppleTvRockerHalf::hideEvent(QHideEvent *event)
{
    // A hidden key may not receive the release that would end the hold, and the repeat would run
    // on unseen.
    stop();
    QAbstractButton::hideEvent(event);
}

void AppleTvRockerHalf::changeEvent(QEvent *event)
{
    // The event arrives after the state has changed, so isEnabled() is already the new value. It
    // also comes when the whole pad is disabled, which ends a running repeat.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stop();
    QAbstractButton::changeEvent(event);
}

void AppleTvRockerHalf::startRepeat()
{
    m_held = true;
    m_repeatTimer->start();
}

// Ends a hold at any stage and is harmless when none is running. It also clears m_held, so a
// caller that needs that value must read it first.
void AppleTvRockerHalf::stop()
{
    m_hold->stop();
    m_repeatTimer->stop();
    m_held = false;
}

void AppleTvRockerHalf::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half of a capsule: round at its outer end, straight at the divider.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.width() / 2;
    QPainterPath path;
    if (m_upper) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        // Qt measures angles counter-clockwise from three o'clock, so starting at 180 and sweeping
        // -180 runs from the left over the top to the right. For a half of 56 by 60 the arc's box
        // is 55 wide and the straight side ends at y = 28.
        path.arcTo(QRectF(r.left(), r.top(), r.width(), r.width()), 180, -180);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.left(), r.bottom() - radius);
        // The same start with a sweep of +180 runs under the bottom instead; here the straight
        // side ends at y = 32.
        path.arcTo(QRectF(r.left(), r.bottom() - r.width(), r.width(), r.width()), 180, 180);
        path.lineTo(r.right(), r.top());
    }
    path.closeSubpath();
    QColor fill = QColor::fromRgba(AppleTvRemoteColors::key);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? fill.lighter(140) : fill);
    painter.drawPath(path);
    drawIcon(painter, this, m_icon, 24, QColor::fromRgba(AppleTvRemoteColors::icon));
}

} // namespace kelzo::appletv
