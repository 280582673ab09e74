#pragma once

// The bench screens over a wizard controller whose bench runs against units
// in memory: the factory addresses the test fills, reads at the assigned
// addresses that answer with the registry's MAC once the test lets them, a
// factory read that fails while the test says so, IP694 scans the test
// fills; short bench timings; and a window at a given size for the screen.
#include "core/tools/provisioning/wizard_test_access.h"
#include "platform/kelzo_exception.h"
#include "support/test_env.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace kelzo::test {

// A live pair bench: manual cabling, no port plan.
inline provisioning::ProvisionJob pairBenchJob(bool preview = false)
{
    provisioning::ProvisionJob job(QStringLiteral("b1"), std::nullopt, provisioning::EndpointProductLine::kv687);
    job.portIsolationMode = provisioning::PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    job.ipPools = provisioning::IpPoolConfig::of({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    job.macSalt = 0;
    job.dryRun = preview;
    // Each unit is confirmed at its new address before the lane moves on.
    job.fastMode = false;
    return job;
}

// A live IP694 channel bench.
inline provisioning::ProvisionJob channelBenchJob()
{
    provisioning::ProvisionJob job(QStringLiteral("c1"), std::nullopt, provisioning::EndpointProductLine::kv763tr);
    job.portIsolationMode = provisioning::PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    job.dryRun = false;
    return job;
}

struct BenchUnits {
    // Assigned addresses that answer, with the MAC the registry holds.
    QStringList live;
    // While set, reading a unit at its factory address fails with it.
    std::optional<QString> factoryReadFails;
    QList<ip694::Ip694ScanCandidate> scan;
};

class BenchAutoFixture
{
public:
    BenchAutoFixture() = default;

    WizardFixture &wizard() { return m_wizard; }
    BenchUnits &units() { return *m_units; }

    std::unique_ptr<provisioning::AvBulkProvisionController> controller(const provisioning::ProvisionJob &job)
    {
        provisioning::AvBulkProvisionServices s = m_wizard.services();
        s.timings.benchPollDelays = {std::chrono::milliseconds(2), std::chrono::milliseconds(4),
                                     std::chrono::milliseconds(6)};
        s.timings.benchRepoll = std::chrono::milliseconds(2);
        s.timings.benchRunningWait = std::chrono::milliseconds(2);
        s.timings.benchConfirmInterval = std::chrono::milliseconds(1);
        const std::shared_ptr<BenchUnits> units = m_units;
        s.readAssigned = [units](provisioning::ProvisionJob j, QString ip) { return readAssigned(units, std::move(j), std::move(ip)); };
        s.enrichFactorySettings = [units](provisioning::ProvisionJob, provisioning::BenchFactorySettings settings) {
            return enrich(units, std::move(settings));
        };
        s.scanIp694 = [units] { return scan(units); };
        auto c = m_wizard.make(std::move(s));
        waitTask(c->initialize());
        provisioning::AvBulkProvisionControllerTestAccess::job(*c) = job;
        return c;
    }

    QString factoryIp(provisioning::DeviceRole role) const { return pairBenchJob().factoryIpFor(role); }
    void putUnit(provisioning::DeviceRole role, const QString &mac)
    {
        auto &slot = role == provisioning::DeviceRole::encoder ? m_wizard.bench().encoder : m_wizard.bench().decoder;
        slot = provisioning::BenchFactorySettings{factoryIp(role), mac};
    }
    void takeUnits()
    {
        m_wizard.bench().encoder.reset();
        m_wizard.bench().decoder.reset();
    }

private:
    static QCoro::Task<std::optional<provisioning::BenchFactorySettings>>
    readAssigned(std::shared_ptr<BenchUnits> units, provisioning::ProvisionJob job, QString ip)
    {
        if (!units->live.contains(ip))
            co_return std::nullopt;
        QString mac;
        for (const provisioning::DeviceRegistryEntry &e : std::as_const(job.registry))
            if (e.assignedIp == ip && e.assignedMac)
                mac = *e.assignedMac;
        co_return provisioning::BenchFactorySettings{ip, mac};
    }
    static QCoro::Task<std::optional<provisioning::BenchFactorySettings>>
    enrich(std::shared_ptr<BenchUnits> units, provisioning::BenchFactorySettings settings)
    {
        if (units->factoryReadFails)
            throw KelzoException(*units->factoryReadFails);
        co_return settings;
    }
    static QCoro::Task<QList<ip694::Ip694ScanCandidate>> scan(std::shared_ptr<BenchUnits> units)
    {
        co_return units->scan;
    }

    WizardFixture m_wizard;
    std::shared_ptr<BenchUnits> m_units = std::make_shared<BenchUnits>();
};

// A top-level window of the given size holding one screen piece at its top.
class BenchWindow
{
public:
    explicit BenchWindow(QSize size)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("benchWindow"));
        m_column = new QVBoxLayout(m_window.get());
        m_column->setContentsMargins(16, 16, 16, 16);
        m_window->resize(size);
    }
    template <typename T>
    T *hold(T *piece)
    {
        m_column->addWidget(piece);
        return piece;
    }
    void show()
    {
        m_column->addStretch(1);
        m_window->show();
        (void)QTest::qWaitForWindowExposed(m_window.get());
    }
    QWidget *window() const { return m_window.get(); }
    QString screenshot(const QString &name) const { return saveScreenshot(m_window.get(), name); }

private:
    std::unique_ptr<QWidget> m_window;
    QVBoxLayout *m_column = nullptr;
};

inline void addBenchWindowRows()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// The texts of the labels of that name, in the order of the widget tree.
inline QStringList labelTexts(QWidget *within, const QString &name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

inline QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace kelzo::test
