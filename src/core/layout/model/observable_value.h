#pragma once

// A JSON value that tells its listeners when a different value is published;
// the controls bound to a layout variable listen to it.
#include "core/common/json.h"

#include <QObject>

namespace kelzo::layout {

class ObservableValue : public QObject
{
    Q_OBJECT
public:
    explicit ObservableValue(Json initial = Json()) : m_value(std::move(initial)) {}
    const Json &value() const { return m_value; }
    // Equal scalars (numbers by value, texts, booleans, both null) notify
    // nobody; a list or map always counts as new. Nothing after dispose().
    void setValue(const Json &value);
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    Json m_value;
    bool m_disposed = false;
};

} // namespace kelzo::layout
