#pragma once

// The press of a tile card: a tap when the left button is let go over the
// card, or a long press once the time runs out after a press where one may
// start; a long press is never also a tap.
#include <QTimer>
#include <functional>

class QObject;

namespace kelzo::avip {

class CardPress
{
public:
    // `longPressed` runs in the card's context when a long press is made.
    CardPress(QObject *card, int longPress_ms, std::function<void()> longPressed);

    void press(bool longPressMayStart);
    // True when the release makes a tap.
    bool release(bool overCard);

private:
    QTimer m_longPress;
    bool m_pressed = false;
    bool m_longPressed = false;
};

} // namespace kelzo::avip
