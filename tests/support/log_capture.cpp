/*
 * Routes Qt's log messages through a static handler, which finds the living capture in g_current,
 * keeps each line and forwards the message.
 */
#include "support/log_capture.h"

#include "core/common/log.h"

namespace kelzo::test {

namespace {
LogCapture *g_current = nullptr;
}

LogCapture::LogCapture()
{
    // Set before the handler goes in, so the first message already finds its capture; the
    // destructor undoes the two in reverse.
    g_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *self = g_current;
    if (!self)
        return;
    {
        QMutexLocker lock(&self->m_mutex);
        // contains() and lines() therefore see the redacted text, not the message as logged.
        self->m_lines.append(redactSecrets(message));
    }
    if (self->m_previous)
        self->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    for (const QString &line : m_lines)
        if (line.contains(fragment))
            return true;
    return false;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

} // namespace kelzo::test
