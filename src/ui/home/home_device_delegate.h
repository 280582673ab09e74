#pragma once

// Draws a row of the home device list from its model: the product picture
// with the online mark, the model name and the address on the first line,
// the tag below, the "no control page" note where the catalog says so, the
// edit button at the end and, in the edit mode, the drag handle at the start.
// Rows lie in a column at most 1000 px wide, centred in the view.
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

namespace kelzo {

class AppPaths;

class HomeDeviceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Where the parts of a row lie inside the rectangle the view gives it.
    struct Parts {
        QRect card, handle, picture, text, trailing;
    };
    static constexpr int kColumnMaxWidth = 1000;
    static constexpr int kMinRowHeight = 64;

    HomeDeviceDelegate(const AppPaths &paths, QObject *parent = nullptr);

    void setEditMode(bool on) { m_editMode = on; }
    // Told the row of every index it draws.
    void setRowDrawn(std::function<void(int row)> rowDrawn) { m_rowDrawn = std::move(rowDrawn); }
    static Parts parts(const QRect &itemRect, bool editMode);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QPixmap picture(const QModelIndex &index) const;

    const AppPaths &m_paths;
    bool m_editMode = false;
    std::function<void(int row)> m_rowDrawn;
    mutable QHash<QString, QPixmap> m_pictures;
};

} // namespace kelzo
