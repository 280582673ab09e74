#pragma once

// The one answer of a gate that a run awaits: the first answer wins, every
// later one is refused, and a waiter that comes after the answer gets it at once.
#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

template <typename T>
class GateAnswer
{
public:
    bool isOpen() const { return !m_latch->isReleased(); }

    bool answer(T value)
    {
        if (!isOpen())
            return false;
        m_value = std::move(value);
        m_latch->release();
        return true;
    }

    // The gate is kept alive by the waiter.
    static QCoro::Task<T> wait(std::shared_ptr<GateAnswer> gate)
    {
        if (gate->isOpen())
            co_await qCoro(gate->m_latch.get(), &SignalLatch::released);
        co_return T(*gate->m_value);
    }

private:
    std::unique_ptr<SignalLatch> m_latch = std::make_unique<SignalLatch>();
    std::optional<T> m_value;
};

} // namespace kelzo::provisioning
