/*
 * Builds the card's widgets once, in the constructor, from the entry it is given. The entry itself
 * is not kept, so a card does not follow later changes and a changed entry needs a new card.
 * RegistryStatusLook supplies the role word, icon, colour and the VLAN rule, while the two static
 * functions compose the texts and can be called without a card. Optional parts of the entry add a
 * line to the middle column when present and leave no gap when absent.
 */
#include "ui/tools/provisioning/results/registry_entry_card.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/registry_status_chip.h"
#include "ui/tools/provisioning/results/registry_status_look.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

QString RegistryEntryCard::title(const DeviceRegistryEntry &entry, bool sequenceNumbering)
{
    const QString role = RegistryStatusLook::roleWord(entry.role);
    // Both forms print the same port field; under sequence numbering it is read as the unit's
    // running number.
    if (sequenceNumbering)
        return role + QStringLiteral(" #") + QString::number(entry.port);
    return QStringLiteral("Port ") + QString::number(entry.port) + QStringLiteral(" · ") + role;
}

QString RegistryEntryCard::vlanLine(const DeviceRegistryEntry &entry)
{
    if (!RegistryStatusLook::showsVlan(entry.endpointModel))
        return QString();
    // Pads the VLAN with zeros to at least three digits: 5 gives "005" and 42 gives "042", while
    // 1234 stays whole because the width is a minimum.
    QString line = QStringLiteral("VLAN ") + QStringLiteral("%1").arg(entry.vlanAfter, 3, 10, QLatin1Char('0'));
    if (entry.multicastGroup)
        line += QStringLiteral(" · Group ") + QString::number(*entry.multicastGroup);
    return line;
}

RegistryEntryCard::RegistryEntryCard(const DeviceRegistryEntry &entry, bool sequenceNumbering, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("registryEntryCard"));
    setProperty("entryId", entry.id);
    setOutlined(this);
    const QColor tone = RegistryStatusLook::color(entry.status);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto *glyph = new QLabel(this);
    glyph->setObjectName(QStringLiteral("statusIcon"));
    glyph->setProperty("icon", RegistryStatusLook::icon(entry.status));
    // The pixmap is drawn for the device pixel ratio the widget has at construction, so the icon
    // is sharp on a scaled screen.
    glyph->setPixmap(materialIconPixmap(RegistryStatusLook::icon(entry.status), 22, tone, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *heading = new QLabel(title(entry, sequenceNumbering), this);
    heading->setObjectName(QStringLiteral("entryTitle"));
    setTextRole(heading, TextRole::strong);
    column->addWidget(heading);
    if (entry.assignedIp) {
        auto *ipRow = new QHBoxLayout;
        ipRow->setSpacing(0);
        auto *prefix = new QLabel(QStringLiteral("IP "), this);
        setTextRole(prefix, TextRole::small);
        ipRow->addWidget(prefix);
        ipRow->addWidget(new AvIpLink(*entry.assignedIp, TextSizes::bodySmall, true, 12, this));
        ipRow->addStretch(1);
        column->addLayout(ipRow);
    }
    if (entry.assignedMac) {
        auto *mac = new QLabel(QStringLiteral("MAC ") + *entry.assignedMac, this);
        mac->setObjectName(QStringLiteral("entryMac"));
        QFont mono = monospaceFont();
        mono.setPointSize(10);
        mac->setFont(mono);
        column->addWidget(mac);
    }
    // An empty line means the model shows no VLAN, so the model test stays in vlanLine and is not
    // repeated here.
    if (const QString vlan = vlanLine(entry); !vlan.isEmpty()) {
        auto *line = new QLabel(vlan, this);
        line->setObjectName(QStringLiteral("entryVlan"));
        setTextRole(line, TextRole::muted);
        column->addWidget(line);
    }
    // An error that is set but empty is treated like none; otherwise the card would gain a blank
    // line.
    if (entry.lastError && !entry.lastError->isEmpty()) {
        auto *error = new QLabel(*entry.lastError, this);
        error->setObjectName(QStringLiteral("entryError"));
        error->setWordWrap(true);
        setTextRole(error, TextRole::error);
        column->addWidget(error);
    }
    // The column takes all the spare width, which pushes the chip to the right edge; icon and chip
    // are aligned to the top so they stay beside the title when the column grows.
    row->addLayout(column, 1);
    row->addWidget(new RegistryStatusChip(entry.status, this), 0, Qt::AlignTop);
}

} // namespace kelzo::provisioning
