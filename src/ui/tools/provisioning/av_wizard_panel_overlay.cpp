/*
 * Covers the host with one widget that paints the dimmed layer and holds the panel. place() works
 * out the geometry from the host's size, at the start, after a host resize and after setExtent().
 * eventFilter() watches the host for resizes and the sheet's handle for drags. The close button,
 * Escape and a press beside the panel all end in dismiss().
 */
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_panel_header.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelzo::provisioning {

namespace {

// The grab bar at the top of the sheet.
class SheetHandle : public QWidget
{
public:
    explicit SheetHandle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sheetHandle"));
        setFixedHeight(20);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colorScheme().outline);
        // A bar of 32 x 4, centred: at a width of 400 it runs from 184 to 216.
        const QRectF bar(width() / 2.0 - 16, 8, 32, 4);
        p.drawRoundedRect(bar, 2, 2);
    }
};

} // namespace

// host must not be null. As the overlay deletes itself after closing, a caller must not keep a
// plain pointer to it past closed().
AvWizardPanelOverlay::AvWizardPanelOverlay(Form form, QWidget *host, const QString &title,
                                           const AvWizardPanelBuilder &builder)
    : QWidget(host), m_form(form)
{
    setObjectName(form == Form::sheet ? QStringLiteral("wizardBottomSheet") : QStringLiteral("wizardEndDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("panelSurface"));
    setCard(m_panel);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (form == Form::sheet) {
        m_handle = new SheetHandle(m_panel);
        m_handle->installEventFilter(this);
        column->addWidget(m_handle);
    }
    m_header = new AvWizardPanelHeader(title, m_panel);
    connect(m_header, &AvWizardPanelHeader::closeClicked, this, &AvWizardPanelOverlay::dismiss);
    column->addWidget(m_header);
    // An empty builder, or one that returns null, gets a blank body, so the panel keeps its
    // layout.
    QWidget *body = builder ? builder(m_panel) : nullptr;
    if (!body)
        body = new QWidget(m_panel);
    body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("panelBody") : body->objectName());
    column->addWidget(body, 1);
    // No layout manages the overlay, so it has to watch the host to follow its size.
    host->installEventFilter(this);
    place();
    // A child added to a host that is already visible stays hidden until it is shown.
    show();
    raise();
    // Moves the keyboard into the overlay; the button ignores Escape, which then reaches
    // keyPressEvent().
    m_header->closeButton()->setFocus(Qt::OtherFocusReason);
}

void AvWizardPanelOverlay::setExtent(double fraction)
{
    m_extent = std::clamp(fraction, kSheetMin, kSheetMax);
    place();
}

void AvWizardPanelOverlay::dismiss()
{
    // deleteLater() leaves the object alive until the event loop runs, so a second call can still
    // arrive; the flag keeps closed() from being emitted twice.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void AvWizardPanelOverlay::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    const int w = host->width();
    const int h = host->height();
    if (m_form == Form::sheet) {
        // With a host 800 high and an extent of 0.92 the sheet is 736 high and starts at y = 64.
        const int height = int(std::lround(m_extent * h));
        m_panel->setGeometry(0, h - height, w, height);
    } else {
        // The width follows the window, not the host, but is capped at the host's: a window of
        // 1000 gives 480, or 400 in a host of 400.
        const int width = std::min(w, AvWizardLayout::sidePanelExtent(AvWizardLayout::windowSize(host).width()));
        m_panel->setGeometry(w - width, 0, width, h);
    }
}

bool AvWizardPanelOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == m_handle && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Global, because the handle moves with the sheet and local positions would shift
            // during the drag.
            m_dragStartY = int(mouse->globalPosition().y());
            m_dragStartExtent = m_extent;
            return true;
        }
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && parentWidget()->height() > 0) {
            // Upwards is positive and counted from the press, so steps do not add up rounding:
            // from 0.5, moving up 80 in a host of 800 gives 0.6.
            const double moved = m_dragStartY - mouse->globalPosition().y();
            setExtent(m_dragStartExtent + moved / parentWidget()->height());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AvWizardPanelOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim(Qt::black);
    scrim.setAlphaF(0.5);
    p.fillRect(rect(), scrim);
}

void AvWizardPanelOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's own widgets ignore also arrive here and must not close it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void AvWizardPanelOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelzo::provisioning
