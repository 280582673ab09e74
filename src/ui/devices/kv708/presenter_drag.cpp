/*
 * Carries a picked-up presenter across a window. The constructor takes the poll hold and makes a
 * hidden picture, moveTo shows it at the pointer, and drop finds the target there and passes
 * presenter and hold on to it.
 */
#include "ui/devices/kv708/presenter_drag.h"

#include <QLabel>
#include <QWidget>

namespace kelzo::kv708 {

PresenterDrag::PresenterDrag(DeviceObject *device, Presenter presenter, QWidget *source, const QPixmap &picture, QPoint offset)
    : QObject(source), m_presenter(std::move(presenter)), m_hold(device->holdPolling()), m_window(source->window()),
      m_offset(offset)
{
    m_picture = new QLabel(m_window);
    m_picture->setObjectName(QStringLiteral("presenterDragPicture"));
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setPixmap(picture);
    // Logical size: a 200-pixel picture at ratio 2 makes a label 100 wide.
    m_picture->resize(picture.size() / picture.devicePixelRatio());
    m_picture->hide();
}

PresenterDrag::~PresenterDrag()
{
    // The label belongs to the window, so the drag must remove it; if the window went first, the
    // pointer is null.
    delete m_picture;
    if (!m_done)
        Q_EMIT finished();
}

void PresenterDrag::moveTo(QPoint globalPos)
{
    if (!m_picture || !m_window)
        return;
    m_picture->move(m_window->mapFromGlobal(globalPos) + m_offset);
    m_picture->raise();
    m_picture->show();
}

PresenterDropTarget *PresenterDrag::targetAt(QWidget *window, QPoint globalPos)
{
    if (!window)
        return nullptr;
    for (QWidget *at = window->childAt(window->mapFromGlobal(globalPos)); at; at = at->parentWidget()) {
        // The nearest target decides: if it refuses, its ancestors are not asked.
        if (auto *target = dynamic_cast<PresenterDropTarget *>(at))
            return target->takesPresenters() ? target : nullptr;
    }
    return nullptr;
}

bool PresenterDrag::drop(QPoint globalPos)
{
    if (m_picture)
        m_picture->hide();
    PresenterDropTarget *target = targetAt(m_window, globalPos);
    // Set before the signal, so the destructor does not emit finished again.
    m_done = true;
    Q_EMIT finished();
    if (!target)
        return false; // the hold ends with the drag
    target->dropPresenter(m_presenter, std::move(m_hold));
    return true;
}

} // namespace kelzo::kv708
