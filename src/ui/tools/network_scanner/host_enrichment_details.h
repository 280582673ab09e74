#pragma once

// What enrichment learnt about one host: names, ports, banners, its web links
// and the target profiles that document its address. Rebuilt from the host.
#include "core/tools/network_scanner/scanned_host.h"

#include <QWidget>

class QVBoxLayout;

namespace kelzo {
class AppContext;
}

namespace kelzo::scanner {

class HostEnrichmentDetails : public QWidget
{
    Q_OBJECT
public:
    HostEnrichmentDetails(AppContext &context, QWidget *parent = nullptr);
    void showHost(const ScannedHost &host);

private:
    QString signatureOf(const ScannedHost &host) const;

    AppContext &m_context;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QString m_shown;
};

} // namespace kelzo::scanner
