#pragma once

// The root page until the home list takes the "/" route.
#include "ui/widgets/page_scaffold.h"

#include <QVariantMap>

namespace kelzo {

class HomePlaceholderPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit HomePlaceholderPage(const QVariantMap &arguments = {}, QWidget *parent = nullptr);
};

} // namespace kelzo
