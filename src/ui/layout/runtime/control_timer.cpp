#include "ui/layout/runtime/control_timer.h"

#include <QPointer>
#include <QTimer>

namespace kelzo::layout {

namespace {

class LoopControlTimer : public ControlTimer
{
public:
    explicit LoopControlTimer(QObject *owner) : m_timer(new QTimer(owner))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    ~LoopControlTimer() override { delete m_timer; }

    void start(int ms) override
    {
        if (m_timer)
            m_timer->start(ms);
    }
    void stop() override
    {
        if (m_timer)
            m_timer->stop();
    }
    bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

std::unique_ptr<ControlTimer> makeLoopTimer(QObject *owner)
{
    return std::make_unique<LoopControlTimer>(owner);
}

} // namespace kelzo::layout
