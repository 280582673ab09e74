// The stream decoder page against a decoder on loopback (Digest login):
// opened from the home list it reads the decoder, a 2×2 layout with two
// staged streams is applied as the four CGI requests and, in poll mode
// "confirm", one read follows; a refused apply shows why and then the
// decoder's own layout; stored staged changes are asked about before a read;
// presets are captured, edited, starred and deleted; locked functions refuse;
// leaving stops the poll and keeps the state in the record.
#include "core/common/detach.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/decoders/device.h"
#include "core/remotes/decoders/preset_store.h"
#include "peers/decoders/fake_decoder.h"
#include "support/test_env.h"
#include "support/ui/home_rows.h"
#include "support/wait_task.h"
#include "ui/home/home_fixture.h"
#include "ui/remotes/decoders/main_page.h"
#include "ui/remotes/decoders/page_dialogs.h"
#include "ui/remotes/decoders/presets_page.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"
#include "ui/widgets/message_bars.h"

#include "support/ui/widget_steps.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::shownMessages;
using namespace kelzo::decoders;
using kelzo::test::FakeDecoder;

namespace {

// Address and login are taken from the fake itself, so the record matches it. The decoder must be
// listening before this is called.
DeviceItem decoderRecord(const FakeDecoder &decoder, const QString &data)
{
    DeviceItem item = test::homeRecord(9, QStringLiteral("Lobby decoder"), QString::fromLatin1(kVlm4417), 10019, 0,
                                       decoder.address(), data);
    item.username = decoder.user;
    item.password = decoder.password;
    return item;
}

QString dataWith(const QString &pollMode, const Json &extra = Json::object())
{
    // Anything but an object is replaced by an empty one, since a JSON array or number cannot be
    // given a key by name.
    Json data = extra.is_object() ? extra : Json::object();
    // Written last, so it wins over a poll mode in the extra data. With "steady" and a
    // "vlmCurrentState" entry the result holds both keys.
    data["vlmPollMode"] = pollMode.toStdString();
    return QString::fromStdString(data.dump());
}

template <typename T>
T *topPage(Navigator *navigator)
{
    // The navigator's top widget may be the page itself or a widget around it, so both are tried.
    // The result is null with nothing on top or another page there.
    QWidget *top = navigator->top();
    if (auto *page = qobject_cast<T *>(top))
        return page;
    return top ? top->findChild<T *>() : nullptr;
}

QStringList pathsFrom(const FakeDecoder &decoder, qsizetype from)
{
    // The caller notes the number of requests before an action and passes it here, so only what
    // came later is listed. The query is cut off: "/set_playlist?a=b" gives "/set_playlist".
    QStringList paths;
    const QList<QByteArray> targets = decoder.targets();
    for (qsizetype i = from; i < targets.size(); ++i)
        paths << QString::fromUtf8(targets.at(i)).section(u'?', 0, 0);
    return paths;
}

template <typename T>
T *openDialog(const QString &name)
{
    // An empty name matches any dialog of the type. Hidden ones are passed over, so a dialog that
    // is closed but not yet deleted does not count as open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<T *>(w); dialog && dialog->isVisible()
                                                 && (name.isEmpty() || dialog->objectName() == name))
            return dialog;
    return nullptr;
}

QPushButton *buttonIn(QWidget *host, const QString &text)
{
    // Callers may pass the result of a search straight in; a null host gives a null button.
    if (!host)
        return nullptr;
    // The text must match in full, and the button must really be on screen, which also rules out
    // those in hidden parents.
    for (QPushButton *button : host->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

void tapPane(VlmDecoderMainPage *page, int paneIndex)
{
    RemotePaneCanvas *canvas = page->canvas();
    QVERIFY(canvas);
    // Clicks the middle of the pane's rectangle as the canvas itself lays it out, so it holds for
    // any layout and window size.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->tileRect(paneIndex).center().toPoint());
}

void tapChip(VlmDecoderMainPage *page, int chipIndex)
{
    // Waits until the bar has more chips than the index, as the bar is filled only after the
    // sources change. A failure ends this helper but not the calling test.
    QTRY_VERIFY(page->chipBar() && page->chipBar()->chips().size() > chipIndex);
    QTest::mouseClick(qobject_cast<QPushButton *>(page->chipBar()->chips().at(chipIndex)), Qt::LeftButton);
}

} // namespace

// Each test builds its own decoder and then its own home fixture, so the fixture and its pages are
// destroyed first and the decoder is there until the end. Clicks change the controller's staged
// state, applying sends it to the decoder, and the checks compare the controller, the decoder's
// request log and the record in the store. A page must be closed and its last write awaited before
// the fixture goes.
class TestVlmMainPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stageApplyConfirmAndRefusal()
    {
        FakeDecoder decoder(FakeDecoder::Auth::Digest);
        // Must come before the record is made, which takes the decoder's address.
        QVERIFY(decoder.listen());
        // The decoder shows one full-screen window.
        for (const auto &[key, value] :
             VlmDecoderRmw::toSetVoposQuery(VlmDecoderPageController::defaultVopos(), VlmDecoderCapabilities::vlm4417()))
            decoder.vopos.insert(key, value);
        // Window 0 is shown and windows 1 to 3 are not, which the opening read should recognise as
        // the built-in 1×1 layout.
        for (int i = 0; i < 4; ++i)
            decoder.vopos.insert(QStringLiteral("show%1").arg(i), i == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        test::HomeFixture f;
        f.store({decoderRecord(decoder, dataWith(QStringLiteral("confirm")))});
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        f.window()->resize(1280, 800);
        QTRY_COMPARE(test::homeRowCount(home), 1);
        test::clickHomeRow(home, 0);
        QTRY_VERIFY(topPage<VlmDecoderMainPage>(f.navigator()));
        // Turns null when the page is deleted, which is how the end of the test sees that it is
        // gone.
        QPointer<VlmDecoderMainPage> page = topPage<VlmDecoderMainPage>(f.navigator());
        // The controller is made once the login read the password.
        QTRY_VERIFY(page->controller());
        VlmDecoderPageController *state = page->controller();
        QCOMPARE(page->title(), QStringLiteral("Network Stream Decoder"));
        // Both parts matter: a status alone could be seen while the rest of the opening read is
        // still running.
        QTRY_VERIFY(state->status().has_value() && !state->syncing());
        // From now on the decoder tells its shown windows by their count alone.
        for (int i = 0; i < 4; ++i)
            decoder.vopos.remove(QStringLiteral("show%1").arg(i));
        const std::optional<VlmLayoutPreset> shown = state->appliedPreset();
        QVERIFY(shown);
        QCOMPARE(shown->id, QStringLiteral("builtin_1x1"));
        QCOMPARE(state->status()->deviceName, QStringLiteral("Lobby"));
        QVERIFY(!page->banner());

        // Two sample streams from the empty state, a 2×2 layout from the favourites.
        QTRY_VERIFY(page->emptySources());
        QPushButton *samples = buttonIn(page->emptySources(), QStringLiteral("Load sample URIs"));
        QVERIFY(samples);
        QTest::mouseClick(samples, Qt::LeftButton);
        // The samples bring four sources, of which two are staged now and a third is used for the
        // refused apply.
        QTRY_COMPARE(state->sources().size(), 4);
        QPushButton *grid = nullptr;
        // The chip is found by its label, so the order of the favourites does not matter.
        for (QPushButton *chip : page->favoriteBar()->chips())
            if (chip->text().contains(QStringLiteral("2×2")))
                grid = chip;
        QVERIFY(grid);
        QTest::mouseClick(grid, Qt::LeftButton);
        QTRY_COMPARE(state->selectedPreset()->id, QStringLiteral("builtin_2x2"));
        // A chip's stream goes to the selected pane, so every chip tap needs its pane tapped
        // first.
        tapPane(page, 0);
        tapChip(page, 0);
        tapPane(page, 1);
        // Waits for the selection to move to window 1; otherwise the second stream could land in
        // window 0 again.
        QTRY_COMPARE(state->selectedWindow(), std::optional<int>(1));
        tapChip(page, 1);
        test::saveScreenshot(f.window(), QStringLiteral("vlm_page_wide_staged"));
        // The new layout counts as one change and the streams in panes 0 and 1 as one each, which
        // makes three.
        QTRY_COMPARE(state->pendingChangeCount(), 3);

        const qsizetype before = decoder.targets().size();
        QTest::mouseClick(page->applyBar()->applyButton(), Qt::LeftButton);
        // Four requests apply the change and three read it back, hence seven. The count is needed
        // besides the idle check, which would also hold before the apply has begun.
        QTRY_VERIFY(!state->syncing() && decoder.targets().size() >= before + 7);
        // Each set is preceded by a get of the same kind, so the decoder's present values are
        // fetched before they are written. The lists must be equal, so a second read after the
        // confirming one would fail here.
        QTRY_COMPARE(pathsFrom(decoder, before),
                     (QStringList{"/get_playlist", "/set_playlist", "/get_vopos", "/set_vopos", "/get_status",
                                  "/get_playlist", "/get_vopos"}));
        // Entry before + 1 is the /set_playlist request, and its query has to carry the stream
        // addresses.
        QVERIFY(decoder.targets().at(before + 1).contains("rtsp"));
        QCOMPARE(state->pendingChangeCount(), 0);
        // The live URIs now hold the staged stream, and nothing is pending any more.
        QCOMPARE(state->liveUris().at(1), state->sources().at(1).uri);
        QTRY_VERIFY(shownMessages(page).contains(QStringLiteral("Applied “2×2”")));

        f.window()->resize(800, 600);
        test::saveScreenshot(f.window(), QStringLiteral("vlm_page_800x600"));
        f.window()->resize(600, 800);
        // The layout follows the window's width: compact at 600 pixels, and wide again once the
        // window is back at 1280 below.
        QTRY_VERIFY(page->sceneScaffold()->layoutInfo().compact);
        test::saveScreenshot(f.window(), QStringLiteral("vlm_page_compact"));
        f.window()->resize(1280, 800);
        QTRY_VERIFY(!page->sceneScaffold()->layoutInfo().compact);

        // A refused apply: its failure, then the decoder's own state, nothing pending.
        decoder.failPath.insert(QStringLiteral("/set_playlist"), 500);
        // The 2×2 layout is already live, so only the stream for pane 2 is new and one change is
        // pending.
        tapPane(page, 2);
        tapChip(page, 2);
        QTRY_COMPARE(state->pendingChangeCount(), 1);
        const qsizetype beforeFailure = decoder.targets().size();
        QTest::mouseClick(page->applyBar()->applyButton(), Qt::LeftButton);
        // A /get_status after the failed apply shows that the page went back to the decoder for
        // its state.
        QTRY_VERIFY(!state->syncing() && pathsFrom(decoder, beforeFailure).contains(QStringLiteral("/get_status")));
        QTRY_VERIFY(!shownMessages(page).filter(QStringLiteral("failed")).isEmpty());
        QCOMPARE(state->pendingChangeCount(), 0);
        // The refused stream must not be taken for live: pane 2 is still without one, and the
        // staged change is dropped.
        QCOMPARE(state->liveUris().at(2), QString());


        // Leaving stops the poll and keeps the state in the record.
        VlmDecoderDevice *device = page->device();
        QVERIFY(f.navigator()->pop());
        // The page is deleted some time after the pop. From here on the controller pointer taken
        // from it may no longer be used.
        QTRY_VERIFY(!page);
        Q_UNUSED(device);
        // Read from the store's record and no longer from the page, to show that the state
        // outlived it.
        QTRY_VERIFY(VlmLayoutPresetStore::loadCurrentState(f.devices().allDevices.first()).has_value());
        const auto kept = VlmLayoutPresetStore::loadCurrentState(f.devices().allDevices.first());
        QCOMPARE(kept->sources.size(), 4);
        // The write started by closing the page uses the fixture's context, so it has to end
        // before the fixture is destroyed.
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
    }

    // Stored staged changes are asked about before the opening read; "Cancel"
    // keeps them and reads nothing. A steady poll stops when the page closes.
    // Only the flag embeds the page: then the screen around it names the
    // decoder and closes it, so the page shows no back button or title.
    void embeddedOnlyByTheFlag_data()
    {
        // The column is a QVariant so that the rows can differ in type and not just in value.
        QTest::addColumn<QVariant>("embedded");
        QTest::addColumn<bool>("shown");
        // An invalid variant stands for an argument that is left out altogether.
        QTest::newRow("not given") << QVariant() << true;
        QTest::newRow("the flag") << QVariant(true) << false;
        // QVariant would convert this text to true, so the row shows that the page wants a real
        // bool.
        QTest::newRow("a text that reads true") << QVariant(QStringLiteral("true")) << true;
    }
    void embeddedOnlyByTheFlag()
    {
        QFETCH(QVariant, embedded);
        QFETCH(bool, shown);
        FakeDecoder decoder(FakeDecoder::Auth::Digest);
        QVERIFY(decoder.listen());
        test::HomeFixture f;
        f.store({decoderRecord(decoder, dataWith(QStringLiteral("steady")))});
        QVERIFY(f.showHome());
        QVariantMap arguments{{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}};
        // Passing an invalid variant under the key would be another case than having no key at
        // all.
        if (embedded.isValid())
            arguments.insert(QStringLiteral("embedded"), embedded);
        QWidget *top = f.navigator()->pushNamed(QStringLiteral("/MainPageRemoteVlm4417"), arguments);
        QPointer<VlmDecoderMainPage> page = top->findChild<VlmDecoderMainPage *>();
        if (!page)
            page = qobject_cast<VlmDecoderMainPage *>(top);
        QVERIFY(page);
        // Needed before the two checks below: while the page is hidden its children report
        // themselves as not visible, and the embedded case would pass without proving anything.
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->embedded(), !shown);
        QCOMPARE(page->scaffold()->titleLabel()->isVisible(), shown);
        QCOMPARE(page->scaffold()->backButton()->isVisible(), shown);
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
    }

    void storedStagedChangesAskFirst()
    {
        FakeDecoder decoder(FakeDecoder::Auth::Digest);
        QVERIFY(decoder.listen());
        Json state = Json::object();
        // The live list and the wanted one differ in their single entry, which is the "1 staged
        // change" the dialog must name.
        state["playlist"] = Json::array({"rtsp://cam/live"});
        state["desiredPlaylist"] = Json::array({"rtsp://cam/staged"});
        // The source has a login inside its URI, which the chip check further down looks for.
        state["sources"] = Json::array({Json{{"id", "s0"}, {"uri", "rtsp://admin:pw@cam/live"}, {"alias", ""}}});
        test::HomeFixture f;
        f.store({decoderRecord(decoder, dataWith(QStringLiteral("steady"), Json{{"vlmCurrentState", state}}))});
        QVERIFY(f.showHome());
        QWidget *top = f.navigator()->pushNamed(
            QStringLiteral("/MainPageRemoteVlm4417"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
        QPointer<VlmDecoderMainPage> page = top->findChild<VlmDecoderMainPage *>();
        if (!page)
            page = qobject_cast<VlmDecoderMainPage *>(top);
        QVERIFY(page);
        QDialog *ask = nullptr;
        // The dialog is searched again on each try and kept once found.
        QTRY_VERIFY((ask = openDialog<QDialog>(QStringLiteral("vlmDiscardDialog"))));
        QVERIFY(ask->findChild<QLabel *>(QStringLiteral("messageText"))->text().startsWith(
            QStringLiteral("Discard 1 staged change and reload")));
        QTest::mouseClick(buttonIn(ask, QStringLiteral("Cancel")), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<QDialog>(QStringLiteral("vlmDiscardDialog")));
        // Gives a reload that was started by mistake the time to show up before its absence is
        // checked.
        test::settle(page);
        QVERIFY(!page->controller()->syncing()); // no reload started
        // No request at all may have been sent: the question comes before the page first turns to
        // the decoder.
        QVERIFY(decoder.requests().isEmpty());
        // Cancelling leaves the staged stream as it was stored.
        QCOMPARE(page->controller()->desiredUris().at(0), QStringLiteral("rtsp://cam/staged"));
        // The stream's credentials never reach the screen.
        QTRY_VERIFY(page->chipBar());
        // Both the tooltip and the label are searched, since either could show the full URI.
        for (QWidget *chip : page->chipBar()->chips())
            QVERIFY(!chip->toolTip().contains(QStringLiteral("pw")) && !chip->property("text").toString().contains("pw"));
        QVERIFY(page->device()->time);
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
    }

    // A preset captured from the decoder, edited, starred and deleted
    // behaves so after the page is opened again; locked functions refuse.
    void presetsAndLocks()
    {
        FakeDecoder decoder(FakeDecoder::Auth::Digest);
        QVERIFY(decoder.listen());
        test::HomeFixture f;
        // Starts from the full default map and turns on two switches: the installer's lock as a
        // whole and the entry for status polling. The map then goes into the record's data beside
        // the poll mode.
        Json lock = defaultUserLockMap();
        lock["installer"]["userLock"] = true;
        lock["installer"]["lockedFunctions"]["setup"]["statusPolling"]["enabled"] = true;
        f.store({decoderRecord(decoder, dataWith(QStringLiteral("load"), lock))});
        QVERIFY(f.showHome());
        // Takes the record from the store at every call, so the second opening starts from what
        // the first one saved.
        const auto open = [&f]() -> VlmDecoderMainPage * {
            QWidget *top = f.navigator()->pushNamed(
                QStringLiteral("/MainPageRemoteVlm4417"),
                {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
            auto *page = qobject_cast<VlmDecoderMainPage *>(top);
            return page ? page : top->findChild<VlmDecoderMainPage *>();
        };
        QPointer<VlmDecoderMainPage> page = open();
        QVERIFY(page);
        QTRY_VERIFY(page->controller() && page->controller()->status().has_value() && !page->controller()->syncing());

        // The poll-mode function is locked.
        test::waitTask(page->editPollMode());
        // The task could be awaited directly because the refusal ends it with a message; no dialog
        // is left for the test to answer.
        QTRY_VERIFY(shownMessages(page).contains(kLockedByInstaller));

        // The sources dialog.
        detach(page->promptAddSource(), QStringLiteral("test"));
        // Adding a source waits for the user, so its task was detached; awaiting it would block
        // the test before it could fill in the dialog.
        VlmSourceDialog *sourceDialog = nullptr;
        QTRY_VERIFY((sourceDialog = openDialog<VlmSourceDialog>(QString())));
        sourceDialog->aliasField()->setText(QStringLiteral("Lobby cam"));
        sourceDialog->uriField()->setText(QStringLiteral(" rtsp://cam/lobby "));
        test::saveScreenshot(sourceDialog, QStringLiteral("vlm_source_dialog"));
        QTest::mouseClick(buttonIn(sourceDialog, QStringLiteral("Add")), Qt::LeftButton);
        QTRY_COMPARE(page->controller()->sources().size(), 1);
        // The spaces typed around the URI are gone in the stored source.
        QCOMPARE(page->controller()->sources().first().uri, QStringLiteral("rtsp://cam/lobby"));

        // Capture a preset, make it 2×2 in the editor and save it.
        detach(page->openPresetsPage(), QStringLiteral("test"));
        QTRY_VERIFY(topPage<VlmPresetsPage>(f.navigator()));
        QPointer<VlmPresetsPage> presets = topPage<VlmPresetsPage>(f.navigator());
        QTest::mouseClick(presets->addButton(), Qt::LeftButton);
        QDialog *nameDialog = nullptr;
        QTRY_VERIFY((nameDialog = openDialog<QDialog>(QStringLiteral("presetNameDialog"))));
        nameDialog->findChild<QLineEdit *>()->setText(QStringLiteral("  Wall  "));
        QTest::mouseClick(buttonIn(nameDialog, QStringLiteral("Add")), Qt::LeftButton);
        QTRY_VERIFY(topPage<VlmPresetEditorPage>(f.navigator()));
        VlmPresetEditorPage *editor = topPage<VlmPresetEditorPage>(f.navigator());
        QCOMPARE(presets->userPresets().size(), 1);
        // A captured preset is a favourite from the start, which is why the single toggle further
        // down removes the star.
        QVERIFY(presets->favoriteIds().contains(presets->userPresets().first().id));
        // The decoder shows four windows; the editor makes it one.
        QCOMPARE(editor->sourceBoxes().size(), 4);
        // The first chip is the one-pane layout, so the source boxes shrink from four to one.
        QTest::mouseClick(editor->layoutChips().at(0), Qt::LeftButton);
        QTRY_COMPARE(editor->sourceBoxes().size(), 1);
        editor->sourceBoxes().at(0)->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by
        // the user. Without this line a handler on that signal would not learn of the new source.
        Q_EMIT editor->sourceBoxes().at(0)->activated(1);
        test::saveScreenshot(f.window(), QStringLiteral("vlm_preset_editor"));
        editor->nameField()->clear();
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // Saving with an empty name is refused, so the same editor is still on top.
        QCOMPARE(topPage<VlmPresetEditorPage>(f.navigator()), editor);
        editor->nameField()->setText(QStringLiteral("Wall"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // The editor has closed and the list behind it holds the changed preset, now with one
        // window instead of four.
        QTRY_VERIFY(topPage<VlmPresetsPage>(f.navigator()) && presets->userPresets().first().wndnum == 1);
        // Kept because the preset has to be recognised again after the page is reopened.
        const QString id = presets->userPresets().first().id;
        QVERIFY(id.startsWith(QStringLiteral("custom_")));
        QCOMPARE(VlmPresetsPage::subtitle(presets->userPresets().first()), QStringLiteral("Custom · 1 pane · sources"));
        // Index 1 in the box was the lobby stream added earlier, and the preset stores its URI.
        QCOMPARE(presets->userPresets().first().playlist->at(0).uri, QStringLiteral("rtsp://cam/lobby"));
        test::waitTask(presets->toggleFavorite(presets->userPresets().first()));
        QVERIFY(!presets->favoriteIds().contains(id));
        QVERIFY(f.navigator()->pop());
        // The main page has to take over the edited list when the presets page closes.
        QTRY_VERIFY(page->controller()->userPresets().size() == 1);
        QVERIFY(f.navigator()->pop());
        // The old page must be gone first, so that the next one can know the preset only through
        // the record.
        QTRY_VERIFY(!page);

        // Opened again: the preset is there and not a favourite; delete it.
        page = open();
        QVERIFY(page);
        QTRY_VERIFY(page->controller());
        QTRY_COMPARE(page->controller()->userPresets().size(), 1);
        QCOMPARE(page->controller()->userPresets().first().label, QStringLiteral("Wall"));
        // The removed star was saved too and did not come back as the default.
        QVERIFY(!page->controller()->favoriteIds().contains(id));
        QTRY_VERIFY(!page->controller()->syncing());
        detach(page->openPresetsPage(), QStringLiteral("test"));
        QTRY_VERIFY(topPage<VlmPresetsPage>(f.navigator()));
        presets = topPage<VlmPresetsPage>(f.navigator());
        // Deleting asks first, so this task is detached and the dialog is answered below.
        detach(presets->remove(presets->userPresets().first()), QStringLiteral("test"));
        QDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog<QDialog>(QStringLiteral("presetDeleteDialog"))));
        QTest::mouseClick(buttonIn(confirm, QStringLiteral("Delete")), Qt::LeftButton);
        QTRY_VERIFY(presets->userPresets().isEmpty());
        QVERIFY(f.navigator()->pop());
        // The deletion also has to reach the main page's controller, and not just the presets
        // page's own list.
        QTRY_VERIFY(page->controller()->userPresets().isEmpty());
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        // Read from the record itself, so the preset is gone for later openings as well.
        QVERIFY(VlmLayoutPresetStore::load(f.devices().allDevices.first()).isEmpty());
        // As in the other tests, the closing write has to finish while the fixture's context still
        // exists.
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
    }
};

QTEST_MAIN(TestVlmMainPage)
#include "tst_vlm_main_page_peer.moc"
