#pragma once

// One component's place on the layout canvas: a frame that the canvas moves
// and sizes with the component's box, around the control built from the
// component. A move or resize only places the frame again; the control is
// built anew only when the component's content changed. The frame asks the
// canvas for the component by id each time, and keeps the object it was made
// with for when the component has left the page.
#include "core/layout/model/ui_component.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace kelzo::layout {

class PlacedComponentHost : public QWidget
{
public:
    using Lookup = std::function<ComponentPtr(const QString &id)>;
    // Builds the control of the component as a child of the frame; may throw
    // for a component it cannot show.
    using ContentBuilder = std::function<QWidget *(const ComponentPtr &component, QWidget *parent)>;

    PlacedComponentHost(ComponentPtr component, Lookup lookup, ContentBuilder builder, QWidget *parent);

    const QString &componentId() const { return m_id; }
    // The page's component of that id, or the one the frame was made with.
    ComponentPtr live() const;

    void place(const QRect &rect);
    void rebuildContent();

    QWidget *content() const { return m_content; }
    // How often the control was built.
    int contentBuilds() const { return m_contentBuilds; }
    bool showsBrokenBox() const { return m_broken; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_id;
    ComponentPtr m_built;
    Lookup m_lookup;
    ContentBuilder m_builder;
    QPointer<QWidget> m_content;
    int m_contentBuilds = 0;
    bool m_broken = false;
};

} // namespace kelzo::layout
