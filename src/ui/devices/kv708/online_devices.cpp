/*
 * Draws the online presenters as tiles that can be tapped or dragged, accepts presenters dropped
 * on their grid, and sends volume and mute changes. A press on a tile starts a timer: if it fires
 * before the release, the page starts a drag that the tile steers with its own mouse events, and
 * otherwise a release inside the tile is a tap. Taps and drops both end in startGesture(). A
 * redraw of the grid replaces all tiles, so each tile holds a copy of its presenter. Volume
 * requests run detached and reach the widget only through a guarded pointer, as it may be gone
 * when they finish.
 */
#include "ui/devices/kv708/online_devices.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv708/device.h"
#include "core/devices/kv708/device_tables.h"
#include "core/devices/kv708/sharing_engine.h"
#include "ui/base/theme.h"
#include "ui/devices/kv708/control_page.h"
#include "ui/devices/kv708/sharing_gesture.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

namespace kelzo::kv708 {

namespace {

const QColor kRed{0xFFF44336u};
const QColor kTileGround{0xFF2C2C2Cu};
constexpr int kTileHeight = 48;
// Used between the rows as well as between the two columns.
constexpr int kColumnGap = 12;

// Shared by the tile on screen and its drag picture, which differ in ground, icon colour, text and
// font size.
void drawTile(QPainter &painter, const QRect &box, const QColor &ground, const QString &icon, const QColor &iconColor,
              const QString &text, int fontPixels)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    // The half-pixel inset keeps the smoothed edge of the rounded shape inside the box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int iconSize = 24;
    const QRect iconRect(box.left() + 12, box.center().y() - iconSize / 2, iconSize, iconSize);
    painter.drawPixmap(iconRect, materialIconPixmap(icon, iconSize, iconColor, painter.device()->devicePixelRatioF()));
    QFont font = painter.font();
    font.setPixelSize(fontPixels);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font);
    // In a box 200 wide starting at 0, the icon covers 12 to 35 and the text starts at 47 with a
    // width of 144.
    const QRect textRect(iconRect.right() + 12, box.top() + 2, box.right() - iconRect.right() - 20, box.height() - 4);
    // Lines after the second are dropped. Each line is shortened on its own, so a long name does
    // not cost the address below it.
    QStringList lines = text.split(QLatin1Char('\n')).mid(0, 2);
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
}

} // namespace

// ---------------------------------------------------------------- tiles

PresenterTile::PresenterTile(ControlPage *page, Presenter presenter, QWidget *parent)
    : QWidget(parent), m_page(page), m_presenter(std::move(presenter))
{
    setObjectName(QStringLiteral("presenterTile"));
    // The text can hold a line break between name and address, which becomes a space here.
    setAccessibleName(text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    setFixedHeight(kTileHeight);
    setCursor(Qt::PointingHandCursor);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, &PresenterTile::pickUp);
}

QString PresenterTile::text() const
{
    if (!m_presenter.name.isEmpty())
        return m_presenter.name + QLatin1Char('\n') + m_presenter.ip;
    return m_presenter.ip;
}

bool PresenterTile::iconBlue() const
{
    return m_presenter.sharing;
}

void PresenterTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawTile(painter, rect(), kTileGround, hardwareIcon(m_presenter.type, QStringLiteral("cast")),
             iconBlue() ? kSharingBlue : QColor(Qt::white), text(), TextSizes::bodySmall);
}

// The pixmap is sized in device pixels but painted in the tile's own coordinates, which needs the
// ratio set before the painter opens. At a ratio of 2, a tile of 200 by 48 gives a picture of 400
// by 96.
QPixmap PresenterTile::dragPicture() const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawTile(painter, rect(), kSharingBlue, hardwareIcon(m_presenter.type, QStringLiteral("cast")), Qt::white,
             presenterText(m_presenter), TextSizes::labelSmall);
    return picture;
}

void PresenterTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    // Remembered because the timer brings no position of its own when it calls pickUp().
    m_lastGlobal = event->globalPosition().toPoint();
    m_longPress.start();
}

// Called by the timer. It does nothing if the press is over or a drag is already under way.
void PresenterTile::pickUp()
{
    if (!m_pressed || m_drag)
        return;
    // The offset is the press point negated and 30 pixels further up: a press at (40, 20) gives
    // (-40, -50).
    m_drag = m_page->startDrag(this, m_presenter, dragPicture(), -m_pressPos - QPoint(0, 30));
    // The pointer may have moved since the press, so the drag starts from its latest position.
    m_drag->moveTo(m_lastGlobal);
}

// Movement before the timer fires does not cancel the long press; it only updates the position.
void PresenterTile::mouseMoveEvent(QMouseEvent *event)
{
    m_lastGlobal = event->globalPosition().toPoint();
    if (m_drag)
        m_drag->moveTo(m_lastGlobal);
}

void PresenterTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Stopped first, so a short tap cannot turn into a drag after the release.
    m_longPress.stop();
    const bool wasPressed = std::exchange(m_pressed, false);
    if (m_drag) {
        PresenterDrag *drag = m_drag;
        // Cleared before the drop, so that nothing called from drop() finds this tile still
        // dragging. The drag object is deleted later, once its own call has returned.
        m_drag = nullptr;
        drag->drop(event->globalPosition().toPoint());
        drag->deleteLater();
        return;
    }
    // A release outside the tile without a drag does nothing.
    if (wasPressed && rect().contains(event->position().toPoint()))
        startGesture(m_page->sharedDevice(), this, SharingOrigin::onlineDevices, std::nullopt, m_presenter);
}

// ---------------------------------------------------------------- grid

OnlineDevicesGrid::OnlineDevicesGrid(ControlPage *page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("onlineDevicesGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty = new QLabel(QStringLiteral("No devices connected"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content = new QWidget;
    // The scroll area does not resize its content, so placeTiles() has to set the size.
    m_scroll->setWidget(m_content);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);
    redraw();
}

void OnlineDevicesGrid::redraw()
{
    // Tiles are rebuilt rather than matched with the new presenters, so no tile shows an outdated
    // state.
    for (PresenterTile *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater(); // a tile may be in the middle of its own mouse event
    }
    m_tiles.clear();
    int sharing = 0;
    int addressed = 0;
    // Counts run over all presenters, but only those sharing or connected get a tile. A single
    // disconnected presenter with an address therefore gives no tile, yet the scroll area replaces
    // the "No devices connected" label.
    for (const Presenter &presenter : m_page->device()->presenters()) {
        sharing += presenter.sharing ? 1 : 0;
        addressed += presenter.ip.isEmpty() ? 0 : 1;
        if (presenter.sharing || presenter.connected)
            m_tiles << new PresenterTile(m_page, presenter, m_content);
    }
    m_accepting = sharing > 0 || addressed > 0;
    m_empty->setVisible(!m_accepting);
    m_scroll->setVisible(m_accepting);
    placeTiles();
    // Children added to a parent that is already on screen stay hidden until shown.
    for (PresenterTile *tile : std::as_const(m_tiles))
        tile->show();
}

// Lays the tiles out row by row in two columns. A width of 412 gives tiles of 200, and the third
// tile starts the second row at (0, 60).
void OnlineDevicesGrid::placeTiles()
{
    const int width = std::max(100, m_scroll->viewport()->width());
    const int tileWidth = (width - kColumnGap) / 2;
    const int rows = int((m_tiles.size() + 1) / 2);
    // Three tiles make two rows and a height of 108. With no tiles the formula gives -12, which is
    // raised to 0.
    m_content->setFixedSize(width, std::max(0, rows * kTileHeight + (rows - 1) * kColumnGap));
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setGeometry(int(i % 2) * (tileWidth + kColumnGap), int(i / 2) * (kTileHeight + kColumnGap),
                                   tileWidth, kTileHeight);
}

void OnlineDevicesGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void OnlineDevicesGrid::dropPresenter(const Presenter &presenter, DeviceObject::PollHold hold)
{
    // The dragged copy may be outdated, so the current presenter is looked up again. If there is
    // none, the page has already said so and nothing is started.
    const std::optional<Presenter> dragged = m_page->presenterAtDrop(presenter);
    if (!dragged)
        return;
    // The hold is moved along with the gesture instead of ending with this function.
    startGesture(m_page->sharedDevice(), this, SharingOrigin::onlineDevices, *dragged, std::nullopt, std::move(hold));
}

// ---------------------------------------------------------------- volume

VolumeWidget::VolumeWidget(std::shared_ptr<Device> device, QWidget *parent) : QWidget(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("volumeWidget"));
    // Without a reported volume, m_level keeps its initial value.
    if (const VolumeState volume = m_device->volume(); volume.reported)
        m_level = volume.level;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->addStretch(1);
    auto *speaker = new QLabel(this);
    speaker->setPixmap(materialIconPixmap(QStringLiteral("volume_down"), 20, Qt::white, devicePixelRatioF()));
    row->addWidget(speaker);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("volumeSlider"));
    m_slider->setAccessibleName(QStringLiteral("Volume"));
    m_slider->setRange(0, 100);
    m_slider->setValue(m_level);
    m_slider->setMinimumWidth(160);
    row->addWidget(m_slider, 4);
    m_mute = new QToolButton(this);
    m_mute->setObjectName(QStringLiteral("muteButton"));
    setButtonKind(m_mute, ButtonKind::bare);
    m_mute->setIconSize(QSize(28, 28));
    row->addWidget(m_mute);
    row->addStretch(1);

    // Only remembers the level while the handle moves. A drag from 20 to 60 thus sends one
    // request, on release.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_level = value; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { send(m_slider->value()); });
    // Keys, the wheel and clicks on the groove set the level without a drag.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // The signal comes before the slider's value is updated, so the new level is read from
        // sliderPosition(). SliderMove is left out because a drag is sent on release.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            send(m_slider->sliderPosition());
    });
    connect(m_mute, &QToolButton::clicked, this, [this] {
        QPointer<VolumeWidget> self(this);
        // The lambda captures nothing and takes what it needs as parameters: these are copied into
        // the coroutine, while captures would go with the lambda object at the first wait.
        detach([](std::shared_ptr<Device> device, QPointer<VolumeWidget> widget) -> QCoro::Task<> {
            try {
                co_await device->toggleMute();
            } catch (const std::exception &error) {
                if (widget)
                    showAdvice(widget, QStringLiteral("Mute could not be switched: ") + errorText(error));
            }
        }(m_device, self),
               QStringLiteral("Mute"));
    });
    redraw();
}

void VolumeWidget::send(int level)
{
    // Set here too, since an action calls this before valueChanged has run.
    m_level = level;
    QPointer<VolumeWidget> self(this);
    detach([](std::shared_ptr<Device> device, int value, QPointer<VolumeWidget> widget) -> QCoro::Task<> {
        try {
            co_await device->setVolume(value);
        } catch (const std::exception &error) {
            // The request still completes when the widget is gone; only the message is left out.
            if (widget)
                showAdvice(widget, QStringLiteral("The volume could not be set: ") + errorText(error));
        }
    }(m_device, level, self),
           QStringLiteral("Volume"));
}

// Refreshes the mute button only. The slider is not moved, so a redraw cannot pull the handle away
// during a drag.
void VolumeWidget::redraw()
{
    const VolumeState volume = m_device->volume();
    // No button until the unit has reported a volume.
    m_mute->setVisible(volume.reported);
    m_muted = volume.muted;
    // The icon shows the present state, while the tooltip names what a press will do.
    m_mute->setIcon(materialIcon(m_muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up"),
                                 m_muted ? kRed : kSharingBlue, 28));
    m_mute->setToolTip(m_muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    m_mute->setAccessibleName(m_mute->toolTip());
}

} // namespace kelzo::kv708
