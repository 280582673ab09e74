#pragma once

// The live image of a layout page: the component's picture filling its box
// and, in edit mode on a locked component, a small lock badge in the
// bottom-right corner. The picture takes no input.
#include "ui/layout/runtime/layout_image_content.h"

#include <QWidget>

namespace kelzo::layout {

class LayoutImage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBadgeSize = 18;

    LayoutImage(ImageComponent component, LayoutImageSources sources, bool isEditMode, QWidget *parent = nullptr);

    LayoutImageContent *content() const { return m_content; }
    bool showsLockBadge() const;
    void setComponent(const ImageComponent &component);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBadge();

    bool m_isEditMode;
    LayoutImageContent *m_content;
    QWidget *m_badge;
};

} // namespace kelzo::layout
