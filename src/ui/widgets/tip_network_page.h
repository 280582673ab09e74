#pragma once

// A page of two reminders for reaching a device on the local network.
#include "ui/widgets/page_scaffold.h"

#include <QVariantMap>

namespace kelzo {

class AppContext;

class TipNetworkPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit TipNetworkPage(AppContext &context, const QVariantMap &arguments = {}, QWidget *parent = nullptr);
};

} // namespace kelzo
