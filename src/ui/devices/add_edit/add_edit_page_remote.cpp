/*
 * Shows the form for adding or editing one network device and stores the result. A working copy of
 * the record is filled from the page's arguments, the fields are built from that copy, and saving
 * checks the fields, copies them back and hands the record to the device store. What is visible
 * depends on the product kind, so refreshKind runs once the fields exist and again when another
 * decoder model is picked. Saving, reading the stored login and editing the lock are coroutines
 * that the page may not outlive, so they test a QPointer to it after each wait. m_busy stops a
 * second action from starting during a save or a lock edit.
 */
#include "ui/devices/add_edit/add_edit_page_remote.h"

#include "core/add_edit/device_form_rules.h"
#include "core/app/app_context.h"
#include "core/catalog/catalog_order.h"
#include "core/common/host_address_key.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/data/remote_pair_store.h"
#include "core/web_config/web_config_credentials.h"
#include "platform/dns_sd.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/add_edit_page_remote_kinds.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/devices/add_edit/lock_password_dialog.h"
#include "ui/devices/add_edit/kind_add_section.h"
#include "ui/devices/add_edit/record_flow.h"
#include "ui/devices/add_edit/user_lock_modal.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/tip_network_page.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace kelzo {

namespace {

// A thin bar, or a panel's left border, in the kind's accent colour.
class AccentFrame : public QFrame
{
public:
    enum class Shape { bar, leftBorder };
    AccentFrame(Shape shape, QWidget *parent) : QFrame(parent), m_shape(shape) {}
    void setColor(const QColor &color)
    {
        // The colour can change after the frame is on screen, so a repaint is requested with it.
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        // The bar fills the whole widget. The left border covers only x 0 to 3 over the full
        // height, painted on top of what QFrame drew.
        painter.fillRect(m_shape == Shape::bar ? rect() : QRect(0, 0, 4, height()), m_color);
    }

private:
    const Shape m_shape;
    QColor m_color;
};

constexpr int kBesideFormWidth = 800;

QString nullToEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

} // namespace

AddEditPageRemote::AddEditPageRemote(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : PageScaffold(QString(), parent), m_context(context),
      m_mode(editModeOf(arguments.value(QStringLiteral("mode")).toString())),
      m_returnToCaller(arguments.value(QStringLiteral("returnToCaller")).toBool()),
      m_product(arguments.value(QStringLiteral("product")).value<ProductItem>())
{
    setObjectName(QStringLiteral("addEditPageRemote"));
    if (m_mode == EditMode::edit) {
        m_record = arguments.value(QStringLiteral("item")).value<DeviceItem>();
        // Kept as it was before any edit, so that applyFields can tell whether the address has
        // changed.
        m_originalIp = m_record.ipaddr.get();
    } else {
        m_record = newRecordFor(m_product);
        // Only products with a login get the prefilled name and password. For the others both
        // become empty strings, and applyFields leaves them alone.
        m_record.username = m_product.haspass ? QStringLiteral("admin") : QString();
        m_record.password = m_product.haspass ? webconfig::deviceDefaultPassword(m_context.settings()) : QString();
    }
    // Both flags have to be read before buildPage and refreshKind, which set the Wake-on-LAN box
    // and the lock icon from them.
    m_wolEnabled = RemotePairStore::readWolEnabled(m_record);
    m_userLocked = recordLockOn(m_record);
    m_discovery = std::make_unique<discovery::RemoteBrandDiscovery>(
        context.devices(), context.settings(), context.platform().get<NetworkInfo>(),
        context.platform().get<DnsSdBrowser>());
    buildPage();
    refreshKind();
    // The queued call starts the load from the event loop, after the constructor has returned.
    // Kinds with a section of their own do not load this seed.
    if (isFindKind() && !m_section)
        QMetaObject::invokeMethod(
            this, [this] { detachShown(this, loadSeed(), QStringLiteral("Loading recent devices")); },
            Qt::QueuedConnection);
    // An empty password here may only mean that the real one lies in the secret store. Until it
    // has been read, m_storedLoginKnown stays false, which keeps save from overwriting it with an
    // empty field.
    if (m_mode == EditMode::edit && keepsLoginInSecretStore() && nullToEmpty(m_record.password).isEmpty()) {
        m_storedLoginKnown = false;
        detachShown(this, loadStoredLoginPassword(), QStringLiteral("Reading the decoder's password"));
    }
}

// Decides where the password is kept. For a demo record this is false, so save leaves the typed
// password in the record itself.
bool AddEditPageRemote::keepsLoginInSecretStore() const
{
    return m_product.haspass && RemoteKindLook::keepsLoginSecret(kind()) && !m_record.isDemo();
}

QCoro::Task<> AddEditPageRemote::loadStoredLoginPassword()
{
    const QPointer<AddEditPageRemote> self(this);
    // The secret is looked up by the record's id, so without an id there is nothing to read.
    if (!m_record.id.isSet())
        co_return;
    QCoro::Task<std::optional<QString>> reading =
        RemoteKindLook::readLoginSecret(kind(), m_context.secrets(), m_record.id.get());
    const std::optional<QString> stored = co_await std::move(reading);
    // If nothing comes back, m_storedLoginKnown stays false, and a later save with an empty field
    // still leaves the secret store untouched.
    if (!self || !stored)
        co_return;
    m_storedLoginKnown = true;
    // What the user typed meanwhile stays.
    if (m_password->text().isEmpty())
        m_password->setText(*stored);
}

AddEditPageRemote::~AddEditPageRemote()
{
    // Finds and seed loads still running drop what they bring.
    ++m_findGeneration;
}

void AddEditPageRemote::buildPage()
{
    if (m_mode == EditMode::edit) {
        m_delete = addDeleteButton(this);
        m_delete->setToolTip(QStringLiteral("Delete device"));
        connect(m_delete, &QToolButton::clicked, this,
                [this] { detachShown(this, deleteRecord(), QStringLiteral("Deleting the device")); });
    }
    // Null for a kind that has no section of its own. Each use has to test it, and the page then
    // falls back on its own search and find section.
    m_section = makeKindAddSection(kind(), *this, this);
    if (m_section && m_section->menuButton())
        addAction(m_section->menuButton());

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *accent = new AccentFrame(AccentFrame::Shape::bar, body);
    accent->setObjectName(QStringLiteral("kindAccentBar"));
    accent->setFixedHeight(3);
    m_accent = accent;
    column->addWidget(accent);

    m_content = new QBoxLayout(QBoxLayout::LeftToRight);
    m_content->setSpacing(0);
    column->addLayout(m_content, 1);

    m_formScroll = new QScrollArea(body);
    m_formScroll->setObjectName(QStringLiteral("formScroll"));
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(m_formScroll);
    m_formLayout = new QVBoxLayout(form);
    m_formLayout->setContentsMargins(24, 16, 24, 16);
    m_formLayout->setSpacing(6);
    buildFields(m_formLayout);
    m_formLayout->addSpacing(12);
    if (m_section)
        m_formLayout->addWidget(m_section->widget());
    m_findSection = buildFindSection();
    m_formLayout->addWidget(m_findSection);
    m_setupPanel = buildSetupPanel();
    m_formLayout->addWidget(m_setupPanel);
    m_formLayout->addStretch(1);
    m_formScroll->setWidget(form);
    m_content->addWidget(m_formScroll, 1);

    // Starts hidden and empty. arrange moves the find section in here when the page is wide
    // enough, and the equal stretch factors then let form and results share the width.
    m_sideScroll = new QScrollArea(body);
    m_sideScroll->setObjectName(QStringLiteral("findScroll"));
    m_sideScroll->setWidgetResizable(true);
    m_sideScroll->setFrameShape(QFrame::NoFrame);
    m_sideScroll->hide();
    m_content->addWidget(m_sideScroll, 1);

    column->addWidget(buildFooter());
    setBody(body);
}

void AddEditPageRemote::buildFields(QVBoxLayout *form)
{
    QWidget *parent = form->parentWidget();
    m_modelBox = new QComboBox(parent);
    m_modelBox->setObjectName(QStringLiteral("decoderModelBox"));
    // Only models present in the catalog are offered. If there are none the count stays 0, and
    // refreshKind hides the box and its caption.
    for (const QString &kvId : RemoteKindLook::decoderModels())
        if (m_context.catalog().byKvId(kvId))
            m_modelBox->addItem(RemoteKindLook::title(kvId, QString()), kvId);
    // activated reports a user's choice but not setCurrentIndex, so refreshKind can set the index
    // without ending up in selectDecoderModel again.
    connect(m_modelBox, &QComboBox::activated, this,
            [this](int index) { selectDecoderModel(m_modelBox->itemData(index).toString()); });
    auto *modelCaption = new QLabel(QStringLiteral("Decoder model"), parent);
    // refreshKind finds the caption by this object name, so the two strings must stay the same.
    modelCaption->setObjectName(QStringLiteral("decoderModelCaption"));
    setTextRole(modelCaption, TextRole::fieldCaption);
    form->addWidget(modelCaption);
    form->addWidget(m_modelBox);

    m_name = new FormField(QStringLiteral("Display Name"), QStringLiteral("displayName"), FormField::Echo::plain, parent);
    m_name->setText(m_record.tag.get());
    form->addWidget(m_name);

    m_ip = new FormField(QStringLiteral("IP Address"), QStringLiteral("ipAddress"), FormField::Echo::plain, parent);
    m_ip->setText(m_record.ipaddr.get());
    m_ip->edit()->setPlaceholderText(QStringLiteral("192.168.1.50"));
    m_ip->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The button is a child of the line edit and is laid out inside it, at the right end.
    m_ipFind = new QToolButton(m_ip->edit());
    m_ipFind->setObjectName(QStringLiteral("ipFindButton"));
    m_ipFind->setAutoRaise(true);
    m_ipFind->setCursor(Qt::ArrowCursor);
    m_ipFind->setIcon(materialIcon(QStringLiteral("radar"), colorScheme().onSurface, 20));
    auto *ipRow = new QHBoxLayout(m_ip->edit());
    ipRow->setContentsMargins(0, 0, 4, 0);
    ipRow->addStretch(1);
    ipRow->addWidget(m_ipFind);
    // Typed text has to stop short of the button lying over it. The 28 pixels leave room for the
    // 20 pixel icon and the row's 4 pixel right margin.
    m_ip->edit()->setTextMargins(0, 0, 28, 0);
    // A kind with its own section runs that section's search; the others use the page's.
    connect(m_ipFind, &QToolButton::clicked, this, [this] {
        if (m_section)
            detachShown(this, m_section->find(), QStringLiteral("Finding decoders"));
        else
            detachShown(this, findOnNetwork(), QStringLiteral("Finding devices"));
    });
    form->addWidget(m_ip);

    m_login = new QWidget(parent);
    auto *login = new QVBoxLayout(m_login);
    login->setContentsMargins(0, 0, 0, 0);
    login->setSpacing(6);
    m_user = new FormField(QStringLiteral("Username"), QStringLiteral("username"), FormField::Echo::plain, m_login);
    m_user->setText(nullToEmpty(m_record.username));
    m_password = new FormField(QStringLiteral("Password"), QStringLiteral("password"), FormField::Echo::password, m_login);
    m_password->setText(nullToEmpty(m_record.password));
    login->addWidget(m_user);
    login->addWidget(m_password);
    form->addWidget(m_login);

    // One stored address fills both the channel field and the MAC field. refreshKind decides by
    // kind which of them can be seen.
    const QString storedMac = nullToEmpty(RemotePairStore::readMacAddress(m_record));
    m_channel = new FormField(QStringLiteral("Decoder channel / MAC"), QStringLiteral("decoderChannel"),
                              FormField::Echo::plain, parent);
    m_channel->edit()->setPlaceholderText(QStringLiteral("2e-a4-7b-01-d5-16-00-00"));
    m_channelText = RemoteKindLook::formatChannel(kind(), storedMac);
    m_channel->setText(m_channelText);
    // Every edit is rewritten: hex digits only, in dash-joined pairs.
    connect(m_channel->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // m_channelText still holds the text from before this edit, and the helper gets both
        // versions. textEdited is not emitted by setText, so writing the result back does not
        // start this handler again. The caret comes last because setText moves it to the end.
        const auto [formatted, caret] = RemoteKindLook::channelEditUpdate(kind(), m_channelText, text);
        m_channelText = formatted;
        m_channel->edit()->setText(formatted);
        m_channel->edit()->setCursorPosition(caret);
    });
    form->addWidget(m_channel);

    m_wolGroup = new QWidget(parent);
    auto *wol = new QVBoxLayout(m_wolGroup);
    wol->setContentsMargins(0, 0, 0, 0);
    wol->setSpacing(4);
    m_mac = new FormField(QStringLiteral("MAC Address (Optional, for Wake-on-LAN)"), QStringLiteral("macAddress"),
                          FormField::Echo::plain, m_wolGroup);
    m_mac->setText(storedMac);
    m_mac->edit()->setPlaceholderText(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    auto *macHelp = new QLabel(QStringLiteral("Used to wake TV from deep sleep/standby"), m_wolGroup);
    setTextRole(macHelp, TextRole::caption);
    m_wol = new QCheckBox(QStringLiteral("Wake-on-LAN power on"), m_wolGroup);
    m_wol->setObjectName(QStringLiteral("wolSwitch"));
    m_wol->setChecked(m_wolEnabled);
    // save reads this flag rather than the box, so it has to follow each toggle.
    connect(m_wol, &QCheckBox::toggled, this, [this](bool on) { m_wolEnabled = on; });
    auto *wolHelp = new QLabel(QStringLiteral("Broadcast magic packet when powering on"), m_wolGroup);
    setTextRole(wolHelp, TextRole::caption);
    wol->addWidget(m_mac);
    wol->addWidget(macHelp);
    wol->addWidget(m_wol);
    wol->addWidget(wolHelp);
    form->addWidget(m_wolGroup);

    // Enter checks the form, as Save does, and moves on.
    connect(m_name, &FormField::submitted, this, [this] {
        // The result is not used: Enter shows or clears the error texts, and the focus moves on
        // even if a field fails.
        validate();
        m_ip->edit()->setFocus();
    });
    connect(m_ip, &FormField::submitted, this, [this] {
        validate();
        m_ip->edit()->clearFocus();
    });
}

QWidget *AddEditPageRemote::buildSetupPanel()
{
    auto *panel = new AccentFrame(AccentFrame::Shape::leftBorder, this);
    panel->setObjectName(QStringLiteral("setupPanel"));
    setCard(panel);
    panel->setColor(RemoteKindLook::accent(kind()));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(4);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(panel);
    icon->setPixmap(materialIconPixmap(QStringLiteral("tips_and_updates"), 20, RemoteKindLook::accent(kind()),
                                       devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("Setup"), panel);
    setTextRole(title, TextRole::strong);
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    layout->addLayout(heading);
    for (const QString &step : RemoteKindLook::setupSteps(kind())) {
        auto *row = new QHBoxLayout;
        // The bullet in the kind's accent colour.
        auto *bullet = new QLabel(panel);
        bullet->setObjectName(QStringLiteral("setupBullet"));
        bullet->setPixmap(materialIconPixmap(QStringLiteral("circle"), 8, RemoteKindLook::accent(kind()), devicePixelRatioF()));
        bullet->setContentsMargins(4, 6, 8, 0);
        auto *text = new QLabel(step, panel);
        text->setObjectName(QStringLiteral("setupStep"));
        text->setWordWrap(true);
        // Aligned to the top, so the bullet stays beside the first line when a long step wraps.
        row->addWidget(bullet, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    panel->setVisible(!RemoteKindLook::setupSteps(kind()).isEmpty());
    return panel;
}

QWidget *AddEditPageRemote::buildFooter()
{
    auto *footer = new QWidget(this);
    // Message bars stand above it, never over its buttons.
    footer->setObjectName(QStringLiteral("bottomNavigation"));
    setFooter(footer);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 8);
    row->addStretch(1);
    m_userLockButton = new QPushButton(QStringLiteral("User Lock"), footer);
    m_userLockButton->setObjectName(QStringLiteral("userLockButton"));
    m_userLockButton->setAutoDefault(false);
    m_userLockButton->setFlat(true);
    connect(m_userLockButton, &QPushButton::clicked, this,
            [this] { detachShown(this, editUserLock(), QStringLiteral("Editing the user lock")); });
    row->addWidget(m_userLockButton);
    m_help = new QPushButton(QStringLiteral("Help"), footer);
    m_help->setObjectName(QStringLiteral("helpButton"));
    m_help->setAutoDefault(false);
    connect(m_help, &QPushButton::clicked, this, [this] {
        // Without a navigator around the page the button does nothing.
        if (Navigator *nav = Navigator::of(this))
            nav->push(new TipNetworkPage(nav->context()), QStringLiteral("/TipNetworkPage"));
    });
    row->addWidget(m_help);
    m_save = new QPushButton(QStringLiteral("Save"), footer);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAutoDefault(false);
    setAccent(m_save);
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachShown(this, save(), QStringLiteral("Saving the device")); });
    row->addWidget(m_save);
    return footer;
}

bool AddEditPageRemote::isFindKind() const
{
    return discovery::RemoteBrandDiscovery::supportsFind(kind());
}

bool AddEditPageRemote::hasDecoderChannel() const
{
    return RemoteKindLook::hasDecoderChannel(kind());
}

// True while either search runs, the page's own or the one of the kind's section.
bool AddEditPageRemote::findBusy() const
{
    return m_scanning || (m_section && m_section->busy());
}

ServiceProvider &AddEditPageRemote::services()
{
    return m_context;
}

QString AddEditPageRemote::addressText() const
{
    return m_ip->text().trimmed();
}

QString AddEditPageRemote::nameText() const
{
    return m_name->text().trimmed();
}

QString AddEditPageRemote::channelText() const
{
    return m_channel->text();
}

void AddEditPageRemote::refreshSection()
{
    if (!m_section)
        return;
    m_ipFind->setEnabled(!m_scanning);
    m_section->refresh();
}

// The check looks at m_record, the page's working copy, and not at the stored device. After a
// change to that copy's lock, refreshLocks has to run for the fields to show it.
bool AddEditPageRemote::unlocked(const QString &function) const
{
    return checkUserLock(m_context, m_record, function);
}

// Brings the parts that depend on the kind in line with the current product. It needs the widgets
// from buildPage and can be repeated, since it sets states and adds nothing.
void AddEditPageRemote::refreshKind()
{
    const QString kvId = kind();
    setTitle(RemoteKindLook::title(kvId, m_product.modelName));
    // The cast holds because buildPage puts an AccentFrame into m_accent; another widget type
    // there would break it.
    static_cast<AccentFrame *>(m_accent)->setColor(RemoteKindLook::accent(kvId));
    const bool decoderModel = RemoteKindLook::isDecoderModel(kvId) && m_modelBox->count() > 0;
    m_modelBox->setVisible(decoderModel);
    m_formLayout->parentWidget()->findChild<QLabel *>(QStringLiteral("decoderModelCaption"))->setVisible(decoderModel);
    // findData gives -1 if the current kind is not in the box, and the selection is then left as
    // it is.
    const int index = m_modelBox->findData(kvId);
    if (index >= 0)
        m_modelBox->setCurrentIndex(index);
    m_login->setVisible(m_product.haspass);
    m_channel->setVisible(hasDecoderChannel());
    m_wolGroup->setVisible(discovery::RemoteBrandDiscovery::supportsWakeOnLan(kvId));
    m_userLockButton->setVisible(isUserLockSupported(m_record));
    m_ipFind->setToolTip(QStringLiteral("Find ") + discovery::RemoteBrandDiscovery::brandLabel(kvId));
    refreshLocks();
    refreshFind();
    refreshSection();
}

void AddEditPageRemote::refreshLocks()
{
    m_name->setLocked(!unlocked(QStringLiteral("tag")));
    const bool ipOpen = unlocked(QStringLiteral("ipaddr"));
    m_ip->setLocked(!ipOpen);
    // The button belongs to the address, so it needs both a kind that can be searched for and an
    // address that is not locked.
    m_ipFind->setVisible(isFindKind() && ipOpen);
    const bool loginOpen = unlocked(QStringLiteral("loginDetails"));
    m_user->setLocked(!loginOpen);
    m_password->setLocked(!loginOpen);
    m_channel->setLocked(!unlocked(QStringLiteral("decoderChannelField")));
    if (m_section && m_section->menuButton())
        m_section->menuButton()->setVisible(unlocked(QStringLiteral("advancedProvision")));
    m_userLockButton->setIcon(materialIcon(m_userLocked ? QStringLiteral("check_box")
                                                        : QStringLiteral("check_box_outline_blank"),
                                           colorScheme().onSurface, 22));
}

// Qt also sends a resize event before a widget is first shown, so the first arrangement is made
// from here too.
void AddEditPageRemote::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    arrange();
}

void AddEditPageRemote::arrange()
{
    // From 800 wide the found hosts stand beside the form; below it they
    // follow the form's fields.
    const bool beside = isFindKind() && width() >= kBesideFormWidth;
    // A section is moved only when its place changes: going from 900 to 850 wide returns here,
    // going from 800 to 799 does not. m_arranged lets the first call through whatever m_besideForm
    // holds.
    if (m_arranged && beside == m_besideForm)
        return;
    m_arranged = true;
    m_besideForm = beside;
    QWidget *section = m_section ? m_section->widget() : m_findSection;
    // Beside the form the column keeps the page's right margin.
    section->layout()->setContentsMargins(0, beside ? 16 : 8, beside ? 24 : 0, 8);
    // On a first call with a narrow page neither branch applies, because buildPage has already put
    // the section into the form.
    if (beside) {
        m_formLayout->removeWidget(section);
        // The scroll area becomes the section's owner and would delete it if it were given another
        // widget, so the way back has to go through takeWidget.
        m_sideScroll->setWidget(section);
        section->show();
        m_sideScroll->show();
    } else if (m_sideScroll->widget() == section) {
        // takeWidget returns the section undeleted but without a parent. It is then placed in the
        // form again, just before the setup panel, and shown explicitly because a change of parent
        // hides a widget.
        m_sideScroll->takeWidget();
        m_sideScroll->hide();
        section->setParent(m_formLayout->parentWidget());
        m_formLayout->insertWidget(m_formLayout->indexOf(m_setupPanel), section);
        section->show();
    }
    refreshFind();
    refreshSection();
}

// Checks name and address, puts the errors on the two fields and returns true only if both pass.
// It changes nothing in the record.
bool AddEditPageRemote::validate()
{
    const DeviceData &store = m_context.devices();
    bool ok = m_name->setError(displayNameError(store, m_name->text(), m_record.id.get()));
    QString ipError = ipAddressError(m_ip->text());
    // The search for a clash runs only on an address that passed the first check. It skips the
    // record's own id, so saving a device with its address unchanged does not count as a
    // duplicate.
    if (ipError.isEmpty()) {
        const QString key = hostAddressKey(m_ip->text());
        for (const DeviceItem &other : store.allDevices)
            if (other.id.get() != m_record.id.get() && hostAddressKey(other.ipaddr.get()) == key) {
                ipError = QStringLiteral("IP already used by ") + other.tag.get() + QStringLiteral(".");
                break;
            }
    }
    // setError stands before ok on purpose. The other way round, a failed name would skip the
    // call, and the address error would be neither shown nor cleared.
    ok = m_ip->setError(ipError) && ok;
    return ok;
}

// Copies the form into the working record. It expects validate to have passed, and it leaves the
// channel, MAC and Wake-on-LAN entries to save.
void AddEditPageRemote::applyFields()
{
    m_record.tag = m_name->text();
    if (m_product.haspass) {
        m_record.username = m_user->text();
        m_record.password = m_password->text();
    }
    const QString address = m_ip->text();
    m_record.ipaddr = address;
    // Pairing is bound to the TV at the old address.
    if (m_mode == EditMode::edit && address != m_originalIp && RemoteKindLook::pairsByAddress(kind())) {
        RemotePairStore::clearPairing(m_record);
        RemoteKindLook::keepStoredPort(kind(), m_record, std::nullopt);
        if (RemoteKindLook::pinsCertificate(kind()))
            RemotePairStore::clearTlsCertFp(m_record);
    }
}

QCoro::Task<> AddEditPageRemote::save()
{
    if (m_busy)
        co_return;
    // Takes the focus off the field being edited before the fields are checked and read.
    setFocus();
    if (!validate())
        co_return;
    applyFields();
    if (hasDecoderChannel()) {
        const QString channel = RemoteKindLook::commitChannel(kind(), m_channel->text());
        // A channel also sets the record's MAC address: the wake address derived from it or, if
        // there is none, the channel itself. An empty channel is written as an empty string
        // together with no MAC address.
        if (!channel.isEmpty()) {
            RemoteKindLook::setChannel(kind(), m_record, channel);
            RemotePairStore::writeMacAddress(m_record,
                                             RemoteKindLook::channelWakeMac(kind(), channel).value_or(channel));
            // Puts the committed channel back into the field, so that the form shows what is being
            // stored.
            m_channelText = RemoteKindLook::formatChannel(kind(), channel);
            m_channel->setText(m_channelText);
        } else {
            RemoteKindLook::setChannel(kind(), m_record, QString());
            RemotePairStore::writeMacAddress(m_record, std::nullopt);
        }
    }
    if (discovery::RemoteBrandDiscovery::supportsWakeOnLan(kind())) {
        RemotePairStore::writeWolEnabled(m_record, m_wolEnabled);
        // Text of spaces alone trims to nothing and is written as no address, not as an empty
        // string.
        const QString mac = m_mac->text().trimmed();
        RemotePairStore::writeMacAddress(m_record, mac.isEmpty() ? std::nullopt : std::optional<QString>(mac));
    }
    QPointer<AddEditPageRemote> self(this);
    // Set only after the checks, because the early returns above do not reset it. Any new return
    // below that leaves the page alive must clear it, or the page accepts no further action.
    m_busy = true;
    std::optional<QString> loginPassword;
    if (keepsLoginInSecretStore()) {
        // The password leaves the record before the record is stored, so it is not written with
        // the device's other data. It waits in loginPassword until the store has accepted the
        // record.
        loginPassword = m_record.password.value_or(QString());
        m_record.password = QString();
        // An empty field over a stored password not read (yet) changes nothing.
        if (loginPassword->isEmpty() && !m_storedLoginKnown)
            loginPassword.reset();
    }
    bool stored = co_await storeFromPage(m_context.devices(), this, m_record, m_mode);
    if (!self)
        co_return;
    // loginPassword has no value if the kind does not use the secret store or an unread password
    // is to be left alone. A field the user emptied after a successful read still arrives here as
    // an empty string and is passed on.
    if (stored && loginPassword) {
        QCoro::Task<bool> keeping =
            RemoteKindLook::keepLoginSecret(kind(), m_context.secrets(), m_record.id.get(), *loginPassword);
        const bool kept = co_await std::move(keeping);
        if (!self)
            co_return;
        if (!kept) {
            // Kept with the record rather than lost; the next login moves it.
            m_record.password = *loginPassword;
            // This second result replaces the first, so a failure here keeps the page open like a
            // failed first store.
            stored = co_await m_context.devices().updateDevice(m_record);
            if (!self)
                co_return;
        }
    }
    // Cleared before the result is looked at: after a failure the page stays open and Save works
    // again. applyFields then refills the password that was blanked in the record above.
    m_busy = false;
    if (!stored)
        co_return;
    // A caller that asked for the result gets the record as the value of the pop. Otherwise the
    // page leaves for the home list.
    if (m_returnToCaller) {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(QVariant::fromValue(m_record));
    } else {
        returnToHomeList(this);
    }
}

QCoro::Task<> AddEditPageRemote::deleteRecord()
{
    if (m_busy)
        co_return;
    const bool deleted = co_await deleteFromPage(m_context.devices(), this,
                                                 QStringLiteral("Are you sure you want to delete this device?"),
                                                 m_record.id.get());
    // If nothing was deleted, the page stays open with its fields unchanged.
    if (deleted)
        returnToHomeList(this);
}

QCoro::Task<> AddEditPageRemote::editUserLock()
{
    if (m_busy)
        co_return;
    QPointer<AddEditPageRemote> self(this);
    m_busy = true;
    // A lock that is on must first be opened with its password. m_record.data is handed to the
    // dialog for that check.
    if (m_userLocked) {
        const auto check = co_await LockPasswordDialog::ask(this, m_record.data.get());
        if (!self)
            co_return;
        // No result ends the edit with the lock unchanged. The page goes on living, so m_busy has
        // to be cleared on this path as well.
        if (!check) {
            m_busy = false;
            co_return;
        }
        // Has to happen before the modal opens, since the modal works on m_record through a
        // pointer and should find the rehashed data there.
        if (check->rehashedData)
            m_record.data = *check->rehashedData;
    }
    const std::optional<FormLock> answer = co_await UserLockModal::edit(m_context, this, &m_record);
    if (!self)
        co_return;
    m_busy = false;
    // Without an answer the flag, and with it the check box icon, keeps its former state.
    if (answer)
        m_userLocked = answer->on;
    refreshLocks();
}

void AddEditPageRemote::selectDecoderModel(const QString &kvId)
{
    // The box also reports a click on the entry that is already current. Returning here keeps the
    // found hosts and a running search.
    if (kvId == kind())
        return;
    const std::optional<ProductItem> product = m_context.catalog().byKvId(kvId);
    if (!product)
        return;
    // Product and record change together, so that what the page shows and what save stores
    // describe the same model.
    m_product = *product;
    m_record.kvId = product->kvId;
    m_record.kvIdAlt = product->kvIdAlt;
    m_record.modelid = product->id;
    m_record.displayName = product->displayName;
    if (product->haspass) {
        // Defaults go only into empty fields, so a name or password already typed survives a
        // change of model.
        if (m_user->text().isEmpty())
            m_user->setText(QStringLiteral("admin"));
        if (m_password->text().isEmpty())
            m_password->setText(webconfig::deviceDefaultPassword(m_context.settings()));
    }
    // Hosts found for the former model do not fit the new one. The new generation makes a running
    // search drop its result, and clearing m_scanning lets the user search again at once.
    ++m_findGeneration;
    m_hosts.clear();
    m_findError.reset();
    m_findStatus.reset();
    m_scanning = false;
    // Comes last, because it redraws the page from the product and the search state set above.
    refreshKind();
}

} // namespace kelzo
