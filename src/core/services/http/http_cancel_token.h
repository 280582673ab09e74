#pragma once

// Lets the caller of a request abort it while it is in flight; the request
// then fails with an HttpError of kind cancel.
#include <QObject>

namespace kelzo {

class HttpCancelToken : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace kelzo
