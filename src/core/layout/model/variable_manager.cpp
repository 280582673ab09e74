/*
 * Keeps the variables in a list searched by id, in which an id occurs once. Adding, removing and
 * clearing end in notify, which emits changed until dispose has run; setVariableValue hands the
 * value to the variable and emits nothing here.
 */
#include "core/layout/model/variable_manager.h"
#include "core/layout/model/variable_values.h"

namespace kelzo::layout {

qsizetype VariableManager::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).first == id)
            return i;
    return -1;
}

std::shared_ptr<LayoutVariable> VariableManager::getVariable(const QString &id) const
{
    const qsizetype index = indexOf(id);
    return index < 0 ? nullptr : m_entries.at(index).second;
}

Json VariableManager::getVariableValue(const QString &id) const
{
    const auto variable = getVariable(id);
    // An unknown id gives null, just like a variable that holds null.
    return variable ? variable->value() : Json();
}

void VariableManager::setVariableValue(const QString &id, const Json &value)
{
    if (const auto variable = getVariable(id))
        variable->setValue(coerceValueForVariableType(variable->type, value));
}

void VariableManager::addVariable(const std::shared_ptr<LayoutVariable> &variable)
{
    if (!variable)
        return;
    // An id already present keeps its place in the order; only its variable is replaced.
    const qsizetype index = indexOf(variable->id);
    if (index < 0)
        m_entries.append({variable->id, variable});
    else
        m_entries[index].second = variable;
    notify();
}

void VariableManager::removeVariable(const QString &id)
{
    const qsizetype index = indexOf(id);
    if (index >= 0)
        m_entries.removeAt(index);
    // Sent even when the id was not found.
    notify();
}

void VariableManager::clear()
{
    m_entries.clear();
    notify();
}

void VariableManager::dispose()
{
    if (m_disposed)
        return;
    // Clearing comes before the flag, so that listeners still hear of the emptying.
    clear();
    m_disposed = true;
}

void VariableManager::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

} // namespace kelzo::layout
