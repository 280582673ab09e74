// The presentation system of the demo: the device object signs in, polls and
// sends its batches as to a unit, and what a gesture changed is what the next
// poll reads back from the demo.
#include "core/devices/kv708/demo_presentation_system.h"
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv708;
using test::waitTask;

namespace {

// "name:pane" per presenter, "-" for one that is not sharing.
QStringList placesOf(const Device &device)
{
    // The pane is printed when the presenter shares and has a position; with either missing it is
    // "-". A presenter sharing in pane 1 gives "KV-RMD10:1".
    QStringList places;
    for (const Presenter &presenter : device.presenters())
        places << presenter.name + QLatin1Char(':')
                      + (presenter.sharing && presenter.position ? QString::number(*presenter.position) : QStringLiteral("-"));
    return places;
}

// Returns a copy, so the caller keeps the state as it was at the lookup even when a later poll
// replaces the device's list.
std::optional<Presenter> presenterNamed(const Device &device, const QString &name)
{
    for (const Presenter &presenter : device.presenters())
        if (presenter.name == name)
            return presenter;
    return std::nullopt;
}

// The order is the one in which the demo reports its presenters. The lists are compared entry by
// entry, so 13 has to stay before 11.
const QStringList kNoneSharing = {"KV-RMD10:-", "KV-RMD13:-", "KV-RMD11:-", "KV-RMD12:-"};

} // namespace

// Every test row opens its own device, and the expected defaults (layout 5, level 100, not muted)
// hold just because no row sees what an earlier one changed.
class TestKv708Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The record has to be in place before initSettings() and login. The demo address in it is
    // what makes the transport answer from inside the program.
    std::unique_ptr<Device> openDemo(const QString &kvId)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::presentationRecord(QString(kDemoAddress), QString(), kvId);
        device->batchTiming.replyQuiet_ms = 50;
        device->initSettings();
        return device;
    }

    // Polls until the demo's reading says `done`; false when it never does.
    static bool pollUntil(Device &device, const std::function<bool()> &done)
    {
        // While the device holds polling, no read is started, but the condition is still checked
        // on each round. The wait ends with QTest's default timeout, so a condition that is never
        // met returns false and does not hang the test.
        return QTest::qWaitFor([&] {
            if (!device.pollingHeld())
                waitTask(device.getAllSettings());
            return done();
        });
    }

private Q_SLOTS:
    void opens_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::newRow("KV-708") << "708";
        QTest::newRow("KV-709") << "709";
    }
    void opens()
    {
        QFETCH(QString, kvId);
        auto device = openDemo(kvId);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QVERIFY(device->loginFailure.isEmpty());
        QVERIFY(device->hasSession());
        // The cast gives null both for a transport without a demo and for a demo of another type,
        // so this also proves which demo was chosen.
        QVERIFY(dynamic_cast<DemoPresentationSystem *>(device->transport().demo()));
        QCOMPARE(device->typeId(), kvId);
        // The presenters are awaited through polling; the checks below rely on that first complete
        // reading.
        QVERIFY(pollUntil(*device, [&] { return device->presenters().size() == 4; }));
        QCOMPARE(placesOf(*device), kNoneSharing);
        QCOMPARE(device->screenLayoutId, 5);
        QVERIFY(device->screenLayout());
        const VolumeState volume = device->volume();
        QVERIFY(volume.reported);
        QCOMPARE(volume.level, 100);
        QVERIFY(!volume.muted);
        QCOMPARE(waitTask(device->reboot()).ok, true);
    }

    void gestures_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("muted");
        QTest::newRow("share a button") << "share KV-RMD10" << QStringList{"KV-RMD10:1", "KV-RMD13:-", "KV-RMD11:-", "KV-RMD12:-"}
                                        << 5 << 100 << false;
        // When the first presenter stops, the second does not stay behind it: KV-RMD11 is expected
        // in pane 1, so the demo closes the gap.
        QTest::newRow("share two, stop the first")
            << "share KV-RMD10,share KV-RMD11,stop KV-RMD10"
            << QStringList{"KV-RMD10:-", "KV-RMD13:-", "KV-RMD11:1", "KV-RMD12:-"} << 5 << 100 << false;
        // The id must be one that screenLayoutById() knows, since the gesture loop dereferences
        // its result unchecked.
        QTest::newRow("screen layout") << "layout 258" << kNoneSharing << 258 << 100 << false;
        QTest::newRow("volume") << "volume 30" << kNoneSharing << 5 << 30 << false;
        QTest::newRow("mute") << "mute" << kNoneSharing << 5 << 100 << true;
        // Muting is a toggle, so two steps lead back to the start. This works because the loop
        // waits for the first toggle to be read back before it does the second.
        QTest::newRow("mute and unmute") << "mute,mute" << kNoneSharing << 5 << 100 << false;
    }
    void gestures()
    {
        QFETCH(QString, gesture);
        QFETCH(QStringList, places);
        QFETCH(int, layout);
        QFETCH(int, level);
        QFETCH(bool, muted);
        auto device = openDemo(QStringLiteral("709"));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QVERIFY(pollUntil(*device, [&] { return device->presenters().size() == 4; }));

        // A step is a word and an optional value: "share KV-RMD10" splits into "share" and
        // "KV-RMD10", while "mute" leaves the value empty.
        for (const QString &step : gesture.split(QLatin1Char(','))) {
            const QString what = step.section(QLatin1Char(' '), 0, 0);
            const QString value = step.section(QLatin1Char(' '), 1);
            if (what == QLatin1String("share") || what == QLatin1String("stop")) {
                const std::optional<Presenter> presenter = presenterNamed(*device, value);
                QVERIFY(presenter);
                const bool share = what == QLatin1String("share");
                // Sharing and stopping go through the same call, which turns the presenter's
                // present state around. The state before must therefore be the opposite of what
                // the step asks for, or "stop" would start a share.
                QCOMPARE(presenter->sharing, !share);
                waitTask(device->sharePresenter(SharingOrigin::input, std::nullopt, presenter));
                // The next poll reads what the demo unit now shares.
                QVERIFY(pollUntil(*device, [&] { return presenterNamed(*device, value)->sharing == share; }));
            } else if (what == QLatin1String("layout")) {
                // Unlike sharing and muting, this step does not wait for a poll; the fresh reading
                // after the loop shows whether the layout arrived.
                waitTask(device->chooseScreenLayout(*screenLayoutById(value.toInt())));
            } else if (what == QLatin1String("volume")) {
                waitTask(device->setVolume(value.toInt()));
            } else {
                // Any word not matched above lands here and toggles mute. The old state is taken
                // before the call, as the device may change its own value at once.
                const bool before = device->volume().muted;
                QVERIFY(waitTask(device->toggleMute()));
                QVERIFY(pollUntil(*device, [&] { return device->volume().muted != before; }));
            }
        }
        // A fresh reading of the demo unit, past the device's own state.
        device->settings = Json::object();
        // Zero marks the layout as not read yet. The wait below needs it, because the old id would
        // otherwise pass for a new reading.
        device->screenLayoutId = 0;
        // Both conditions are needed: the presenters and the layout were cleared separately, and
        // the comparisons below use both.
        QVERIFY(pollUntil(*device, [&] { return device->presenters().size() == 4 && device->screenLayoutId != 0; }));
        QCOMPARE(placesOf(*device), places);
        QCOMPARE(device->screenLayoutId, layout);
        QCOMPARE(device->volume().level, level);
        QCOMPARE(device->volume().muted, muted);
    }
};

QTEST_GUILESS_MAIN(TestKv708Demo)
#include "tst_kv708_demo.moc"
