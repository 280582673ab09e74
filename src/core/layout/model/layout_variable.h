#pragma once

// One named, typed value of a layout, with the notifier that the controls
// bound to it listen to. Held by shared pointer: the layout document owns it,
// a variable manager refers to the same object.
#include "core/common/json.h"
#include "core/layout/model/layout_origin.h"
#include "core/layout/model/observable_value.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelzo::layout {

enum class VariableType { string, number, boolean, list };

QString variableTypeName(VariableType type);

class LayoutVariable
{
public:
    LayoutVariable(QString id, QString name, VariableType type, Json value = Json(),
                   std::optional<QString> pageId = std::nullopt, std::optional<QString> componentId = std::nullopt);
    LayoutVariable(const LayoutVariable &) = delete;
    LayoutVariable &operator=(const LayoutVariable &) = delete;

    static std::shared_ptr<LayoutVariable> fromJson(const Json &object);
    Json toJson() const;

    QString id;
    QString name;
    VariableType type = VariableType::string;
    const Json &value() const { return m_value; }
    ObservableValue &observableValue() { return *m_observable; }
    bool disposed() const { return m_disposed; }
    std::optional<QString> pageId;
    std::optional<QString> componentId;
    JsonOrigin origin;

    // Stores the value as it is; publishes it unless disposed.
    void setValue(const Json &value);
    void dispose();

private:
    Json m_value;
    std::unique_ptr<ObservableValue> m_observable;
    bool m_disposed = false;
};

} // namespace kelzo::layout
