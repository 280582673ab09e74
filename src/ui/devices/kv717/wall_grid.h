#pragma once

// The wall of a KV-717 as a grid of its screens, scaled to the space it has:
// the cells of this splicer's cascade group show the output at their wall
// position, the others are empty. A position is dragged onto another to swap
// them, or picked up with Space and dropped with Space after the arrow keys
// moved the focus.
#include <QList>
#include <QPoint>
#include <QWidget>
#include <optional>

namespace kelzo::kv717 {

class WallGrid : public QWidget
{
    Q_OBJECT
public:
    explicit WallGrid(QWidget *parent = nullptr);

    // `outputs[p - 1]`: the output (from 0) shown at position p.
    void setWall(int rows, int columns, int group, const QList<std::optional<int>> &outputs);

    // The rectangle of wall position 1 to 9; empty when the grid has no cell for it.
    QRect positionRect(int position) const;
    // The text the cell of a position shows ("Out3").
    QString positionText(int position) const;
    int focusedPosition() const { return m_focus; }
    // The position picked up from the keyboard; 0 when none.
    int heldPosition() const { return m_held; }
    bool dragging() const { return m_dragging; }

Q_SIGNALS:
    void swapRequested(int from, int to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF cellRect(int cell) const;
    int cellAt(QPoint point) const;
    // The wall position of a cell, 0 when the cell belongs to another splicer.
    int positionOf(int cell) const;
    int cellOf(int position) const;
    void moveFocus(int rowStep, int columnStep);

    int m_rows = 1;
    int m_columns = 1;
    int m_group = 0;
    QList<std::optional<int>> m_outputs;
    int m_focus = 0;
    int m_held = 0;
    int m_pressed = -1;
    QPoint m_pressPoint;
    QPoint m_grab;
    QPoint m_pointer;
    bool m_dragging = false;
};

} // namespace kelzo::kv717
