#pragma once

// The page of route "/tools": the installer utilities, one card each, each
// opening its tool's route. It holds no state of its own.
#include "ui/widgets/page_scaffold.h"

#include <QBoxLayout>
#include <QList>
#include <QVariantMap>

namespace kelzo {

class AppContext;

struct ToolEntry {
    QString id;
    QString title;
    QString subtitle;
    QString route;
    QString icon;
};

class ToolsHubPage : public PageScaffold
{
    Q_OBJECT
public:
    ToolsHubPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);

    static QList<ToolEntry> tools();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_cardsLayout = nullptr;
};

} // namespace kelzo
