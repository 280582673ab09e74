/*
 * Shows a temporary coloured border over a control by placing a FeedbackFrame in the control's
 * window. The window's child list is the only record of the frames: show() adds to it, while
 * frames() and dismissAll() read it back.
 */
#include "ui/layout/runtime/button_feedback.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace kelzo::layout {

FeedbackFrame::FeedbackFrame(QWidget *window, const QRect &box, bool success) : QWidget(window), m_success(success)
{
    setObjectName(QStringLiteral("feedbackFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(box);
}

void FeedbackFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_success ? successColor() : failureColor(), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so half of the 4 px width is taken off each side; a 100 x 40
    // frame strokes a 96 x 36 path.
    const qreal inset = kBorderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

void ButtonFeedback::show(QWidget *surface, bool enabled, bool success)
{
    if (!enabled || !surface || !surface->isVisible() || surface->width() <= 0 || surface->height() <= 0)
        return;
    QWidget *window = surface->window();
    // A surface that is its own window has no enclosing window to hold the frame.
    if (!window || window == surface)
        return;
    const QRect box(surface->mapTo(window, QPoint(0, 0)), surface->size());
    auto *frame = new FeedbackFrame(window, box, success);
    frame->show();
    frame->raise();
    // With the frame as context object, the callback is dropped if dismissAll() deletes it first.
    QTimer::singleShot(FeedbackFrame::kDurationMs, frame, [frame] {
        frame->hide();
        frame->deleteLater();
    });
}

QList<FeedbackFrame *> ButtonFeedback::frames(const QWidget *window)
{
    QList<FeedbackFrame *> shown;
    if (window)
        for (FeedbackFrame *frame : window->findChildren<FeedbackFrame *>(QString(), Qt::FindDirectChildrenOnly))
            if (!frame->isHidden())
                shown << frame;
    return shown;
}

void ButtonFeedback::dismissAll()
{
    // frames() returns a separate list, so deleting children does not disturb the loop.
    for (QWidget *window : QApplication::topLevelWidgets())
        for (FeedbackFrame *frame : frames(window))
            delete frame;
}

} // namespace kelzo::layout
