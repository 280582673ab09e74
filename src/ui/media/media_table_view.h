#pragma once

// The media library as a table: a check box, the thumbnail and title, type,
// size, source, use and date of each entry, with one delegate drawing every
// row. A click or Enter on a row taps it, Space ticks it, and a click on a
// sortable header sorts by that column.
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kelzo::media {

class MediaFilterModel;
class MediaTableModel;

class MediaRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kThumbSide = 22;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Drawn in every row whose picture is loading: rendered once per pixel ratio.
    QPixmap noPicture(qreal ratio) const;
    mutable QPixmap m_noPicture;
};

class MediaTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    MediaTableView(MediaFilterModel *rows, QWidget *parent = nullptr);

    void setPickMode(bool pick) { m_pickMode = pick; }
    // Where a row's cell is, in viewport coordinates (tests click there).
    QRect cellRect(int row, int column) const { return visualRect(model()->index(row, column)); }

Q_SIGNALS:
    void rowTapped(const QString &sha);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();

    MediaFilterModel *m_rows;
    bool m_pickMode = false;
};

} // namespace kelzo::media
