#pragma once

// One row of a pick list in the hub's dialogs: a tick box, a title and a
// smaller second line. A click anywhere on the row, or Space while it has the
// focus, flips the tick.
#include <QFrame>

class QCheckBox;
class QLabel;

namespace kelzo::hub {

class HubTickRow : public QFrame
{
    Q_OBJECT
public:
    HubTickRow(const QString &title, const QString &secondLine, QWidget *parent = nullptr);

    bool isTicked() const;
    // Does not emit toggled.
    void setTicked(bool ticked);
    QString title() const;
    QString secondLine() const;
    QCheckBox *box() const { return m_box; }

Q_SIGNALS:
    void toggled(bool ticked);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCheckBox *m_box;
    QLabel *m_title;
    QLabel *m_second;
};

} // namespace kelzo::hub
