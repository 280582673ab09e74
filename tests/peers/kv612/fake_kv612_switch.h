#pragma once

// The switch of a KV-612 (24 ports) or KV-613 (48 ports) on loopback: the
// "port_..." pages with their routing masks, four stored modes of which one is
// in force, port roles and names, and routing and port edits that change them.
#include "peers/cgi_switch/fake_cgi_switch.h"

namespace kelzo::test {

class FakeKv612Switch : public FakeCgiSwitch
{
    Q_OBJECT
public:
    // The first half less one of the ports are inputs, then outputs, the last two management.
    explicit FakeKv612Switch(int portCount = 24, QObject *parent = nullptr);

    int portCount() const { return m_portCount; }
    int activeMode() const { return m_activeMode; }
    void setActiveMode(int mode) { m_activeMode = mode; }
    // Input -> the outputs it feeds, of the mode in force or of mode n.
    using Routes = QMap<int, QList<int>>;
    Routes routes(int mode = 0) const;
    // Routes made at the switch itself, into the mode in force or mode n.
    void setRoutes(const Routes &routes, int mode = 0);
    QString portName(int port) const;
    QString portRole(int port) const; // "Input", "Output" or "Mgmt"
    void setPortName(int port, const QString &name);

protected:
    Reply page(const QString &cmd, const QUrlQuery &query) override;
    Reply set(const QString &cmd, const QMap<QString, QString> &form) override;

private:
    Json vlanPage(int mode) const;

    int m_portCount;
    int m_activeMode = 1;
    QList<QString> m_roles; // "Input", "Output" or "Mgmt" per port
    QList<QString> m_names;
    QMap<int, Routes> m_modes; // 1 to 4
};

} // namespace kelzo::test
