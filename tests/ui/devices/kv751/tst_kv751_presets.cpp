// KV-751 presets: the list with its subtitles and empty state, the editor's
// panes (add, remove with renumbering, starter templates, freeform edits,
// clamped fractions) and the round trip from the page menu: a freeform and a
// starter-based preset saved, listed, applied and still there on reopening.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv751/device.h"
#include "support/kv751_sources.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/devices/kv751/main_page.h"
#include "ui/devices/kv751/preset_row.h"
#include "ui/devices/kv751/presets_page.h"
#include "ui/widgets/number_field.h"
#include "ui/home/home_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <variant>

using namespace kelzo;
using namespace kelzo::kv751;
using kelzo::test::encoderSource;
using kelzo::test::topPage;

namespace {

DeviceItem decoderRecord()
{
    DeviceItem item = test::homeRecord(5, QStringLiteral("Wall left"), QString::fromLatin1(kKv751), 10018, 0,
                                       QStringLiteral("127.0.0.1"));
    Ip694ScenePersistence::setDecoderChannel(item, QStringLiteral("aa-bb-cc-dd-ee-01-00-00"));
    Ip694ScenePersistence::setSources(item, {encoderSource(1), encoderSource(2), encoderSource(3), encoderSource(4)});
    return item;
}

Ip694ScenePreset built(const PresetEditorPage &editor)
{
    const auto result = editor.build();
    if (const QString *refusal = std::get_if<QString>(&result))
        qWarning("refused: %s", qPrintable(*refusal));
    return std::get<Ip694ScenePreset>(result);
}

QString refusal(const PresetEditorPage &editor)
{
    const auto result = editor.build();
    return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
}

FracField *field(PresetEditorPage &editor, int pane, const QString &name)
{
    return editor.card(pane) ? editor.card(pane)->findChild<FracField *>(name) : nullptr;
}

void type(FracField *f, const QString &text)
{
    f->selectAll();
    QTest::keyClicks(f, text);
}

QStringList subtitles(PresetsPage *page)
{
    QStringList texts;
    for (QWidget *row : page->rows())
        texts << row->findChild<QLabel *>(QStringLiteral("presetSubtitle"))->text();
    return texts;
}

} // namespace

class TestKv751Presets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listShowsDefaultsAndEmptyState()
    {
        test::HomeFixture f;
        auto device = std::make_shared<Device>(f.context());
        device->item = decoderRecord();
        device->resetController();
        {
            PresetsPage page(device);
            QCOMPARE(subtitles(&page), (QStringList{QStringLiteral("Clear · 0 panes"), QStringLiteral("Fullscreen · 1 pane"),
                                                    QStringLiteral("2×2 Grid · 4 panes"), QStringLiteral("3×3 Grid · 9 panes")}));
            QVERIFY(!page.emptyState());
        }
        Ip694ScenePersistence::setPresets(device->item, {});
        PresetsPage empty(device);
        QVERIFY(empty.rows().isEmpty());
        QVERIFY(empty.emptyState());

        Ip694ScenePreset locked = Ip694ScenePreset::defaultPresets().at(2).copyWith(true);
        QCOMPARE(PresetsPage::subtitle(locked), QStringLiteral("2×2 Grid · 4 panes · locked"));
        Ip694ScenePreset custom = locked.copyWith(false);
        custom.starterTemplateId.reset();
        custom.cells = {LayoutCell{1, FracRect{0.05, 0.05, 0.4, 0.4}}};
        QCOMPARE(PresetsPage::subtitle(custom), QStringLiteral("Custom · 1 pane"));
    }

    void editorPanes()
    {
        const QList<Ip694Source> library{encoderSource(1), encoderSource(2), encoderSource(3), encoderSource(4)};
        // A new preset: full canvas, starter "full", the decoder's canvas.
        {
            PresetEditorPage editor(Ip694Canvas::p720, library, std::nullopt);
            QCOMPARE(refusal(editor), QStringLiteral("Name is required"));
            editor.nameField()->setText(QStringLiteral("  Main  "));
            const Ip694ScenePreset preset = built(editor);
            QVERIFY(preset.id.startsWith(QStringLiteral("preset_")));
            QCOMPARE(preset.label, QStringLiteral("Main"));
            QCOMPARE(preset.starterTemplateId, std::optional<QString>(QStringLiteral("full")));
            QCOMPARE(preset.cells, (LayoutCells{LayoutCell{1, FracRect{0, 0, 1, 1}}}));
            QCOMPARE(preset.canvas, Ip694Canvas::p720);
            QVERIFY(!editor.card(1)->findChild<QToolButton *>(QStringLiteral("removePane")));
        }
        // The built-in Clear: no pane until one is added.
        {
            PresetEditorPage editor(Ip694Canvas::p1080, library, Ip694ScenePreset::clearPreset());
            editor.show();
            QCOMPARE(refusal(editor), QStringLiteral("Add at least one pane"));
            QTest::mouseClick(editor.addPaneButton(), Qt::LeftButton);
            const Ip694ScenePreset preset = built(editor);
            QCOMPARE(preset.cells, (LayoutCells{LayoutCell{1, FracRect{0.05, 0.05, 0.4, 0.4}}}));
            QCOMPARE(PresetsPage::subtitle(preset), QStringLiteral("Custom · 1 pane"));
        }
        // 2×2 with four sources: remove pane 2, panes renumber and keep their sources.
        Ip694ScenePreset grid = Ip694ScenePreset::defaultPresets().at(2);
        grid.canvas = Ip694Canvas::p4k;
        for (int n = 1; n <= 4; ++n)
            grid.slotMap.set(n, encoderSource(n).id);
        {
            PresetEditorPage editor(Ip694Canvas::p1080, library, grid);
            editor.show();
            QTest::mouseClick(editor.card(2)->findChild<QToolButton *>(QStringLiteral("removePane")), Qt::LeftButton);
            QCOMPARE(editor.cells().size(), 3);
            QCOMPARE(editor.cells().at(1).index, 2);
            QCOMPARE(editor.slotMap().value(1), std::optional<QString>(encoderSource(1).id));
            QCOMPARE(editor.slotMap().value(2), std::optional<QString>(encoderSource(3).id));
            QCOMPARE(editor.slotMap().value(3), std::optional<QString>(encoderSource(4).id));
            QVERIFY(!editor.starterId());
            QCOMPARE(editor.starterBox()->currentIndex(), -1);
            QVERIFY(editor.freeformNote()->isVisibleTo(&editor));
            // A starter with fewer panes keeps the surviving panes' sources.
            editor.applyStarter(QStringLiteral("full"));
            QCOMPARE(editor.slotMap().entries().size(), 1);
            QCOMPARE(editor.slotMap().value(1), std::optional<QString>(encoderSource(1).id));
        }
        // Moving pane 2 and back: freeform, then the starter again; stored with the decoder's canvas.
        {
            PresetEditorPage editor(Ip694Canvas::p1080, library, grid);
            editor.resize(800, 900);
            editor.show();
            FracField *x = field(editor, 2, QStringLiteral("x"));
            QVERIFY(x);
            // As the user's locale writes it ("0,500" in German).
            QCOMPARE(x->text(), shownNumber(0.5, 3));
            type(x, QStringLiteral("0.6"));
            QVERIFY(editor.isFreeform());
            QVERIFY(editor.freeformNote()->isVisibleTo(&editor));
            QCOMPARE(editor.starterBox()->currentText(), QString());
            test::saveScreenshot(&editor, QStringLiteral("kv751_preset_editor_freeform"));
            type(x, QStringLiteral("0.5"));
            QVERIFY(!editor.isFreeform());
            QCOMPARE(editor.starterBox()->currentData().toString(), QStringLiteral("grid_2x2"));
            const Ip694ScenePreset preset = built(editor);
            QCOMPARE(preset.starterTemplateId, std::optional<QString>(QStringLiteral("grid_2x2")));
            QCOMPARE(preset.canvas, Ip694Canvas::p1080);
            // Out of range is clamped; a lone point changes nothing.
            FracField *w = field(editor, 1, QStringLiteral("w"));
            type(w, QStringLiteral("1.5"));
            QCOMPARE(editor.cells().at(0).frac.w, 1.0);
            QCOMPARE(w->text(), shownNumber(1, 3));
            type(w, QStringLiteral("."));
            QCOMPARE(editor.cells().at(0).frac.w, 1.0);
        }
    }

    // A pane's fraction as the user writes it: with a point everywhere,
    // with a decimal comma where the locale writes one; elsewhere the comma
    // is refused and marked, never read as "05".
    void fractionsAsTheUserWritesThem_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("point, C") << "C" << "0.5" << 0.5 << false;
        QTest::newRow("comma, C") << "C" << "0,5" << 0.25 << true;
        QTest::newRow("comma, German") << "de_DE" << "0,5" << 0.5 << false;
        QTest::newRow("point, German") << "de_DE" << "0.75" << 0.75 << false;
    }
    void fractionsAsTheUserWritesThem()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(bool, refused);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QList<double> reported;
        FracField fraction(QStringLiteral("x"), 0.25, [&](double v) { reported << v; });
        fraction.show();
        // Pasted whole, so that no part of it is taken on its way.
        fraction.selectAll();
        fraction.insert(typed);
        QCOMPARE(fraction.text(), typed);
        QCOMPARE(fraction.value(), value);
        QCOMPARE(reported.isEmpty() || reported.last() == value, true);
        QCOMPARE(!refusalOf(&fraction).isEmpty(), refused);
    }

    // Typed key by key, as a user types: no part of a German "0,125" is
    // read as a thousand on its way, a number that reads two ways says
    // which it took, and the field starts as the user's locale writes it.
    void fractionsTypedKeyByKey_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German 0,125") << "de_DE" << "0,125" << 0.125 << "" << "0,250";
        QTest::newRow("German 0,5") << "de_DE" << "0,5" << 0.5 << "" << "0,250";
        // The field's own writing of 1 keeps the same fraction whichever
        // way it reads (1 or 1000, kept as 1): nothing to ask.
        QTest::newRow("German 1,000") << "de_DE" << "1,000" << 1.0 << "" << "0,250";
        QTest::newRow("C 0.125") << "C" << "0.125" << 0.125 << "" << "0.250";
        QTest::newRow("C 0,125") << "C" << "0,125" << 0.0 << "Write a number of 0 or more, such as 1.5" << "0.250";
    }
    void fractionsTypedKeyByKey()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, mark);
        QFETCH(QString, shown);
        const QLocale before;
        QLocale::setDefault(locale == u"C" ? QLocale::c() : QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QList<double> reported;
        FracField fraction(QStringLiteral("x"), 0.25, [&](double v) { reported << v; });
        fraction.show();
        QCOMPARE(fraction.text(), shown);
        fraction.selectAll();
        QTest::keyClick(&fraction, Qt::Key_Backspace);
        QTest::keyClicks(&fraction, typed);
        QCOMPARE(fraction.text(), typed);
        QCOMPARE(fraction.value(), value);
        QVERIFY(std::all_of(reported.begin(), reported.end(), [](double v) { return v <= 1.0; }));
        QCOMPARE(refusalOf(&fraction), mark);
    }

    void presetsRoundTripFromTheMenu()
    {
        test::HomeFixture f;
        f.store({decoderRecord()});
        QVERIFY(f.showHome());
        f.window()->resize(1024, 768);
        QWidget *top = f.navigator()->pushNamed(
            QStringLiteral("/MainPageKV751"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
        QPointer<MainPage> main = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(main);
        QTRY_VERIFY(main->presetRow());

        const auto openPresets = [&]() -> PresetsPage * {
            QMenu *menu = main->menuButton()->menu();
            Q_EMIT menu->aboutToShow();
            menu->findChild<QAction *>(QStringLiteral("menuPresets"))->trigger();
            PresetsPage *page = nullptr;
            if (!QTest::qWaitFor([&] { return (page = topPage<PresetsPage>(f.navigator())) != nullptr; }))
                return nullptr;
            return page;
        };
        QPointer<PresetsPage> presets = openPresets();
        QVERIFY(presets);

        // Freeform: a name, then pane 1 made smaller.
        QTest::mouseClick(presets->addButton(), Qt::LeftButton);
        PresetEditorPage *editor = nullptr;
        QTRY_VERIFY((editor = topPage<PresetEditorPage>(f.navigator())));
        QTest::keyClicks(editor->nameField(), QStringLiteral("Corner"));
        type(field(*editor, 1, QStringLiteral("w")), QStringLiteral("0.5"));
        editor->lockSwitch()->setChecked(true);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(presets->presets().size(), 5);

        // From the 2×2 starter with a source in pane 3.
        QTest::mouseClick(presets->addButton(), Qt::LeftButton);
        QTRY_VERIFY((editor = topPage<PresetEditorPage>(f.navigator())));
        QTest::keyClicks(editor->nameField(), QStringLiteral("Quad"));
        editor->applyStarter(QStringLiteral("grid_2x2"));
        QComboBox *source = editor->card(3)->findChild<QComboBox *>(QStringLiteral("source"));
        source->setCurrentIndex(source->findData(encoderSource(3).id));
        Q_EMIT source->activated(source->currentIndex());
        QTRY_VERIFY(editor->preview() && editor->preview()->height() > 40);
        test::saveScreenshot(f.window(), QStringLiteral("kv751_preset_editor"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(presets->presets().size(), 6);
        QCOMPARE(subtitles(presets).mid(4),
                 (QStringList{QStringLiteral("Custom · 1 pane · locked"), QStringLiteral("2×2 Grid · 4 panes")}));
        QTRY_VERIFY(presets->rows().size() == 6 && presets->rows().last()->isVisible());
        test::saveScreenshot(f.window(), QStringLiteral("kv751_presets_page"));
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!presets);

        // Listed on the page and applied from its drop-down.
        QTRY_COMPARE(main->presets().size(), 6);
        const Ip694ScenePreset quad = main->presets().last();
        QCOMPARE(quad.label, QStringLiteral("Quad"));
        test::waitTask(main->selectPreset(quad));
        QCOMPARE(main->device()->desired().templateId, QStringLiteral("grid_2x2"));
        QCOMPARE(main->device()->desired().slotMap.value(3), std::optional<QString>(encoderSource(3).id));
        QCOMPARE(main->selectedPresetId(), std::optional<QString>(quad.id));
        const Ip694ScenePreset corner = main->presets().at(4);
        test::waitTask(main->selectPreset(corner));
        QVERIFY(main->device()->desired().isFreeform());

        // Reopened: both still there; deleting the selected one clears the selection.
        presets = openPresets();
        QVERIFY(presets);
        QCOMPARE(presets->presets().size(), 6);
        QCOMPARE(presets->presets().at(4).label, QStringLiteral("Corner"));
        QWidget *cornerRow = presets->rows().at(4);
        QTest::mouseClick(cornerRow->findChild<QToolButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QDialog *ask = nullptr;
        QTRY_VERIFY((ask = f.window()->findChild<QDialog *>(QStringLiteral("deletePresetConfirm"))) ||
                    [&] {
                        for (QWidget *w : QApplication::topLevelWidgets())
                            if (w->objectName() == QStringLiteral("deletePresetConfirm") && w->isVisible())
                                ask = qobject_cast<QDialog *>(w);
                        return ask != nullptr;
                    }());
        QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_COMPARE(presets->presets().size(), 5);
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!presets);
        QTRY_VERIFY(!main->selectedPresetId());

        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!main);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
        QVERIFY(test::waitTask(f.devices().getAllDevice()));
        const QList<Ip694ScenePreset> stored = Ip694ScenePersistence::loadPresets(f.devices().allDevices.first());
        QCOMPARE(stored.size(), 5);
        QCOMPARE(stored.last().label, QStringLiteral("Quad"));
    }
};

QTEST_MAIN(TestKv751Presets)
#include "tst_kv751_presets.moc"
