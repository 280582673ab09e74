#pragma once

// A one-shot timer a control restarts on every movement (the slider's live
// command and the end of a key or wheel change). The page's runtime may hand
// the controls its own kind, so that a test fires it when it chooses.
#include <QObject>
#include <functional>
#include <memory>

namespace kelzo::layout {

class ControlTimer
{
public:
    virtual ~ControlTimer() = default;
    // (Re)starts it: `onTimeout` runs once after `ms`, unless stopped first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTimeout;
};

// Makes a timer for a control (its owner is the control).
using ControlTimerFactory = std::function<std::unique_ptr<ControlTimer>(QObject *owner)>;

// The event loop's single-shot timer.
std::unique_ptr<ControlTimer> makeLoopTimer(QObject *owner);

} // namespace kelzo::layout
