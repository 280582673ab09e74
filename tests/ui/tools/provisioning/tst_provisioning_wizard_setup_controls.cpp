// The job setup step's controls on their own: the switch address
// suggestions (order, chips or list, filter), the network-interface
// selector, the capability banner and the job summary strip.
#include "ui/tools/provisioning/wizard_page_fixture.h"

#include "core/data/app_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/discovery_bind_nic_selector.h"
#include "ui/tools/provisioning/job_summary_strip.h"
#include "ui/tools/provisioning/switch_capability_banner.h"
#include "ui/tools/provisioning/switch_ip_suggestions_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

QStringList addresses(int count)
{
    QStringList list;
    for (int i = count; i >= 1; --i)
        list << QStringLiteral("10.0.0.%1").arg(i * 10);
    return list;
}

} // namespace

// The tests share no members: each one makes its own widgets and inputs, so they can run alone or
// in any order once the theme is applied.
class TestProvisioningWizardSetupControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void suggestionOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numeric") << QStringList{"10.0.0.20", "10.0.0.3"} << QStringList{"10.0.0.3", "10.0.0.20"};
        QTest::newRow("one not an address") << QStringList{"switch.local", "10.0.0.3"}
                                            << QStringList{"10.0.0.3", "switch.local"};
    }
    void suggestionOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, sorted);
        QCOMPARE(SwitchIpSuggestionsPanel::sorted(given), sorted);
    }

    void suggestionFilter()
    {
        const QStringList all{"10.0.2.1", "10.0.0.2", "10.1.1.1"};
        QCOMPARE(SwitchIpSuggestionsPanel::filtered(all, QStringLiteral("  0.2 ")), (QStringList{"10.0.2.1", "10.0.0.2"}));
        QCOMPARE(SwitchIpSuggestionsPanel::filtered(all, QStringLiteral("  ")), all);
    }

    // Eight addresses are chips; nine a filtered list with "Show all"; a new count goes back to chips.
    void chipsOrList()
    {
        QWidget window;
        window.resize(800, 600);
        auto *panel = new SwitchIpSuggestionsPanel(&window);
        panel->resize(760, 500);
        QString picked;
        SwitchIpSuggestionsPanel::Inputs in;
        in.onSelect = [&picked](const QString &ip) { picked = ip; };
        in.suggestions = addresses(8);
        panel->set(in);
        window.show();
        QVERIFY(!panel->listForm());
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("suggestionsTitle"))->text(),
                 QStringLiteral("From network scanner · 8 reachable"));
        QCOMPARE(panel->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^suggestion_"))).size(), 8);
        // Each chip carries its address in its object name, and a click hands that address to
        // onSelect.
        panel->findChild<QPushButton *>(QStringLiteral("suggestion_10.0.0.30"))->click();
        QCOMPARE(picked, QStringLiteral("10.0.0.30"));

        // The same inputs object is changed and set again on the same panel, so these steps also
        // check that a panel already on screen changes its form.
        in.suggestions = addresses(9);
        panel->set(in);
        QVERIFY(panel->listForm());
        QVERIFY(panel->filterField());
        QCOMPARE(panel->filterField()->placeholderText(), QStringLiteral("Filter 9 addresses…"));
        auto *all = panel->findChild<QPushButton *>(QStringLiteral("showAllButton"));
        QVERIFY(all);
        QCOMPARE(all->text(), QStringLiteral("Show all 9 addresses"));
        QCOMPARE(panel->list()->count(), 9);
        QCOMPARE(panel->list()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("10.0.0.10"));
        QTest::keyClicks(panel->filterField(), QStringLiteral("0.9"));
        QCOMPARE(panel->list()->count(), 1);
        all->click();
        QVERIFY(panel->listModeChosen());
        QVERIFY(all->isHidden());

        // A discovery that finds another count: chips again, no filter.
        in.suggestions = addresses(3);
        panel->set(in);
        QVERIFY(!panel->listForm());
        // Choosing "Show all" holds for the nine addresses it was pressed for; a new count drops
        // that choice together with the list.
        QVERIFY(!panel->listModeChosen());
        in.suggestions.clear();
        panel->set(in);
        // With no addresses the panel stays, but a hint takes the place of the chips and the title
        // no longer gives a count.
        QVERIFY(panel->findChild<QLabel *>(QStringLiteral("noSuggestionsHint")));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("suggestionsTitle"))->text(), QStringLiteral("Network scan"));
    }

    // No network service: only "Automatic"; a controlled value no card has shows it too.
    void nicSelectorWithoutCards_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("controlled") << false;
        QTest::newRow("saved preference") << true;
    }
    void nicSelectorWithoutCards()
    {
        QFETCH(bool, saved);
        test::WizardPageFixture fixture;
        if (saved)
            test::waitTask(fixture.context().settings().set(ip694::DiscoveryBindPreference::kSettingKey,
                                                                  QStringLiteral("10.9.9.9")));
        QWidget window;
        // Starts with a text so that an empty optional can only come from the callback; starting
        // empty, the last check would pass without a call.
        std::optional<QString> heard = QStringLiteral("unset");
        auto *selector = new DiscoveryBindNicSelector(fixture.context().settings(), nullptr, saved,
                                                      QStringLiteral("10.1.1.1"),
                                                      [&heard](const std::optional<QString> &ip) { heard = ip; }, &window);
        window.show();
        QTRY_VERIFY(!selector->isLoading());
        QCOMPARE(selector->dropDown()->count(), 1);
        QCOMPARE(selector->dropDown()->currentText(), QStringLiteral("Automatic"));
        QCOMPARE(selector->choice(), DiscoveryBindNicSelector::kAuto);
        // Emitted by hand because Qt sends activated for a user's choice and not when code changes
        // the index. Index 0 is "Automatic", which is reported as no address at all.
        emit selector->dropDown()->activated(0);
        QTRY_VERIFY(!heard.has_value());
    }

    void capabilityBanner_data()
    {
        // The model travels as an int and is cast back in the test, so the table needs no meta
        // type for the enum.
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("text");
        QTest::newRow("kv612") << int(SwitchModel::kv612) << "HDMI matrix model — not for L2 bulk provisioning.";
        QTest::newRow("kv652") << int(SwitchModel::kv652) << "VLAN routing and save available.";
        QTest::newRow("kv736") << int(SwitchModel::kv736)
                               << "VLAN and save available. Use switch port control when supported, or manual cabling.";
    }
    void capabilityBanner()
    {
        QFETCH(int, model);
        QFETCH(QString, text);
        SwitchCapabilityBanner banner(SwitchModel(model), EndpointProductLine::kv687);
        QCOMPARE(banner.findChild<QLabel *>(QStringLiteral("bannerText"))->text(), text);
        // The banner has to use the style that the static function gives for the same model and
        // product line, so the two can't drift apart.
        QCOMPARE(banner.style(), SwitchCapabilityBanner::styleFor(SwitchModel(model), EndpointProductLine::kv687));
    }

    void summaryStrip_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        // The blanks around the address are trimmed, and the counts come from the port plan: two
        // entries set to encoder and one to decoder. "Strict" is there because fast mode is off.
        QTest::newRow("switch job, strict, live")
            << "switch" << "192.168.1.10 · KV-735 · KV-IP687 (E + D) · 2 enc · 1 dec · Live · Strict";
        // Without a port plan the counts come from the registry. The provisioned encoder counts
        // and the failed decoder doesn't, hence 1 enc and 0 dec.
        QTest::newRow("no switch, ad-hoc, preview") << "adhoc" << "No switch · KV-IP687 (E + D) · 1 enc · 0 dec · Preview";
    }
    void summaryStrip()
    {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        // The ad-hoc row keeps this fresh job and changes a few fields, so its "Preview" comes
        // from the job's defaults; the switch row replaces the job altogether.
        ProvisionJob job = ProvisionJob::create();
        if (setup == QLatin1String("switch")) {
            job = test::switchIsolatedJob(QStringLiteral("s"), SwitchModel::kv735, 24, {23, 24}, QStringLiteral(" 192.168.1.10 "));
            job.fastMode = false;
            job.portPlan[0].role = PortPlanRole::encoder;
            job.portPlan[1].role = PortPlanRole::encoder;
            job.portPlan[2].role = PortPlanRole::decoder;
        } else {
            job.portIsolationMode = PortIsolationMode::manualPhysical;
            job.usePortPlanTemplate = false;
            job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned)
                         << test::registryEntry(2, DeviceRole::decoder, ProvisioningStatus::failed);
        }
        QCOMPARE(JobSummaryStrip::text(job), text);
    }
};

QTEST_MAIN(TestProvisioningWizardSetupControls)
#include "tst_provisioning_wizard_setup_controls.moc"
