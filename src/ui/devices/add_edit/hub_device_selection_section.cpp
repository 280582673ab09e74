#include "ui/devices/add_edit/hub_device_selection_section.h"

#include "core/data/device_data.h"
#include "core/remotes/hub/remote_membership.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/hub_device_picker_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace kelzo {

namespace {

constexpr int kCardSpacing = 6;
const QColor kStarColor{0xFFFFC107u};

const DeviceItem *findRecord(const QList<DeviceItem> &devices, qint64 id)
{
    for (const DeviceItem &d : devices)
        if (d.id.get() == id)
            return &d;
    return nullptr;
}

QToolButton *cardButton(const QString &icon, const QColor &color, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    setButtonKind(button, ButtonKind::bare);
    button->setIcon(materialIcon(icon, color, 22));
    button->setToolTip(tip);
    return button;
}

} // namespace

HubDeviceSelectionSection::HubDeviceSelectionSection(const DeviceData &store, HubDeviceSelectionConfig config, QWidget *parent)
    : QWidget(parent), m_store(store), m_config(std::move(config))
{
    setObjectName(QStringLiteral("memberSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("memberSectionTitle"));
    setTextRole(m_title, TextRole::strong);
    header->addWidget(m_title, 1);
    m_add = new QPushButton(materialIcon(QStringLiteral("add"), colorScheme().primary, 18), QStringLiteral("Add Devices"), this);
    m_add->setObjectName(QStringLiteral("addDevicesButton"));
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this,
            [this] { detachShown(this, openPicker(), QStringLiteral("Picking devices")); });
    header->addWidget(m_add);
    layout->addLayout(header);
    m_column = layout;
    rebuild();
}

void HubDeviceSelectionSection::setSelectedIds(const QList<qint64> &ids)
{
    m_selectedIds = ids;
    rebuild();
}

void HubDeviceSelectionSection::setDefaultId(std::optional<qint64> id)
{
    m_defaultId = id;
    rebuild();
}

void HubDeviceSelectionSection::setCurrentHubId(std::optional<qint64> id)
{
    m_currentHubId = id;
}

QList<qint64> HubDeviceSelectionSection::shownIds() const
{
    QList<qint64> shown;
    for (qint64 id : m_selectedIds)
        if (findRecord(m_store.allDevices, id))
            shown.append(id);
    return shown;
}

void HubDeviceSelectionSection::rebuild()
{
    // A card may be rebuilt from its own button's click: let it go later,
    // out of the section already.
    if (m_members) {
        m_members->hide();
        m_members->setParent(nullptr);
        m_members->deleteLater();
    }
    m_members = new QWidget(this);
    m_members->setObjectName(QStringLiteral("memberList"));
    auto *list = new QVBoxLayout(m_members);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(kCardSpacing);

    int shown = 0;
    for (qint64 id : m_selectedIds) {
        if (const DeviceItem *record = findRecord(m_store.allDevices, id)) {
            list->addWidget(memberCard(*record));
            ++shown;
        }
    }
    m_title->setText(QStringLiteral("%1 (%2)").arg(m_config.title).arg(shown));
    if (shown == 0) {
        auto *empty = new QFrame(m_members);
        empty->setObjectName(QStringLiteral("memberEmpty"));
        setOutlined(empty);
        auto *inner = new QVBoxLayout(empty);
        inner->setContentsMargins(16, 20, 16, 20);
        auto *text = new QLabel(m_config.emptyText, empty);
        text->setObjectName(QStringLiteral("memberEmptyText"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        setTextRole(text, TextRole::secondary);
        inner->addWidget(text);
        list->addWidget(empty);
    }
    m_column->addWidget(m_members);
    m_members->show();
}

QWidget *HubDeviceSelectionSection::memberCard(const DeviceItem &record)
{
    const qint64 id = record.id.get();
    const bool isDefault = m_config.allowDefault && m_defaultId == id;
    const ColorScheme colors = colorScheme();
    auto *card = new QFrame(m_members);
    card->setObjectName(QStringLiteral("memberCard"));
    card->setProperty("memberId", id);
    // The default member stands out as a raised panel; the others are outlined.
    if (isDefault)
        setCard(card);
    else
        setOutlined(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);

    auto *avatar = new QLabel(card);
    avatar->setObjectName(QStringLiteral("memberAvatar"));
    const bool remote = RemoteMembership::isRemoteKind(record.kvId.get());
    avatar->setPixmap(materialIconPixmap(remote ? QStringLiteral("tv") : QStringLiteral("devices"), 24,
                                         isDefault ? colors.primary : colors.onSurfaceVariant, devicePixelRatioF()));
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *label = new QLabel(memberLabel(record), card);
    label->setObjectName(QStringLiteral("memberLabel"));
    setTextRole(label, TextRole::strong);
    texts->addWidget(label);
    const QString detail = memberDetail(record);
    if (!detail.isEmpty()) {
        auto *line = new QLabel(detail, card);
        line->setObjectName(QStringLiteral("memberDetail"));
        setTextRole(line, TextRole::secondary);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);

    if (m_config.allowDefault) {
        QToolButton *star = isDefault
            ? cardButton(QStringLiteral("star"), kStarColor, QStringLiteral("Default member"), QStringLiteral("defaultStar"), card)
            : cardButton(QStringLiteral("star_border"), colors.onSurfaceVariant, QStringLiteral("Set as default member"),
                         QStringLiteral("defaultStar"), card);
        star->setProperty("starred", isDefault);
        connect(star, &QToolButton::clicked, this, [this, id] { toggleDefault(id); });
        row->addWidget(star);
    }
    QToolButton *remove = cardButton(QStringLiteral("close"), colors.onSurfaceVariant, QStringLiteral("Remove"),
                                     QStringLiteral("removeMember"), card);
    connect(remove, &QToolButton::clicked, this, [this, id] { removeMember(id); });
    row->addWidget(remove);
    return card;
}

void HubDeviceSelectionSection::removeMember(qint64 id)
{
    QList<qint64> ids = m_selectedIds;
    ids.removeOne(id);
    const bool movesDefault = m_config.allowDefault && m_defaultId == id;
    Q_EMIT selectedIdsChanged(ids);
    if (movesDefault)
        Q_EMIT defaultIdChanged(ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first()));
}

void HubDeviceSelectionSection::toggleDefault(qint64 id)
{
    if (!m_config.allowDefault)
        return;
    Q_EMIT defaultIdChanged(m_defaultId == id ? std::nullopt : std::optional<qint64>(id));
}

QCoro::Task<> HubDeviceSelectionSection::openPicker()
{
    if (m_picking)
        co_return;
    QPointer<HubDeviceSelectionSection> self(this);
    m_picking = true;
    const std::optional<QList<qint64>> answer =
        co_await HubDevicePickerDialog::pick(this, m_store, m_config, m_selectedIds, m_currentHubId);
    if (!self)
        co_return;
    m_picking = false;
    if (!answer)
        co_return;
    const std::optional<qint64> oldDefault = m_defaultId;
    const QList<qint64> ids = *answer;
    Q_EMIT selectedIdsChanged(ids);
    if (!self || !m_config.allowDefault)
        co_return;
    if (oldDefault && ids.contains(*oldDefault))
        co_return;
    Q_EMIT defaultIdChanged(ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first()));
}

} // namespace kelzo
