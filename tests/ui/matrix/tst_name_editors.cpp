#include "core/common/value_helpers.h"
#include "peers/matrix/editor_fixture.h"
#include "peers/matrix/named_matrix.h"
#include "support/log_capture.h"
#include "ui/app/theme.h"
#include "ui/widgets/matrix/mode_name_change_modal.h"
#include "ui/widgets/matrix/port_name_change_modal.h"

#include <QLineEdit>
#include <QtTest>

using namespace kelzo;
using kelzo::test::LogCapture;
using kelzo::test::matrix::answerConfirmation;
using kelzo::test::matrix::EditorFixture;
using kelzo::test::matrix::NamedMatrix;

namespace {

void type(QLineEdit *field, const QString &text)
{
    field->selectAll();
    field->insert(text);
}

QString overlayText()
{
    const QList<QWidget *> bars = overlayMessageBars();
    auto *label = bars.isEmpty() ? nullptr : bars.last()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

QLineEdit *presetField(QDialog &dialog, int n)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("presetField%1").arg(n));
}

QString presetMessage(QDialog &dialog, int n)
{
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("presetMessage%1").arg(n));
    return label->isHidden() ? QString() : label->text();
}

QStringList names(const Json &side)
{
    QStringList list;
    for (const Json &entry : side)
        list << jsonText(entry, "name");
    return list;
}

} // namespace

class TestNameEditors : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_env;
    std::shared_ptr<NamedMatrix> m_device;

    void click(QDialog &dialog, const char *button) { dialog.findChild<QPushButton *>(button)->click(); }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_env = std::make_unique<EditorFixture>();
        m_device = NamedMatrix::stored(m_env->context());
        QVERIFY(m_device);
    }
    void cleanup()
    {
        m_device.reset();
        m_env.reset();
    }

    void presetNameChecks_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << 1 << "" << "Preset name is empty.";
        QTest::newRow("another's name") << 2 << "Preset1" << "Preset name is duplicated!";
        QTest::newRow("accent") << 3 << "Cin\u00e9ma" << "Invalid character input.";
    }
    void presetNameChecks()
    {
        QFETCH(int, preset);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const Json before = m_device->modes;
        ModeNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        type(presetField(dialog, preset), name);
        QCOMPARE(presetMessage(dialog, preset), message);
        click(dialog, "saveButton");
        QTest::qWait(20);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_device->modes, before);
        QCOMPARE(m_env->stored(m_device->item.id).modenamelist.get(), QString());
    }

    void presetNamesAreStoredAndSent()
    {
        ModeNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        // Both fields are checked against the names the map holds, so one new name passes twice.
        type(presetField(dialog, 1), "Movie");
        type(presetField(dialog, 2), "Movie");
        QCOMPARE(presetMessage(dialog, 2), QString());
        test::saveScreenshot(&dialog, QStringLiteral("mode_name_editor"));
        click(dialog, "saveButton");
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(names(m_device->modes), (QStringList{"Movie", "Movie", "Preset3"}));
        QCOMPARE(dialog.result(), std::optional<Json>(m_device->modes));
        QCOMPARE(m_device->sentPresetNames.size(), 1);
        const DeviceItem stored = m_env->stored(m_device->item.id);
        QCOMPARE(jsonDecode(stored.modenamelist.get()), m_device->modes);
        QCOMPARE(overlayText(), QStringLiteral("Preset names saved for Fake matrix"));
    }

    void presetNamesStayInTheRecordWithoutRenaming()
    {
        // A family that cannot store preset names on the device.
        auto plain = std::make_shared<kelzo::test::fakematrix::Device>(m_env->context());
        plain->item = m_device->item;
        plain->modes = m_device->modes;
        LogCapture log;
        ModeNameChangeModal dialog(m_env->devices(), plain, m_env->page.get());
        dialog.show();
        type(presetField(dialog, 3), "Game");
        click(dialog, "saveButton");
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(log.contains("no remoteSetPresetNames"));
        QCOMPARE(jsonText(jsonDecode(m_env->stored(m_device->item.id).modenamelist.get())["3"], "name"),
                 QStringLiteral("Game"));
    }

    void demoPresetNamesStayInMemory()
    {
        m_device->item.ipaddr = kDemoAddress;
        ModeNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        type(presetField(dialog, 1), "Movie");
        click(dialog, "saveButton");
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(!dialog.result());
        QCOMPARE(m_env->message(), QStringLiteral("Save: Demo mode is read only"));
        QCOMPARE(jsonText(m_device->modes["1"], "name"), QStringLiteral("Movie"));
        QCOMPARE(m_env->stored(m_device->item.id).modenamelist.get(), QString());
        QVERIFY(m_device->sentPresetNames.isEmpty());
    }

    void presetReset_data()
    {
        QTest::addColumn<bool>("proceed");
        QTest::newRow("continue") << true;
        QTest::newRow("cancel") << false;
    }
    void presetReset()
    {
        QFETCH(bool, proceed);
        m_device->modes["2"]["name"] = "Music";
        m_device->item.modenamelist = jsonEncode(m_device->modes);
        const Json before = m_device->modes;
        ModeNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        click(dialog, "resetButton");
        QVERIFY(answerConfirmation(proceed));
        if (!proceed) {
            QTest::qWait(20);
            QVERIFY(dialog.isVisible());
            QCOMPARE(m_device->modes, before);
            return;
        }
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(names(m_device->modes), (QStringList{"Preset1", "Preset2", "Preset3"}));
        QCOMPARE(m_env->stored(m_device->item.id).modenamelist.get(), QString());
        QCOMPARE(overlayText(), QStringLiteral("Preset names reset for Fake matrix"));
        QCOMPARE(dialog.result(), std::optional<Json>(m_device->modes));
    }

    void portLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("499") << 499 << false;
        QTest::newRow("500") << 500 << true;
    }
    void portLayoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        m_env->page->resize(width, 600);
        PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        QCOMPARE(dialog.isWide(), wide);
        test::saveScreenshot(&dialog, wide ? QStringLiteral("port_name_editor_wide") : QStringLiteral("port_name_editor_narrow"));
        m_env->page->resize(wide ? 499 : 500, 600);
        QCOMPARE(dialog.isWide(), !wide);
        QVERIFY(dialog.field("inputs", "4"));
        QVERIFY(dialog.field("outputs", "2"));
    }

    // The wide layout checks the names as typed, the narrow one the names last saved.
    void duplicatesByLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        QTest::newRow("wide") << 800 << "Duplicate";
        QTest::newRow("narrow") << 400 << "";
    }
    void duplicatesByLayout()
    {
        QFETCH(int, width);
        QFETCH(QString, message);
        m_env->page->resize(width, 600);
        PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        type(dialog.field("inputs", "2"), "Input1");
        type(dialog.field("outputs", "1"), "Input3"); // an input's name, held by one input only
        QCOMPARE(dialog.message("inputs", "2"), message);
        QCOMPARE(dialog.message("inputs", "1"), message);
        QCOMPARE(dialog.message("outputs", "1"), QString());
    }

    void portNameChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Missing name";
        QTest::newRow("denied") << "A:B" << "Invalid input: \":\"";
        QTest::newRow("outside ASCII") << "\u00c9cran" << "Invalid character input.";
    }
    void portNameChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        m_device->denied = QStringList{":"};
        PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        type(dialog.field("inputs", "3"), name);
        QCOMPARE(dialog.message("inputs", "3"), message);
        click(dialog, "saveButton");
        QTest::qWait(20);
        QVERIFY(dialog.isVisible());
        QCOMPARE(jsonText(m_device->ports["inputs"]["3"], "name"), QStringLiteral("Input3"));
    }

    // Typing in the wide layout edits a copy: only Save reaches the device and the record.
    void closingWithoutSaveKeepsThePortMap()
    {
        const Json before = m_device->ports;
        {
            PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
            dialog.show();
            QVERIFY(dialog.isWide());
            type(dialog.field("inputs", "1"), "Half typ");
            dialog.reject();
        }
        QCOMPARE(m_device->ports, before);
        m_device->bumpRefresh();
        QCOMPARE(m_env->stored(m_device->item.id).portnamelist.get(), QString());
    }

    void portNamesAreStoredAndSent_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 800;
        QTest::newRow("narrow") << 400;
    }
    void portNamesAreStoredAndSent()
    {
        QFETCH(int, width);
        m_env->page->resize(width, 600);
        const int refresh = m_device->refresh();
        PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        type(dialog.field("inputs", "2"), "Camera");
        type(dialog.field("outputs", "1"), "Camera");
        click(dialog, "saveButton");
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(names(m_device->ports["inputs"]), (QStringList{"Input1", "Camera", "Input3", "Input4"}));
        QCOMPARE(names(m_device->ports["outputs"]), (QStringList{"Camera", "Output2"}));
        QCOMPARE(m_device->ports["inputs"]["2"]["position"], Json("2")); // the family's members stay
        QCOMPARE(m_device->sentPortNames.size(), 1);
        QCOMPARE(jsonDecode(m_env->stored(m_device->item.id).portnamelist.get()), m_device->ports);
        QCOMPARE(m_env->message(), QStringLiteral("Change successful for Fake matrix"));
        QCOMPARE(m_device->refresh(), refresh + 1);
        QCOMPARE(dialog.result(), std::optional<Json>(m_device->ports));
    }

    // Duplicates that passed the narrow check show once the dialog is opened again.
    void savedDuplicatesShowOnTheNextOpening()
    {
        m_env->page->resize(400, 600);
        {
            PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
            dialog.show();
            type(dialog.field("inputs", "2"), "Input1");
            click(dialog, "saveButton");
            QTRY_VERIFY(!dialog.isVisible());
        }
        PortNameChangeModal again(m_env->devices(), m_device, m_env->page.get());
        again.show();
        click(again, "saveButton");
        QCOMPARE(again.message("inputs", "1"), QStringLiteral("Duplicate"));
        QCOMPARE(again.message("inputs", "2"), QStringLiteral("Duplicate"));
        QVERIFY(again.isVisible());
    }

    void demoPortNamesAreNotStored()
    {
        m_device->item.ipaddr = kDemoAddress;
        PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        type(dialog.field("outputs", "2"), "Booth");
        click(dialog, "saveButton");
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(m_env->message(), QStringLiteral("Change successful for Fake matrix"));
        QCOMPARE(jsonText(m_device->ports["outputs"]["2"], "name"), QStringLiteral("Booth"));
        QCOMPARE(m_env->stored(m_device->item.id).portnamelist.get(), QString());
        QVERIFY(m_device->sentPortNames.isEmpty());
    }

    void portReset_data()
    {
        QTest::addColumn<bool>("proceed");
        QTest::newRow("continue") << true;
        QTest::newRow("cancel") << false;
    }
    void portReset()
    {
        QFETCH(bool, proceed);
        m_device->ports["inputs"]["1"]["name"] = "Camera";
        m_device->ports["outputs"]["2"]["name"] = "Booth";
        const Json before = m_device->ports;
        PortNameChangeModal dialog(m_env->devices(), m_device, m_env->page.get());
        dialog.show();
        click(dialog, "resetButton");
        QVERIFY(answerConfirmation(proceed));
        if (!proceed) {
            QTest::qWait(20);
            QVERIFY(dialog.isVisible());
            QCOMPARE(m_device->ports, before);
            return;
        }
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(names(m_device->ports["inputs"]), (QStringList{"Input1", "Input2", "Input3", "Input4"}));
        QCOMPARE(names(m_device->ports["outputs"]), (QStringList{"Output1", "Output2"}));
        QCOMPARE(jsonDecode(m_env->stored(m_device->item.id).portnamelist.get()), m_device->ports);
        QCOMPARE(m_env->message(), QStringLiteral("Port names reset for Fake matrix"));
        QCOMPARE(m_device->sentPortNames.size(), 1);
    }
};

QTEST_MAIN(TestNameEditors)
#include "tst_name_editors.moc"
