#pragma once

// Keeps a mouse wheel meant for a scrolling page away from the choices on it:
// a combo box, spin box or slider inside a scroll area changes on the wheel
// only while it holds a focus that a click or the keyboard gave it; a focus
// it got as its window opened or from the program does not count. Otherwise
// the wheel goes on to the page, which scrolls. A wheel never gives them the
// focus.
#include <QObject>
#include <QPointer>

class QWidget;

namespace kelzo {

class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // The guard of the application, installed on first use.
    static WheelGuard *install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent);
    // Whether a wheel over `control` (a combo box, spin box or slider) goes
    // to the page around it instead.
    bool passesWheelOn(const QWidget *control) const;
    void noteChoice(QObject *watched, QEvent *event);

    // The control the user gave the focus to (a click, the keyboard), while it keeps it.
    QPointer<QWidget> m_chosen;
    // A Tab or an Alt shortcut is being pressed: the focus it moves is the user's.
    bool m_keyMovesFocus = false;
};

} // namespace kelzo
