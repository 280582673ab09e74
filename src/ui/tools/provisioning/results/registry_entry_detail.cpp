/*
 * Turns a registry entry into a list of label and value rows, lays them out in a two-column grid,
 * and opens that grid in a sheet over the window. rows() decides what is shown and in which order;
 * the constructor decides how, making a link of an address that can be launched and selectable
 * text of the other values. The two are tied by the label texts, since the constructor recognises
 * address rows by their label. The widget shows the entry as it was when built.
 */
#include "ui/tools/provisioning/results/registry_entry_detail.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"
#include "ui/tools/provisioning/av_wizard_panel_scroll_body.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/registry_status_look.h"

#include <QGridLayout>
#include <QLabel>

namespace kelzo::provisioning {

namespace {

const QString kNone = QStringLiteral("—");

// Treats an unset and an empty value alike, so a row is never left blank: both become the dash.
QString orNone(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : kNone;
}

} // namespace

QString RegistryEntryDetail::title(const DeviceRegistryEntry &entry, bool sequenceNumbering)
{
    return (sequenceNumbering ? QStringLiteral("Unit #") : QStringLiteral("Port ")) + QString::number(entry.port);
}

QList<RegistryEntryDetail::Row> RegistryEntryDetail::rows(const DeviceRegistryEntry &entry)
{
    // These six rows are present for every entry, with a dash where a value is missing; the rows
    // appended below appear only when they apply, so a sheet has six to nine rows.
    QList<Row> out{
        {QStringLiteral("Model"), EndpointModelExt::dropdownLabel(entry.endpointModel)},
        {QStringLiteral("Role"), RegistryStatusLook::roleWord(entry.role)},
        {QStringLiteral("Status"), RegistryStatusLook::label(entry.status)},
        {QStringLiteral("Default IP"), orNone(entry.defaultIp)},
        {QStringLiteral("Assigned IP"), orNone(entry.assignedIp)},
        {QStringLiteral("MAC"), entry.assignedMac && !entry.assignedMac->isEmpty() ? *entry.assignedMac
                                                                                   : orNone(entry.defaultMac)},
    };
    if (RegistryStatusLook::showsVlan(entry.endpointModel))
        out.append({QStringLiteral("VLAN after"), QString::number(entry.vlanAfter)});
    if (entry.encoderIndex)
        out.append({QStringLiteral("Encoder #"), QString::number(*entry.encoderIndex)});
    if (entry.multicastGroup)
        out.append({QStringLiteral("Multicast"), QString::number(*entry.multicastGroup)});
    return out;
}

RegistryEntryDetail::RegistryEntryDetail(const DeviceRegistryEntry &entry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registryEntryDetail"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 110);
    int line = 0;
    for (const Row &row : rows(entry)) {
        auto *label = new QLabel(row.label, this);
        setTextRole(label, TextRole::strong);
        label->setFixedWidth(110);
        grid->addWidget(label, line, 0, Qt::AlignTop);
        // Compares with the label texts written in rows(); changing one there without changing it
        // here turns that address into plain text. The dash of a missing address goes through the
        // same launch test.
        const bool isAddress = row.label == QLatin1String("Default IP") || row.label == QLatin1String("Assigned IP");
        if (isAddress && AvEndpointWebUrls::isLaunchable(row.value)) {
            grid->addWidget(new AvIpLink(row.value, TextSizes::bodyMedium, true, 12, this), line, 1,
                            Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            auto *value = new QLabel(row.value, this);
            value->setObjectName(QStringLiteral("detailValue"));
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(value, line, 1);
        }
        ++line;
    }
    grid->setColumnStretch(1, 1);
    // After the loop, line is one past the last row, so with six rows it is row 6, an empty one.
    // It takes the spare height and keeps the rows together at the top.
    grid->setRowStretch(line, 1);
}

QWidget *showRegistryEntryDetail(QWidget *context, const DeviceRegistryEntry &entry, bool sequenceNumbering)
{
    // Without a context there is no window to cover, so nothing is opened and the caller gets
    // null.
    if (!context)
        return nullptr;
    // The builder captures its own copy because it may run after this function has returned, when
    // the caller's entry could have changed or gone.
    const DeviceRegistryEntry shown = entry;
    const AvWizardPanelBuilder body = [shown](QWidget *parent) -> QWidget * {
        return new AvWizardPanelScrollBody(new RegistryEntryDetail(shown), QMargins(20, 8, 20, 20), parent);
    };
    return new AvWizardPanelOverlay(AvWizardPanelOverlay::Form::sheet, context->window(),
                                    RegistryEntryDetail::title(entry, sequenceNumbering), body);
}

} // namespace kelzo::provisioning
