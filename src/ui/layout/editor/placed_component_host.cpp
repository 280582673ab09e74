/*
 * Keeps one control, made by the builder callback, filling the frame. place() touches geometry
 * alone and the resize event hands the new size to the control, while rebuildContent() replaces
 * it. A builder that throws is asked again with a placeholder, and a plain empty widget is used if
 * that throws too.
 */
#include "ui/layout/editor/placed_component_host.h"

#include "core/common/error_text.h"
#include "core/layout/model/placeholder_component.h"

#include <QDebug>
#include <QResizeEvent>

namespace kelzo::layout {

// The component must not be null. Its id is copied before the pointer is moved from, which relies
// on m_id being declared ahead of m_built.
PlacedComponentHost::PlacedComponentHost(ComponentPtr component, Lookup lookup, ContentBuilder builder, QWidget *parent)
    : QWidget(parent), m_id(component->id), m_built(std::move(component)), m_lookup(std::move(lookup)),
      m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("host_") + m_id);
}

ComponentPtr PlacedComponentHost::live() const
{
    ComponentPtr found = m_lookup ? m_lookup(m_id) : nullptr;
    return found ? found : m_built;
}

void PlacedComponentHost::place(const QRect &rect)
{
    if (geometry() != rect)
        setGeometry(rect);
}

void PlacedComponentHost::rebuildContent()
{
    delete m_content;
    m_content = nullptr;
    m_broken = false;
    ++m_contentBuilds;
    const ComponentPtr component = live();
    if (!m_builder)
        return;
    try {
        m_content = m_builder(component, this);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Layout canvas: component ") + m_id +
                                    QStringLiteral(" could not be shown: ") + errorText(error);
        // The factory's own box for a control that cannot be read.
        auto broken = std::make_shared<PlaceholderComponent>(m_id, component->x, component->y, component->width,
                                                             component->height);
        broken->placeholderOriginalType = component->type;
        broken->placeholderParseError = errorText(error);
        m_broken = true;
        try {
            m_content = m_builder(broken, this);
        } catch (const std::exception &) {
            m_content = new QWidget(this);
        }
    }
    // A builder may return null, which leaves the frame empty.
    if (m_content) {
        m_content->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_content->show();
    }
}

void PlacedComponentHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

} // namespace kelzo::layout
