#pragma once

// The menu a runtime control opens below itself: one entry per line, 36
// pixels each, as wide as the control, kept clear of the window's right and
// bottom edges. The keyboard moves through it (arrows, Home, End, Page Up and
// Page Down, typing the start of an entry), Enter picks, Escape or a click
// elsewhere closes it without a pick.
#include <QColor>
#include <QFrame>
#include <QFuture>
#include <QPromise>
#include <QStringList>

class QListWidget;

namespace kelzo::layout {

inline constexpr int kControlMenuEntryHeight = 36;
inline constexpr int kControlMenuEdgeClearance = 200;
inline constexpr int kControlMenuMinHeight = 48;

// The menu's box in the window: at the control's left edge and under its
// bottom edge, each kept 200 from the window's far edge (never past 0), the
// control's width, entries × 36 high within 48..maxHeight.
QRect controlMenuRect(const QRect &control, const QSize &window, int entries, int maxHeight);

struct ControlMenuLook
{
    QColor background;
    QColor text = Qt::white;
    int fontSize = 13;
};

class ControlMenu : public QFrame
{
    Q_OBJECT
public:
    // Opens at once under the anchor, the given entry current.
    ControlMenu(QWidget *anchor, const QStringList &entries, int maxHeight, ControlMenuLook look, int current = 0);
    ~ControlMenu() override;

    // The picked entry's position; -1 when the menu closed without a pick or
    // its control went away.
    QFuture<int> outcome() { return m_promise.future(); }
    QListWidget *list() const { return m_list; }
    void pick(int index);

    // The menu showing for that control; nullptr when none.
    static ControlMenu *openFor(const QWidget *anchor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish(int index);

    QListWidget *m_list = nullptr;
    QPromise<int> m_promise;
    bool m_finished = false;
};

} // namespace kelzo::layout
