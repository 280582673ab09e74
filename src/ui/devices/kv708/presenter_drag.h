#pragma once

// Dragging a presenter on the control page: a pane of the layout or a tile
// of the online devices grid is picked up, a picture of it follows the
// pointer, and whatever lies under the pointer when the button is let go and
// takes presenters gets the presenter. The source keeps the mouse (Qt's implicit
// grab) and hands its moves and its release to the drag. The poll is held
// from the pick-up until the dropped presenter has been dealt with; a drag that
// ends elsewhere lets it go at once.
#include "core/devices/framework/device_object.h"
#include "core/devices/kv708/presenter.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QLabel;
class QWidget;

namespace kelzo::kv708 {

class PresenterDropTarget
{
public:
    virtual ~PresenterDropTarget() = default;
    // Whether a drop here is taken now (the grid takes none while it is empty of devices).
    virtual bool takesPresenters() const { return true; }
    // Takes the presenter; `hold` keeps the poll back until the drop's work is done.
    virtual void dropPresenter(const Presenter &presenter, DeviceObject::PollHold hold) = 0;
};

class PresenterDrag : public QObject
{
    Q_OBJECT
public:
    // Picks `presenter` up from `source`; the picture's top left sits at `offset` from the pointer.
    PresenterDrag(DeviceObject *device, Presenter presenter, QWidget *source, const QPixmap &picture, QPoint offset);
    ~PresenterDrag() override;

    const Presenter &presenter() const { return m_presenter; }
    void moveTo(QPoint globalPos);
    // Ends the drag at `globalPos`; true when a target took the presenter.
    bool drop(QPoint globalPos);
    // The drop target under a point of the screen, if any.
    static PresenterDropTarget *targetAt(QWidget *window, QPoint globalPos);

Q_SIGNALS:
    void finished();

private:
    Presenter m_presenter;
    DeviceObject::PollHold m_hold;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_picture;
    QPoint m_offset;
    bool m_done = false;
};

} // namespace kelzo::kv708
