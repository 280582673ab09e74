/*
 * Puts a message widget directly under the context's top-level window and finds it again there by
 * its object name, so the window's child list is the only record of which toast is showing.
 * Showing one dismisses the previous one first; the constructor then starts the timer, watches the
 * window for resizes and places the widget. The timeout and an early dismissal both end in
 * remove().
 */
#include "ui/layout/editor/layout_editor_toast.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace kelzo::layout {

namespace {

const QString kToastName = QStringLiteral("layoutEditorToast");
constexpr int kSidePadding = 12;
constexpr int kTopPadding = 6;

} // namespace

LayoutEditorToast *LayoutEditorToast::current(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    return window ? window->findChild<LayoutEditorToast *>(kToastName, Qt::FindDirectChildrenOnly) : nullptr;
}

LayoutEditorToast *LayoutEditorToast::show(QWidget *context, const QString &message)
{
    dismiss(context);
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto *toast = new LayoutEditorToast(message, window);
    // The static show(context, message) hides the inherited method, so the base class has to be
    // named here.
    toast->QWidget::show();
    toast->raise();
    return toast;
}

void LayoutEditorToast::dismiss(QWidget *context)
{
    if (LayoutEditorToast *toast = current(context))
        toast->remove();
}

LayoutEditorToast::LayoutEditorToast(const QString &message, QWidget *window)
    : QWidget(window), m_message(message), m_timer(new QTimer(this))
{
    setObjectName(kToastName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kShowMs);
    connect(m_timer, &QTimer::timeout, this, [this] { remove(); });
    m_timer->start();
    window->installEventFilter(this);
    place();
}

void LayoutEditorToast::remove()
{
    // Stopped so that the timeout cannot call remove() again before the deletion happens.
    m_timer->stop();
    // Out of the window's reach at once; the object goes when the event loop is back.
    setObjectName(QString());
    hide();
    deleteLater();
}

QFont LayoutEditorToast::messageFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize LayoutEditorToast::sizeHint() const
{
    const QFontMetrics metrics(messageFont());
    // The extra 2 leaves a pixel for the border on each side: a message 100 wide and 15 high gives
    // 126 x 29.
    return QSize(metrics.horizontalAdvance(m_message) + 2 * kSidePadding + 2, metrics.height() + 2 * kTopPadding + 2);
}

void LayoutEditorToast::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    QSize size = sizeHint();
    // In a window 300 wide a hint of 400 is cut to 276, which leaves 12 at each side. A window
    // narrower than 24 gives width 0, not a negative one.
    size.setWidth(std::min(size.width(), std::max(0, window->width() - 2 * kSidePadding)));
    setGeometry((window->width() - size.width()) / 2, window->height() - kBottomGap - size.height(), size.width(),
                size.height());
}

void LayoutEditorToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1-pixel border lies fully inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    painter.fillPath(path, QColor(0, 0, 0, int(0.78 * 255)));
    painter.setPen(QPen(QColor(255, 255, 255, int(0.24 * 255)), 1));
    painter.drawPath(path);
    painter.setFont(messageFont());
    painter.setPen(Qt::white);
    const QRect text = rect().adjusted(kSidePadding, kTopPadding, -kSidePadding, -kTopPadding);
    painter.drawText(text, Qt::AlignCenter,
                     QFontMetrics(messageFont()).elidedText(m_message, Qt::ElideRight, text.width()));
}

bool LayoutEditorToast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace kelzo::layout
