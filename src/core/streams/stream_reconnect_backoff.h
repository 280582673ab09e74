#pragma once

// Reconnect delays of a stream preview: 1, 2, 4, 8, 16, then 30 s, each
// spread by a fifth either way so that many previews do not retry together.
#include <functional>

namespace kelzo::streams {

class StreamReconnectBackoff
{
public:
    explicit StreamReconnectBackoff(double jitter = 0.2, std::function<double()> random = {});

    int next_ms();
    int jittered_ms(int delay_ms);
    void reset() { m_attempt = 0; }
    int attempt() const { return m_attempt; }

    static constexpr int kDelays_ms[] = {1000, 2000, 4000, 8000, 16000, 30000};

private:
    double m_jitter;
    std::function<double()> m_random;
    int m_attempt = 0;
};

} // namespace kelzo::streams
