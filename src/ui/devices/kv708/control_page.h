#pragma once

// The Control tab of a presentation system: the display's current screen
// layout as panes that presenters are dragged onto, between and off, a tap on
// a pane to show its presenter on the whole display, the sheet of layouts to
// choose another, the online devices grid and the volume. Every action
// changes the device object at once and holds the poll while its request is
// on the way, so a poll does not undo it.
#include "core/devices/kv708/presenter.h"
#include "ui/devices/kv708/presenter_drag.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace kelzo::kv708 {

class Device;
class ControlPage;
class OnlineDevicesGrid;
class VolumeWidget;

// Where the panes of a layout lie in the unit square, by position (index 0
// is position 1); empty for a layout name without an arrangement.
QList<QRectF> paneArrangement(const QString &layoutName);
// The layout's picture: its panes filled in `color` on a transparent ground.
QPixmap layoutPicture(const QString &layoutName, QSize size, const QColor &color, qreal devicePixelRatio = 1.0);
// The pane's background: grey when empty or not sharing, dark blue while
// another pane is in preview, blue otherwise.
QColor layoutDragTargetColor(const Device &device, int position);

// One pane of the layout: a tap previews it, a drag moves its presenter, a drop puts one on it.
class LayoutPane : public QWidget, public PresenterDropTarget
{
    Q_OBJECT
public:
    LayoutPane(ControlPage *page, int position, QWidget *parent);
    int position() const { return m_position; }
    // What the pane shows now: "empty", or the presenter's name and address.
    QString shownText() const;
    QColor color() const;
    void dropPresenter(const Presenter &presenter, DeviceObject::PollHold hold) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap dragPicture(const Presenter &presenter) const;

    ControlPage *m_page;
    int m_position;
    QPoint m_pressPos;
    bool m_pressed = false;
    QPointer<PresenterDrag> m_drag;
};

// The panes of one layout, or a crossed frame for a layout without an arrangement.
class LayoutContainer : public QWidget
{
    Q_OBJECT
public:
    LayoutContainer(ControlPage *page, QString layoutName, QWidget *parent);
    const QString &layoutName() const { return m_name; }
    const QList<LayoutPane *> &panes() const { return m_panes; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QList<QRectF> m_arrangement;
    QList<LayoutPane *> m_panes;
};

// The sheet of layouts over the bottom of the page.
class LayoutsSheet : public QWidget
{
    Q_OBJECT
public:
    LayoutsSheet(ControlPage *page, bool landscape);
    QToolButton *closeButton() const { return m_close; }
    const QList<QToolButton *> &tiles() const { return m_tiles; }
    int columns() const { return m_columns; }
    QFrame *panel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeTiles();

    ControlPage *m_page;
    QFrame *m_panel;
    QToolButton *m_close;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QList<QToolButton *> m_tiles;
    int m_columns;
};

class ControlPage : public QWidget
{
    Q_OBJECT
public:
    ControlPage(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    ~ControlPage() override;

    Device *device() const { return m_device.get(); }
    const std::shared_ptr<Device> &sharedDevice() const { return m_device; }
    bool landscape() const;
    LayoutContainer *container() const { return m_container; }
    OnlineDevicesGrid *grid() const { return m_grid; }
    VolumeWidget *volume() const { return m_volume; }
    QToolButton *layoutsButton() const { return m_layoutsButton; }
    LayoutsSheet *sheet() const { return m_sheet; }

    void openLayoutBottomSheet();
    // Closes the sheet, if open, and clears the device's flag.
    void closeLayoutBottomSheet();
    // Makes the layout at `index` of the table the display's layout.
    QCoro::Task<bool> layoutButtonPress(int index);
    // Shows the pane's presenter on the whole display, or the layout again.
    QCoro::Task<bool> previewButtonPress(int position);

    // Starts a drag from `source`; the page redraws only after it ended.
    PresenterDrag *startDrag(QWidget *source, Presenter presenter, const QPixmap &picture, QPoint offset);
    // The dragged presenter as the unit has it at the drop (an earlier drop
    // may have moved it since it was picked up), found by its address; none,
    // said on the page, when the unit no longer has it.
    std::optional<Presenter> presenterAtDrop(const Presenter &dragged);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void arrange();
    void showLayout();

    std::shared_ptr<Device> m_device;
    QBoxLayout *m_split;
    QLabel *m_layoutHeading;
    QLabel *m_onlineHeading;
    QWidget *m_previewArea;
    QFrame *m_onlineBox;
    LayoutContainer *m_container = nullptr;
    OnlineDevicesGrid *m_grid;
    VolumeWidget *m_volume;
    QToolButton *m_layoutsButton;
    QPointer<LayoutsSheet> m_sheet;
    QPointer<PresenterDrag> m_drag;
    bool m_redrawAfterDrag = false;
    int m_orientation = -1;
};

} // namespace kelzo::kv708
