#pragma once

// One row of the page-template catalog: what the template is, the screen it
// was authored for and where its data file lies among the shipped files.
#include "core/common/json.h"
#include "core/layout/design/design_targets.h"

#include <optional>

namespace kelzo::layout {

class PageTemplateIndexEntry
{
public:
    QString id;
    QString title;
    QString description;
    QString designTargetId;
    double canvasWidth = 1180;
    double canvasHeight = 820;
    QStringList tags;
    QString category = QStringLiteral("general");
    std::optional<QString> asset;

    bool operator==(const PageTemplateIndexEntry &other) const = default;

    // Text fields take the text form of any value; a canvas size that is not
    // a number throws LayoutTypeError.
    static PageTemplateIndexEntry fromJson(const Json &object);
    // "asset" last and only when set; "assetPath" is never written.
    Json toJson() const;
    std::optional<DesignTarget> designTarget() const;
    // "1180×820": both sizes truncated.
    QString dimensions() const;
};

} // namespace kelzo::layout
