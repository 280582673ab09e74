#pragma once

// Runs a page's life-cycle steps one after the other, in the order the
// changes came, so a quick hide and show never races a logout against a
// login. A step that fails is logged and the next one runs.
#include "core/common/detach.h"
#include "core/common/error_text.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <deque>
#include <functional>
#include <memory>

namespace kelzo {

class LifecycleQueue
{
public:
    using Step = std::function<QCoro::Task<>()>;

    ~LifecycleQueue() { *m_alive = false; }

    void post(Step step)
    {
        m_steps.push_back(std::move(step));
        if (!m_running)
            detach(drain(), QStringLiteral("Running the page's life-cycle steps"));
    }

    bool busy() const { return m_running; }

private:
    QCoro::Task<> drain()
    {
        const std::shared_ptr<bool> alive = m_alive;
        m_running = true;
        while (*alive && !m_steps.empty()) {
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            try {
                co_await step();
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("A life-cycle step failed: ") + errorText(e);
            }
        }
        if (*alive)
            m_running = false;
    }

    std::deque<Step> m_steps;
    bool m_running = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelzo
