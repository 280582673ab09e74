/*
 * Covers a window with a translucent child widget that swallows mouse presses and keys until it is
 * removed. The constructor builds the card, hooks the window's resize events and takes the focus;
 * removal goes through the static remove(), whether called from outside or by the removeAfter
 * timer.
 */
#include "ui/layout/page/macro_overlay.h"

#include "ui/base/theme.h"
#include "ui/widgets/busy_spinner.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::layout {

MacroOverlay::MacroOverlay(QWidget *window, const QString &message) : QWidget(window)
{
    setObjectName(QStringLiteral("macroOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("macroOverlayCard"));
    setCard(card);
    card->setMaximumWidth(420);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(16);
    auto *spinner = new BusySpinner(card, colorScheme().primary);
    spinner->setFixedSize(40, 40);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_message = new QLabel(message, card);
    m_message->setObjectName(QStringLiteral("macroOverlayMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    setTextRole(m_message, TextRole::titleMedium);
    column->addWidget(m_message);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignCenter);
    outer->addStretch(1);
    // A child outside the window's layout is not resized with it, so the first size is set here
    // and later ones in eventFilter.
    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    raise();
    show();
    setFocus();
}

QString MacroOverlay::message() const
{
    return m_message->text();
}

void MacroOverlay::removeAfter(qint64 timeoutMs)
{
    // With this as context object the timer is dropped when the overlay is destroyed first. The
    // hidden check covers the gap between remove() and the deferred deletion.
    QTimer::singleShot(std::chrono::milliseconds(timeoutMs), this, [this] {
        if (isHidden())
            return;
        QPointer<MacroOverlay> self(this);
        remove(self);
    });
}

void MacroOverlay::remove(QPointer<MacroOverlay> &overlay)
{
    if (!overlay)
        return;
    // Hidden first because deleteLater waits for the event loop; clearing the caller's pointer
    // makes a second call return at the top.
    overlay->hide();
    overlay->deleteLater();
    overlay.clear();
}

bool MacroOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MacroOverlay::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Black at 54 % opacity.
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void MacroOverlay::mousePressEvent(QMouseEvent *event)
{
    // The page beneath stays out of reach while the macro runs.
    event->accept();
}

void MacroOverlay::keyPressEvent(QKeyEvent *event)
{
    // An ignored key event would travel on to the parent widget.
    event->accept();
}

} // namespace kelzo::layout
