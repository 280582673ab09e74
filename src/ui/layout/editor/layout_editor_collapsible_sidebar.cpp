/*
 * Lays a panel over its parent and derives its geometry from the collapsed flag. A click on the
 * header goes through setCollapsed(), which updates the header, the content and the geometry
 * before it tells listeners. place() works out position and size afresh, so it runs after whatever
 * they depend on: the title, the flag, the first show and the parent's size, which is watched
 * through an event filter.
 */
#include "ui/layout/editor/layout_editor_collapsible_sidebar.h"

#include "ui/layout/editor/layout_editor_sidebar_header.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

LayoutEditorCollapsibleSidebar::LayoutEditorCollapsibleSidebar(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_collapsed(m_inputs.initiallyCollapsed)
{
    setObjectName(m_inputs.isLeft ? QStringLiteral("leftEditorSidebar") : QStringLiteral("rightEditorSidebar"));
    m_header = new LayoutEditorSidebarHeader(m_inputs.title, m_inputs.isLeft, m_inputs.background, this);
    m_header->setObjectName(QStringLiteral("sidebarHeader"));
    m_content = m_inputs.content;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    if (m_content) {
        m_content->setParent(this);
        column->addWidget(m_content, 1);
    }
    m_header->setCollapsed(m_collapsed);
    // A widget moved to a new parent is hidden by Qt, so its visibility is set explicitly for both
    // states.
    if (m_content)
        m_content->setVisible(!m_collapsed);
    connect(m_header, &QAbstractButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    if (parent)
        parent->installEventFilter(this);
    place();
}

void LayoutEditorCollapsibleSidebar::setTitle(const QString &title)
{
    m_inputs.title = title;
    m_header->setText(title);
    // The state is unchanged, but the call rebuilds the header's tool tip and accessible name from
    // the new title.
    m_header->setCollapsed(m_collapsed);
    place();
}

void LayoutEditorCollapsibleSidebar::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_header->setCollapsed(collapsed);
    if (m_content)
        m_content->setVisible(!collapsed);
    place();
    Q_EMIT collapsedChanged(collapsed);
}

void LayoutEditorCollapsibleSidebar::place()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const int parentWidth = parent->width();
    // Collapsed, the width follows the title through the header's size hint, which is why
    // setTitle() places the sidebar again.
    const int width = m_collapsed ? m_header->sizeHint().width() : int(std::lround(m_inputs.width));
    const int height = m_collapsed ? LayoutEditorSidebarHeader::kHeight : parent->height();
    // On the right, a panel 200 wide in a parent of 1000 starts at 800.
    const int left = m_inputs.isLeft ? 0 : parentWidth - width;
    setGeometry(left, 0, width, height);
    raise();
}

void LayoutEditorCollapsibleSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_inputs.background);
    // The raised panel's edge toward the canvas.
    if (!m_collapsed) {
        const QColor edge = m_inputs.background.darker(200);
        painter.fillRect(m_inputs.isLeft ? QRect(width() - 1, 0, 1, height()) : QRect(0, 0, 1, height()), edge);
    }
}

void LayoutEditorCollapsibleSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
    // Later shows only place the sidebar again; the starting state is announced once.
    if (m_shown)
        return;
    m_shown = true;
    if (m_collapsed)
        Q_EMIT collapsedChanged(true);
}

bool LayoutEditorCollapsibleSidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace kelzo::layout
