// The KV-751 page against a decoder on loopback UDP: opened from the home
// list, a 2×2 scene composed from source chips is applied as window and bind
// commands for the filled panes, a changed pane is discarded, a long press
// applies everything again; the installer's lock takes Apply away; closing
// stores the scene.
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv751/device.h"
#include "core/devices/kv751/family.h"
#include "peers/kv751/fake_ip694_decoder.h"
#include "support/kv751_sources.h"
#include "support/test_env.h"
#include "support/ui/home_rows.h"
#include "support/ui/text_fit.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/devices/kv751/main_page.h"
#include "ui/devices/kv751/preset_row.h"
#include "ui/devices/kv751/source_dialogs.h"
#include "ui/devices/kv751/source_editor.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"
#include "ui/widgets/message_bars.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::shownMessages;
using namespace kelzo::kv751;
using kelzo::test::encoderSource;
using kelzo::test::FakeIp694Decoder;
using kelzo::test::topPage;

namespace {

const QString kChannel = QStringLiteral("aa-bb-cc-dd-ee-01-00-00");

DeviceItem decoderRecord(const QString &address, const Json &lock = Json())
{
    DeviceItem item = test::homeRecord(5, QStringLiteral("Wall left"), QString::fromLatin1(kKv751), 10018, 0, address,
                                       lock.is_null() ? QStringLiteral("{}") : jsonEncode(lock));
    Ip694ScenePersistence::setDecoderChannel(item, kChannel);
    Ip694ScenePersistence::setSources(item, {encoderSource(1), encoderSource(2), encoderSource(3), encoderSource(4)});
    return item;
}

QPushButton *chip(MainPage *page, const QString &id)
{
    if (!page->chipBar())
        return nullptr;
    for (QWidget *w : page->chipBar()->chips())
        if (w->property("sourceId").toString() == id)
            return qobject_cast<QPushButton *>(w);
    return nullptr;
}

void tapPane(MainPage *page, int paneIndex)
{
    RemotePaneCanvas *canvas = page->canvas();
    QVERIFY(canvas);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->tileRect(paneIndex).center().toPoint());
}

// Handles named by the commands sent to one port since `from`.
QSet<qint64> handlesOn(const FakeIp694Decoder &decoder, quint16 port, qsizetype from = 0)
{
    QSet<qint64> handles;
    for (qsizetype i = from; i < decoder.commands.size(); ++i)
        if (decoder.commands[i].port == port)
            for (qint64 h : decoder.commands[i].handles())
                handles.insert(h);
    return handles;
}

} // namespace

class TestKv751MainPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composeApplyDiscardAndApplyAgain()
    {
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        test::HomeFixture f;
        f.store({decoderRecord(decoder.address())});
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        QTRY_COMPARE(test::homeRowCount(home), 1);
        test::clickHomeRow(home, 0);
        QTRY_VERIFY(topPage<MainPage>(f.navigator()));
        QPointer<MainPage> page = topPage<MainPage>(f.navigator());
        QTRY_VERIFY(page->canvas() && page->presetRow());
        QCOMPARE(page->selectedPresetId(), std::optional<QString>(QStringLiteral("builtin_1x1")));

        // The 2×2 template from the preset drop-down.
        QComboBox *presets = page->presetRow()->dropdown();
        presets->setFocus();
        QTest::keyClick(presets, Qt::Key_Down);
        QTRY_COMPARE(page->device()->desired().templateId, QStringLiteral("grid_2x2"));
        QTRY_VERIFY(!page->busy());

        for (int n = 1; n <= 3; ++n) {
            tapPane(page, n - 1);
            QTRY_COMPARE(page->focusedSlot(), n);
            QTRY_VERIFY(chip(page, encoderSource(n).id));
            QTest::mouseClick(chip(page, encoderSource(n).id), Qt::LeftButton);
            QTRY_COMPARE(page->device()->desired().slotMap.value(n), std::optional<QString>(encoderSource(n).id));
        }
        // Never applied: the new layout counts as one change beside the three panes.
        QCOMPARE(page->device()->desired().pendingChangeCount(page->device()->lastApplied()), 4);
        QTRY_VERIFY(page->applyBar());
        QCOMPARE(page->applyBar()->applyButton()->toolTip(), QStringLiteral("Long-press to apply again"));
        QVERIFY(page->applyBar()->discardButton()->isEnabled());
        QTRY_VERIFY(chip(page, encoderSource(3).id) && chip(page, encoderSource(3).id)->isChecked());
        f.window()->resize(1280, 720);
        QTRY_VERIFY(page->sceneScaffold()->layoutInfo().wide);
        test::saveScreenshot(f.window(), QStringLiteral("kv751_page_wide_staged"));

        QTest::mouseClick(page->applyBar()->applyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->device()->lastApplied().has_value() && !page->busy(), 20000);
        const QSet<qint64> panes{1888888800, 1888888801, 1888888802};
        QCOMPARE(handlesOn(decoder, 13000), panes);
        QVERIFY(handlesOn(decoder, 13003).contains(panes));
        QCOMPARE(page->device()->desired().pendingChangeCount(page->device()->lastApplied()), 0);

        // A changed pane, then discarded.
        tapPane(page, 0);
        QTRY_VERIFY(chip(page, encoderSource(4).id));
        QTest::mouseClick(chip(page, encoderSource(4).id), Qt::LeftButton);
        QTRY_COMPARE(page->device()->desired().slotMap.value(1), std::optional<QString>(encoderSource(4).id));
        QTRY_VERIFY(page->applyBar() && page->applyBar()->discardButton()->isEnabled());
        const qsizetype beforeDiscard = decoder.commands.size();
        QTest::mouseClick(page->applyBar()->discardButton(), Qt::LeftButton);
        QTRY_COMPARE(page->device()->desired().slotMap.value(1), std::optional<QString>(encoderSource(1).id));
        QTRY_VERIFY(shownMessages(page).contains(QStringLiteral("Changes discarded")));
        QCOMPARE(decoder.commands.size(), beforeDiscard);
        QTRY_VERIFY(page->applyBar() && !page->applyBar()->discardButton()->isEnabled());
        QCOMPARE(page->applyBar()->applyButton()->toolTip(), QStringLiteral("Apply current layout again"));

        // A long press binds every pane again.
        f.window()->resize(600, 800);
        QTRY_VERIFY(page->sceneScaffold()->layoutInfo().compact);
        QTRY_VERIFY(page->applyBar());
        test::saveScreenshot(f.window(), QStringLiteral("kv751_page_compact"));
        const qsizetype beforeAgain = decoder.commands.size();
        QPointer<QPushButton> apply = page->applyBar()->applyButton();
        QTest::mousePress(apply, Qt::LeftButton);
        QTRY_VERIFY(page->busy());
        // The busy page draws a new bar; the pressed button may be gone.
        if (apply)
            QTest::mouseRelease(apply, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 20000);
        QCOMPARE(handlesOn(decoder, 13000, beforeAgain), panes);

        // Closing stores the scene.
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
        QVERIFY(test::waitTask(f.devices().getAllDevice()));
        const DeviceItem stored = f.devices().allDevices.first();
        QCOMPARE(Ip694ScenePersistence::desiredOf(stored).templateId, QStringLiteral("grid_2x2"));
        QCOMPARE(Ip694ScenePersistence::lastAppliedOf(stored)->slotMap.value(3), std::optional<QString>(encoderSource(3).id));
    }

    // In the window sizes of a desktop the canvas takes its column beside the
    // source chips, as large as the column's width and the height let it be,
    // the chips take the width of theirs, and no text is cut.
    void pageFillsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void pageFillsTheWindow()
    {
        QFETCH(QSize, window);
        test::HomeFixture f;
        f.store({decoderRecord(QStringLiteral("127.0.0.1"))});
        QVERIFY(f.showHome());
        f.window()->resize(window);
        QWidget *top = f.navigator()->pushNamed(
            QStringLiteral("/MainPageKV751"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        QTRY_VERIFY(page->canvas() && page->chipBar() && page->sceneScaffold()->layoutInfo().wide);
        RemoteSceneScaffold *scene = page->sceneScaffold();
        // The canvas column is five ninths of the page: the canvas fills its
        // width, or the height that the preset row and the apply bar leave.
        const auto drawn = [&] { return page->canvas() ? page->canvas()->canvasRect() : QRectF(); };
        const auto fills = [&] {
            const QRectF canvas = drawn();
            const qreal column = (scene->width() - 3 * scene->layoutInfo().pad) * 5.0 / 9.0;
            return canvas.width() >= 0.9 * column || canvas.height() >= 0.6 * scene->height();
        };
        QTRY_VERIFY2(fills(), qPrintable(QStringLiteral("canvas %1x%2 in a page of %3x%4")
                                             .arg(drawn().width())
                                             .arg(drawn().height())
                                             .arg(scene->width())
                                             .arg(scene->height())));
        // Beside it the sources, clear of the canvas.
        const QRect canvasBox(page->canvas()->mapTo(scene, QPoint(0, 0)), page->canvas()->size());
        const QRect chipsBox(page->chipBar()->mapTo(scene, QPoint(0, 0)), page->chipBar()->size());
        QVERIFY(chipsBox.left() >= canvasBox.left() + drawn().right());
        // The chips take the width of their column.
        auto *column = scene->findChild<QWidget *>(QStringLiteral("sceneRightColumn"));
        QVERIFY(column);
        QRect chipsSpan;
        for (QWidget *source : page->chipBar()->chips())
            chipsSpan |= QRect(source->mapTo(scene, QPoint(0, 0)), source->size());
        QVERIFY2(chipsSpan.width() >= column->width() * 4 / 5,
                 qPrintable(QStringLiteral("%1 of %2").arg(chipsSpan.width()).arg(column->width())));
        KELZO_VERIFY_TEXT_FITS(f.window());
        test::saveScreenshot(f.window(), QStringLiteral("kv751_page_%1x%2").arg(window.width()).arg(window.height()));
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
    }

    void streamPasswordGoesToTheSecretStore()
    {
        test::HomeFixture f;
        DeviceItem record = decoderRecord(QStringLiteral("127.0.0.1"));
        Ip694ScenePersistence::setSources(record, {});
        f.store({record});
        QVERIFY(f.showHome());
        QWidget *top = f.navigator()->pushNamed(
            QStringLiteral("/MainPageKV751"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        QTRY_VERIFY(page->emptySourcesHint() && page->canvas() && page->canvas()->width() > 100);
        test::saveScreenshot(f.window(), QStringLiteral("kv751_page_no_sources"));
        QTest::mouseClick(page->emptySourcesHint()->findChild<QPushButton *>(QStringLiteral("editSourcesButton")),
                          Qt::LeftButton);
        SourceEditorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = f.window()->findChild<SourceEditorSheet *>()) && sheet->isVisible());
        QTest::mouseClick(sheet->emptyState()->findChild<QPushButton *>(QStringLiteral("emptyAddStream")), Qt::LeftButton);
        StreamSourceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = sheet->findChild<StreamSourceDialog *>()) && dialog->isVisible());
        QTest::keyClicks(dialog->labelField(), QStringLiteral("Lobby"));
        QTest::keyClicks(dialog->urlField(), QStringLiteral("rtsp://admin:s3cret@10.1.1.5/live"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->sources().size(), 1);
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);

        QTRY_COMPARE(page->device()->sources().size(), 1);
        const Ip694Source saved = page->device()->sources().first();
        QCOMPARE(saved.rtspUrl, QStringLiteral("rtsp://admin@10.1.1.5/live"));
        QVERIFY(saved.encoderChannel.startsWith(Ip694Source::streamCidPrefix()));
        QVERIFY(!page->device()->item.data.get().contains(QStringLiteral("s3cret")));
        const QList<Ip694Source> withPassword = test::waitTask(Ip694SourceSecrets::withPasswords(
            *kv751::endpoints(f.context()).secrets, page->device()->item.id.get(), page->device()->sources()));
        QCOMPARE(withPassword.first().rtspUrl, QStringLiteral("rtsp://admin:s3cret@10.1.1.5/live"));
        QTRY_VERIFY(chip(page, saved.id));
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
    }

    void lockedApplyIsRefused()
    {
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        test::HomeFixture f;
        Json lock = defaultUserLockMap();
        lock["installer"]["userLock"] = true;
        lock["installer"]["lockedFunctions"]["operations"]["applyLayout"]["enabled"] = true;
        f.store({decoderRecord(decoder.address(), lock)});
        QVERIFY(f.showHome());
        QWidget *top = f.navigator()->pushNamed(
            QStringLiteral("/MainPageKV751"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        QTRY_VERIFY(page->canvas());
        QVERIFY(!page->applyBar());
        // The chips still stage; nothing reaches the decoder.
        QTRY_VERIFY(chip(page, encoderSource(2).id));
        QTest::mouseClick(chip(page, encoderSource(2).id), Qt::LeftButton);
        QTRY_COMPARE(page->device()->desired().slotMap.value(1), std::optional<QString>(encoderSource(2).id));
        test::waitTask(page->apply(false));
        QVERIFY(shownMessages(page).contains(kLockedByInstaller));
        test::settle(page);
        QVERIFY(decoder.commands.isEmpty());
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
    }
};

QTEST_MAIN(TestKv751MainPage)
#include "tst_kv751_main_page_peer.moc"
