/*
 * Lays out the zoom controls, sends their clicks to the canvas and shows the state that comes
 * back. No zoom is calculated here: a button calls a canvas method, the canvas drives the pan/zoom
 * controller, and the controller's changed signal runs refresh(), which rewrites the texts and
 * presets. Because refresh() also makes that connection, it has to be called again when the canvas
 * gets another controller. The percentage button tells a click from a double click with a timer,
 * which the double click stops.
 */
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
#include <QPainter>
#include <QStylePainter>
#include <QStyleOptionToolButton>
#include <QSpacerItem>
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
    // The base class is left out on purpose: it would take the second press as a normal one, and
    // its release would emit clicked() again. That would restart the timer and open the presets
    // after the reset.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        if (onDoubleClick)
            onDoubleClick();
    }
};

// A zoom control that a narrow bar may squeeze down to its icon.
class CompactToolButton : public QToolButton
{
public:
    explicit CompactToolButton(QWidget *parent) : QToolButton(parent)
    {
        // Preferred lets the layout shrink the button below its size hint, as far as
        // minimumSizeHint(). An 18 pixel icon gives a least width of 22.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize minimumSizeHint() const override { return QSize(iconSize().width() + 4, QToolButton::minimumSizeHint().height()); }
};

// The pan readout: the first to give up width, its text cut with an ellipsis.
class ElidedToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // With a least width of 0 the layout may squeeze the readout away completely.
    QSize minimumSizeHint() const override { return QSize(0, QToolButton::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Only the style option gets the shortened text. text() stays complete, so the readout
        // grows back when the bar widens.
        option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - 8));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new CompactToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, Qt::white, 18));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

// Rounds halves away from zero, so -12.5 gives "-13". A small negative such as -0.3 gives "0"
// without a minus sign.
QString whole(double value)
{
    const double rounded = std::round(value);
    return QString::number(qint64(rounded == 0 ? 0 : rounded));
}

// Wraps a step as a slot that logs a std::exception instead of letting it escape into Qt's signal
// delivery. The step is copied into the result, but `what` is kept as a bare pointer, so it must
// outlive the connection, as a string literal does.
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

// Creates the widgets, then their order in the row, then the connections. The buttons get the bar
// as their parent, which deletes them with itself.
LayoutCanvasZoomBar::LayoutCanvasZoomBar(LayoutCanvas *canvas) : QWidget(canvas), m_canvas(canvas)
{
    setObjectName(QStringLiteral("canvasBottomBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("bottomBarDivider"));
    m_divider->setFixedSize(9, 28);
    // The divider joins the row only when a selection toolbar is set; until then it belongs to no
    // layout.
    m_divider->hide();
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
    m_pan = new ElidedToolButton(this);
    m_pan->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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

    // Spaces a narrow bar may take back.
    const auto space = [row](int width) { row->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Preferred)); };
    // This stretch and the one after the fit button share the spare width equally, which centres
    // the zoom controls in the room left of the pan readout.
    row->addStretch(1);
    row->addWidget(m_zoomOut);
    space(6);
    row->addWidget(m_percent);
    space(6);
    row->addWidget(m_zoomIn);
    space(4);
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
        // The menu therefore opens one double-click interval after the click, not at once.
        m_singleClick->start(QApplication::styleHints()->mouseDoubleClickInterval());
    });
    connect(m_singleClick, &QTimer::timeout, this, quietly("opening the zoom presets", [this] { showPresetMenu(); }));
    percent->onDoubleClick = quietly("resetting the zoom", [this] {
        // The first click of the pair has already started the timer. Left running, it would open
        // the presets over the reset zoom.
        m_singleClick->stop();
        m_canvas->resetEditZoom();
    });
    // Comes last because it writes to the buttons and the menu, which must exist by then.
    refresh();
}

// Puts a toolbar at the row's left end, or takes it away on null. The earlier toolbar is hidden,
// not deleted.
void LayoutCanvasZoomBar::setSelectionToolbar(QWidget *toolbar)
{
    if (m_toolbar == toolbar)
        return;
    // The pointer is null if the old toolbar has been destroyed, and one that has since moved to
    // another parent is no longer the bar's to hide.
    if (m_toolbar && m_toolbar->parentWidget() == this)
        m_toolbar->hide();
    m_toolbar = toolbar;
    if (toolbar) {
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, toolbar);
        // The insertion at 0 has pushed an already placed divider along. Taking it out first puts
        // it back at index 1, straight after the toolbar.
        layout()->removeWidget(m_divider);
        static_cast<QHBoxLayout *>(layout())->insertWidget(1, m_divider);
        toolbar->show();
    }
    m_divider->setVisible(toolbar != nullptr);
}

void LayoutCanvasZoomBar::paintEvent(QPaintEvent *)
{
    const QColor line(0x61, 0x61, 0x61);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.8 * 255)));
    painter.fillRect(QRect(0, 0, width(), 1), line);
    // The divider widget only reserves space; its line is painted here. With the divider at x =
    // 40, the line is at 44, the middle of its 9 pixels.
    if (m_divider->isVisible())
        // 1 × 28 with 4 pixels of space each side.
        painter.fillRect(QRect(m_divider->x() + 4, m_divider->y(), 1, m_divider->height()), line);
}

void LayoutCanvasZoomBar::refresh()
{
    PanZoomController *controller = m_canvas->inputs().panZoomController;
    // Dropped before connecting again, so repeated calls leave one connection and a replaced
    // controller no longer reaches this bar.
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
    // clear() deletes the actions the menu owns, and their connections with them, so refilling
    // does not pile up handlers.
    m_menu->clear();
    for (const double preset : kPresets) {
        QAction *action = m_menu->addAction(formatCanvasZoomPercent(preset));
        action->setCheckable(true);
        // The tolerance absorbs small deviations: 0.755 still checks 0.75, while 0.77 checks
        // nothing. The presets are at least 0.25 apart, so no two are checked together.
        action->setChecked(std::abs(preset - zoom) <= 0.01);
        action->setData(preset);
        connect(action, &QAction::triggered, this,
                quietly("setting the zoom", [this, preset] { m_canvas->setEditZoomPreset(preset); }));
    }
}

void LayoutCanvasZoomBar::showPresetMenu()
{
    fillPresetMenu();
    // Opens from 180 pixels above the button's top edge, since the bar lies at the bottom of the
    // canvas. popup() returns at once and the choice arrives through the action's signal.
    m_menu->popup(m_percent->mapToGlobal(QPoint(0, -180)));
}

} // namespace kelzo::layout
