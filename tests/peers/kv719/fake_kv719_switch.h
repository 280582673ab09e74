#pragma once

// A managed switch of a KV-719 on loopback (on tests/peers/cgi_switch): the
// "hdmi_..." pages with the routing masks, nine stored presets with their
// names, port roles and names, and the routing, preset and port posts that
// change them.
#include "peers/cgi_switch/fake_cgi_switch.h"

namespace kelzo::test {

class FakeKv719Switch : public FakeCgiSwitch
{
    Q_OBJECT
public:
    // Ports: 24 or 48; the first half less one are inputs, then outputs, the
    // last two management.
    explicit FakeKv719Switch(int portCount = 24, QObject *parent = nullptr);

    int portCount() const { return m_portCount; }
    int activeMode() const { return m_activeMode; }
    void setActiveMode(int mode) { m_activeMode = mode; }
    // Switch-local outputs fed by an input, from its masks.
    QList<int> outputsOf(int inPort) const;
    // Names and roles as hdmi_hdmiport reports them.
    QString portName(int port) const;
    QString portRole(int port) const;
    // Names a port as if done on the switch's own page.
    void setPortName(int port, const QString &name);
    QString presetName(int preset) const;
    // Stores the given routes as preset n (1 to 9).
    void storePreset(int preset, const QMap<int, QList<int>> &routes);
    // Sets routes directly, as if made on the switch's own page.
    void setRoutes(const QMap<int, QList<int>> &routes);

protected:
    Reply page(const QString &cmd, const QUrlQuery &query) override;
    Reply set(const QString &cmd, const QMap<QString, QString> &form) override;

private:
    void applyRoutes(const QMap<QString, QString> &form);
    Json vlanData() const;

    int m_portCount;
    int m_activeMode = 9;
    Json m_inputs;  // [{inPort, descp, outmap, outmap2}]
    Json m_outputs; // [{outPort, descp, input}]
    Json m_ports;   // [{descp, modetype}]
    Json m_presetNames;
    Json m_presets; // "1".."9" -> routing data
};

} // namespace kelzo::test
