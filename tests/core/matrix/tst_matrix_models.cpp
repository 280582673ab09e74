/*
 * Checks the rules for port names and preset names with table rows, each pairing a candidate name
 * with the message expected for it. The rules return an optional message, and the tests fold an
 * absent one into an empty string, so an empty message in a row means the name is accepted. The
 * name pattern is also tested by itself, since it finds forbidden characters rather than approving
 * whole names.
 */
#include "core/devices/framework/page_lifecycle.h"
#include "core/matrix/name_rules.h"
#include "peers/fake_matrix.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

} // namespace

class TestMatrixModels : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
private Q_SLOTS:
    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("denied");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "Stage left" << QStringList{":"} << "";
        QTest::newRow("empty") << "" << QStringList{} << "Missing name";
        // Holders are counted within inputs or within outputs. "Cam" on two inputs is a duplicate,
        // while "Desk" on one input and one output is not, and a single holder is accepted.
        QTest::newRow("held by two inputs") << "Cam" << QStringList{} << "Duplicate";
        QTest::newRow("held by one input and one output") << "Desk" << QStringList{} << "";
        QTest::newRow("held once") << "Out2" << QStringList{} << "";
        QTest::newRow("denied text") << "A:B" << QStringList{";", ":"} << "Invalid input: \":\"";
        // "Cam" breaks two rules here, as it also contains the denied "C"; the row fixes which
        // message wins.
        QTest::newRow("duplicate before denied") << "Cam" << QStringList{"C"} << "Duplicate";
        QTest::newRow("accent") << "Caf\u00e9" << QStringList{} << "Invalid character input.";
        QTest::newRow("tab") << "A\tB" << QStringList{} << "Invalid character input.";
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, denied);
        QFETCH(QString, message);
        const Json ports = j(R"({"inputs": {"1": {"name": "Cam"}, "2": {"name": "Cam"}, "3": {"name": "Desk"}},
                                 "outputs": {"1": {"name": "Desk"}, "2": {"name": "Out2"}}})");
        // An empty list is passed as no list at all, so these rows also cover the call without
        // denied texts.
        const auto result = validation(name, ports, denied.isEmpty() ? std::nullopt : std::optional(denied));
        QCOMPARE(result.value_or(QString()), message);
    }

    // Printable ASCII only: a tab or a letter outside ASCII is caught.
    void nameRegex()
    {
        // A match means a bad character was found, so the good name must not match.
        QVERIFY(!defaultInputRegex().match(QStringLiteral("Projector ~1")).hasMatch());
        QVERIFY(defaultInputRegex().match(QStringLiteral("Café")).hasMatch());
        QVERIFY(defaultInputRegex().match(QStringLiteral("tab\there")).hasMatch());
    }

    void presetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("message");
        // A preset may keep the name it already has: "Movie" passes for preset 1 but is a
        // duplicate for preset 2.
        QTest::newRow("own name") << "Movie" << 1 << "";
        QTest::newRow("another's name") << "Movie" << 2 << "Preset name is duplicated!";
        QTest::newRow("new name") << "Concert" << 2 << "";
        QTest::newRow("empty") << "" << 1 << "Preset name is empty.";
        QTest::newRow("outside ASCII") << "\u00dcbung" << 3 << "Invalid character input.";
    }
    void presetNames()
    {
        QFETCH(QString, name);
        QFETCH(int, preset);
        QFETCH(QString, message);
        const Json modes = j(R"({"1": {"name": "Movie"}, "2": {"name": "Music"}, "3": {"name": "Game"}})");
        QCOMPARE(presetNameError(name, preset, modes).value_or(QString()), message);
    }
};

QTEST_GUILESS_MAIN(TestMatrixModels)
#include "tst_matrix_models.moc"
