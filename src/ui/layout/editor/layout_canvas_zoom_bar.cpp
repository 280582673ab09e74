#include "ui/layout/editor/layout_canvas_zoom_bar.h"

#include "core/common/error_text.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/runtime/pan_zoom_controller.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace kelzo::layout {

namespace {

// The percentage: a click opens the presets, a double click resets.
class PercentButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        if (onDoubleClick)
            onDoubleClick();
    }
};

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, Qt::white, 18));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

QString whole(double value)
{
    const double rounded = std::round(value);
    return QString::number(qint64(rounded == 0 ? 0 : rounded));
}

template <typename Step>
auto quietly(const char *what, Step step)
{
    return [what, step] {
        try {
            step();
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Layout canvas: %1 failed: ").arg(QLatin1String(what)) +
                                        errorText(error);
        }
    };
}

} // namespace

LayoutCanvasZoomBar::LayoutCanvasZoomBar(LayoutCanvas *canvas) : QWidget(canvas), m_canvas(canvas)
{
    setObjectName(QStringLiteral("canvasBottomBar"));
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    m_zoomOut = iconButton(QStringLiteral("zoomOutButton"), QStringLiteral("remove"), QStringLiteral("Zoom out"), this);
    auto *percent = new PercentButton(this);
    m_percent = percent;
    m_percent->setObjectName(QStringLiteral("zoomPercentButton"));
    m_percent->setToolTip(QStringLiteral("Set zoom level"));
    m_percent->setAutoRaise(true);
    QFont bold = m_percent->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    m_percent->setFont(bold);
    m_zoomIn = iconButton(QStringLiteral("zoomInButton"), QStringLiteral("add"), QStringLiteral("Zoom in"), this);
    m_reset = iconButton(QStringLiteral("resetZoomButton"), QStringLiteral("center_focus_strong"), QString(), this);
    m_fit = iconButton(QStringLiteral("fitZoomButton"), QStringLiteral("fit_screen"),
                       QStringLiteral("Fit layout to screen"), this);
    m_pan = new QToolButton(this);
    m_pan->setObjectName(QStringLiteral("panReadout"));
    m_pan->setToolTip(QStringLiteral("Reset pan to origin"));
    m_pan->setAutoRaise(true);
    QFont small = m_pan->font();
    small.setPixelSize(12);
    m_pan->setFont(small);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("zoomPresetMenu"));
    m_menu->setToolTip(QStringLiteral("Set zoom level"));
    m_singleClick = new QTimer(this);
    m_singleClick->setSingleShot(true);

    row->addStretch(1);
    row->addWidget(m_zoomOut);
    row->addSpacing(6);
    row->addWidget(m_percent);
    row->addSpacing(6);
    row->addWidget(m_zoomIn);
    row->addSpacing(4);
    row->addWidget(m_reset);
    row->addWidget(m_fit);
    row->addStretch(1);
    row->addWidget(m_pan);

    connect(m_zoomOut, &QToolButton::clicked, this, quietly("zooming out", [this] { m_canvas->zoomOutStep(); }));
    connect(m_zoomIn, &QToolButton::clicked, this, quietly("zooming in", [this] { m_canvas->zoomInStep(); }));
    connect(m_reset, &QToolButton::clicked, this, quietly("resetting the zoom", [this] { m_canvas->resetEditZoom(); }));
    connect(m_fit, &QToolButton::clicked, this,
            quietly("fitting the layout", [this] { m_canvas->fitEditZoomToContent(); }));
    connect(m_pan, &QToolButton::clicked, this, quietly("resetting the pan", [this] { m_canvas->resetPan(); }));
    // A second click within the double-click time is the double click.
    connect(m_percent, &QToolButton::clicked, this, [this] {
        m_singleClick->start(QApplication::styleHints()->mouseDoubleClickInterval());
    });
    connect(m_singleClick, &QTimer::timeout, this, quietly("opening the zoom presets", [this] { showPresetMenu(); }));
    percent->onDoubleClick = quietly("resetting the zoom", [this] {
        m_singleClick->stop();
        m_canvas->resetEditZoom();
    });
    refresh();
}

void LayoutCanvasZoomBar::setSelectionToolbar(QWidget *toolbar)
{
    if (m_toolbar == toolbar)
        return;
    if (m_toolbar && m_toolbar->parentWidget() == this)
        m_toolbar->hide();
    m_toolbar = toolbar;
    if (toolbar) {
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, toolbar);
        toolbar->show();
    }
}

void LayoutCanvasZoomBar::refresh()
{
    PanZoomController *controller = m_canvas->inputs().panZoomController;
    disconnect(m_controllerConnection);
    if (controller)
        m_controllerConnection = connect(controller, &PanZoomController::changed, this, [this] { refresh(); });
    const double zoom = controller ? controller->zoomLevel() : 1.0;
    const QPointF pan = controller ? controller->panOffset() : QPointF();
    m_percent->setText(formatCanvasZoomPercent(zoom));
    m_reset->setToolTip(QStringLiteral("Reset zoom to ") +
                        formatCanvasZoomPercent(m_canvas->inputs().zoomSettings.defaultZoom));
    m_reset->setAccessibleName(m_reset->toolTip());
    m_pan->setText(QStringLiteral("Pan: (%1, %2)").arg(whole(pan.x()), whole(pan.y())));
    fillPresetMenu();
}

void LayoutCanvasZoomBar::fillPresetMenu()
{
    const double zoom = m_canvas->zoom();
    m_menu->clear();
    for (const double preset : kPresets) {
        QAction *action = m_menu->addAction(formatCanvasZoomPercent(preset));
        action->setCheckable(true);
        action->setChecked(std::abs(preset - zoom) <= 0.01);
        action->setData(preset);
        connect(action, &QAction::triggered, this,
                quietly("setting the zoom", [this, preset] { m_canvas->setEditZoomPreset(preset); }));
    }
}

void LayoutCanvasZoomBar::showPresetMenu()
{
    fillPresetMenu();
    m_menu->popup(m_percent->mapToGlobal(QPoint(0, -180)));
}

} // namespace kelzo::layout
