#pragma once

// The picture of a factory layout, drawn from its catalogue entry: the four
// output screens in the arrangement its title names (a multiview: the one
// screen and its windows), each with the input it shows, walls outlined as
// one, the flipped walls marked. Scaled to the widget.
#include "core/devices/kinds/status_matrix/layout_catalog.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace kelzo::sxmatrix {

class LayoutPicture : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutPicture(QWidget *parent = nullptr);

    void setEntry(std::optional<LayoutEntry> entry);
    const std::optional<LayoutEntry> &entry() const { return m_entry; }

    // The picture at `size`, on a transparent ground.
    static QImage render(const LayoutEntry &entry, QSize size);
    static void paint(QPainter &painter, const QRectF &area, const LayoutEntry &entry);

    QSize sizeHint() const override { return {320, 180}; }
    QSize minimumSizeHint() const override { return {160, 90}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<LayoutEntry> m_entry;
};

} // namespace kelzo::sxmatrix
