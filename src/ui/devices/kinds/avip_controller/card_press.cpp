/*
 * Tells a tap from a long press with one single-shot timer and two flags: press sets them up, the
 * timer marks the press as long, and release reads and then clears them.
 */
#include "ui/devices/kinds/avip_controller/card_press.h"

namespace kelzo::avip {

CardPress::CardPress(QObject *card, int longPress_ms, std::function<void()> longPressed)
{
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPress_ms);
    QObject::connect(&m_longPress, &QTimer::timeout, card, [this, longPressed = std::move(longPressed)] {
        m_longPressed = true;
        longPressed();
    });
}

void CardPress::press(bool longPressMayStart)
{
    m_pressed = true;
    m_longPressed = false;
    if (longPressMayStart)
        m_longPress.start();
}

bool CardPress::release(bool overCard)
{
    m_longPress.stop();
    // Worked out before the flags are cleared; a release without a press gives false.
    const bool tap = m_pressed && !m_longPressed && overCard;
    m_pressed = false;
    m_longPressed = false;
    return tap;
}

} // namespace kelzo::avip
