#include "ui/tools/network_scanner/host_enrichment_details.h"

#include "core/tools/network_scanner/scanned_host_web_urls.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/scanned_host_browser.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace kelzo::scanner {

namespace {

QLabel *detailLine(const QString &label, const QString &value, QWidget *parent)
{
    auto *line = new QLabel(QStringLiteral("<b>%1: </b>%2").arg(label.toHtmlEscaped(), value.toHtmlEscaped()), parent);
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(line, TextRole::small);
    return line;
}

} // namespace

HostEnrichmentDetails::HostEnrichmentDetails(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

QString HostEnrichmentDetails::signatureOf(const ScannedHost &host) const
{
    QStringList parts{host.enriching ? QStringLiteral("1") : QStringLiteral("0"), host.reverseHostname.value_or(QString()),
                      host.macAddress.value_or(QString()), host.openPortsSummary(), host.httpTitle.value_or(QString()),
                      host.httpServer.value_or(QString()), host.telnetBanner.value_or(QString()),
                      host.sshBanner.value_or(QString()), host.tlsSubject.value_or(QString()),
                      host.catalogHints.join(u'|'), ScannedHostWebUrls::forHost(host).join(u'|')};
    for (int port : host.openPorts)
        parts << QString::number(port);
    return parts.join(QChar(0x1f));
}

void HostEnrichmentDetails::showHost(const ScannedHost &host)
{
    const QString signature = signatureOf(host);
    if (m_content && signature == m_shown)
        return;
    m_shown = signature;
    delete m_content;
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);
    // Filled before it joins the layout and shown then, with all its lines at
    // once: a line added to a shown widget appears only on the next turn of
    // the loop, after the tile has measured its height without it.
    const auto place = [this] {
        m_column->addWidget(m_content);
        m_content->show();
    };

    if (!host.hasEnrichmentDetails()) {
        if (host.enriching) {
            auto *row = new QHBoxLayout;
            auto *spinner = new BusySpinner(m_content, colorScheme().primary, 2);
            spinner->setFixedSize(14, 14);
            row->addWidget(spinner);
            auto *text = new QLabel(QStringLiteral("Fetching ports and service details…"), m_content);
            setTextRole(text, TextRole::muted);
            row->addWidget(text, 1);
            column->addLayout(row);
            place();
        } else {
            m_column->addWidget(m_content);
            m_content->hide();
        }
        return;
    }
    const auto add = [&](const QString &label, const std::optional<QString> &value) {
        if (value)
            column->addWidget(detailLine(label, *value, m_content));
    };
    add(QStringLiteral("Hostname"), host.reverseHostname);
    add(QStringLiteral("MAC"), host.macAddress);
    if (!host.openPorts.isEmpty()) {
        QStringList ports;
        for (int port : host.openPorts)
            ports << QString::number(port);
        add(QStringLiteral("Ports"), ports.join(QStringLiteral(", ")) + QStringLiteral(" (") + host.openPortsSummary() +
                                         QStringLiteral(")"));
    }
    add(QStringLiteral("Web title"), host.httpTitle);
    add(QStringLiteral("Server"), host.httpServer);
    add(QStringLiteral("Telnet"), host.telnetBanner);
    add(QStringLiteral("SSH"), host.sshBanner);
    add(QStringLiteral("TLS cert"), host.tlsSubject);

    const QStringList urls = ScannedHostWebUrls::forHost(host);
    if (!urls.isEmpty()) {
        auto *links = new QHBoxLayout;
        links->setSpacing(6);
        const QString first = urls.first();
        auto *primary = new QPushButton(materialIcon(QStringLiteral("open_in_new"), colorScheme().primary, 16),
                                        urls.size() == 1 ? QStringLiteral("Open in browser")
                                                         : QStringLiteral("Open ") + ScannedHostWebUrls::labelFor(first),
                                        m_content);
        primary->setObjectName(QStringLiteral("openInBrowser"));
        setButtonKind(primary, ButtonKind::compact);
        connect(primary, &QPushButton::clicked, this, [this, first] { ScannedHostBrowser::open(this, m_context, first); });
        links->addWidget(primary);
        for (int i = 1; i < urls.size(); ++i) {
            const QString uri = urls.at(i);
            auto *more = new QPushButton(ScannedHostWebUrls::labelFor(uri), m_content);
            setButtonKind(more, ButtonKind::link);
            connect(more, &QPushButton::clicked, this, [this, uri] { ScannedHostBrowser::open(this, m_context, uri); });
            links->addWidget(more);
        }
        links->addStretch(1);
        column->addLayout(links);
    }
    if (!host.catalogHints.isEmpty()) {
        auto *hints = new QHBoxLayout;
        hints->setSpacing(6);
        for (const QString &hint : host.catalogHints) {
            auto *mark = new QLabel(m_content);
            mark->setPixmap(materialIconPixmap(QStringLiteral("bookmark"), 14, colorScheme().tertiary, devicePixelRatioF()));
            hints->addWidget(mark);
            auto *chip = new QLabel(hint, m_content);
            chip->setObjectName(QStringLiteral("catalogHint"));
            setChipTone(chip, ChipTone::neutral);
            hints->addWidget(chip);
        }
        hints->addStretch(1);
        column->addLayout(hints);
    }
    place();
}

} // namespace kelzo::scanner
