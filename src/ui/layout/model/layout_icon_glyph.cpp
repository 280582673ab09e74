/*
 * Turns a layout icon's name into a character of the icon font, and from there into a pixmap or a
 * QIcon. Both drawing functions go through layoutIconGlyph(), so a name missing from the table
 * reaches them as an empty string.
 */
#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/widgets/material_icon.h"

#include <QHash>
#include <QPainter>

namespace kelzo::layout {

namespace {

const QHash<QString, char32_t> &installedGlyphs()
{
    static const QHash<QString, char32_t> glyphs = {
        {QStringLiteral("radio_button_checked"), 0xe837}, {QStringLiteral("text_fields"), 0xe262},
        {QStringLiteral("arrow_drop_down"), 0xe5c5},      {QStringLiteral("toggle_on"), 0xe9f6},
        {QStringLiteral("image"), 0xe3f4},                {QStringLiteral("videocam"), 0xe04b},
        {QStringLiteral("route"), 0xeacd},                {QStringLiteral("home_outlined"), 0xe88a},
        {QStringLiteral("dashboard_outlined"), 0xe871},   {QStringLiteral("grid_view_outlined"), 0xe9b0},
        {QStringLiteral("apps_outlined"), 0xe5c3},        {QStringLiteral("layers_outlined"), 0xe53b},
        {QStringLiteral("tv_outlined"), 0xe333},          {QStringLiteral("music_note_outlined"), 0xe405},
        {QStringLiteral("volume_up_outlined"), 0xe050},   {QStringLiteral("settings_outlined"), 0xe8b8},
        {QStringLiteral("folder_outlined"), 0xe2c7},      {QStringLiteral("star_outline"), 0xf06f},
        {QStringLiteral("bolt_outlined"), 0xea0b},        {QStringLiteral("sensors"), 0xe51e},
        {QStringLiteral("wifi_tethering"), 0xe1e2},       {QStringLiteral("devices_other_outlined"), 0xe337},
        {QStringLiteral("meeting_room_outlined"), 0xeb4f}, {QStringLiteral("lightbulb_outline"), 0xe90f},
    };
    return glyphs;
}

} // namespace

QString layoutIconGlyph(const LayoutIcon &icon)
{
    // The lookup goes by name alone; no code point is read from the icon. For "bolt_outlined" the
    // result is the single character U+EA0B.
    const auto it = installedGlyphs().constFind(icon.name);
    if (it == installedGlyphs().constEnd())
        return {};
    const char32_t codePoint = it.value();
    return QString::fromUcs4(&codePoint, 1);
}

QPixmap layoutIconPixmap(const LayoutIcon &icon, int size, const QColor &color, qreal devicePixelRatio)
{
    // The buffer is in device pixels and the drawing below in logical ones: size 24 at a ratio of
    // 2 makes 48 by 48 pixels, while the text rectangle stays 24 by 24.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared before the early return as well as
    // before drawing.
    pixmap.fill(Qt::transparent);
    const QString glyph = layoutIconGlyph(icon);
    // An unknown icon or a missing font gives a transparent pixmap of the requested size, not a
    // null one.
    if (glyph.isEmpty() || !materialIconsAvailable())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(size));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

QIcon layoutIconIcon(const LayoutIcon &icon, const QColor &color, int size)
{
    // The glyph's own code point, not the icon's name: most of the set's names
    // are no ligature of the installed font.
    return materialIcon(layoutIconGlyph(icon), color, size);
}

} // namespace kelzo::layout
