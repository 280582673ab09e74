#pragma once

// Values that tell their listeners when a different value is set; screens
// rebuild from them.
#include <QObject>

namespace kelzo {

class NotifyingInt : public QObject
{
    Q_OBJECT
public:
    explicit NotifyingInt(int initial = 0) : m_value(initial) {}
    int value() const { return m_value; }
    void setValue(int value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed(value);
    }
    void increment() { setValue(m_value + 1); }

Q_SIGNALS:
    void changed(int value);

private:
    int m_value;
};

class NotifyingBool : public QObject
{
    Q_OBJECT
public:
    explicit NotifyingBool(bool initial = false) : m_value(initial) {}
    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool m_value;
};

} // namespace kelzo
