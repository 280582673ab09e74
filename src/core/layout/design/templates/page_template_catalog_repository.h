#pragma once

// Reads the page-template catalog from the shipped data files, an index and
// one file per template, with caches; whatever is missing or unusable is
// replaced by the built-in templates under the same ids.
#include "core/layout/design/templates/page_template_definition.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo::layout {

// The whole text of a shipped data file by its relative path; none when it
// cannot be read.
using ShippedFileReader = std::function<QCoro::Task<std::optional<QByteArray>>(QString)>;
// Reads below the given data folder, on a later turn of the event loop.
ShippedFileReader shippedFileReader(const QString &dataRoot);

// Whether a template's asset path may be read: relative, below the
// templates' data folder, without "..".
bool isPageTemplateAssetPath(const QString &path);

class PageTemplateCatalogRepository
{
public:
    explicit PageTemplateCatalogRepository(
        ShippedFileReader reader, QString indexPath = QStringLiteral("source/json/-2_page_templates/index.json"));

    // The shipped entries, or the built-in index when the file is missing,
    // unreadable or holds no usable entry. Never fails.
    QCoro::Task<QList<PageTemplateIndexEntry>> loadIndex();
    // The template file of the entry, else the built-in template; the same
    // object once cached. Throws LayoutArgumentError ("Unknown page template
    // \"x\"") for an id neither holds.
    QCoro::Task<std::shared_ptr<const PageTemplateDefinition>> loadTemplate(QString id);

    // The caches, shared with the loads in flight so that a load outlives
    // nothing it uses.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::layout
