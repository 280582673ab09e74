#include "core/devices/framework/page_lifecycle.h"
#include "core/common/value_helpers.h"

#include <QtTest>

using namespace kelzo;

class TestPortPresetMaps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ports_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty gives defaults") << "" << "{}" << 2 << 1
            << R"({"inputs":{"1":{"name":"Input1","out":[],"position":"1"},"2":{"name":"Input2","out":[],"position":"2"}},)"
               R"("outputs":{"1":{"name":"Output1","in":"1","position":"1"}}})";
        QTest::newRow("legacy names: outputs first") << "A&B&C&D" << "{}" << 2 << 2
            << R"({"inputs":{"1":{"name":"C","out":[],"position":"1"},"2":{"name":"D","out":[],"position":"2"}},)"
               R"("outputs":{"1":{"name":"A","in":"1","position":"1"},"2":{"name":"B","in":"2","position":"2"}}})";
        QTest::newRow("legacy five parts: three inputs") << "A&B&C&D&E" << "{}" << 3 << 2
            << R"({"inputs":{"1":{"name":"C","out":[],"position":"1"},"2":{"name":"D","out":[],"position":"2"},"3":{"name":"E","out":[],"position":"3"}},)"
               R"("outputs":{"1":{"name":"A","in":"1","position":"1"},"2":{"name":"B","in":"2","position":"2"}}})";
        QTest::newRow("stored map gets positions and is filled up")
            << R"({"inputs":{"1":{"name":"Cam"}},"outputs":{"1":{"name":"TV","in":"1"}}})" << "{}" << 2 << 1
            << R"({"inputs":{"1":{"name":"Cam","position":"1"},"2":{"name":"Input2","out":[],"position":"2"}},)"
               R"("outputs":{"1":{"name":"TV","in":"1","position":"1"}}})";
        QTest::newRow("odd keys never collide when filling")
            << R"({"inputs":{"2":{"name":"B","position":"2"}},"outputs":{}})" << "{}" << 2 << 0
            << R"({"inputs":{"2":{"name":"B","position":"2"},"3":{"name":"Input3","out":[],"position":"3"}},"outputs":{}})";
        QTest::newRow("a JSON list keeps the given map") << "[1]" << R"({"inputs":{},"outputs":{}})" << 0 << 0
            << R"({"inputs":{},"outputs":{}})";
    }
    void ports()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(int, inputs);
        QFETCH(int, outputs);
        QFETCH(QString, expected);
        const Json result = loadPorts(stored, Json::parse(given.toStdString()), inputs, outputs);
        QCOMPARE(result, Json::parse(expected.toStdString()));
    }

    void presets_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty, 2") << "" << 2
            << R"({"1":{"name":"Preset1","data":{}},"2":{"name":"Preset2","data":{}}})";
        QTest::newRow("empty, 0 still one") << "" << 0 << R"({"1":{"name":"Preset1","data":{}}})";
        QTest::newRow("legacy names") << "X&Y" << 3
            << R"({"1":{"name":"X"},"2":{"name":"Y"},"3":{"name":"Preset3","data":{}}})";
        QTest::newRow("legacy names beyond the count dropped") << "X&Y" << 1 << R"({"1":{"name":"X"}})";
        QTest::newRow("stored map kept") << R"({"1":{"name":"Show","data":{"a":1}}})" << 1
            << R"({"1":{"name":"Show","data":{"a":1}}})";
        QTest::newRow("a list starts fresh") << "[1,2]" << 1 << R"({"1":{"name":"Preset1","data":{}}})";
    }
    void presets()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(loadPresets(stored, count), Json::parse(expected.toStdString()));
    }

    void nameRegex()
    {
        QVERIFY(!defaultInputRegex().match(QStringLiteral("Projector ~1")).hasMatch());
        QVERIFY(defaultInputRegex().match(QStringLiteral("Café")).hasMatch());
        QVERIFY(defaultInputRegex().match(QStringLiteral("tab\there")).hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestPortPresetMaps)
#include "tst_port_preset_maps.moc"
