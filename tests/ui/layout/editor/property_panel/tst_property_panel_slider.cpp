// The slider card of the property panel beside a real editing canvas: the
// free-text fields and what each takes or refuses once committed, the
// presets, the rows each value mapping shows, the bindings, the orientation's
// reshaping and the fields following the slider; pictures of each mode at the
// smallest and largest window.
#include "core/layout/model/slider_component.h"
#include "ui/widgets/number_field.h"
#include "support/test_env.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"
#include "ui/widgets/toggle_switch.h"

#include <QPushButton>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The fixture's slider sl (0..100 step 1, labelled "Level", 300 × 56) with
// `edit` applied to its stored form.
QString sliderLayout(const std::function<void(Json &)> &edit = {})
{
    return test::sectionsLayoutText([&](Json &components) {
        if (edit)
            edit(test::componentJson(components, "sl"));
    });
}

QString storedSliderValue(const SliderComponent &slider, const QString &property)
{
    if (property == u"step")
        return QString::number(slider.step);
    if (property == u"min")
        return QString::number(slider.min);
    if (property == u"max")
        return QString::number(slider.max);
    if (property == u"levels")
        return slider.levels.join(u'|');
    if (property == u"decimals")
        return slider.valueDecimals ? QString::number(*slider.valueDecimals) : QStringLiteral("none");
    if (property == u"debounce")
        return QString::number(slider.liveCommandDebounceMs);
    return {};
}

} // namespace

class PropertyPanelSliderTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_panel;

    std::shared_ptr<SliderComponent> slider() { return m_panel.storedAs<SliderComponent>(QStringLiteral("sl")); }
    void openSlider(const std::function<void(Json &)> &edit = {}, QSize size = QSize(1280, 900))
    {
        m_panel.open(sliderLayout(edit), size);
        m_panel.select(QStringLiteral("sl"), QStringLiteral("sliderCard"));
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void cleanup() { m_panel.host.reset(); }

    void fieldTexts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("step 0 accepted") << "linear" << "slider_step" << "0" << true << "step" << "0" << "0";
        QTest::newRow("step -1 ignored") << "linear" << "slider_step" << "-1" << false << "step" << "1" << "-1";
        QTest::newRow("step NaN refused") << "linear" << "slider_step" << "NaN" << false << "step" << "1" << "NaN";
        QTest::newRow("one level ignored") << "discrete" << "slider_levels" << "a" << false << "levels" << "" << "a";
        QTest::newRow("a|b two levels") << "discrete" << "slider_levels" << "a|b" << true << "levels" << "a|b"
                                        << "a|b";
        QTest::newRow("a||b two levels") << "discrete" << "slider_levels" << "a||b" << true << "levels" << "a|b"
                                         << "a||b";
        QTest::newRow("blank decimals clear") << "decimals" << "slider_decimals" << "   " << true << "decimals"
                                              << "none" << "   ";
        QTest::newRow("decimals -1 ignored") << "decimals" << "slider_decimals" << "-1" << false << "decimals" << "2"
                                             << "-1";
        QTest::newRow("debounce 20 shows 100") << "live" << "slider_live_debounce_ms" << "20" << true << "debounce"
                                               << "100" << "100";
        QTest::newRow("debounce 9000 shows 5000") << "live" << "slider_live_debounce_ms" << "9000" << true
                                                  << "debounce" << "5000" << "5000";
        QTest::newRow("min Infinity refused") << "linear" << "slider_min" << "Infinity" << false << "min" << "0"
                                              << "Infinity";
        QTest::newRow("min above max refused") << "linear" << "slider_min" << "150" << false << "min" << "0"
                                               << "150";
        QTest::newRow("max below min refused") << "ranged" << "slider_max" << "5" << false << "max" << "100" << "5";
        QTest::newRow("max -inf refused") << "linear" << "slider_max" << "-inf" << false << "max" << "100"
                                          << "-inf";
        QTest::newRow("min below max taken") << "linear" << "slider_min" << "-72" << true << "min" << "-72"
                                             << "-72";
    }
    void fieldTexts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, property);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        openSlider([&](Json &sl) {
            if (setup == u"discrete")
                sl["valueMode"] = "discrete";
            if (setup == u"decimals")
                sl["valueDecimals"] = 2;
            if (setup == u"live")
                sl["commandOnDragEnd"] = false;
            if (setup == u"ranged")
                sl["min"] = 10;
        });
        QTRY_VERIFY(m_panel.shown(QStringLiteral("field_") + key));
        const int notices = m_panel.host->sink().notices;
        test::SectionPanel::paste(m_panel.field(key), typed);
        // Taken on Enter, not while it is typed.
        QCOMPARE(m_panel.host->sink().notices, notices);
        QTest::keyClick(m_panel.field(key), Qt::Key_Return);
        if (taken) {
            QTRY_COMPARE(storedSliderValue(*slider(), property), stored);
        } else {
            // Refused at once: nothing was sent.
            QCOMPARE(m_panel.host->sink().notices, notices);
        }
        QCOMPARE(storedSliderValue(*slider(), property), stored);
        QTRY_COMPARE(m_panel.field(key)->text(), shown);
    }

    void typedNumberKeepsItsSpelling()
    {
        openSlider();
        QLineEdit *max = m_panel.field(QStringLiteral("slider_max"));
        max->setFocus();
        max->selectAll();
        QTest::keyClicks(max, QStringLiteral("1."));
        test::settle(max);
        QCOMPARE(max->text(), QStringLiteral("1."));
        QCOMPARE(slider()->max, 100.0);
        QTest::keyClicks(max, QStringLiteral("5"));
        QTest::keyClick(max, Qt::Key_Return);
        QTRY_COMPARE(slider()->max, 1.5);
        QCOMPARE(m_panel.field(QStringLiteral("slider_max"))->text(), QStringLiteral("1.5"));
    }

    void presets_data()
    {
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<QString>("label");
        QTest::newRow("unlabelled becomes Volume") << false << "Volume";
        QTest::newRow("labelled keeps its label") << true << "Level";
    }
    void presets()
    {
        QFETCH(bool, labelled);
        QFETCH(QString, label);
        openSlider([&](Json &sl) {
            if (!labelled)
                sl.erase("label");
        });
        QCOMPARE(m_panel.field(QStringLiteral("slider_label"))->text(), labelled ? label : QString());
        m_panel.shown<QPushButton>(QStringLiteral("presetDiscreteDb"))->click();
        QTRY_COMPARE(slider()->valueMode, SliderValueMode::discrete);
        QCOMPARE(slider()->label, label);
        QCOMPARE(slider()->levels, (QStringList{"-100", "-80", "-60", "-40", "-20", "-10", "0", "6", "12"}));
        QCOMPARE(slider()->valueSuffix, QStringLiteral(" dB"));
        QCOMPARE(slider()->min, 0.0);
        QTRY_COMPARE(m_panel.field(QStringLiteral("slider_label"))->text(), label);
        QTRY_COMPARE(m_panel.field(QStringLiteral("slider_levels"))->text(),
                     QStringLiteral("-100|-80|-60|-40|-20|-10|0|6|12"));

        QTRY_VERIFY(m_panel.shown<QPushButton>(QStringLiteral("presetCurvedDb")));
        m_panel.shown<QPushButton>(QStringLiteral("presetCurvedDb"))->click();
        QTRY_COMPARE(slider()->valueMode, SliderValueMode::curved);
        QCOMPARE(slider()->curveType, SliderCurveType::logarithmic);
        QTRY_COMPARE(m_panel.field(QStringLiteral("slider_min"))->text(), QStringLiteral("-72"));
        QCOMPARE(m_panel.field(QStringLiteral("slider_max"))->text(), QStringLiteral("12"));
        QCOMPARE(m_panel.field(QStringLiteral("slider_step"))->text(), shownNumber(0.5, 1));
        QCOMPARE(m_panel.field(QStringLiteral("slider_suffix"))->text(), QStringLiteral(" dB"));
    }

    void modeRows_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("levels");
        QTest::addColumn<bool>("curve");
        QTest::addColumn<QString>("note");
        QTest::newRow("linear") << "Linear (min / max / step)" << true << false << false
                                << "Uses min, max, and step. Pipe-separated levels are not used.";
        QTest::newRow("discrete") << "Discrete levels" << false << true << false
                                  << "Uses pipe-separated levels only. Min, max, and step are not used.";
        QTest::newRow("curved") << "Curved (audio / dB)" << true << false << true
                                << "Uses min and max on a curved track; step sets snap divisions. Levels are not used.";
    }
    void modeRows()
    {
        QFETCH(QString, mode);
        QFETCH(bool, range);
        QFETCH(bool, levels);
        QFETCH(bool, curve);
        QFETCH(QString, note);
        openSlider([](Json &sl) { sl["valueMode"] = "curved"; });
        if (mode != u"Curved (audio / dB)") {
            test::SectionPanel::choose(m_panel.picker(QStringLiteral("valueModePicker")), mode);
            QTRY_VERIFY(slider()->valueMode != SliderValueMode::curved);
        }
        QTRY_COMPARE(m_panel.shown<QLabel>(QStringLiteral("valueModeNote"))
                         ? m_panel.shown<QLabel>(QStringLiteral("valueModeNote"))->text()
                         : QString(),
                     note);
        QCOMPARE(bool(m_panel.shown(QStringLiteral("field_slider_min"))), range);
        QCOMPARE(bool(m_panel.shown(QStringLiteral("field_slider_max"))), range);
        QCOMPARE(bool(m_panel.shown(QStringLiteral("field_slider_step"))), range);
        QCOMPARE(bool(m_panel.shown(QStringLiteral("field_slider_levels"))), levels);
        QCOMPARE(bool(m_panel.picker(QStringLiteral("curveTypePicker"))), curve);
    }

    void radiusRowOnlyWithABackground()
    {
        openSlider([](Json &sl) { sl["borderRadius"] = 6.5; });
        QVERIFY(!m_panel.shown(QStringLiteral("field_slider_border_radius")));
        QVERIFY(!m_panel.shown(QStringLiteral("sliderBackgroundRow"))->findChild<QWidget *>(QStringLiteral("clearColor")));
        m_panel.host->sink().componentUpdated([&] {
            auto copy = std::make_shared<SliderComponent>(*slider());
            copy->backgroundColor = QColor(0xFF336699u);
            return copy;
        }());
        QTRY_VERIFY(m_panel.shown(QStringLiteral("field_slider_border_radius")));
        // Whole, halves up.
        QCOMPARE(m_panel.field(QStringLiteral("slider_border_radius"))->text(), QStringLiteral("7"));
        test::SectionPanel::paste(m_panel.field(QStringLiteral("slider_border_radius")), QStringLiteral("12"));
        QTest::keyClick(m_panel.field(QStringLiteral("slider_border_radius")), Qt::Key_Return);
        QTRY_COMPARE(slider()->borderRadius, 12.0);
        m_panel.shown(QStringLiteral("sliderBackgroundRow"))->findChild<QAbstractButton *>(QStringLiteral("clearColor"))->click();
        QTRY_VERIFY(!m_panel.shown(QStringLiteral("field_slider_border_radius")));
        QCOMPARE(slider()->borderRadius, 12.0);
    }

    void nonePickersUnbind()
    {
        openSlider([](Json &sl) {
            sl["commandId"] = "c1";
            sl["macroId"] = "m2";
        });
        QComboBox *command = m_panel.commandPicker(QStringLiteral("commandPicker"));
        QCOMPARE(command->currentData().toString(), QStringLiteral("c1"));
        QCOMPARE(command->itemText(0), QStringLiteral("None"));
        test::SectionPanel::choose(command, QStringLiteral("None"));
        QTRY_COMPARE(slider()->commandId, std::nullopt);
        QTRY_VERIFY(m_panel.picker(QStringLiteral("macroPicker")));
        QCOMPARE(m_panel.picker(QStringLiteral("macroPicker"))->currentText(), QStringLiteral("Evening"));
        test::SectionPanel::choose(m_panel.picker(QStringLiteral("macroPicker")), QStringLiteral("None"));
        QTRY_COMPARE(slider()->macroId, std::nullopt);
        QTRY_VERIFY(m_panel.picker(QStringLiteral("macroPicker")));
        test::SectionPanel::chooseData(m_panel.picker(QStringLiteral("macroPicker")), QStringLiteral("m1"));
        QTRY_COMPARE(slider()->macroId, QStringLiteral("m1"));
    }

    void verticalReshapes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("newWidth");
        QTest::addColumn<double>("newHeight");
        QTest::newRow("300 x 40 turns") << 300.0 << 40.0 << 40.0 << 300.0;
        QTest::newRow("40 x 120 grows") << 40.0 << 120.0 << 56.0 << 200.0;
    }
    void verticalReshapes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, newWidth);
        QFETCH(double, newHeight);
        openSlider([&](Json &sl) {
            sl["width"] = width;
            sl["height"] = height;
        });
        auto *vertical = m_panel.shown<ToggleSwitch>(QStringLiteral("verticalSwitch"));
        QVERIFY(vertical && !vertical->isChecked());
        vertical->click();
        QTRY_VERIFY(slider()->vertical);
        QCOMPARE(slider()->width, newWidth);
        QCOMPARE(slider()->height, newHeight);
        QTRY_COMPARE(m_panel.field(QStringLiteral("width"))->text(), QString::number(newWidth));
        QTRY_VERIFY(m_panel.shown<ToggleSwitch>(QStringLiteral("verticalSwitch"))
                    && m_panel.shown<ToggleSwitch>(QStringLiteral("verticalSwitch"))->isChecked());
    }

    void releaseOnlyShowsTheDebounceField()
    {
        openSlider();
        QVERIFY(!m_panel.shown(QStringLiteral("field_slider_live_debounce_ms")));
        m_panel.shown<ToggleSwitch>(QStringLiteral("releaseOnlySwitch"))->click();
        QTRY_VERIFY(!slider()->commandOnDragEnd);
        QTRY_VERIFY(m_panel.shown(QStringLiteral("field_slider_live_debounce_ms")));
        QCOMPARE(m_panel.field(QStringLiteral("slider_live_debounce_ms"))->text(), QStringLiteral("500"));
    }

    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("mode");
        for (const QString &size : QStringList{"800", "1920"})
            for (const QString &mode : QStringList{"linear", "discrete", "curved"})
                QTest::addRow("%s %s", qPrintable(mode), qPrintable(size)) << size << mode;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, mode);
        openSlider(
            [&](Json &sl) {
                sl["valueMode"] = mode.toStdString();
                sl["levels"] = Json::array({"-20", "0", "6"});
                sl["commandOnDragEnd"] = mode != u"discrete";
                if (mode == u"curved")
                    sl["backgroundColor"] = qint64(0xFF202833);
            },
            test::sectionWindowSize(size));
        m_panel.screens(QStringLiteral("property_panel_slider_") + mode + u'_' + size);
    }

};

QTEST_MAIN(PropertyPanelSliderTest)
#include "tst_property_panel_slider.moc"
