#include "core/layout/model/layout_icons.h"

#include <QHash>

namespace kelzo::layout {

const QList<LayoutIcon> &layoutIconConstants()
{
    static const QList<LayoutIcon> icons = {
        {QStringLiteral("radio_button_checked"), 0xe503},
        {QStringLiteral("text_fields"), 0xe649},
        {QStringLiteral("arrow_drop_down"), 0xe098},
        {QStringLiteral("toggle_on"), 0xe66c},
        {QStringLiteral("image"), 0xe332},
        {QStringLiteral("videocam"), 0xe6a8},
        {QStringLiteral("route"), 0xf0561},
        {QStringLiteral("home_outlined"), 0xf107},
        {QStringLiteral("dashboard_outlined"), 0xefa1},
        {QStringLiteral("grid_view_outlined"), 0xf0d7},
        {QStringLiteral("apps_outlined"), 0xee80},
        {QStringLiteral("layers_outlined"), 0xf157},
        {QStringLiteral("tv_outlined"), 0xf46b},
        {QStringLiteral("music_note_outlined"), 0xf1fb},
        {QStringLiteral("volume_up_outlined"), 0xf4a8},
        {QStringLiteral("settings_outlined"), 0xf36e},
        {QStringLiteral("folder_outlined"), 0xf091},
        {QStringLiteral("star_outline"), 0xe5fd},
        {QStringLiteral("bolt_outlined"), 0xeedd},
        {QStringLiteral("sensors"), 0xe576},
        {QStringLiteral("wifi_tethering"), 0xe6ed},
        {QStringLiteral("devices_other_outlined"), 0xefba},
        {QStringLiteral("meeting_room_outlined"), 0xf1c0},
        {QStringLiteral("lightbulb_outline"), 0xe37c},
    };
    return icons;
}

namespace {

const QHash<qint64, LayoutIcon> &_iconByCodePoint()
{
    static const QHash<qint64, LayoutIcon> map = [] {
        QHash<qint64, LayoutIcon> byCode;
        for (const LayoutIcon &icon : layoutIconConstants())
            if (!byCode.contains(icon.codePoint))
                byCode.insert(icon.codePoint, icon);
        return byCode;
    }();
    return map;
}

} // namespace

std::optional<LayoutIcon> iconFromCodePoint(std::optional<qint64> codePoint)
{
    if (!codePoint)
        return std::nullopt;
    return _iconByCodePoint().value(*codePoint, layoutIconConstants().first());
}

} // namespace kelzo::layout
