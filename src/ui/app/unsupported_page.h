#pragma once

// The page of a route whose screen is not part of this build.
#include "ui/widgets/page_scaffold.h"

#include <QVariantMap>

namespace kelzo {

inline const QString kUnsupportedText = QStringLiteral("This device type is not supported in this version");

// The name a user knows an unbuilt screen by ("App Settings"); empty for a
// device page or an unknown route.
QString unbuiltScreenName(const QString &normalizedRoute);

class UnsupportedPage : public PageScaffold
{
    Q_OBJECT
public:
    // `route` names the screen that is missing; a device page, or a route
    // without a known name, says that the device type is not supported.
    explicit UnsupportedPage(const QVariantMap &arguments, const QString &route = QString(), QWidget *parent = nullptr);
};

} // namespace kelzo
