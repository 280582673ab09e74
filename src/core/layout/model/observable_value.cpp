/*
 * Stores a new value before signalling it, so listeners read the new one; disposal is final and
 * cuts the listeners off.
 */
#include "core/layout/model/observable_value.h"

namespace kelzo::layout {

void ObservableValue::setValue(const Json &value)
{
    if (m_disposed)
        return;
    const bool structured = value.is_structured() || m_value.is_structured();
    if (!structured && value == m_value)
        return;
    m_value = value;
    Q_EMIT changed();
}

void ObservableValue::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(this, nullptr, nullptr, nullptr);
}

} // namespace kelzo::layout
