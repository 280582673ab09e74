#pragma once

// The Run step's cockpit: the top (job summary, the gate card or the hero or
// bench card with the primary actions, the lost-switch banner) and under it
// the list (the actions again in gate layout, the run phase card, the entry
// tiles of the side panels, the guide and troubleshooting cards), scrolling
// as one. Drawn again from the controller by refresh(); the focused control
// and the scroll position are kept.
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
    // The one scroll area of the cockpit, top and list.
    QScrollArea *list() const { return m_list; }

private:
    void fillTop();
    void fillList();
    QWidget *primaryActions(QWidget *parent);
    void addTile(QVBoxLayout *column, const QString &name, const QString &icon, const QString &title,
                 const QString &subtitle, int kind);

    RunStep &m_step;
    QWidget *m_top = nullptr;
    QVBoxLayout *m_topColumn = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
};

} // namespace kelzo::provisioning
