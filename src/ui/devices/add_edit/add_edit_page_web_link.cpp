#include "ui/devices/add_edit/add_edit_page_web_link.h"

#include "core/remotes/web_link_data.h"
#include "ui/base/navigator.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/widgets/tip_network_page.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kelzo {

AddEditPageWebLink::AddEditPageWebLink(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : EntryPage(context, arguments, QStringLiteral("Are you sure you want to delete this device?"), parent),
      m_url(new FormField(QStringLiteral("Web URL"), QStringLiteral("webUrl"), FormField::Echo::plain, this)),
      m_help(new QPushButton(QStringLiteral("Help"), this))
{
    setObjectName(QStringLiteral("addEditPageWebLink"));
    m_url->edit()->setPlaceholderText(QStringLiteral("https://192.168.1.50/control"));
    m_url->setText(WebLinkData::readWebUrlField(record()));
    form()->addWidget(m_url);
    form()->addStretch(1);
    connect(m_url, &FormField::submitted, this, [this] { m_url->edit()->clearFocus(); });
    m_help->setObjectName(QStringLiteral("helpButton"));
    m_help->setAutoDefault(false);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->push(new TipNetworkPage(nav->context()), QStringLiteral("/TipNetworkPage"));
    });
    footer()->insertWidget(1, m_help);
}

bool AddEditPageWebLink::validateMore()
{
    return m_url->setError(WebLinkData::validateWebUrlField(m_url->text()));
}

void AddEditPageWebLink::applyMore()
{
    editedRecord().data = WebLinkData::encodeData(m_url->text());
}

} // namespace kelzo
