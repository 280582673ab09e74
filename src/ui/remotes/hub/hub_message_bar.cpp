/*
 * Shows queued texts one at a time in a bar laid over the bottom of its page. post() appends a
 * text and showNext() takes the oldest; when the timer runs out, the bar hides and showNext() runs
 * again until the queue is empty. The running timer is what marks a message as showing.
 */
#include "ui/remotes/hub/hub_message_bar.h"

#include "ui/base/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace kelzo::hub {

HubMessageBar::HubMessageBar(QWidget *page) : QFrame(page)
{
    setObjectName(QStringLiteral("hubMessageBar"));
    setProperty("messageBar", true);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(m_text, TextRole::onBar);
    row->addWidget(m_text, 1);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kShow_ms);
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        showNext();
    });
    // No layout holds the bar, so it follows the page's size through this filter.
    page->installEventFilter(this);
    hide();
}

void HubMessageBar::post(const QString &text)
{
    m_pending << text;
    if (!m_timer->isActive())
        showNext();
}

QString HubMessageBar::current() const
{
    return m_timer->isActive() ? m_text->text() : QString();
}

void HubMessageBar::showNext()
{
    if (m_pending.isEmpty())
        return;
    m_text->setText(m_pending.takeFirst());
    // Placed after the text is set, because the wrapped text decides the height.
    place();
    show();
    raise();
    m_timer->start();
}

void HubMessageBar::place()
{
    QWidget *page = parentWidget();
    const int margin = 12;
    // A page 1000 wide gives a bar 720 wide at x = 140; a page 600 wide gives 576 at x = 12.
    const int width = qMin(page->width() - 2 * margin, 720);
    const int height = qMax(44, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((page->width() - width) / 2, page->height() - height - margin, width, height);
}

bool HubMessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace kelzo::hub
