#pragma once

// Which local network card talks to the endpoints: "Automatic" or one of
// this computer's IPv4 addresses. With the saved preference it reads and
// writes the setting "discovery_bind_local_ip"; otherwise the screen gives
// the value and hears of each choice.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

namespace kelzo {
class AppData;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::provisioning {

class DiscoveryBindNicSelector : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kAuto = QStringLiteral("__auto__");
    using Changed = std::function<void(const std::optional<QString> &ip)>;

    DiscoveryBindNicSelector(AppData &settings, const NetworkInfo *network, bool usesSavedPreference,
                             std::optional<QString> controlledValue = std::nullopt, Changed onChanged = {},
                             QWidget *parent = nullptr);

    // Without the saved preference: the value the screen now gives.
    void setControlledValue(const std::optional<QString> &ip);
    bool isLoading() const { return m_loading; }
    // The shown choice: an address or kAuto.
    QString choice() const { return m_choice; }
    QComboBox *dropDown() const { return m_combo; }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> choose(int index);
    QString shownFor(const std::optional<QString> &wanted) const;
    void fill();

    AppData &m_settings;
    const NetworkInfo *m_network;
    bool m_usesSaved;
    std::optional<QString> m_controlled;
    Changed m_onChanged;
    QList<std::pair<QString, QString>> m_nics;
    QString m_choice = kAuto;
    bool m_loading = true;
    bool m_filling = false;
    QLineEdit *m_loadingField = nullptr;
    QComboBox *m_combo = nullptr;
};

} // namespace kelzo::provisioning
