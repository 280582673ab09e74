#pragma once

// The scaled picture of a page template's page: its authored canvas in the
// dark page colour, the components drawn in ascending stacking order by
// kind, fitted and centred in the widget.
#include "core/layout/design/templates/page_template_definition.h"

#include <QWidget>
#include <memory>

namespace kelzo::layout {

class PageTemplatePreview : public QWidget
{
    Q_OBJECT
public:
    explicit PageTemplatePreview(std::shared_ptr<const PageTemplateDefinition> definition = nullptr,
                                 QWidget *parent = nullptr);

    void setDefinition(std::shared_ptr<const PageTemplateDefinition> definition);
    std::shared_ptr<const PageTemplateDefinition> definition() const { return m_definition; }
    // Where the canvas is drawn within the widget.
    QRectF canvasRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const PageTemplateDefinition> m_definition;
};

} // namespace kelzo::layout
