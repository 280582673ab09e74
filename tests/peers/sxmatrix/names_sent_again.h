#pragma once

// A save of names the matrix refused, then the same save again: between the
// two the page shows the names the matrix holds, and the second save reaches
// the matrix and shows. Run by each family's test on its own device and fake.
#include "core/devices/framework/matrix_capabilities.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "support/wait_task.h"

#include <QtTest>

namespace kelzo::test {

enum class NamesSaved { preset, port };

inline void addNamesSentAgainRows(bool ports)
{
    QTest::addColumn<NamesSaved>("saved");
    QTest::newRow("a preset name") << NamesSaved::preset;
    if (ports)
        QTest::newRow("a port name") << NamesSaved::port;
}

template <typename Device>
void runNamesSentAgain(FakeSxMatrix &fake, Device &device, NamesSaved saved)
{
    const auto shown = [&device, saved] {
        return saved == NamesSaved::preset ? device.presetList().presets.value(1).name : device.inputPorts().value(1).name;
    };
    const auto save = [&device, saved] {
        if (saved == NamesSaved::preset)
            return waitTask(device.setPresetAliases(PresetNames{{2, QStringLiteral("Stage")}}));
        QStringList inputs;
        QStringList outputs;
        for (const MatrixPort &port : device.inputPorts())
            inputs << port.name;
        for (const MatrixPort &port : device.outputPorts())
            outputs << port.name;
        inputs[1] = QStringLiteral("Stage");
        return waitTask(device.setPortNames(inputs, outputs));
    };
    const QString before = shown();
    QVERIFY(before != QLatin1String("Stage"));
    fake.commandStatus = 500;
    const Outcome refused = save();
    QVERIFY(!refused.ok);
    QVERIFY(!refused.problem.isEmpty());
    QCOMPARE(shown(), before);
    fake.commandStatus = 200;
    const Outcome again = save();
    QVERIFY2(again.ok, qPrintable(again.problem));
    QCOMPARE(fake.lines().filter(QStringLiteral("str=Stage")).size(), 2);
    QCOMPARE(shown(), QStringLiteral("Stage"));
    waitTask(device.getAllSettings());
    QCOMPARE(shown(), QStringLiteral("Stage"));
}

} // namespace kelzo::test

Q_DECLARE_METATYPE(kelzo::test::NamesSaved)
