/*
 * Shows the host's session as a sheet at the right edge, over a dimmed page. The host's changed()
 * signal leads to refresh(), which reads the session, swaps the panel widget in or out, places the
 * sheet and moves the focus. Control flows back only through requestClose(), from the Close
 * button, Escape or a press beside the sheet; the overlay hides when the host then reports that
 * the session has ended. While it is shown it follows the parent's size through an event filter
 * and keeps Tab inside the sheet.
 */
#include "ui/layout/panel/device_panel_overlay.h"

#include "ui/base/theme.h"
#include "ui/layout/panel/device_panel_adapter.h"
#include "ui/layout/panel/device_panel_host.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kHeaderHeight = 48;
constexpr int kShadowWidth = 12;
constexpr double kDimOpacity = 0.35;

// The sheet: the theme's raised surface.
class PanelSheet : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colorScheme().surfaceContainer);
    }
};

bool inside(const QWidget *ancestor, const QWidget *widget)
{
    // isAncestorOf() does not count the widget itself, hence the separate comparison. A null
    // widget, such as no focus at all, counts as outside.
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

int DevicePanelOverlay::panelWidthFor(int screenWidth)
{
    if (screenWidth <= 0)
        return 0;
    // Up to 236 the sheet takes the full width. From there to 599 it leaves 36 pixels of the page
    // to press for closing: 360 gives 324. From 600 on it is 400 wide.
    if (screenWidth <= 236)
        return screenWidth;
    if (screenWidth < 600)
        return screenWidth - 36;
    return std::min(screenWidth, 400);
}

DevicePanelOverlay::DevicePanelOverlay(DevicePanelHost *host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("devicePanelOverlay"));
    m_sheet = new PanelSheet(this);
    m_sheet->setObjectName(QStringLiteral("devicePanelSheet"));
    auto *column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(m_sheet);
    header->setObjectName(QStringLiteral("devicePanelHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(0);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("devicePanelTitle"));
    setTextRole(m_title, TextRole::titleMedium);
    // The label's text width is ignored by the layout, so a long name cannot force the header
    // wider than the sheet; placeSheet() shortens the text to fit.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_headerSpinner = new BusySpinner(header, colorScheme().primary, 2);
    m_headerSpinner->setObjectName(QStringLiteral("devicePanelHeaderSpinner"));
    m_headerSpinner->setFixedSize(18, 18);
    row->addWidget(m_headerSpinner);
    row->addSpacing(8);
    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("devicePanelClose"));
    m_close->setIcon(materialIcon(QStringLiteral("close"), colorScheme().onSurface));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_host)
            m_host->requestClose();
    });
    row->addWidget(m_close);
    column->addWidget(header);
    auto *rule = new QFrame(m_sheet);
    rule->setObjectName(QStringLiteral("devicePanelDivider"));
    setDivider(rule);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    m_body = new QWidget(m_sheet);
    m_body->setObjectName(QStringLiteral("devicePanelBody"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(0);
    m_bodySpinner = new BusySpinner(m_body, colorScheme().primary);
    m_bodySpinner->setObjectName(QStringLiteral("devicePanelBodySpinner"));
    m_bodyColumn->addWidget(m_bodySpinner, 1, Qt::AlignCenter);
    m_errorBox = new QWidget(m_body);
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(16, 16, 16, 16);
    m_error = new QLabel(m_errorBox);
    m_error->setObjectName(QStringLiteral("devicePanelError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextRole(m_error, TextRole::error);
    errorColumn->addWidget(m_error);
    errorColumn->addStretch(1);
    m_bodyColumn->addWidget(m_errorBox, 1);
    column->addWidget(m_body, 1);

    // Needed for the parent's resizes and new children, which eventFilter() reacts to.
    if (parent)
        parent->installEventFilter(this);
    if (m_host)
        connect(m_host, &DevicePanelHost::changed, this, &DevicePanelOverlay::refresh);
    // Picks up a session that was already there before the signal was connected.
    refresh();
}

void DevicePanelOverlay::refresh()
{
    const std::optional<DevicePanelSession> session =
        m_host ? m_host->session() : std::optional<DevicePanelSession>();
    const bool shown = session && session->phase != DevicePanelPhase::idle;
    if (!shown) {
        // The host deletes its panel only later, through the event loop, so the widget is taken
        // out and hidden now. The parent check leaves alone a panel that has since been moved
        // elsewhere.
        if (m_panel && m_panel->parentWidget() == m_body) {
            m_bodyColumn->removeWidget(m_panel);
            m_panel->hide();
        }
        m_panel = nullptr;
        // Has to be read before hide(), which takes the focus away from the widgets inside. Focus
        // goes back to the page only if it was in the overlay, so a user who has moved on is not
        // pulled back.
        const bool hadFocus = inside(this, QApplication::focusWidget());
        hide();
        if (hadFocus && m_returnFocus && m_returnFocus->isVisible())
            m_returnFocus->setFocus(Qt::OtherFocusReason);
        m_returnFocus = nullptr;
        return;
    }
    // Only the step from hidden to shown records where the focus came from. Later refreshes, such
    // as opening to open, find the overlay visible and keep the first widget.
    if (isHidden()) {
        QWidget *focused = QApplication::focusWidget();
        m_returnFocus = inside(this, focused) ? nullptr : focused;
    }
    m_titleText = devicePanelTitle(session->device);
    m_headerSpinner->setVisible(session->phase == DevicePanelPhase::opening);
    m_bodySpinner->setVisible(session->phase == DevicePanelPhase::opening);
    m_errorBox->setVisible(session->phase == DevicePanelPhase::error);
    m_error->setText(session->errorText.value_or(QStringLiteral("Failed to open device")));
    // A panel is taken over only in the open phase; in the other phases this is null and the swap
    // below removes a panel still in place.
    QWidget *panel = session->phase == DevicePanelPhase::open ? session->panel.data() : nullptr;
    if (m_panel != panel) {
        if (m_panel && m_panel->parentWidget() == m_body) {
            m_bodyColumn->removeWidget(m_panel);
            m_panel->hide();
        }
        m_panel = panel;
        if (m_panel) {
            // Changing the parent hides a widget, so the show() below is required. The panel
            // becomes a child of the body, but the host still deletes it when the session ends.
            m_panel->setParent(m_body);
            m_bodyColumn->addWidget(m_panel, 1);
            m_panel->show();
        }
    }
    // Comes after the spinner's visibility has been set, because the room for the title depends on
    // it.
    placeSheet();
    show();
    raise();
    focusIntoSheet();
}

void DevicePanelOverlay::placeSheet()
{
    if (QWidget *cover = parentWidget())
        setGeometry(cover->rect());
    // On a page 1024 wide the sheet is 400 wide and starts at x = 624.
    const int width = panelWidthFor(this->width());
    m_sheet->setGeometry(this->width() - width, 0, width, height());
    // The header's row: 12 before the name, then the spinner and Close.
    int room = width - 12 - 4 - m_close->sizeHint().width();
    // Asks for visibility relative to the sheet, since refresh() calls this before the overlay
    // itself is shown; a plain isVisible() would be false then.
    if (m_headerSpinner->isVisibleTo(m_sheet))
        room -= 18 + 8;
    // The text is shortened from the full name in m_titleText each time, so a wider sheet brings
    // back what a narrow one cut. The room is kept from going below zero on very narrow pages.
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, std::max(0, room)));
    m_title->setToolTip(m_titleText);
}

QList<QWidget *> DevicePanelOverlay::focusableInSheet() const
{
    QList<QWidget *> chain;
    QWidget *start = m_sheet;
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // sheet and skips widgets outside it. Widgets that take focus by click only are left out.
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!m_sheet->isAncestorOf(w) || chain.contains(w))
            continue;
        if (w->isVisibleTo(m_sheet) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    }
    return chain;
}

void DevicePanelOverlay::focusIntoSheet()
{
    // Focus already inside the sheet stays put, so a refresh does not pull it away from the
    // control in use.
    if (inside(m_sheet, QApplication::focusWidget()))
        return;
    QWidget *target = m_close;
    if (m_panel) {
        // The page's own focus first (a remote pad takes the keyboard's keys).
        QWidget *proxy = m_panel;
        // Proxies are followed to the end because the last one is what really receives the keys.
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy->focusPolicy() != Qt::NoFocus && proxy->isVisibleTo(m_sheet))
            target = proxy;
        else
            for (QWidget *candidate : focusableInSheet())
                if (m_panel->isAncestorOf(candidate)) {
                    // The panel itself takes no focus, so the first of its children in tab order
                    // is used. If there is none, Close remains the target.
                    target = candidate;
                    break;
                }
    }
    target->setFocus(Qt::OtherFocusReason);
}

bool DevicePanelOverlay::focusNextPrevChild(bool next)
{
    if (isHidden())
        return QWidget::focusNextPrevChild(next);
    // Child widgets pass Tab up to their parents, so the request arrives here and the focus is
    // kept in the sheet. Returning true for an empty list also stops it from moving to the page
    // below.
    const QList<QWidget *> chain = focusableInSheet();
    if (chain.isEmpty())
        return true;
    qsizetype at = chain.indexOf(QApplication::focusWidget());
    // With the focus outside the list, Tab starts at the first entry and Shift+Tab at the last.
    if (at < 0)
        at = next ? -1 : 0;
    const qsizetype count = chain.size();
    // Adding the count keeps the index from going negative: of three entries, Shift+Tab at 0 gives
    // (0 - 1 + 3) % 3 = 2, and Tab at 2 gives 5 + 1 = 6, 6 % 3 = 0.
    chain.at(((next ? at + 1 : at - 1) + count) % count)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool DevicePanelOverlay::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && !isHidden()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Escape arrive as an ordinary key press in keyPressEvent()
        // instead of setting off a shortcut of the window.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void DevicePanelOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_host) {
        event->accept();
        m_host->requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DevicePanelOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && !isHidden()) {
        // The parent already has its new size when this event arrives, so placeSheet() can read
        // its rectangle.
        if (event->type() == QEvent::Resize)
            placeSheet();
        // A page the layout shows meanwhile goes under the panel.
        else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child() != this)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void DevicePanelOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor dim(Qt::black);
    dim.setAlphaF(kDimOpacity);
    painter.fillRect(rect(), dim);
    // The sheet's shadow on the page.
    const int left = m_sheet->geometry().left();
    // A sheet that fills the page starts at 0 and has no room for a shadow. With the sheet at 624,
    // the shade runs from clear at 612 to its darkest at 624.
    if (left > 0) {
        QLinearGradient shade(left - kShadowWidth, 0, left, 0);
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 110));
        painter.fillRect(QRect(left - kShadowWidth, 0, kShadowWidth, height()), shade);
    }
}

void DevicePanelOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted in either case, so a press never falls through to the page. Presses that the
    // sheet's widgets ignore also end up here, and the geometry test keeps those from closing the
    // panel.
    event->accept();
    if (!m_sheet->geometry().contains(event->position().toPoint()) && m_host)
        m_host->requestClose();
}

} // namespace kelzo::layout
