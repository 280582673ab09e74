#pragma once

// The live registry of an open layout's variables by id, in registration
// order. Its listeners hear of membership changes; value changes reach the
// listeners of each variable's notifier only.
#include "core/layout/model/layout_variable.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <memory>

namespace kelzo::layout {

class VariableManager : public QObject
{
    Q_OBJECT
public:
    using Entries = QList<QPair<QString, std::shared_ptr<LayoutVariable>>>;

    std::shared_ptr<LayoutVariable> getVariable(const QString &id) const;
    Json getVariableValue(const QString &id) const;
    // Coerces to the variable's type; an unknown id is ignored.
    void setVariableValue(const QString &id, const Json &value);
    void addVariable(const std::shared_ptr<LayoutVariable> &variable);
    void removeVariable(const QString &id);
    Entries variables() const { return m_entries; }
    void clear();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void notify();
    qsizetype indexOf(const QString &id) const;
    Entries m_entries;
    bool m_disposed = false;
};

} // namespace kelzo::layout
