#include "ui/devices/kv746/group_pages.h"

#include "core/devices/kv746/device.h"
#include "ui/devices/kv746/group_edit_page.h"
#include "ui/devices/kv746/group_page.h"

#include <algorithm>
#include <optional>

namespace kelzo::kv746 {

namespace {

std::optional<int> groupId(const Json &group)
{
    if (!group.is_object() || !group.contains("id"))
        return std::nullopt;
    const Json &id = group["id"];
    if (id.is_number_integer())
        return id.get<int>();
    if (id.is_string()) {
        bool ok = false;
        const int value = QString::fromStdString(id.get<std::string>()).toInt(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

QString idText(const Json &group)
{
    if (!group.is_object() || !group.contains("id") || group["id"].is_null())
        return QString();
    const Json &id = group["id"];
    return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump());
}

} // namespace

QList<Json> sortedGroups(const Json &settings)
{
    QList<Json> groups;
    if (!settings.is_object() || !settings.contains("groups") || !settings["groups"].is_object())
        return groups;
    for (const auto &[key, group] : settings["groups"].items())
        groups << group;
    std::stable_sort(groups.begin(), groups.end(), [](const Json &a, const Json &b) {
        const std::optional<int> left = groupId(a);
        const std::optional<int> right = groupId(b);
        if (!left || !right)
            return !left && right;
        return *left < *right;
    });
    return groups;
}

QString groupLabel(const Json &group)
{
    const QString name = group.is_object() ? jsonText(group, "name") : QString();
    if (!name.isEmpty())
        return name;
    const QString id = idText(group);
    return QStringLiteral("Group ") + (id.isEmpty() ? QStringLiteral("?") : id);
}

QWidget *makeGroupPage(AppContext &context, std::shared_ptr<Device> device, int position, QWidget *parent)
{
    return new GroupPage(context, std::move(device), position, parent);
}

bool hasGroupEditPage()
{
    return true;
}

QWidget *makeGroupEditPage(AppContext &context, std::shared_ptr<Device> device)
{
    Q_UNUSED(context);
    return new GroupEditPage(std::move(device));
}

} // namespace kelzo::kv746
