#pragma once

// A disk that takes no more than `bytesThatFit` bytes of any file written
// while the object lives: the next write fails, as on a full filesystem.
// Made with this process's file size limit, which any user may lower and
// raise again, so it works where no small filesystem can be mounted. Writes
// fail with EFBIG then rather than ENOSPC; the signal that goes with it is
// ignored for that time.
#include <csignal>
#include <sys/resource.h>

namespace kelzo::test {

class FullDisk
{
public:
    explicit FullDisk(rlim_t bytesThatFit = 0)
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytesThatFit;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FullDisk()
    {
        (void)::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // False when the limit could not be set; the test cannot go on then.
    bool ok() const { return m_ok; }

private:
    rlimit m_before {};
    void (*m_signal)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace kelzo::test
