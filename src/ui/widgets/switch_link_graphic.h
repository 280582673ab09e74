#pragma once

// The front view of a switch's ports: two rows of link pictures, green where
// the link is up, grey where it is down, faint with a question mark where the
// switch has not said, scrolled by two arrow buttons.
#include "core/common/json.h"
#include "core/matrix/port_list.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>

class QLabel;
class QScrollArea;
class QToolButton;

namespace kelzo {

class AppPaths;

class SwitchLinkGraphic : public QFrame
{
    Q_OBJECT
public:
    // linkStates[i] is port i + 1; portMap is keyed by port number text.
    // rowCount and flag are accepted as callers pass them; the drawing always has two rows.
    SwitchLinkGraphic(const AppPaths &paths, const QList<bool> &linkStates, const Json &portMap, int rowCount = 2,
                      bool flag = false, QWidget *parent = nullptr);
    // linkStates[i] is port i + 1.
    SwitchLinkGraphic(const AppPaths &paths, const QList<LinkState> &linkStates, QWidget *parent = nullptr);

    // Shows new link states on the cells already drawn; false (and nothing
    // changed) when the number of ports differs, which needs a new graphic.
    bool setLinkStates(const QList<bool> &linkStates);
    bool setLinkStates(const QList<LinkState> &linkStates);
    const QList<LinkState> &linkStates() const { return m_links; }

    // The colour of a port's number.
    static QColor pickColor(bool linkUp, const Json &portEntry);
    // Port numbers of the upper and lower rows, left to right.
    QList<int> rowPorts(int row) const;
    bool canScrollBack() const { return m_back; }
    bool canScrollForward() const { return m_forward; }
    QToolButton *backButton() const { return m_left; }
    QToolButton *forwardButton() const { return m_right; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scrollListener();
    void scrollBy(int direction);
    void setFlags(bool back, bool forward);
    const QPixmap &pictureOf(LinkState state) const
    {
        return state == LinkState::up ? m_upPicture : state == LinkState::down ? m_downPicture : m_unknownPicture;
    }

    QList<LinkState> m_links;
    // The link pictures, made once and shared by every cell.
    QPixmap m_upPicture;
    QPixmap m_downPicture;
    QPixmap m_unknownPicture;
    // Port number → its cell.
    QHash<int, QLabel *> m_cells;
    QScrollArea *m_scroll;
    QToolButton *m_left;
    QToolButton *m_right;
    bool m_back = false;
    bool m_forward = true;
    bool m_firstFrameChecked = false;
};

} // namespace kelzo
