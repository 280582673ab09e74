#pragma once

// A compact open-in-new button beside an address that opens the unit's web
// page; hidden for an address that is not launchable.
#include <QToolButton>

namespace kelzo::provisioning {

class AvIpLinkButton : public QToolButton
{
    Q_OBJECT
public:
    explicit AvIpLinkButton(const QString &address, QWidget *parent = nullptr);

    const QString &address() const { return m_address; }

private:
    QString m_address;
};

} // namespace kelzo::provisioning
