// Every palette preset built with the ids "a", "b", "c", ... against its
// whole JSON in golden/<preset id>.json: ids, geometry, index values, the
// group's mappings, templates, custom labels and original layouts. Every
// record also reads back equal.
#include "core/common/json.h"
#include "core/layout/editor/presets/component_preset_definition.h"
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "support/letter_ids.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Used both to write the golden files and to compare with them, so the two share one shape.
// Components keep the order in which they were built; a change to this shape calls for rewriting
// every golden file.
Json presetGoldenJson(const ComponentPresetResult &preset)
{
    Json components = Json::array();
    for (const ComponentPtr &component : preset.components)
        components.push_back(component->toJson());
    return {{"components", components}, {"group", preset.group.toJson()}};
}

// The path leads into the source tree, so write mode replaces the golden files there directly.
QString presetGoldenPath(const QString &presetId)
{
    return test::TestRoot::sourceDir() + QStringLiteral("/tests/core/layout/editor/presets/golden/") + presetId
           + QStringLiteral(".json");
}

} // namespace

// Golden files pin the full output of each preset, while the smaller tests state the rules that
// are hard to see in those files: the order in which ids are drawn, the key positions, the exact
// labels and the refusal.
class TestComponentPresetsGolden : public QObject
{
    Q_OBJECT

private slots:
    void preset_data()
    {
        QTest::addColumn<QString>("presetId");
        // Rows come from the palette itself, so a new preset is tested at once and fails until
        // golden/<its id>.json exists.
        for (const ComponentPresetDefinition &definition : componentPresets())
            QTest::newRow(qPrintable(definition.id)) << definition.id;
    }

    void preset()
    {
        QFETCH(QString, presetId);
        const ComponentPresetResult built = buildComponentPresetSync(presetId, test::letterIds());
        const Json actual = presetGoldenJson(built);
        QFile file(presetGoldenPath(presetId));
        // Only whether the variable is set matters, not its value. QSKIP ends the row after
        // writing, so such a run compares nothing and a normal one has to follow.
        if (qEnvironmentVariableIsSet("KELZO_WRITE_GOLDEN")) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(toJsonBytes(actual, 2) + '\n');
            QSKIP("golden file written");
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const Json expected = parseJson(file.readAll());
        // The sizes are compared first because a mismatch ends the test here, which keeps the loop
        // from reading past the shorter list. Going component by component lets a failure show the
        // one that differs.
        QCOMPARE(actual["components"].size(), expected["components"].size());
        for (std::size_t i = 0; i < expected["components"].size(); ++i)
            QCOMPARE(toJsonText(actual["components"][i]), toJsonText(expected["components"][i]));
        QCOMPARE(toJsonText(actual["group"]), toJsonText(expected["group"]));

        for (const ComponentPtr &component : built.components)
            QCOMPARE(toJsonText(createComponentFromJson(component->toJson())->toJson()),
                     toJsonText(component->toJson()));
        QCOMPARE(ButtonGroup::fromJson(built.group.toJson()), built.group);
    }

    // The palette's definitions: one builder each; the synchronous ones give
    // what the dispatcher gives.
    void definitions()
    {
        const QList<ComponentPresetDefinition> presets = componentPresets();
        QStringList labels;
        for (const ComponentPresetDefinition &definition : presets) {
            labels << definition.label;
            // Comparing the two as bools is an exclusive or: a definition with both builders
            // fails, and so does one with neither.
            QVERIFY2(bool(definition.buildSync) != bool(definition.buildAsync), qPrintable(definition.id));
            QVERIFY(!definition.icon.isEmpty());
            if (definition.buildSync)
                QCOMPARE(presetGoldenJson(definition.buildSync(test::letterIds())),
                         presetGoldenJson(buildComponentPresetSync(definition.id, test::letterIds())));
        }
        QCOMPARE(labels, QStringList({"D-Pad (5)", "D-Pad (4)", "Number Pad (12)", "Number Pad (0-9)", "Transport",
                                      "Volume", "Matrix (dropdowns)", "TV Mosaic (1+3)"}));
        // Index 6 is the matrix, as the label list just checked. It is built asynchronously in the
        // palette, yet the golden test gets it through buildComponentPresetSync as well.
        QVERIFY(presets[6].buildAsync);
    }

    void knownIds()
    {
        // The simple case of id order: three buttons take "a" to "c", then the group takes "d".
        const ComponentPresetResult volume = buildComponentPresetSync(QStringLiteral("volume"), test::letterIds());
        QCOMPARE(volume.group.componentIds, QStringList({"a", "b", "c"}));
        QCOMPARE(volume.group.id, QStringLiteral("d"));

        const ComponentPresetResult mosaic =
            buildComponentPresetSync(QStringLiteral("tv_mosaic_1plus3"), test::letterIds());
        // The mosaic draws its variable's id before any component's, so the variable is "a" and
        // the first component "b". The first two components share that one variable.
        QCOMPARE(componentVariableId(*mosaic.components[0]), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(mosaic.components[0]->id, QStringLiteral("b"));
        QCOMPARE(mosaic.components[1]->id, QStringLiteral("c"));
        QCOMPARE(componentVariableId(*mosaic.components[1]), std::optional<QString>(QStringLiteral("a")));
        // The group comes last here too. One id drawn more or less anywhere before it would shift
        // this value.
        QCOMPARE(mosaic.group.id, test::letterId(12));

        // "0" alone in the fourth row, under "8".
        const ComponentPresetResult pad = buildComponentPresetSync(QStringLiteral("numpad10"), test::letterIds());
        // Keys 1 to 9 fill positions 0 to 8 and "0" comes last, so "8" is at index 7 and "0" at
        // index 9. One row down is a step of 51.
        const ComponentPtr &eight = pad.components[7];
        const ComponentPtr &zero = pad.components[9];
        QCOMPARE(*dynamic_cast<ButtonComponent &>(*zero).text, QStringLiteral("0"));
        QCOMPARE(zero->x, eight->x);
        QCOMPARE(zero->y, eight->y + 51);
    }

    void transportLabels()
    {
        const ComponentPresetResult transport = buildComponentPresetSync(QStringLiteral("transport"), test::letterIds());
        QStringList labels;
        for (const ComponentPtr &component : transport.components)
            labels << *dynamic_cast<ButtonComponent &>(*component).text;
        // U+FE0F asks for the emoji form of the character before it and is part of the stored
        // text. A label without it may look the same but would fail here; the first and last
        // symbols are expected without it.
        QCOMPARE(labels, QStringList({QStringLiteral(u"\u23EA"), QStringLiteral(u"\u25B6\uFE0F"),
                                      QStringLiteral(u"\u23F8\uFE0F"), QStringLiteral(u"\u23F9\uFE0F"),
                                      QStringLiteral(u"\u23E9")}));
    }

    void unknownPresetRefused()
    {
        int drawn = 0;
        const IdGenerator counting = [&drawn] { return QString::number(drawn++); };
        try {
            buildComponentPresetSync(QStringLiteral("dpad6"), counting);
            // Reached only if the builder returns normally; QFAIL then leaves the test, so the id
            // count below is checked only after a refusal.
            QFAIL("no error");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unknown component preset \"dpad6\""));
        }
        QCOMPARE(drawn, 0);
    }
};

// No GUI application is started, so the golden files can also be checked or rewritten on a machine
// without a display.
QTEST_GUILESS_MAIN(TestComponentPresetsGolden)
#include "tst_component_presets_golden.moc"
