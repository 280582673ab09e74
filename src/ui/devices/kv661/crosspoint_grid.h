#pragma once

// The crosspoints of one page of inputs: a header of input names that stays
// at the top, and one row per output (its name, then a button per input)
// that scrolls under it. A button is lit while its output shows its input.
// The grid is painted, not built of widgets, so a matrix of 80 outputs
// redraws at once; the arrow keys move between buttons and Space presses one.
#include <QAbstractScrollArea>
#include <QList>
#include <QString>

namespace kelzo::kv661 {

class CrosspointGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    struct Column
    {
        int input = 0;
        QString name;
        bool operator==(const Column &) const = default;
    };
    struct Row
    {
        int output = 0;
        QString name;
        // The input the output shows; -1 for none.
        int feed = -1;
        bool operator==(const Row &) const = default;
    };
    static constexpr int kRowHeight = 50;

    explicit CrosspointGrid(QWidget *parent = nullptr);

    // Takes what to draw; repaints only when it differs.
    void setCrosspoints(QList<Column> columns, QList<Row> rows);
    const QList<Column> &columns() const { return m_columns; }
    const QList<Row> &rows() const { return m_rows; }
    bool isLit(int row, int column) const;
    // The button of a crosspoint in viewport coordinates, scrolled into view.
    QRect buttonRect(int row, int column);

Q_SIGNALS:
    // A button was pressed; `lit` says whether it was lit when drawn.
    void crosspointPressed(int output, int input, bool lit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    int nameWidth() const;
    QRect cellRect(int row, int column) const;
    QRect buttonIn(const QRect &cell) const;
    // The (row, column) of a crosspoint button at a viewport point; -1 when none.
    QPoint buttonAt(const QPoint &point) const;
    void updateScrollRange();
    void ensureVisible(int row);
    void press(int row, int column);

    QList<Column> m_columns;
    QList<Row> m_rows;
    QPoint m_down{-1, -1};
    QPoint m_focus{0, 0};
};

} // namespace kelzo::kv661
