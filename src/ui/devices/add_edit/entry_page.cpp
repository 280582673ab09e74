#include "ui/devices/add_edit/entry_page.h"

#include "core/add_edit/device_form_rules.h"
#include "core/app/app_context.h"
#include "core/catalog/catalog_order.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/devices/add_edit/record_flow.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace kelzo {

EntryPage::EntryPage(AppContext &context, const QVariantMap &arguments, const QString &deleteQuestion, QWidget *parent)
    : PageScaffold(QString(), parent), m_context(context),
      m_mode(editModeOf(arguments.value(QStringLiteral("mode")).toString())),
      m_deleteQuestion(deleteQuestion), m_product(arguments.value(QStringLiteral("product")).value<ProductItem>())
{
    setTitle(m_product.modelName);
    m_record = m_mode == EditMode::edit ? arguments.value(QStringLiteral("item")).value<DeviceItem>()
                                        : newRecordFor(m_product);
    if (m_mode == EditMode::edit) {
        m_delete = addDeleteButton(this);
        connect(m_delete, &QToolButton::clicked, this,
                [this] { detachShown(this, deleteRecord(), QStringLiteral("Deleting the entry")); });
    }
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *formWidget = new QWidget(scroll);
    m_form = new QVBoxLayout(formWidget);
    m_form->setContentsMargins(24, 16, 24, 16);
    m_form->setSpacing(8);
    m_name = new FormField(QStringLiteral("Display Name"), QStringLiteral("displayName"), FormField::Echo::plain, formWidget);
    m_name->setText(m_record.tag.get());
    m_form->addWidget(m_name);
    scroll->setWidget(formWidget);
    column->addWidget(scroll, 1);

    auto *footerWidget = new QWidget(body);
    // Message bars stand above it, never over its buttons.
    footerWidget->setObjectName(QStringLiteral("bottomNavigation"));
    setFooter(footerWidget);
    m_footer = new QHBoxLayout(footerWidget);
    m_footer->setContentsMargins(16, 8, 16, 8);
    m_footer->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), footerWidget);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("accent", true);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachShown(this, save(), QStringLiteral("Saving the entry")); });
    m_footer->addWidget(m_save);
    column->addWidget(footerWidget);
    setBody(body);
    // The last field of the form ends the input with Enter; the name leads to it.
    connect(m_name, &FormField::submitted, this, [this] { focusNextChild(); });
}

QCoro::Task<> EntryPage::save()
{
    if (m_busy)
        co_return;
    setFocus();
    const bool nameOk = m_name->setError(displayNameError(m_context.devices(), m_name->text(), m_record.id.get()));
    if (!validateMore() || !nameOk)
        co_return;
    m_record.tag = m_name->text();
    applyMore();
    // Neither kind is reached at an address of its own.
    m_record.ipaddr = QString();
    QPointer<EntryPage> self(this);
    m_busy = true;
    const bool stored = co_await storeFromPage(m_context.devices(), this, m_record, m_mode);
    if (!self)
        co_return;
    m_busy = false;
    if (stored)
        returnToHomeList(this);
}

QCoro::Task<> EntryPage::deleteRecord()
{
    if (m_busy)
        co_return;
    const bool deleted = co_await deleteFromPage(m_context.devices(), this, m_deleteQuestion, m_record.id.get());
    if (deleted)
        returnToHomeList(this);
}

} // namespace kelzo
