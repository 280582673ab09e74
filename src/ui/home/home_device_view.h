#pragma once

// The home device list on screen: one list view over the rows' model with
// one delegate drawing every row. A click or Enter opens the row's device,
// the edit button or F2 edits its record, a long press anywhere toggles the
// edit mode, and in the edit mode a row's handle drags it to a new place.
#include "core/data/device_item.h"

#include <QListView>
#include <QTimer>
#include <functional>

namespace kelzo {

class AppPaths;
class HomeDeviceDelegate;
class HomeDeviceModel;

class HomeDeviceView : public QListView
{
    Q_OBJECT
public:
    using OpenAction = std::function<void(QWidget *context, const DeviceItem &record)>;
    using EditAction = std::function<void(const DeviceItem &record)>;
    // The row at `from` goes to `to`, counted in the list without it.
    using DropAction = std::function<void(int from, int to)>;

    HomeDeviceView(HomeDeviceModel *model, const AppPaths &paths, QWidget *parent = nullptr);

    // A press is held and its long press has not acted yet.
    bool longPressPending() const { return m_pressTimer.isActive(); }
    void setActions(OpenAction open, EditAction edit, std::function<void()> longPress, DropAction drop);

    HomeDeviceModel *deviceModel() const { return m_model; }
    bool editMode() const { return m_editMode; }
    void setEditMode(bool on);
    // Whether the keyboard moved the focus last (the row then shows its ring).
    bool keyboardFocus() const { return m_keyboardFocus; }

    // Where the row's parts are, in viewport coordinates.
    QRect trailingRect(int row) const;
    QRect handleRect(int row) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void hideEmptyRows(int first, int last);
    int dropIndexAt(int y, int dragged) const;
    void openRow(int row);
    void editRow(int row);

    HomeDeviceModel *m_model;
    HomeDeviceDelegate *m_delegate;
    OpenAction m_open;
    EditAction m_edit;
    std::function<void()> m_longPress;
    DropAction m_drop;
    bool m_editMode = false;
    bool m_keyboardFocus = false;
    QTimer m_pressTimer;
    bool m_longPressed = false;
    int m_pressRow = -1;
    bool m_pressOnTrailing = false;
    QPoint m_pressPos;
    int m_dragging = -1;
    int m_dropY = -1;
    bool m_paintMarked = false;
};

} // namespace kelzo
