// The stream preview card beside a real editing canvas: the value → URL map
// stored from its lines and kept while typed, the warning for entries the
// player refuses, the Mode selector's presets and custom text with the names
// the player ignores, the aspect field and the lock on the canvas.
#include "core/streams/stream_mpv_options.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class PropertyPanelStreamSectionTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_ui;

    PropertyPanel &panel() { return m_ui.panel(); }
    template <typename T = QWidget>
    T *shown(const QString &name) { return m_ui.shown<T>(name); }
    std::shared_ptr<RTSPComponent> stream() { return std::dynamic_pointer_cast<RTSPComponent>(m_ui.host->stored("st")); }
    QComboBox *modeSelector()
    {
        QWidget *body = panel().body();
        if (!body)
            return nullptr;
        for (QComboBox *box : body->findChildren<QComboBox *>())
            if (box->property("streamModeSelector").toBool() && box->isVisible())
                return box;
        return nullptr;
    }
    QStringList modeItems()
    {
        QStringList items;
        if (QComboBox *box = modeSelector())
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
        return items;
    }
    void chooseMode(const QString &label)
    {
        QComboBox *box = modeSelector();
        QVERIFY(box);
        const int index = box->findText(label);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    QString warning(const QString &name)
    {
        QLabel *line = shown<QLabel>(name);
        return line ? line->text() : QString();
    }
    void typeInto(const QString &key, const QString &text)
    {
        QPlainTextEdit *field = panel().textField(key);
        QVERIFY(field);
        field->setPlainText(text);
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_ui.open(test::propertyPanelLayoutText());
        m_ui.host->controller().selectOnlyComponent(QStringLiteral("st"));
        QTRY_VERIFY(shown(QStringLiteral("streamPreviewCard")));
    }
    void cleanup() { m_ui.host.reset(); }

    void urlLinesAreStoredAndRefusedOnesNamed()
    {
        QCOMPARE(panel().fieldText(QStringLiteral("rtsp_streamUrlByValue")), QStringLiteral("0|rtsp://10.0.0.1/s"));
        QVERIFY(!shown(QStringLiteral("streamUrlWarning")));
        typeInto(QStringLiteral("rtsp_streamUrlByValue"),
                 QStringLiteral("cam|rtsp://user:secret@10.0.0.5/live\nclip|file:///etc/passwd"));
        QTRY_COMPARE(stream()->streamUrlByValue.size(), 2);
        QCOMPARE(stream()->streamUrlByValue.at(1).second, QStringLiteral("file:///etc/passwd"));
        QTRY_VERIFY(warning(QStringLiteral("streamUrlWarning")).contains(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!warning(QStringLiteral("streamUrlWarning")).contains(QStringLiteral("secret")));
    }

    void typedUrlTextIsNotReplacedByTheRefresh()
    {
        QPlainTextEdit *field = panel().textField(QStringLiteral("rtsp_streamUrlByValue"));
        field->setPlainText(QStringLiteral("0|rtsp://10.0.0.1/s\n1|rtsp://10.0.0.2/"));
        QTRY_COMPARE(stream()->streamUrlByValue.size(), 2);
        QCOMPARE(field->toPlainText(), QStringLiteral("0|rtsp://10.0.0.1/s\n1|rtsp://10.0.0.2/"));
    }

    void modesOfferPresetsAndCustom()
    {
        QCOMPARE(modeItems(), QStringList({"Auto", "Low latency", "Light decode", "Quality"}));
        QVERIFY(!panel().textField(QStringLiteral("rtsp_mpvOptions"))->isVisible());
        QVERIFY(shown<QLabel>(QStringLiteral("streamModeDescription"))->text().startsWith(QStringLiteral("Uses sensible")));

        chooseMode(QStringLiteral("Quality"));
        QTRY_COMPARE(stream()->mpvOptions, QStringLiteral("hwdec=auto\nframedrop=vo"));
        QTRY_COMPARE(modeSelector()->currentText(), QStringLiteral("Quality"));
        QTRY_VERIFY(panel().textField(QStringLiteral("rtsp_mpvOptions"))->isVisible());
        QCOMPARE(shown<QLabel>(QStringLiteral("streamModeDescription"))->text(),
                 QStringLiteral("Smoother picture; may feel a little more delayed than Low latency."));

        typeInto(QStringLiteral("rtsp_mpvOptions"), QStringLiteral("hwdec=auto\nframedrop=vo\nscript=/tmp/x.lua"));
        QTRY_COMPARE(stream()->mpvOptions, QStringLiteral("hwdec=auto\nframedrop=vo\nscript=/tmp/x.lua"));
        QTRY_COMPARE(modeSelector()->currentText(), QStringLiteral("Custom"));
        QCOMPARE(modeItems().last(), QStringLiteral("Custom"));
        QTRY_VERIFY(warning(QStringLiteral("streamOptionsWarning")).contains(QStringLiteral("script")));

        chooseMode(QStringLiteral("Auto"));
        QTRY_COMPARE(stream()->mpvOptions, QString());
        QTRY_COMPARE(modeItems(), QStringList({"Auto", "Low latency", "Light decode", "Quality"}));
        QVERIFY(!panel().textField(QStringLiteral("rtsp_mpvOptions"))->isVisible());
    }

    void aspectField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("zero ignored") << "0" << false;
        QTest::newRow("negative ignored") << "-1" << false;
        QTest::newRow("letters ignored") << "wide" << false;
        QTest::newRow("two halves the width") << "2" << true;
    }
    void aspectField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QLineEdit *field = panel().lineField(QStringLiteral("rtsp_aspectRatio"));
        QVERIFY(field);
        field->setText(typed);
        emit field->textEdited(typed);
        if (!stored) {
            QCOMPARE(stream()->aspectRatio, std::optional<double>());
            QCOMPARE(stream()->height, 90.0);
            return;
        }
        QTRY_COMPARE(stream()->aspectRatio, std::optional<double>(2.0));
        QCOMPARE(stream()->height, 80.0);
        QVERIFY(stream()->lockAspectRatio);
        QCOMPARE(panel().fieldText(QStringLiteral("height")), QStringLiteral("80"));
        field->setText(QString());
        emit field->textEdited(QString());
        QTRY_COMPARE(stream()->aspectRatio, std::optional<double>());
    }
};

QTEST_MAIN(PropertyPanelStreamSectionTest)
#include "tst_property_panel_stream_section.moc"
