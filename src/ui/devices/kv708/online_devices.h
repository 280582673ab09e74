#pragma once

// The online devices grid of the Control tab (a tile per presenter that is
// connected or sharing: a tap starts or stops its sharing, a long press picks
// it up to be dropped on a pane, and a sharing presenter dropped on the grid
// leaves the display) and the volume control (a level slider and mute).
#include "core/devices/kv708/presenter.h"
#include "ui/devices/kv708/presenter_drag.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;

namespace kelzo::kv708 {

class ControlPage;
class Device;

class PresenterTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    PresenterTile(ControlPage *page, Presenter presenter, QWidget *parent);
    const Presenter &presenter() const { return m_presenter; }
    QString text() const;
    bool iconBlue() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pickUp();
    QPixmap dragPicture() const;

    ControlPage *m_page;
    Presenter m_presenter;
    QTimer m_longPress;
    QPoint m_pressPos;
    QPoint m_lastGlobal;
    bool m_pressed = false;
    QPointer<PresenterDrag> m_drag;
};

class OnlineDevicesGrid : public QWidget, public PresenterDropTarget
{
    Q_OBJECT
public:
    OnlineDevicesGrid(ControlPage *page, QWidget *parent);
    void redraw();
    const QList<PresenterTile *> &tiles() const { return m_tiles; }
    // Shown alone when no presenter shares and none has an address.
    QLabel *emptyNote() const { return m_empty; }
    bool takesPresenters() const override { return m_accepting; }
    void dropPresenter(const Presenter &presenter, DeviceObject::PollHold hold) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles();

    ControlPage *m_page;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QList<PresenterTile *> m_tiles;
    bool m_accepting = false;
};

class VolumeWidget : public QWidget
{
    Q_OBJECT
public:
    VolumeWidget(std::shared_ptr<Device> device, QWidget *parent);
    int level() const { return m_level; }
    QSlider *slider() const { return m_slider; }
    // Absent while the unit has not reported its volume.
    QToolButton *muteButton() const { return m_mute; }
    bool showsMuted() const { return m_muted; }
    void redraw();

private:
    void send(int level);

    std::shared_ptr<Device> m_device;
    QSlider *m_slider;
    QToolButton *m_mute;
    int m_level = 100;
    bool m_muted = false;
};

} // namespace kelzo::kv708
