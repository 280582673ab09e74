#pragma once

// One band of the bench map drawn as a single row of squares, one per
// address. It scrolls sideways when the row is wider than the strip (drag,
// or a scroll event with a horizontal part); a click on a square, or the
// arrow keys while it has the focus, select one.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"

#include <QWidget>
#include <optional>

namespace kelzo::provisioning {

class IpPoolBenchStrip : public QWidget
{
    Q_OBJECT
public:
    explicit IpPoolBenchStrip(QWidget *parent = nullptr);

    void setCells(const QList<BenchMapCell> &cells, int squareSize, int gap);
    void setPulseOpacity(qreal opacity);
    const QList<BenchMapCell> &cells() const { return m_cells; }
    int squareSize() const { return m_size; }
    int gap() const { return m_gap; }
    qreal pulseOpacity() const { return m_pulse; }

    int contentWidth() const;
    bool overflows() const;
    qreal offset() const { return m_offset; }
    void setOffset(qreal offset);
    std::optional<int> selected() const { return m_selected; }
    void setSelected(std::optional<int> index);
    // The square under a point of the strip, if any.
    std::optional<int> indexAt(int x) const;
    // Where a square is drawn now, in the strip's coordinates.
    QRectF squareRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    // Up (-1) or down (+1) from the strip, for the map to move the focus.
    void leaveRequested(int direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void clampOffset();
    void showSquare(int index);

    QList<BenchMapCell> m_cells;
    int m_size = 10;
    int m_gap = 1;
    qreal m_pulse = 1.0;
    qreal m_offset = 0;
    std::optional<int> m_selected;
    std::optional<QPointF> m_pressAt;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
};

} // namespace kelzo::provisioning
