// The stream preview card's lower half beside a real editing canvas: where a
// tap opens the source menu, the menu built from the URL map (once per key,
// after the items added by hand), the action items editor over the tap
// actions, the boundary kept in the style beside its other keys, and the
// current value following the bound variable; pictures of the card with a
// keyed map in each playback mode.
#include "core/layout/model/layout_json.h"
#include "ui/widgets/number_field.h"
#include "core/layout/model/rtsp_component.h"
#include "core/streams/stream_mpv_options.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The fixture's stream "st" with `fields` put over its own.
QString streamLayout(const Json &fields)
{
    return test::sectionsLayoutText([&](Json &components) {
        Json &stream = test::componentJson(components, "st");
        for (auto it = fields.begin(); it != fields.end(); ++it)
            stream[it.key()] = it.value();
    });
}

Json keyedMap()
{
    return Json{{"hdmi1", "rtsp://10.0.0.9/main"}, {"0", "rtsp://192.168.1.50/live/av0"}};
}

} // namespace

class PropertyPanelStreamSourceMenuTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_ui;

    std::shared_ptr<RTSPComponent> stream() { return m_ui.storedAs<RTSPComponent>(QStringLiteral("st")); }
    void open(const Json &fields, QSize size = QSize(1280, 900))
    {
        m_ui.open(streamLayout(fields), size);
        m_ui.select(QStringLiteral("st"), QStringLiteral("streamPreviewCard"));
    }
    QStringList menuLabels()
    {
        QStringList labels;
        for (const LayoutActionItem &item : stream()->tapActions)
            labels << item.label + u'=' + valueText(item.setVariableValue);
        return labels;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void cleanup() { m_ui.host.reset(); }

    void buildButtonNeedsVariableAndKey_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no variable") << QString::fromStdString(Json{{"streamUrlByValue", keyedMap()}}.dump()) << false;
        QTest::newRow("only the empty key")
            << QString::fromStdString(
                   Json{{"variableId", "v_mode"}, {"streamUrlByValue", Json{{"", "rtsp://10.0.0.9/main"}}}}.dump())
            << false;
        QTest::newRow("bound and keyed")
            << QString::fromStdString(Json{{"variableId", "v_mode"}, {"streamUrlByValue", keyedMap()}}.dump()) << true;
    }
    void buildButtonNeedsVariableAndKey()
    {
        QFETCH(QString, fields);
        QFETCH(bool, enabled);
        open(parseJson(fields.toUtf8()));
        auto *build = m_ui.shown<QPushButton>(QStringLiteral("buildSourceMenu"));
        QVERIFY(build);
        QCOMPARE(build->isEnabled(), enabled);
        QCOMPARE(m_ui.shown<QLabel>(QStringLiteral("buildSourceMenuHint")) != nullptr, !enabled);
    }

    void builtMenuAddsEachKeyOnceAfterHandItems()
    {
        LayoutActionItem hand(QStringLiteral("Mute all"));
        hand.commandId = QStringLiteral("c2");
        open(Json{{"variableId", "v_mode"}, {"streamUrlByValue", keyedMap()},
                  {"tapActions", LayoutActionItem::listToJson({hand})}});
        m_ui.clickAndRebuild(m_ui.shown<QPushButton>(QStringLiteral("buildSourceMenu")));
        const QStringList built{QStringLiteral("Mute all=null"), QStringLiteral("hdmi1=hdmi1"), QStringLiteral("av0=0")};
        QTRY_COMPARE(menuLabels(), built);
        QCOMPARE(stream()->tapActions.at(1).setVariableId, std::optional<QString>(QStringLiteral("v_mode")));
        m_ui.clickAndRebuild(m_ui.shown<QPushButton>(QStringLiteral("buildSourceMenu")));
        QCOMPARE(menuLabels(), built);

        // The editor names the set-variable kind and offers the map's keys.
        QComboBox *kind = m_ui.shown<QWidget>(QStringLiteral("actionItemCard_1"))->findChild<QComboBox *>(
            QStringLiteral("actionType"));
        QVERIFY(kind);
        QCOMPARE(kind->currentText(), QStringLiteral("Switch source"));
        QVERIFY(m_ui.shown<QPushButton>(QStringLiteral("addActionItem")));
        QCOMPARE(m_ui.shown<QPushButton>(QStringLiteral("addActionItem"))->text(), QStringLiteral("Add menu item"));
    }

    void whereToTap()
    {
        open(Json{{"tapTrigger", "edge"}});
        auto *where = m_ui.picker(QStringLiteral("streamTapTrigger"));
        QVERIFY(where);
        QCOMPARE(where->currentIndex(), -1);
        QCOMPARE(where->placeholderText(), QStringLiteral("edge"));
        test::SectionPanel::choose(where, QStringLiteral("Corner button only"));
        QTRY_COMPARE(stream()->tapTrigger, QStringLiteral("corner"));
    }

    void borderWidth_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("clamped to 12") << "20" << 12.0;
        QTest::newRow("negative ignored") << "-3" << 2.0;
        QTest::newRow("letters ignored") << "thick" << 2.0;
        QTest::newRow("fraction kept") << "4.5" << 4.5;
        QTest::newRow("zero accepted") << "0" << 0.0;
    }
    void borderWidth()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        open(Json{{"style", Json{{"rtspBoundaryWidth", 2}, {"cornerGlow", "keep"}}}});
        QCOMPARE(m_ui.field(QStringLiteral("rtsp_borderWidth"))->text(), shownNumber(2.0, 1));
        m_ui.paste(m_ui.field(QStringLiteral("rtsp_borderWidth")), typed);
        QTRY_COMPARE((*stream()->style)["rtspBoundaryWidth"].get<double>(), stored);
        QCOMPARE((*stream()->style)["cornerGlow"], Json("keep"));
        QCOMPARE(m_ui.field(QStringLiteral("rtsp_borderWidth"))->text(), typed);
    }

    void boundaryColourAndSwitch_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("hex text") << QString::fromStdString(Json("0xFF00FF00").dump()) << QColor(0xFF00FF00u);
        QTest::newRow("integer") << QString::fromStdString(Json(4294901760u).dump()) << QColor(0xFFFF0000u);
        QTest::newRow("other text is grey") << QString::fromStdString(Json("green").dump()) << QColor(0xFF9E9E9Eu);
        QTest::newRow("none is grey") << QStringLiteral("null") << QColor(0xFF9E9E9Eu);
    }
    void boundaryColourAndSwitch()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, shown);
        open(Json{{"style", Json{{"rtspBoundaryColor", parseJson(stored.toUtf8())}}}});
        auto *swatch = m_ui.shown<QWidget>(QStringLiteral("streamBoundaryColorRow"))->findChild<ColorSwatchButton *>();
        QVERIFY(swatch);
        QCOMPARE(swatch->color(), shown);
        auto *show = m_ui.shown<QCheckBox>(QStringLiteral("streamShowBoundary"));
        QVERIFY(show && show->isChecked());
        m_ui.clickAndRebuild(show);
        QTRY_COMPARE((*stream()->style)["rtspShowBoundary"], Json(false));
        QCOMPARE((*stream()->style)["rtspBoundaryColor"], parseJson(stored.toUtf8()));
        QVERIFY(!m_ui.shown<QCheckBox>(QStringLiteral("streamShowBoundary"))->isChecked());
    }

    void currentValueFollowsTheVariable()
    {
        open(Json{{"variableId", "v_mode"}, {"streamUrlByValue", keyedMap()}});
        QCOMPARE(m_ui.field(QStringLiteral("rtsp_currentValue"))->text(), QStringLiteral("a"));
        m_ui.paste(m_ui.field(QStringLiteral("rtsp_currentValue")), QStringLiteral("hdmi1"));
        const std::shared_ptr<LayoutVariable> mode = m_ui.panel().firstVariableById(QStringLiteral("v_mode"));
        QTRY_COMPARE(mode->value(), Json("hdmi1"));
        QCOMPARE(stream()->variableId, std::optional<QString>(QStringLiteral("v_mode")));

        // Another writer moves the variable; the next refresh of the stream shows it.
        mode->setValue(Json("0"));
        test::SectionPanel::choose(m_ui.picker(QStringLiteral("streamFitPicker")), QStringLiteral("Contain"));
        QTRY_COMPARE(stream()->fit, ImageFit::contain);
        QTRY_COMPARE(m_ui.field(QStringLiteral("rtsp_currentValue"))->text(), QStringLiteral("0"));
    }

    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("mode");
        for (const char *size : {"800", "1920"})
            for (const char *mode : {"auto", "lowLatency", "lightDecode", "quality", "custom"})
                QTest::newRow((QByteArray(size) + '_' + mode).constData()) << size << mode;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, mode);
        const QString options = mode == u"custom" ? QStringLiteral("cache=no\nrtsp_transport=udp\nscript=/tmp/x.lua")
                                                  : streams::optionsForStreamMpvMode(*streams::streamMpvModeIdFromString(mode))
                                                        .value_or(QString());
        LayoutActionItem hand(QStringLiteral("Mute all"));
        hand.commandId = QStringLiteral("c2");
        open(Json{{"variableId", "v_mode"},
                  {"streamUrlByValue", keyedMap()},
                  {"mpvOptions", options.toStdString()},
                  {"tapActions", LayoutActionItem::listToJson({hand})},
                  {"style", Json{{"rtspBoundaryColor", "0xFF00FF00"}}}},
             test::sectionWindowSize(size));
        m_ui.screens(QStringLiteral("property_panel_stream_%1_%2").arg(mode, size));
        // Every row fits the sidebar's width.
        const auto *frame = m_ui.panel().findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY2(m_ui.panel().body()->width() <= frame->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(m_ui.panel().body()->width()).arg(frame->viewport()->width())));
    }
};

QTEST_MAIN(PropertyPanelStreamSourceMenuTest)
#include "tst_property_panel_stream_source_menu.moc"
