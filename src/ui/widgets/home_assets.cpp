/*
 * Provides artwork and actions around a page's context widget. Both picture functions try a
 * shipped image first and draw a substitute with QPainter when it does not load. The document
 * function copies the asset, then pushes a viewer on the navigator found from the page, while the
 * about function opens a dialog over the context's window.
 */
#include "ui/widgets/home_assets.h"

#include "core/app/app_context.h"
#include "core/data/asset_files.h"
#include "platform/app_paths.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/about_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/pdf_view_page.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QtMath>

namespace kelzo {

QPixmap homeLogo(const AppPaths &paths, int width, const QColor &color)
{
    const QPixmap shipped(paths.dataFile(QStringLiteral("source/images/kelzo_logo_white.png")));
    if (!shipped.isNull()) {
        QPixmap tinted = shipped.scaledToWidth(width, Qt::SmoothTransformation);
        QPainter p(&tinted);
        // SourceIn keeps the logo's transparency and replaces its colours, so the fill tints only
        // the visible pixels instead of covering the whole rectangle.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
        return tinted;
    }
    // The word mark is three tenths as high as it is wide, with letters three quarters of that:
    // width 200 gives a height of 60 and a 45 pixel font. The lower limits keep it readable at
    // small widths.
    const int height = qMax(16, width * 3 / 10);
    QPixmap mark(width, height);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 112);
    font.setPixelSize(qMax(10, height * 3 / 4));
    p.setFont(font);
    p.setPen(color);
    p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("KELZO"));
    return mark;
}

void paintHomeBackground(const AppPaths &paths, QPainter &painter, const QRect &rect)
{
    painter.fillRect(rect, Qt::black);
    const QPixmap shipped(paths.dataFile(QStringLiteral("source/images/wave_background_2.jpeg")));
    if (!shipped.isNull()) {
        const QPixmap wide = shipped.scaledToWidth(rect.width(), Qt::SmoothTransformation);
        // QRect::bottom() is the last row inside the rectangle, so one is added to reach its lower
        // edge. The picture rests on that edge, and a picture taller than the rectangle reaches
        // above its top.
        painter.drawPixmap(rect.left(), rect.bottom() + 1 - wide.height(), wide);
        return;
    }
    // Soft blue waves along the bottom third.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = rect.width();
    const qreal base = rect.bottom() + 1;
    const qreal band = qMax<qreal>(120, rect.height() / 3.0);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path;
        // Each layer starts 22 percent of the band lower than the one before: with a band of 300
        // the tops lie 300, 234 and 168 above the base.
        const qreal top = base - band * (1.0 - layer * 0.22);
        path.moveTo(rect.left(), base);
        for (int x = 0; x <= int(w); x += 8) {
            // The wave swings 12 percent of the band around top. The layer number shifts the phase
            // and adds periods, 1, 1.35 and 1.7 across the width, so the crests do not line up.
            const qreal y = top + band * 0.12 * qSin((x / w) * 2 * M_PI * (1.0 + layer * 0.35) + layer);
            path.lineTo(rect.left() + x, y);
        }
        path.lineTo(rect.right() + 1, base);
        path.closeSubpath();
        QLinearGradient fill(0, top, 0, base);
        QColor c = colorScheme().primary;
        // Alpha runs 38, 60, 82, so the lower layers in front are stronger. Crests that rise above
        // the gradient's start keep its first colour.
        c.setAlpha(38 + layer * 22);
        fill.setColorAt(0, c);
        fill.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillPath(path, fill);
    }
    painter.restore();
}

void openCatalogDocument(AppContext &appContext, QWidget *context)
{
    // Becomes null when the widget is deleted, so the page is checked again after the copy and
    // before it is used.
    QPointer<QWidget> page(context);
    const std::optional<QString> path = fromAsset(appContext.paths(), QStringLiteral("source/pdf/catalog.pdf"), QStringLiteral("catalog.pdf"));
    if (!page)
        return;
    if (!path) {
        showNSnackbar(page, QStringLiteral("No catalog is available in this version"));
        return;
    }
    // The viewer is created only once a navigator is found; without one nothing opens.
    if (Navigator *nav = Navigator::of(page))
        nav->push(new MyPDFView(appContext, *path, QStringLiteral("Kelzo Catalog")), QStringLiteral("/pdf"));
}

void openAboutDialog(AppContext &appContext, QWidget *context)
{
    // open() returns at once, so the dialog must outlive this function; it is on the heap and the
    // attribute below deletes it on closing. A null context gives it no parent.
    auto *about = new About(appContext, context ? context->window() : nullptr);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

QToolButton *appBarButton(const QString &icon, const QString &tooltip, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    setMaterialIconWhenShown(button, icon, colorScheme().onSurface);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    return button;
}

} // namespace kelzo
