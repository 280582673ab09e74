#include "core/layout/model/layout_variable.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/variable_values.h"

namespace kelzo::layout {

QString variableTypeName(VariableType type)
{
    switch (type) {
    case VariableType::number:
        return QStringLiteral("number");
    case VariableType::boolean:
        return QStringLiteral("boolean");
    case VariableType::list:
        return QStringLiteral("list");
    case VariableType::string:
        break;
    }
    return QStringLiteral("string");
}

LayoutVariable::LayoutVariable(QString id_, QString name_, VariableType type_, Json value_,
                               std::optional<QString> pageId_, std::optional<QString> componentId_)
    : id(std::move(id_)), name(std::move(name_)), type(type_), pageId(std::move(pageId_)),
      componentId(std::move(componentId_)), m_value(std::move(value_)),
      m_observable(std::make_unique<ObservableValue>(m_value))
{
    ObservableValue *observable = m_observable.get();
    QObject::connect(observable, &ObservableValue::changed, observable, [this, observable] { m_value = observable->value(); });
}

std::shared_ptr<LayoutVariable> LayoutVariable::fromJson(const Json &object)
{
    const QString id = requireText(object, "id");
    const QString name = requireText(object, "name");
    const QString typeName = requireText(object, "type");
    VariableType type = VariableType::string;
    if (typeName == QLatin1String("number"))
        type = VariableType::number;
    else if (typeName == QLatin1String("boolean"))
        type = VariableType::boolean;
    else if (typeName == QLatin1String("list"))
        type = VariableType::list;
    auto pageId = optionalText(object, "pageId");
    auto componentId = optionalText(object, "componentId");
    Json value = jsonMember(object, "value");
    if (type == VariableType::list && !value.is_null() && !value.is_array())
        value = value.is_string() ? splitListText(textOf(value)) : Json::array();
    return std::make_shared<LayoutVariable>(id, name, type, std::move(value), std::move(pageId), std::move(componentId));
}

Json LayoutVariable::toJson() const
{
    Json object = Json::object();
    object.get_ref<Json::object_t &>().reserve(6);
    put(object, "id", id);
    put(object, "name", name);
    put(object, "type", variableTypeName(type));
    put(object, "value", m_value);
    if (pageId)
        put(object, "pageId", *pageId);
    if (componentId)
        put(object, "componentId", *componentId);
    return object;
}

void LayoutVariable::setValue(const Json &value)
{
    m_value = value;
    if (!m_disposed)
        m_observable->setValue(value);
}

void LayoutVariable::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_observable->dispose();
}

} // namespace kelzo::layout
