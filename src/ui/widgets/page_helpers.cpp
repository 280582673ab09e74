/*
 * Turns a catalog identifier into a manual's path and pushes a viewer for it on the caller's
 * navigator, and judges a window's width. The identifier and the navigator are checked before the
 * asset is fetched.
 */
#include "ui/widgets/page_helpers.h"

#include "core/app/app_context.h"
#include "core/data/asset_files.h"
#include "ui/base/navigator.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/pdf_view_page.h"

#include <QDebug>
#include <QWidget>

namespace kelzo {

bool getPdf(QWidget *context, const QString &kvId)
{
    bool number = false;
    // Zero also comes back for text that is no number, so `number` must confirm the parse; such
    // text goes on to the check below and is logged.
    if (kvId.toLongLong(&number) < 0 && number)
        return false;
    if (!isManualId(kvId)) {
        qWarning().noquote() << "getPdf: refused catalog identifier \"" + kvId + "\"";
        return false;
    }
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return false;
    const QString fileName = kvId + QStringLiteral(".pdf");
    const std::optional<QString> path = fromAsset(nav->context().paths(), QStringLiteral("source/pdf/") + fileName, fileName);
    if (!path) {
        showNSnackbar(context, kNoManualText);
        return false;
    }
    nav->push(new MyPDFView(nav->context(), *path, QStringLiteral("KV-") + kvId + QStringLiteral(" Manual")), QStringLiteral("/pdf"));
    return true;
}

bool landscapeCheck(QWidget *context)
{
    // Measures the whole window, not `context`, and ignores its height; null counts as portrait.
    const bool landscape = context && context->window()->width() >= 500;
    qDebug().noquote() << (landscape ? "Orientation: landscape" : "Orientation: portrait");
    return landscape;
}

} // namespace kelzo
