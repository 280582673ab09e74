#pragma once

// The page of a route whose screen is not part of this build.
#include "ui/widgets/page_scaffold.h"

#include <QVariantMap>

namespace kelzo {

inline const QString kUnsupportedText = QStringLiteral("This device type is not supported in this version");

class UnsupportedPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit UnsupportedPage(const QVariantMap &arguments, QWidget *parent = nullptr);
};

} // namespace kelzo
