/*
 * Paints a still picture of a template's page. On each repaint the canvas is fitted into the
 * widget, the painter is scaled to canvas units, and each component goes to a drawing helper
 * picked by its type string. Since the helpers draw under that scale, their font sizes, corner
 * radii and insets shrink with the picture. They leave their pen, brush and font set on the
 * painter, so each one sets what it needs before it draws. The definition is shared and const, so
 * painting works on its own copy of the component list.
 */
#include "ui/layout/design/page_template_preview.h"

#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_surface.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelzo::layout {

namespace {

const QColor kPreviewWhite(255, 255, 255);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Rounds to whole pixels and never goes below 1, because QFont rejects a pixel size of zero or
// less. A labelled dropdown with font size 1 asks for 0 for its label and gets 1.
QFont previewFont(double pixelSize, int weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void drawBox(QPainter &p, const QRectF &rect, const QColor &fill, double radius,
             const std::optional<QColor> &border = std::nullopt)
{
    // Without a border the pen has to be cleared, or the box would be outlined with whatever pen
    // the previous drawing left.
    p.setPen(border ? QPen(*border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, radius, radius);
}

void drawElided(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment alignment)
{
    p.setFont(font);
    p.setPen(color);
    // The text is shortened with the same font it is drawn in, so the measured width matches.
    // TextSingleLine below turns line breaks into spaces, which keeps a label with several lines
    // on one row.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(rect.width()));
    p.drawText(rect, alignment | Qt::TextSingleLine, shown);
}

void drawLabelledDropdown(QPainter &p, const DropdownWithLabelComponent &d, const QRectF &r)
{
    drawBox(p, r, d.backgroundColor.value_or(Qt::black), d.borderRadius, withAlpha(kPreviewWhite, 0.24));
    const QRectF inner = r.adjusted(10, 4, -10, -4);
    // The label is one unit smaller than the value: a font size of 16 gives 15 and 16, and an
    // unset one gives 11 and 13.
    const double labelSize = d.fontSize.value_or(12) - 1;
    const double valueSize = d.fontSize.value_or(13);
    // The two rows meet at the middle of the inset area: a box 60 high leaves 52 inside, so each
    // row gets 26.
    const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
    const QRectF bottom(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
    drawElided(p, top, d.label, previewFont(labelSize), d.labelColor.value_or(kPreviewWhite),
               Qt::AlignLeft | Qt::AlignVCenter);
    drawElided(p, bottom, d.options.isEmpty() ? QStringLiteral("\u2014") : d.options.first(),
               previewFont(valueSize, QFont::DemiBold), d.valueColor.value_or(withAlpha(kPreviewWhite, 0.7)),
               Qt::AlignLeft | Qt::AlignVCenter);
}

void drawToggle(QPainter &p, const ToggleButtonComponent &t, const QRectF &r)
{
    // The picture shows the state whose value is mapped under "_templateHome". With the values
    // "off" and "on" and a home of "on", the state is 1; a missing or unknown home falls back to
    // 0.
    qsizetype state = 0;
    const QString home = t.customValueMappings.value("_templateHome", QString());
    if (!home.isEmpty() && t.stateValues.contains(home))
        state = t.stateValues.indexOf(home);
    QString label = QStringLiteral("Toggle");
    // The label and colour lists may be shorter than the list of values, so each is checked
    // against its own length. A missing label falls back to the first one, a missing colour to the
    // component's own and then to the default.
    if (!t.stateLabels.isEmpty())
        label = state < t.stateLabels.size() ? t.stateLabels[state] : t.stateLabels.first();
    QColor fill = t.backgroundColor.value_or(Qt::black);
    if (state < t.stateBackgroundArgb.size() && t.stateBackgroundArgb[state])
        fill = QColor::fromRgba(quint32(*t.stateBackgroundArgb[state]));
    QColor text = t.foregroundColor.value_or(kPreviewWhite);
    if (state < t.stateForegroundArgb.size() && t.stateForegroundArgb[state])
        text = QColor::fromRgba(quint32(*t.stateForegroundArgb[state]));
    drawBox(p, r, fill, 20);
    drawElided(p, r.adjusted(6, 0, -6, 0), label, previewFont(t.fontSize.value_or(13), QFont::DemiBold), text,
               Qt::AlignCenter);
}

void drawSlider(QPainter &p, const SliderComponent &s, const QRectF &r)
{
    drawBox(p, r, s.backgroundColor.value_or(QColor(0xFF252C38u)), s.borderRadius);
    const QRectF inner = r.adjusted(8, 8, -8, -8);
    QRectF bar;
    // The bar has fixed proportions and stands for no actual value. A vertical slider of 100 by
    // 200 has 84 by 184 inside the inset, giving a bar 29.4 wide and 101.2 high that rises from
    // the bottom; a horizontal bar starts at the left.
    if (s.vertical) {
        const double w = inner.width() * 0.35, h = inner.height() * 0.55;
        bar = QRectF(inner.center().x() - w / 2, inner.bottom() - h, w, h);
    } else {
        const double w = inner.width() * 0.55, h = inner.height() * 0.28;
        bar = QRectF(inner.left(), inner.center().y() - h / 2, w, h);
    }
    drawBox(p, bar, s.activeTrackColor.value_or(QColor(0xFF2DD4A8u)), 4);
}

void drawStreamTile(QPainter &p, const QRectF &r)
{
    drawBox(p, r, QColor(0xFF0A0C10u), 10, QColor(0xFF2A3344u));
    const QColor muted(0xFF6B7A90u);
    const QFont caption = previewFont(12);
    const int line = QFontMetrics(caption).height();
    // Icon, gap and caption are centred as one block: with a caption line of 16 the block is 60
    // high, so the icon starts 30 above the centre.
    const double top = r.center().y() - (36 + 8 + line) / 2.0;
    const QPixmap icon = materialIconPixmap(QStringLiteral("videocam"), 36, muted);
    p.drawPixmap(QPointF(r.center().x() - 18, top), icon);
    drawElided(p, QRectF(r.left(), top + 36 + 8, r.width(), line), QStringLiteral("Stream preview"), caption, muted,
               Qt::AlignHCenter | Qt::AlignTop);
}

void drawText(QPainter &p, const TextComponent &t, const QRectF &r)
{
    // Filled before the check for blank text, so a text component used only as a coloured area
    // still appears.
    if (t.backgroundColor)
        drawBox(p, r, *t.backgroundColor, 0);
    if (t.text.trimmed().isEmpty())
        return;
    QFont font = previewFont(t.fontSize.value_or(14), t.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(t.italic);
    font.setUnderline(t.underline);
    Qt::Alignment alignment = Qt::AlignLeft;
    if (t.alignment == QLatin1String("center"))
        alignment = Qt::AlignHCenter;
    else if (t.alignment == QLatin1String("right"))
        alignment = Qt::AlignRight;
    p.setFont(font);
    p.setPen(t.color.value_or(kPreviewWhite));
    // At most two lines: the text that does not fit ends in an ellipsis.
    const QFontMetrics metrics(font);
    QString shown = t.text;
    // Text that wraps to more than two lines is shortened as if it were one line of twice the
    // width, then wrapped again when drawn: a box 200 wide keeps about 400 units of text.
    if (metrics.boundingRect(r.toRect(), int(Qt::TextWordWrap), shown).height() > 2 * metrics.lineSpacing())
        shown = metrics.elidedText(shown, Qt::ElideRight, int(r.width() * 2));
    p.drawText(r, int(alignment | Qt::AlignVCenter | Qt::TextWordWrap), shown);
}

// Fallback for each kind paintEvent has no branch for: a faint box with the type string in it, so
// the component's place on the page stays visible.
void drawOther(QPainter &p, const UIComponent &c, const QRectF &r)
{
    drawBox(p, r, withAlpha(kPreviewWhite, 0.12), 6, withAlpha(kPreviewWhite, 0.24));
    drawElided(p, r, c.type, previewFont(10), withAlpha(kPreviewWhite, 0.54), Qt::AlignCenter);
}

} // namespace

PageTemplatePreview::PageTemplatePreview(std::shared_ptr<const PageTemplateDefinition> definition, QWidget *parent)
    : QWidget(parent), m_definition(std::move(definition))
{
    setObjectName(QStringLiteral("pageTemplatePreview"));
    setMinimumSize(160, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PageTemplatePreview::setDefinition(std::shared_ptr<const PageTemplateDefinition> definition)
{
    m_definition = std::move(definition);
    update();
}

// Takes the smaller of the two ratios so the whole canvas fits, and splits the leftover space
// evenly. A 1920 by 1080 canvas in a 400 by 300 widget becomes 400 by 225 with its top at 37.5. A
// missing definition or a canvas side of zero or less gives an empty rectangle, at which
// paintEvent stops.
QRectF PageTemplatePreview::canvasRect() const
{
    if (!m_definition)
        return {};
    const double width = m_definition->entry.canvasWidth, height = m_definition->entry.canvasHeight;
    if (width <= 0 || height <= 0)
        return {};
    const double scale = qMin(this->width() / width, this->height() / height);
    const QSizeF size(width * scale, height * scale);
    return QRectF(QPointF((this->width() - size.width()) / 2, (this->height() - size.height()) / 2), size);
}

void PageTemplatePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Comes before the early return, so a widget without a definition or page still gets its
    // backdrop.
    p.fillRect(rect(), withAlpha(palette().color(QPalette::Window), 0.35));
    const QRectF canvas = canvasRect();
    if (!m_definition || !m_definition->page || canvas.isEmpty())
        return;
    // One factor serves both axes because canvasRect keeps the aspect. The check above has already
    // ruled out a canvas width of zero.
    const double scale = canvas.width() / m_definition->entry.canvasWidth;
    p.save();
    p.translate(canvas.topLeft());
    p.scale(scale, scale);
    // Components may reach past the canvas; the clip keeps them out of the margins around it.
    p.setClipRect(QRectF(0, 0, m_definition->entry.canvasWidth, m_definition->entry.canvasHeight));
    p.fillRect(QRectF(0, 0, m_definition->entry.canvasWidth, m_definition->entry.canvasHeight), QColor(0xFF1A1A1Eu));
    QList<ComponentPtr> components = m_definition->page->components;
    // The sort must be stable so that components with equal zIndex keep their page order, the
    // later one on top. Only the copied list is reordered; the components themselves stay shared
    // with the definition.
    std::stable_sort(components.begin(), components.end(),
                     [](const ComponentPtr &a, const ComponentPtr &b) { return a->zIndex < b->zIndex; });
    for (const ComponentPtr &component : std::as_const(components)) {
        const QRectF r(component->x, component->y, component->width, component->height);
        const QString &type = component->type;
        if (type == QLatin1String("button")) {
            // A temporary widget that is never shown, sized in whole canvas units and rendered
            // through the scaled painter. The flags leave out the window background, so the canvas
            // colour stays visible where the button paints nothing.
            LayoutButtonEditPreview button(static_cast<const ButtonComponent &>(*component));
            button.resize(r.size().toSize());
            p.save();
            p.translate(r.topLeft());
            button.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            p.restore();
        } else if (type == QLatin1String("dropdownWithLabel")) {
            // These casts are unchecked: each type string must belong to the class named in its
            // branch.
            drawLabelledDropdown(p, static_cast<const DropdownWithLabelComponent &>(*component), r);
        } else if (type == QLatin1String("toggleButton")) {
            drawToggle(p, static_cast<const ToggleButtonComponent &>(*component), r);
        } else if (type == QLatin1String("slider")) {
            drawSlider(p, static_cast<const SliderComponent &>(*component), r);
        } else if (type == QLatin1String("rtsp")) {
            drawStreamTile(p, r);
        } else if (type == QLatin1String("text")) {
            drawText(p, static_cast<const TextComponent &>(*component), r);
        } else {
            drawOther(p, *component, r);
        }
    }
    p.restore();
}

} // namespace kelzo::layout
