// The KV-641 page against the fake matrix: the outputs beside the presets
// area at the smallest and a wide window with each catalogue tab's details
// and the overlay after "Apply", what the drop-downs, the presets area and
// the names dialog send, and what leaving the page does.
#include "core/devices/kv641/device.h"
#include "peers/kv641/fake_kv641_matrix.h"
#include "peers/matrix/preset_names_cases.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/peer_write.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv641/main_page.h"
#include "ui/devices/kinds/status_matrix/aspect_box.h"
#include "ui/devices/kinds/status_matrix/layout_picture.h"
#include "ui/devices/kinds/status_matrix/presets_area.h"
#include "ui/widgets/message_bars.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv641;
using kelzo::test::FakeKv641Matrix;

namespace {

// Returns the current tab itself when it has the wanted type and name, otherwise the first
// matching child. An empty name matches any object of the type. Null when there is no tab or no
// match, so it can be polled inside QTRY_VERIFY.
template <typename T>
T *kv641Find(MainPage *page, const QString &name = QString())
{
    QWidget *tab = page->currentTab();
    if (auto *self = qobject_cast<T *>(tab); self && (name.isEmpty() || self->objectName() == name))
        return self;
    return tab ? tab->findChild<T *>(name) : nullptr;
}

// The overlay is looked up among the overlay message bars, not below the page. Null means that
// none is visible, which the tests wait for after each Apply.
QWidget *kv641Overlay()
{
    for (QWidget *overlay : overlayMessageBars())
        if (overlay->objectName() == QLatin1String("loadingOverlay") && overlay->isVisible())
            return overlay;
    return nullptr;
}

// Lists the input of each output in output order, counted from 1: {2, 3, 3, 1} means that output 1
// shows input 2.
QList<int> kv641Shown(MainPage *page)
{
    QList<int> feeds;
    for (const MatrixPort &o : page->device()->outputPorts())
        feeds << o.feed;
    return feeds;
}

// The preset names the record keeps, presets 1 to 8; empty when it keeps none.
QStringList kv641StoredNames(test::DevicePageFixture &env, qint64 id)
{
    const Json modes = test::storedMap(env.devices(), id, "modenamelist");
    QStringList names;
    // An empty list stands for "nothing stored", which a caller can tell apart from eight names
    // that happen to be blank.
    if (!modes.is_object() || modes.empty())
        return names;
    for (int n = 1; n <= 8; ++n)
        names << jsonText(modes[std::to_string(n)], "name");
    return names;
}

QStringList kv641ShownNames(MainPage *page)
{
    QStringList names;
    for (const PresetAliases::Alias &alias : page->device()->presetAliases())
        names << alias.alias;
    return names;
}

// The "App Presets" dialog of the page; what the matrix was sent, as "n=name".
test::matrix::PresetNamesHost kv641PresetNames(test::DevicePageFixture &env, MainPage *page, FakeKv641Matrix *fake)
{
    // The position in the fake's log up to which posts have been looked at. It is shared because
    // both open and sent move it, and the lambdas outlive this function inside the returned host.
    // For a demo there is no fake, and it stays at 0.
    auto seen = std::make_shared<int>(fake ? int(fake->log.size()) : 0);
    const qint64 id = page->device()->item.id.get();
    test::matrix::PresetNamesHost host;
    host.open = [page, fake, seen]() -> PresetAliasesDialog * {
        // Posts made before the dialog opens must not count as its renames, so the position is
        // moved to the end of the log.
        if (fake)
            *seen = int(fake->log.size());
        page->runMenuEntry(QStringLiteral("App Presets"));
        PresetAliasesDialog *dialog = nullptr;
        // The search is repeated until the dialog is visible. A dialog that exists but never shows
        // gives null, the same as none at all.
        return QTest::qWaitFor([&] { return (dialog = page->window()->findChild<PresetAliasesDialog *>()) && dialog->isVisible(); })
                   ? dialog
                   : nullptr;
    };
    host.stored = [&env, id] { return kv641StoredNames(env, id); };
    host.sent = [fake, seen] {
        QStringList renames;
        if (!fake)
            return renames;
        // Takes the number and the name up to the next "#" or line end. "#preset:3
        // name=Show#preset:4 name=Hall" gives "3=Show" and "4=Hall", while "#preset:3 exe=0"
        // doesn't match, so loading a preset is not taken for a rename.
        static const QRegularExpression line(QStringLiteral("#preset:(\\d+) name=([^#\\r\\n]*)"));
        for (int i = *seen; i < int(fake->log.size()); ++i) {
            if (fake->log.at(i).path != QLatin1String("/video.set"))
                continue;
            for (auto it = line.globalMatch(fake->log.at(i).body); it.hasNext();) {
                const auto m = it.next();
                renames << m.captured(1) + QLatin1Char('=') + m.captured(2).trimmed();
            }
        }
        *seen = int(fake->log.size());
        // The position has moved on, so a second call returns only renames posted since this one.
        return renames;
    };
    // The names the device holds now, without a new poll. The demo test replaces this with a
    // version that polls first.
    host.shown = [page] { return kv641ShownNames(page); };
    host.tag = page->device()->item.tag.get();
    host.shot = QStringLiteral("kv641_preset_names");
    return host;
}

} // namespace

// Tests share only the m_fake member, which open() replaces and cleanup() drops; the demo test
// runs without it.
class TestKv641PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv641Matrix> m_fake;

    // Opens the page on a fresh fake and runs one poll. Null covers a failed start, a failed
    // opening and a poll whose preset name didn't arrive.
    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeKv641Matrix>();
        Json &video = m_fake->state["video.get"];
        // The reply counts inputs from 0 and the page from 1, so "1" for output 1 is shown as
        // input 2 and "0" for output 4 as input 1.
        video["o1"] = "1";
        video["o4"] = "0";
        // The name of preset 3, which sits at index 2 in the preset list and among the user
        // buttons.
        video["s3"] = "Show";
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(test::sxRecord(m_fake->address(), QStringLiteral("641")), QStringLiteral("/MainPageKV641"));
        if (!page)
            return nullptr;
        test::waitTask(page->device()->getAllSettings());
        // Drops the requests made while opening, so that the tests' checks of posted bodies start
        // from nothing.
        m_fake->log.clear();
        return page->device()->presetList().presets.value(2).name == QLatin1String("Show") ? page : nullptr;
    }

private Q_SLOTS:
    void cleanup() { m_fake.reset(); }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void screens()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Input/Output Setup", "App Presets", "Save Preset", "Load Preset"}));
        auto *area = kv641Find<sxmatrix::PresetsArea>(page);
        QVERIFY(area);
        QCOMPARE(area->category(), QStringLiteral("User"));
        // Both sizes have to reach the side-by-side arrangement, the small window too. The wait
        // gives the layout time to settle.
        QTRY_VERIFY(kv641Find<sxmatrix::AspectBox>(page) && kv641Find<sxmatrix::AspectBox>(page)->sideBySide());
        QCOMPARE(area->userButtons().value(2)->text(), QStringLiteral("Show"));
        env.screenshot(QStringLiteral("kv641_video_user") + suffix);
        const QStringList names{"matrix", "video_wall", "multiview"};
        // The number of layouts on tabs 1 to 3. Tab 0 holds the user presets, so the loop starts
        // at 1 and reads these lists at t - 1.
        const QList<int> counts{5, 20, 5};
        for (int t = 1; t <= 3; ++t) {
            area->tabBar()->setCurrentIndex(t);
            QCOMPARE(area->layoutList()->count(), counts[t - 1]);
            QVERIFY(area->hint()->isVisible());
            // chooseLayout() takes the layout's own number, kept in the item's user data, not its
            // row. Row 0 of the third tab is layout 25, as the post after the loop shows.
            area->chooseLayout(area->layoutList()->item(0)->data(Qt::UserRole).toInt());
            QTRY_VERIFY(area->picture()->isVisible());
            QVERIFY(area->clearButton()->isVisible());
            // Only the video wall tab offers a choice of input.
            QCOMPARE(area->inputChoice()->isVisible(), t == 2);
            env.screenshot(QStringLiteral("kv641_video_") + names[t - 1] + suffix);
        }
        area->applyButton()->click();
        QTRY_VERIFY(kv641Overlay());
        env.screenshot(QStringLiteral("kv641_video_overlay") + suffix);
        // The overlay has to appear and then go away by itself; the post is compared only after
        // that.
        QTRY_VERIFY(!kv641Overlay());
        QCOMPARE(m_fake->bodies(), QStringList{"#mode:25"});
        // Applying clears the chosen layout, so the hint is back, but the tab stays where it was.
        QVERIFY(area->hint()->isVisible());
        QCOMPARE(area->category(), QStringLiteral("MultiView"));
    }

    // One run of steps on the same page: each step starts from the routing left by the one before,
    // and the posts add up, so every step waits for the count to grow and then looks at the newest
    // body.
    void outputsAndLayouts()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        auto *outputs = kv641Find<MatrixPortListTab>(page);
        QVERIFY(outputs);
        QCOMPARE(outputs->rowChoices().size(), 4);
        QComboBox *second = outputs->rowChoices().value(1);
        second->setCurrentIndex(2);
        // setCurrentIndex() doesn't emit activated(), which QComboBox keeps for choices by the
        // user. Row 1, index 2 stands for output 2 on input 3.
        Q_EMIT second->activated(2);
        // Compared before waiting for the post, so the new routing must show at once.
        QCOMPARE(kv641Shown(page), (QList<int>{2, 3, 3, 1}));
        QTRY_COMPARE(m_fake->bodies(), QStringList{"#video_d out2 matrix=3"});
        // Waits until the device stops holding its poll, so the layout steps begin after the
        // drop-down's write is over.
        QTRY_VERIFY(!page->device()->pollingHeld());

        auto *area = kv641Find<sxmatrix::PresetsArea>(page);
        area->tabBar()->setCurrentIndex(2);
        area->chooseLayout(7);
        QCOMPARE(area->detailsText()->text(), QStringLiteral("2x1 Video Wall displayed vertically, with two other separate outputs"));
        // Four inputs only: "Default" is the placeholder shown while nothing is picked, not an
        // entry, so index 1 is input 2.
        QCOMPARE(area->inputChoice()->count(), 4);
        QCOMPARE(area->inputChoice()->placeholderText(), QStringLiteral("Default"));
        area->inputChoice()->setCurrentIndex(1);
        area->applyButton()->click();
        QTRY_COMPARE(m_fake->bodies().size(), 2);
        // The mode and all four outputs go in one post. Outputs 1 and 3 take the chosen input 2,
        // and outputs 2 and 4 keep their inputs 3 and 1.
        QCOMPARE(m_fake->bodies().value(1), QStringLiteral("#mode:7#video_d out1 matrix=2#video_d out2 matrix=3"
                                                           "#video_d out3 matrix=2#video_d out4 matrix=1"));
        QCOMPARE(kv641Shown(page), (QList<int>{2, 3, 2, 1}));
        QVERIFY(area->hint()->isVisible());
        QTRY_VERIFY(!kv641Overlay());

        area->tabBar()->setCurrentIndex(1);
        area->chooseLayout(0);
        area->applyButton()->click();
        QTRY_COMPARE(m_fake->bodies().size(), 3);
        QCOMPARE(m_fake->bodies().value(2), QStringLiteral("#mode:0"));
        // Layout 0 was posted without any input lines, yet the page now shows each output on the
        // input of its own number.
        QCOMPARE(kv641Shown(page), (QList<int>{1, 2, 3, 4}));
        QTRY_VERIFY(!kv641Overlay());

        area->tabBar()->setCurrentIndex(0);
        area->userButtons().value(2)->click();
        QTRY_COMPARE(m_fake->bodies().size(), 4);
        QCOMPARE(m_fake->bodies().value(3), QStringLiteral("#preset:3 exe=0"));
        // The switch has the post; its answer takes the overlay down.
        QTRY_VERIFY(!kv641Overlay());
    }

    // A refused write says so in the dialog; a name that would add a command is refused before any post.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("writeStatus");
        QTest::addColumn<int>("posts");
        // With status 500 the fake logs two posts before the test looks for the refusal in the
        // dialog.
        QTest::newRow("refused by the matrix") << QStringLiteral("Cam") << 500 << 2;
        // A "#" starts a command in the posted body, so this name would carry a routing command
        // with it. The fake would accept writes here, so only the dialog's own check can stop it.
        QTest::newRow("holds a command") << QStringLiteral("Cam#video_d out1 matrix=3") << 200 << 0;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, writeStatus);
        QFETCH(int, posts);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->writeStatus = writeStatus;
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        PortNamesDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->window()->findChild<PortNamesDialog *>()) && dialog->isVisible());
        dialog->fields().value(0)->setText(name);
        dialog->saveButton()->click();
        QTRY_COMPARE(m_fake->bodies().size(), posts);
        // A refusal by the matrix is shown for the dialog as a whole, a bad name at its own field.
        // In both cases the dialog stays open so the user can correct the entry.
        if (posts)
            QTRY_VERIFY(dialog->problem().contains(QStringLiteral("refused")));
        else
            QTRY_VERIFY(dialog->fieldError(0).contains(QStringLiteral("\"#\"")));
        QVERIFY(dialog->isVisible());
        env.screenshot(QStringLiteral("kv641_names_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    }

    // The preset names dialog as the user meets it: each field checked as it
    // is typed, only a valid form kept, the names the user changed sent to
    // the matrix and stored, Reset after asking.
    void presetNamesEditor_data() { test::matrix::addPresetNamesCases(); }
    // The cases and their steps are shared test code; the host built by kv641PresetNames() ties
    // them to this page, its record and its fake.
    void presetNamesEditor()
    {
        QFETCH(test::matrix::PresetNamesCase, row);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        test::matrix::runPresetNamesCase(kv641PresetNames(env, page, m_fake.get()), row, true);
    }

    // A demo's names change in its matrix in memory only: nothing is stored.
    void presetNamesOfADemo()
    {
        // The login dispatch hands no device for the demo address: the page makes its own.
        test::DevicePageFixture env;
        DevicePageArguments arguments;
        arguments.deviceItem = test::sxRecord(QStringLiteral("999.999.999.999"), QStringLiteral("641"));
        // The page is declared after the fixture and so goes first, while the context it uses is
        // still there.
        auto owner = std::make_unique<MainPage>(env.context(), arguments);
        MainPage *page = owner.get();
        page->resize(800, 600);
        page->show();
        test::waitTask(page->device()->getAllSettings());
        // Without a fake the host's sent always returns an empty list, and its open leaves the log
        // alone.
        test::matrix::PresetNamesHost host = kv641PresetNames(env, page, nullptr);
        // What the demo's matrix holds, read again.
        host.shown = [page] {
            test::waitTask(page->device()->getAllSettings());
            return kv641ShownNames(page);
        };
        test::matrix::runPresetNamesDemo(host, [&env] { return env.lastMessage(); });
    }

    // Leaving the page stops its poll and keeps the names and settings in the record.
    void leaving()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // Holding the device keeps it alive after the page is gone, so its timer can still be
        // checked.
        std::shared_ptr<DeviceObject> device = page->deviceObject();
        const qint64 id = device->item.id.get();
        QVERIFY(device->time);
        QVERIFY(env.navigator()->pop());
        QTRY_VERIFY(!device->time);
        // The record is written some time after the page is popped, so this waits until the saved
        // replies have reached the store before the other lists are read.
        QTRY_VERIFY(env.stored(id).savemodelist.get().contains(QStringLiteral("\"video.get\"")));
        const DeviceItem kept = env.stored(id);
        QVERIFY(kept.portnamelist.get().contains(QStringLiteral("Input1")));
        // "Show" is the preset name set in open(), so the stored names came from the matrix.
        QVERIFY(kept.modenamelist.get().contains(QStringLiteral("Show")));
    }
};

// As the Q_OBJECT class is declared in this .cpp, moc's output is included below to complete it.
QTEST_MAIN(TestKv641PagesPeer)
#include "tst_kv641_pages_peer.moc"
