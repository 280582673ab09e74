#include "ui/tools/provisioning/device_status_bottom_drawer.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_redraw_latch.h"
#include "ui/tools/provisioning/device_pipeline_panel_body.h"
#include "ui/tools/provisioning/device_pipeline_summary.h"
#include "ui/tools/provisioning/device_status_drawer_controller.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelzo::provisioning {

int DeviceStatusBottomDrawer::heightFor(bool expanded, int available)
{
    const int most = std::max(0, available);
    // A host lower than the handle gets a drawer of the host's height.
    if (most < kHandleHeight)
        return most;
    if (!expanded)
        return kHandleHeight;
    return std::clamp(int(std::lround(0.7 * most)), kHandleHeight, most);
}

DeviceStatusBottomDrawer::DeviceStatusBottomDrawer(AvBulkProvisionWizard &controller,
                                                   DeviceStatusDrawerController &drawer, QWidget *host)
    : QFrame(host), m_controller(controller), m_drawer(drawer)
{
    setObjectName(QStringLiteral("deviceStatusDrawer"));
    m_latch = new AvWizardRedrawLatch([this] { refresh(); }, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_handle = new QFrame(this);
    m_handle->setObjectName(QStringLiteral("drawerHandle"));
    m_handle->setFixedHeight(kHandleHeight);
    m_handle->setFocusPolicy(Qt::StrongFocus);
    m_handle->setCursor(Qt::PointingHandCursor);
    m_handle->installEventFilter(this);
    auto *row = new QHBoxLayout(m_handle);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(8);
    auto *route = new QLabel(m_handle);
    route->setPixmap(materialIconPixmap(QStringLiteral("route"), 20, colorScheme().primary, devicePixelRatioF()));
    row->addWidget(route);
    m_summary = new AvWizardElidedLabel(QString(), m_handle);
    m_summary->setObjectName(QStringLiteral("drawerSummary"));
    setTextRole(m_summary, TextRole::strong);
    row->addWidget(m_summary, 1);
    m_toggle = new QToolButton(m_handle);
    m_toggle->setObjectName(QStringLiteral("drawerToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_toggle);
    connect(m_toggle, &QToolButton::clicked, this, [this] { m_drawer.toggle(); });
    column->addWidget(m_handle);

    m_divider = new QFrame(this);
    setDivider(m_divider);
    column->addWidget(m_divider);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("drawerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    connect(&m_controller, &AvBulkProvisionWizard::changed, m_latch, &AvWizardRedrawLatch::request);
    connect(&m_drawer, &DeviceStatusDrawerController::changed, this, [this] {
        refresh();
        if (m_drawer.expanded())
            raise();
    });
    host->installEventFilter(this);
    refresh();
    place();
}

void DeviceStatusBottomDrawer::setEntryOpener(DevicePipelinePanelBody::EntryOpener opener)
{
    m_opener = std::move(opener);
    if (m_body)
        m_body->setEntryOpener(m_opener);
}

void DeviceStatusBottomDrawer::refresh()
{
    const bool expanded = m_drawer.expanded();
    m_summary->setFullText(DevicePipelineSummary::pipelineSummaryFor(m_controller));
    m_toggle->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    m_toggle->setAccessibleName(m_toggle->toolTip());
    m_toggle->setIcon(materialIcon(expanded ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("keyboard_arrow_up"),
                                   colorScheme().onSurface));
    m_handle->setAccessibleName(QStringLiteral("Device status: ") + m_summary->fullText());
    m_divider->setVisible(expanded);
    m_scroll->setVisible(expanded);
    if (expanded) {
        const bool compact = AvWizardLayout::windowSize(this).height() < 640;
        if (!m_body || compact != m_bodyCompact) {
            m_bodyCompact = compact;
            auto *content = new QWidget;
            auto *inner = new QVBoxLayout(content);
            inner->setContentsMargins(12, 8, 12, 8);
            m_body = new DevicePipelinePanelBody(m_controller, compact, content);
            m_body->setEntryOpener(m_opener);
            inner->addWidget(m_body);
            inner->addStretch(1);
            setTransparent(content);
            m_scroll->setWidget(content);
            setTransparent(m_scroll);
            m_scroll->viewport()->setAutoFillBackground(false);
        } else {
            m_body->refresh();
        }
    }
    place();
}

void DeviceStatusBottomDrawer::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const int h = heightFor(m_drawer.expanded(), host->height());
    setGeometry(0, host->height() - h, host->width(), h);
}

bool DeviceStatusBottomDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && m_handle->rect().contains(mouse->position().toPoint())) {
                m_drawer.toggle();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space) {
                m_drawer.toggle();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DeviceStatusBottomDrawer::paintEvent(QPaintEvent *)
{
    const ColorScheme theme = colorScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = 10;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    QPainterPath path;
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.left(), box.top(), box.left() + r, box.top());
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + r);
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    p.fillPath(path, m_drawer.expanded() ? theme.surfaceContainer.lighter(130) : theme.surfaceContainer);
    QColor edge = theme.outline;
    edge.setAlphaF(0.5f);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);
    // The grab bar.
    p.setPen(Qt::NoPen);
    p.setBrush(theme.outline);
    p.drawRoundedRect(QRectF(width() / 2.0 - 16, 4, 32, 4), 2, 2);
}

} // namespace kelzo::provisioning
