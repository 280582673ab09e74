#pragma once

// The Run step's cockpit: a fixed top (job summary, the gate card or the
// hero or bench card with the primary actions, the lost-switch banner) over
// a scrolling list (the actions again in gate layout, the run phase card,
// the entry tiles of the side panels, the guide and troubleshooting cards).
// Drawn again from the controller by refresh(); the focused control and the
// list's position are kept.
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kelzo::provisioning {

class RunStep;

class RunCockpit : public QWidget
{
    Q_OBJECT
public:
    RunCockpit(RunStep &step, QWidget *parent);

    void refresh();
    QWidget *top() const { return m_top; }
    // The top scrolls too when a tall gate card would not leave the list its room.
    QScrollArea *topScroll() const { return m_topScroll; }
    QScrollArea *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitTop();
    void fillTop();
    void fillList();
    QWidget *primaryActions(QWidget *parent);
    void addTile(QVBoxLayout *column, const QString &name, const QString &icon, const QString &title,
                 const QString &subtitle, int kind);

    RunStep &m_step;
    QScrollArea *m_topScroll = nullptr;
    QWidget *m_top = nullptr;
    QVBoxLayout *m_topColumn = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
};

} // namespace kelzo::provisioning
