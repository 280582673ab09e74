#include "ui/devices/kv708/control_page.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv708/device.h"
#include "core/devices/kv708/device_tables.h"
#include "core/devices/kv708/sharing_engine.h"
#include "ui/base/theme.h"
#include "ui/devices/kv708/online_devices.h"
#include "ui/devices/kv708/sharing_gesture.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <cmath>

namespace kelzo::kv708 {

namespace {

const QColor kDarkBlue{0xFF1565C0u};
const QColor kPlaceholder{0xFF455A64u};
constexpr int kPaneGap = 4;
constexpr int kTileSpacing = 12;

void drawIconAndText(QPainter &painter, const QRect &area, const QString &icon, const QString &text, int gap,
                     int fontPixels)
{
    const int iconSize = 24;
    QFont font = painter.font();
    font.setPixelSize(fontPixels);
    const QFontMetrics metrics(font);
    const int textHeight = text.isEmpty() ? 0 : std::min(2, int(text.count(QLatin1Char('\n'))) + 1) * metrics.height();
    const int total = iconSize + (text.isEmpty() ? 0 : gap + textHeight);
    const int top = area.top() + (area.height() - total) / 2;
    painter.drawPixmap(QRect(area.center().x() - iconSize / 2, top, iconSize, iconSize),
                       materialIconPixmap(icon, iconSize, Qt::white, painter.device()->devicePixelRatioF()));
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect textArea(area.left() + 4, top + iconSize + gap, area.width() - 8, textHeight);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     metrics.elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, textArea.width())
                         + (text.contains(QLatin1Char('\n'))
                                ? QLatin1Char('\n')
                                      + metrics.elidedText(text.section(QLatin1Char('\n'), 1, 1), Qt::ElideRight,
                                                           textArea.width())
                                : QString()));
}

} // namespace

QList<QRectF> paneArrangement(const QString &name)
{
    constexpr qreal h = 0.5;
    constexpr qreal t = 1.0 / 3.0;
    if (name == QLatin1String("Single"))
        return {{0, 0, 1, 1}};
    if (name == QLatin1String("2 Horizontal"))
        return {{0, 0, h, 1}, {h, 0, h, 1}};
    if (name == QLatin1String("3 Stacked Standard"))
        return {{0, 0, 1, h}, {0, h, h, h}, {h, h, h, h}};
    if (name == QLatin1String("3 Stacked Right"))
        return {{0, 0, h, 1}, {h, 0, h, h}, {h, h, h, h}};
    if (name == QLatin1String("3 Stacked Inverted"))
        return {{0, 0, h, h}, {h, 0, h, h}, {0, h, 1, h}};
    if (name == QLatin1String("3 Stacked Left"))
        return {{0, 0, h, h}, {0, h, h, h}, {h, 0, h, 1}};
    if (name == QLatin1String("2x2 Grid"))
        return {{0, 0, h, h}, {h, 0, h, h}, {0, h, h, h}, {h, h, h, h}};
    if (name == QLatin1String("Gallery Top"))
        return {{0, h, 1, h}, {0, 0, t, h}, {t, 0, t, h}, {2 * t, 0, t, h}};
    if (name == QLatin1String("Gallery Left"))
        return {{h, 0, h, 1}, {0, 0, h, t}, {0, t, h, t}, {0, 2 * t, h, t}};
    if (name == QLatin1String("Gallery Bottom"))
        return {{0, 0, 1, h}, {0, h, t, h}, {t, h, t, h}, {2 * t, h, t, h}};
    if (name == QLatin1String("Gallery Right"))
        return {{0, 0, h, 1}, {h, 0, h, t}, {h, t, h, t}, {h, 2 * t, h, t}};
    return {};
}

QPixmap layoutPicture(const QString &layoutName, QSize size, const QColor &color, qreal devicePixelRatio)
{
    QList<QRectF> panes = paneArrangement(layoutName);
    if (panes.isEmpty() && !screenLayouts().isEmpty())
        panes = paneArrangement(screenLayouts().first().name);
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal gap = std::max<qreal>(1.5, size.height() / 30.0);
    for (const QRectF &unit : std::as_const(panes)) {
        const QRectF pane(unit.x() * size.width(), unit.y() * size.height(), unit.width() * size.width(),
                          unit.height() * size.height());
        painter.drawRoundedRect(pane.adjusted(gap, gap, -gap, -gap), gap, gap);
    }
    return picture;
}

QColor layoutDragTargetColor(const Device &device, int position)
{
    const Presenter presenter = device.paneAt(position);
    if (presenter.isEmptyPane() || !presenter.sharing)
        return kIdleGrey;
    if (device.previewPosition != 0 && device.previewPosition != position)
        return kDarkBlue;
    return kSharingBlue;
}

// ---------------------------------------------------------------- panes

LayoutPane::LayoutPane(ControlPage *page, int position, QWidget *parent)
    : QWidget(parent), m_page(page), m_position(position)
{
    setObjectName(QStringLiteral("layoutPane_%1").arg(position));
    setCursor(Qt::PointingHandCursor);
}

QColor LayoutPane::color() const
{
    return layoutDragTargetColor(*m_page->device(), m_position);
}

QString LayoutPane::shownText() const
{
    const Presenter presenter = m_page->device()->paneAt(m_position);
    if (!presenter.sharing)
        return presenter.isEmptyPane() ? QStringLiteral("empty") : QString();
    return presenterText(presenter);
}

void LayoutPane::paintEvent(QPaintEvent *)
{
    if (m_drag)
        return; // the presenter travels with the pointer
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(color());
    painter.drawRoundedRect(box, 8, 8);
    const Presenter presenter = m_page->device()->paneAt(m_position);
    const QString text = presenter.sharing ? presenterText(presenter) : QString();
    drawIconAndText(painter, rect(), hardwareIcon(presenter.type, QStringLiteral("cast")), text, 10,
                    TextSizes::bodySmall);
}

QPixmap LayoutPane::dragPicture(const Presenter &presenter) const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(200, 100) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSharingBlue);
    painter.drawRoundedRect(QRectF(0, 0, 200, 100), 10, 10);
    drawIconAndText(painter, QRect(0, 0, 200, 100), hardwareIcon(presenter.type, QStringLiteral("cast")), presenterText(presenter),
                    10, 12);
    return picture;
}

void LayoutPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPos = event->position().toPoint();
}

void LayoutPane::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!m_drag && m_pressed && (event->buttons() & Qt::LeftButton)
        && (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const Presenter presenter = m_page->device()->paneAt(m_position);
        const QPoint offset(-std::clamp(m_pressPos.x(), 0, 199), -std::clamp(m_pressPos.y(), 0, 99));
        m_drag = m_page->startDrag(this, presenter, dragPicture(presenter), offset);
        update();
    }
    if (m_drag)
        m_drag->moveTo(event->globalPosition().toPoint());
}

void LayoutPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool wasPressed = std::exchange(m_pressed, false);
    if (m_drag) {
        PresenterDrag *drag = m_drag;
        m_drag = nullptr;
        drag->drop(event->globalPosition().toPoint());
        drag->deleteLater();
        update();
        return;
    }
    if (wasPressed && rect().contains(event->position().toPoint()))
        detach(m_page->previewButtonPress(m_position), QStringLiteral("Pane preview"));
}

void LayoutPane::dropPresenter(const Presenter &presenter, DeviceObject::PollHold hold)
{
    const std::optional<Presenter> dragged = m_page->presenterAtDrop(presenter);
    if (!dragged)
        return;
    startGesture(m_page->sharedDevice(), this, SharingOrigin::layout, *dragged, m_page->device()->paneAt(m_position),
                 std::move(hold));
}

// ---------------------------------------------------------------- container

LayoutContainer::LayoutContainer(ControlPage *page, QString layoutName, QWidget *parent)
    : QWidget(parent), m_name(std::move(layoutName)), m_arrangement(paneArrangement(m_name))
{
    setObjectName(QStringLiteral("layoutContainer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (qsizetype i = 0; i < m_arrangement.size(); ++i) {
        auto *pane = new LayoutPane(page, int(i + 1), this);
        m_panes << pane;
    }
}

QSize LayoutContainer::sizeHint() const
{
    return m_arrangement.isEmpty() ? QSize(400, 400) : QSize(320, 180);
}

void LayoutContainer::resizeEvent(QResizeEvent *)
{
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        const QRectF &unit = m_arrangement.at(i);
        const QRect cell(qRound(unit.x() * width()), qRound(unit.y() * height()), qRound(unit.width() * width()),
                         qRound(unit.height() * height()));
        m_panes.at(i)->setGeometry(cell.adjusted(kPaneGap / 2, kPaneGap / 2, -kPaneGap / 2, -kPaneGap / 2));
    }
}

void LayoutContainer::paintEvent(QPaintEvent *)
{
    if (!m_arrangement.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QPen(kPlaceholder, 2));
    const QRect frame = rect().adjusted(1, 1, -1, -1);
    painter.drawRect(frame);
    painter.drawLine(frame.topLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomLeft());
}

// ---------------------------------------------------------------- layouts sheet

LayoutsSheet::LayoutsSheet(ControlPage *page, bool landscape)
    : QWidget(page), m_page(page), m_columns(landscape ? 6 : 4)
{
    setObjectName(QStringLiteral("layoutsSheet"));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("layoutsSheetPanel"));
    setCard(m_panel);
    auto *column = new QVBoxLayout(m_panel);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Layouts"), m_panel);
    setTextRole(title, TextRole::titleMedium);
    header->addWidget(title, 1);
    m_close = new QToolButton(m_panel);
    m_close->setObjectName(QStringLiteral("closeLayouts"));
    m_close->setIcon(materialIcon(QStringLiteral("close")));
    m_close->setToolTip(QStringLiteral("Close"));
    setButtonKind(m_close, ButtonKind::bare);
    header->addWidget(m_close);
    column->addLayout(header);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget;
    m_scroll->setWidget(m_grid);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);

    const QList<ScreenLayout> &layouts = screenLayouts();
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        auto *tile = new QToolButton(m_grid);
        tile->setObjectName(QStringLiteral("layoutTile_%1").arg(i));
        tile->setAccessibleName(layouts.at(i).name);
        setButtonKind(tile, ButtonKind::bare);
        connect(tile, &QToolButton::clicked, this,
                [this, i] { detach(m_page->layoutButtonPress(int(i)), QStringLiteral("Screen layout")); });
        m_tiles << tile;
    }
    connect(m_close, &QToolButton::clicked, page, &ControlPage::closeLayoutBottomSheet);
    setGeometry(page->rect());
    placeTiles();
}

void LayoutsSheet::placeTiles()
{
    const int panelWidth = width();
    const int rows = int((m_tiles.size() + m_columns - 1) / m_columns);
    const int inner = std::max(m_columns * 20, panelWidth - 24 - 12);
    const int tileWidth = (inner - (m_columns - 1) * kTileSpacing) / m_columns;
    const int tileHeight = tileWidth / 2;
    const int gridHeight = rows * tileHeight + (rows - 1) * kTileSpacing;
    m_grid->setFixedSize(inner, gridHeight);
    const Device &device = *m_page->device();
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const ScreenLayout &layout = screenLayouts().at(i);
        QToolButton *tile = m_tiles.at(i);
        const int row = int(i) / m_columns;
        const int col = int(i) % m_columns;
        tile->setGeometry(col * (tileWidth + kTileSpacing), row * (tileHeight + kTileSpacing), tileWidth, tileHeight);
        const QSize picture(std::max(8, tileWidth - 8), std::max(4, tileHeight - 8));
        tile->setIconSize(picture);
        tile->setIcon(QIcon(layoutPicture(layout.name, picture, layout.id == device.screenLayoutId ? kSharingBlue : kIdleGrey,
                                          devicePixelRatioF())));
    }
    const int windowHeight = window() ? window()->height() : height();
    const int wanted = gridHeight + 64;
    const int panelHeight = std::min(wanted, std::max(120, int(windowHeight * 0.4)));
    m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
}

void LayoutsSheet::resizeEvent(QResizeEvent *)
{
    placeTiles();
}

void LayoutsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
}

void LayoutsSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // a tap beside the sheet leaves it open
}

// ---------------------------------------------------------------- the page

ControlPage::ControlPage(std::shared_ptr<Device> device, QWidget *parent) : QWidget(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv708ControlPage"));
    m_split = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_split->setContentsMargins(0, 8, 0, 8);
    m_split->setSpacing(16);

    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    m_layoutHeading = new QLabel(QStringLiteral("Layout"), left);
    leftColumn->addWidget(m_layoutHeading);
    m_previewArea = new QWidget(left);
    m_previewArea->setObjectName(QStringLiteral("onlinePreview"));
    auto *previewLayout = new QVBoxLayout(m_previewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(m_previewArea, 1);
    m_volume = new VolumeWidget(m_device, left);
    leftColumn->addWidget(m_volume);
    m_split->addWidget(left, 1);

    m_onlineBox = new QFrame(this);
    m_onlineBox->setObjectName(QStringLiteral("onlineDevicesBox"));
    setCard(m_onlineBox);
    auto *rightColumn = new QVBoxLayout(m_onlineBox);
    m_onlineHeading = new QLabel(QStringLiteral("Online Devices"), m_onlineBox);
    rightColumn->addWidget(m_onlineHeading);
    m_grid = new OnlineDevicesGrid(this, m_onlineBox);
    rightColumn->addWidget(m_grid, 1);
    m_split->addWidget(m_onlineBox, 1);

    m_layoutsButton = new QToolButton(this);
    m_layoutsButton->setObjectName(QStringLiteral("layoutsButton"));
    m_layoutsButton->setIcon(materialIcon(QStringLiteral("grid_view"), Qt::black));
    m_layoutsButton->setToolTip(QStringLiteral("Layouts"));
    m_layoutsButton->setAccessibleName(QStringLiteral("Layouts"));
    setButtonKind(m_layoutsButton, ButtonKind::floating);
    connect(m_layoutsButton, &QToolButton::clicked, this, &ControlPage::openLayoutBottomSheet);

    showLayout();
    arrange();
    connect(m_device.get(), &DeviceObject::changed, this, &ControlPage::redraw);
}

ControlPage::~ControlPage()
{
    // However the page goes (a change of tab, the page closing), the sheet goes with it.
    if (m_sheet)
        m_device->bottomSheetOpen = false;
}

bool ControlPage::landscape() const
{
    const QWidget *frame = window();
    return frame && frame->height() > 0 && double(frame->width()) / frame->height() > 1.0;
}

void ControlPage::arrange()
{
    const bool wide = landscape();
    if (int(wide) != m_orientation) {
        m_orientation = int(wide);
        m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        setTextRole(m_layoutHeading, wide ? TextRole::titleMedium : TextRole::titleLarge);
        setTextRole(m_onlineHeading, wide ? TextRole::titleMedium : TextRole::titleLarge);
        const int side = wide ? 40 : 56;
        m_layoutsButton->setFixedSize(side, side);
        m_layoutsButton->setIconSize(QSize(side / 2, side / 2));
    }
    m_layoutsButton->move(width() - m_layoutsButton->width() - 28, height() - m_layoutsButton->height() - 16);
    m_layoutsButton->raise();
    if (m_sheet) {
        m_sheet->setGeometry(rect());
        m_sheet->raise();
    }
}

void ControlPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void ControlPage::showLayout()
{
    const ScreenLayout *layout = screenLayoutById(m_device->screenLayoutId);
    const QString name = layout ? layout->name : QString();
    if (m_container && m_container->layoutName() == name) {
        for (LayoutPane *pane : m_container->panes())
            pane->update();
        return;
    }
    if (m_container) {
        m_container->hide();
        m_container->deleteLater();
    }
    m_container = new LayoutContainer(this, name, m_previewArea);
    m_previewArea->layout()->addWidget(m_container);
    m_container->show();
}

void ControlPage::redraw()
{
    if (m_drag) {
        m_redrawAfterDrag = true;
        return;
    }
    showLayout();
    m_grid->redraw();
    m_volume->redraw();
}

PresenterDrag *ControlPage::startDrag(QWidget *source, Presenter presenter, const QPixmap &picture, QPoint offset)
{
    auto *drag = new PresenterDrag(m_device.get(), std::move(presenter), source, picture, offset);
    m_drag = drag;
    connect(drag, &PresenterDrag::finished, this, [this] {
        m_drag = nullptr;
        if (std::exchange(m_redrawAfterDrag, false))
            redraw();
    });
    return drag;
}

std::optional<Presenter> ControlPage::presenterAtDrop(const Presenter &dragged)
{
    if (dragged.isEmptyPane())
        return dragged;
    for (const Presenter &presenter : m_device->presenters())
        if (presenter.ip == dragged.ip)
            return presenter;
    showNSnackbar(this, (dragged.name.isEmpty() ? dragged.ip : dragged.name)
                            + QStringLiteral(" is no longer on the unit: nothing was moved."));
    return std::nullopt;
}

void ControlPage::openLayoutBottomSheet()
{
    if (m_sheet)
        return;
    m_device->bottomSheetOpen = true;
    m_sheet = new LayoutsSheet(this, landscape());
    m_sheet->setGeometry(rect());
    m_sheet->show();
    m_sheet->raise();
}

void ControlPage::closeLayoutBottomSheet()
{
    m_device->bottomSheetOpen = false;
    if (!m_sheet)
        return;
    m_sheet->hide();
    m_sheet->deleteLater();
    m_sheet = nullptr;
}

QCoro::Task<bool> ControlPage::layoutButtonPress(int index)
{
    QPointer<ControlPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    const QList<ScreenLayout> &layouts = screenLayouts();
    if (index < 0 || index >= layouts.size())
        co_return false;
    const ScreenLayout layout = layouts.at(index);
    QString problem;
    try {
        co_await device->chooseScreenLayout(layout);
    } catch (const std::exception &error) {
        problem = errorText(error);
    }
    if (!self)
        co_return true;
    closeLayoutBottomSheet();
    if (!problem.isEmpty())
        showAdvice(this, QStringLiteral("The layout \"%1\" could not be set: %2. Check that the presentation system is on "
                                        "and reachable, then choose the layout again.")
                             .arg(layout.name, problem));
    co_return true;
}

QCoro::Task<bool> ControlPage::previewButtonPress(int position)
{
    QPointer<ControlPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    try {
        co_await device->previewPane(position);
    } catch (const std::exception &error) {
        if (self)
            showAdvice(this, QStringLiteral("The preview could not be switched: ") + errorText(error));
    }
    co_return true;
}

} // namespace kelzo::kv708
