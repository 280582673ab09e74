#pragma once

// Collects the log lines written while it lives, passing them on to the
// handler that was installed before (so QTest still sees them).
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace kelzo::test {

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString &fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace kelzo::test
