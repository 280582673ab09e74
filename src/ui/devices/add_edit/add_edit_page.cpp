#include "ui/devices/add_edit/add_edit_page.h"

#include "core/add_edit/device_form_rules.h"
#include "core/app/app_context.h"
#include "core/catalog/catalog_order.h"
#include "core/devices/framework/user_lock.h"
#include "platform/app_paths.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/devices/add_edit/record_flow.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/image_card.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/tip_network_page.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace kelzo {

namespace {

QPushButton *footerButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

AddEditPage::AddEditPage(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : AddEditPage(context, arguments, Kind::addressed, parent)
{
}

AddEditPage::AddEditPage(AppContext &context, const QVariantMap &arguments, Kind kind, QWidget *parent)
    : PageScaffold(QString(), parent), m_context(context), m_kind(kind),
      m_mode(editModeOf(arguments.value(QStringLiteral("mode")).toString())),
      m_hasPass(arguments.value(QStringLiteral("hasPass")).toBool()),
      m_product(arguments.value(QStringLiteral("product")).value<ProductItem>())
{
    setObjectName(kind == Kind::addressed ? QStringLiteral("addEditPage")
                  : kind == Kind::layout  ? QStringLiteral("addEditPageLayout")
                                          : QStringLiteral("addEditPageNoIp"));
    setTitle(m_product.modelName);
    // A new record always starts blank from its model, whatever was passed.
    m_record = m_mode == EditMode::edit ? arguments.value(QStringLiteral("item")).value<DeviceItem>()
                                        : newRecordFor(m_product);
    m_lock = prepareFormLock(m_context, m_record,
                             kind == Kind::addressed ? LockMapCompletion::withDefaults : LockMapCompletion::asStored);
    if (m_mode == EditMode::edit) {
        m_delete = addDeleteButton(this);
        connect(m_delete, &QToolButton::clicked, this,
                [this] { detachShown(this, deleteRecord(), QStringLiteral("Deleting the device")); });
    }

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_content = new QBoxLayout(QBoxLayout::LeftToRight);
    m_content->setSpacing(0);
    column->addLayout(m_content, 1);
    column->addWidget(buildFooter());
    buildForm();
    setBody(body);
    applyLock();
    detachShown(this, protectStoredLockPassword(), QStringLiteral("Protecting the stored lock password"));
}

void AddEditPage::buildForm()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_formHost = scroll;
    auto *form = new QWidget(scroll);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(6);
    m_formLayout = layout;

    m_name = new FormField(QStringLiteral("Display Name"), QStringLiteral("displayName"), FormField::Echo::plain, form);
    m_name->setText(m_record.tag.get());
    layout->addWidget(m_name);

    if (m_kind == Kind::addressed) {
        m_ip = new FormField(QStringLiteral("IP Address"), QStringLiteral("ipAddress"), FormField::Echo::plain, form);
        m_ip->setText(m_record.ipaddr.get());
        m_ip->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_ipHelper = new IpAddrHelper(m_ip->edit(), form);
        // Hidden while the address is locked, without the form jumping.
        QSizePolicy keep = m_ipHelper->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_ipHelper->setSizePolicy(keep);
        layout->addWidget(m_ipHelper);
        layout->addWidget(m_ip);
    }
    if (m_hasPass) {
        m_user = new FormField(QStringLiteral("Username"), QStringLiteral("username"), FormField::Echo::plain, form);
        m_user->setText(m_record.username.value_or(QString()));
        m_password = new FormField(QStringLiteral("Password"), QStringLiteral("password"), FormField::Echo::password, form);
        m_password->setText(m_record.password.value_or(QString()));
        layout->addWidget(m_user);
        layout->addWidget(m_password);
    }
    const bool offersLock = isUserLockSupported(m_record) && (m_kind != Kind::addressed || m_hasPass);
    if (offersLock) {
        m_userLock = new QPushButton(QStringLiteral("User Lock"), form);
        m_userLock->setObjectName(QStringLiteral("userLockButton"));
        m_userLock->setAutoDefault(false);
        m_userLock->setFlat(true);
        connect(m_userLock, &QPushButton::clicked, this,
                [this] { detachShown(this, editUserLock(), QStringLiteral("Editing the user lock")); });
        layout->addWidget(m_userLock, 0, Qt::AlignRight);
    }
    layout->addStretch(1);
    scroll->setWidget(form);

    // Enter checks the whole form, then moves on.
    connect(m_name, &FormField::submitted, this, [this] {
        validate();
        if (m_ip)
            m_ip->edit()->setFocus();
    });
    if (m_ip)
        connect(m_ip, &FormField::submitted, this, [this] {
            validate();
            if (m_user)
                m_user->edit()->setFocus();
            else
                m_ip->edit()->clearFocus();
        });
    if (m_user) {
        connect(m_user, &FormField::submitted, this, [this] {
            validate();
            m_password->edit()->setFocus();
        });
        connect(m_password, &FormField::submitted, this,
                [this] { detachShown(this, enterSave(), QStringLiteral("Saving the device")); });
    }
}

QWidget *AddEditPage::buildFooter()
{
    auto *footer = new QWidget(this);
    // Message bars stand above it, never over its buttons.
    footer->setObjectName(QStringLiteral("bottomNavigation"));
    setFooter(footer);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 8);
    // A record that was never stored has no app data to reset.
    if (m_mode == EditMode::edit) {
        m_reset = footerButton(QStringLiteral("Reset App Data"), QStringLiteral("resetButton"), footer);
        setButtonKind(m_reset, ButtonKind::destructive);
        connect(m_reset, &QPushButton::clicked, this,
                [this] { detachShown(this, resetAppData(), QStringLiteral("Resetting the app data")); });
        row->addWidget(m_reset);
    }
    row->addStretch(1);
    m_help = footerButton(QStringLiteral("Help"), QStringLiteral("helpButton"), footer);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->push(new TipNetworkPage(nav->context()), QStringLiteral("/TipNetworkPage"));
    });
    row->addWidget(m_help);
    if (m_kind == Kind::addressed) {
        m_test = footerButton(QStringLiteral("Test"), QStringLiteral("testButton"), footer);
        connect(m_test, &QPushButton::clicked, this,
                [this] { detachShown(this, test(), QStringLiteral("Testing the connection")); });
        row->addWidget(m_test);
    }
    m_save = footerButton(QStringLiteral("Save"), QStringLiteral("saveButton"), footer);
    m_save->setProperty("accent", true);
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachShown(this, save(), QStringLiteral("Saving the device")); });
    row->addWidget(m_save);
    return footer;
}

void AddEditPage::addFormSection(QWidget *section)
{
    // Before the closing stretch, which keeps the form at the top.
    section->setParent(m_formLayout->parentWidget());
    m_formLayout->insertWidget(m_formLayout->count() - 1, section);
}

void AddEditPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    arrange();
}

void AddEditPage::arrange()
{
    const int landscape = window()->width() >= 500 ? 1 : 0;
    if (landscape == m_landscape)
        return;
    m_landscape = landscape;
    delete m_card;
    m_card = new ImageCard(m_context.paths(), m_record, m_product, landscape == 1, this);
    m_content->removeWidget(m_formHost);
    m_content->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_content->addWidget(m_card, landscape ? 1 : 0);
    m_content->addWidget(m_formHost, 1);
}

bool AddEditPage::lockOn() const
{
    return m_lock.on;
}

void AddEditPage::applyLock()
{
    // The lock guards a stored record. While a record is being added it only
    // takes effect once Save stored it, or the fields Save needs could never
    // be filled in.
    const bool stored = m_mode == EditMode::edit && m_record.id.get() >= 0;
    const auto locks = [this, stored](const QString &function) { return stored && m_lock.locks(function); };
    m_name->setLocked(locks(QStringLiteral("tag")));
    if (m_ip) {
        const bool locked = locks(QStringLiteral("ipaddr"));
        m_ip->setLocked(locked);
        m_ipHelper->setVisible(!locked);
    }
    if (m_user) {
        const bool locked = locks(QStringLiteral("loginDetails"));
        m_user->setLocked(locked);
        m_password->setLocked(locked);
    }
    if (m_userLock)
        m_userLock->setIcon(materialIcon(lockOn() ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                                         colorScheme().onSurface, 22));
}

bool AddEditPage::validate()
{
    bool ok = m_name->setError(displayNameError(m_context.devices(), m_name->text(), m_record.id.get()));
    if (m_ip)
        ok = m_ip->setError(ipAddressError(m_ip->text())) && ok;
    if (m_user) {
        ok = m_user->setError(m_user->text().isEmpty() ? kRequired : QString()) && ok;
        ok = m_password->setError(m_password->text().isEmpty() ? kRequired : QString()) && ok;
    }
    return ok;
}

void AddEditPage::applyFields()
{
    m_record.tag = m_name->text();
    if (m_ip)
        m_record.ipaddr = m_ip->text();
    if (m_user) {
        m_record.username = m_user->text();
        m_record.password = m_password->text();
    }
}

AddEditPageNoIp::AddEditPageNoIp(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : AddEditPage(context, arguments, Kind::noAddress, parent)
{
}

} // namespace kelzo
