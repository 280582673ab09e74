// The layout device page's way into layout kits, and the starters it hands
// the page configuration for the pages added there.
#include "ui/layout/page/layout_device_page.h"

#include "core/app/app_context.h"
#include "core/layout/document/layout_document.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/kits/layout_kit_catalog_page.h"
#include "ui/layout/kits/layout_kit_dialogs.h"
#include "ui/layout/pages/configure_pages_page.h"
#include "ui/widgets/message_bars.h"

#include <QPointer>

namespace kelzo::layout {

namespace {

// A kit seeded onto a page of the page configuration's copy: what it adds
// goes back with the copy when that is saved.
QCoro::Task<> seedDraftPageFromKit(QWidget *over, const AppPaths *paths, std::shared_ptr<LayoutDocument> draft,
                                   QString address, QString pageId)
{
    co_await LayoutKitCatalogPage::open(over, *paths, std::move(draft), std::move(address), std::nullopt,
                                        std::move(pageId));
}

} // namespace

QCoro::Task<> LayoutDevicePage::openLayoutKits(std::optional<QString> pageId, std::optional<QString> seedPageId)
{
    const QPointer<LayoutDevicePage> self(this);
    if (!m_document || m_loading || m_document->isUnreadable())
        co_return;
    m_document->beginSession();
    const std::shared_ptr<LayoutDocument> document = m_document;
    const QString address = m_device->item.ipaddr.isSet() ? m_device->item.ipaddr.get() : QString();
    const std::optional<LayoutKitSelectionSyncResult> result =
        co_await LayoutKitCatalogPage::open(this, context().paths(), document, address, pageId, seedPageId);
    if (!self || document != m_document || !result)
        co_return;
    // The kit screens changed the live layout, which marked it changed; the
    // page tells what happened and offers to save.
    refreshChrome();
    if (!seedPageId)
        showNSnackbar(this, kitChangeSummary(*result));
}

PageStarters LayoutDevicePage::draftPageStarters() const
{
    PageStarters starters;
    starters.fromTemplate = &PageTemplateCatalogPage::open;
    const AppPaths *paths = &context().paths();
    const QString address = m_device->item.ipaddr.isSet() ? m_device->item.ipaddr.get() : QString();
    starters.fromKit = [paths, address](QWidget *over, std::shared_ptr<LayoutDocument> draft, QString pageId) {
        return seedDraftPageFromKit(over, paths, std::move(draft), address, std::move(pageId));
    };
    return starters;
}

} // namespace kelzo::layout
