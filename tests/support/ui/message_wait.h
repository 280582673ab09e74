#pragma once

// Waits on the application's own clock for notes: what a timed note does
// after its seconds, a test sees without a wait of its own.
#include "ui/widgets/message_bars.h"

#include <QTest>

namespace kelzo::test {

// Shows a timed overlay note and waits until it closed on its own: a page note
// shown before it, timed the same, has closed by then, and one that stays does not.
inline bool outlastATimedNote()
{
    showRSnackbar(QStringLiteral("Timing note"));
    if (overlayMessageBars().isEmpty())
        return false;
    return QTest::qWaitFor([] { return overlayMessageBars().isEmpty(); }, (kMessageBarSeconds + 10) * 1000);
}

} // namespace kelzo::test
