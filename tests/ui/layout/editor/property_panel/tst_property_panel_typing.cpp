// The property panel's fields that the model refills, typed into key by key
// as a user does (the panel rebuilding between the keys): each keeps what is
// typed until it is committed, on Enter or on leaving the field, and then
// shows the model's text.
#include "core/layout/model/slider_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "support/test_env.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"

#include <QPlainTextEdit>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The sections' layout with the slider sl sending while it moves (so that
// its debounce field shows) and the press-and-hold toggle ht (Up, Down / u, d).
QString typingLayout()
{
    return test::sectionsLayoutText([](Json &components) {
        test::componentJson(components, "sl")["commandOnDragEnd"] = false;
        ToggleButtonComponent hold(QStringLiteral("ht"), {"Up", "Down"}, {"u", "d"}, {}, 700, 200, 120, 40);
        hold.pressAndHold = true;
        components.push_back(hold.toJson());
    });
}

// What the model holds for the field, in the field's own form.
QString storedText(const ComponentPtr &component, const QString &key)
{
    if (const auto toggle = std::dynamic_pointer_cast<ToggleButtonComponent>(component)) {
        if (key == u"tb_cyclic_labels")
            return toggle->stateLabels.join(u'\n');
        if (key == u"tb_cyclic_values")
            return toggle->stateValues.join(u'\n');
    }
    if (const auto slider = std::dynamic_pointer_cast<SliderComponent>(component)) {
        if (key == u"slider_max")
            return QString::number(slider->max);
        if (key == u"slider_live_debounce_ms")
            return QString::number(slider->liveCommandDebounceMs);
        if (key == u"slider_label")
            return slider->label.value_or(QString());
        if (key == u"slider_suffix")
            return slider->valueSuffix.value_or(QString());
    }
    return QStringLiteral("?");
}

} // namespace

class PropertyPanelTypingTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_panel;

    QWidget *fieldOf(const QString &key) { return m_panel.panel().field(key); }
    QString textOf(const QString &key) { return m_panel.panel().fieldText(key); }

    // Empties the field, then types `keys` one at a time ("\n" is Enter),
    // letting the panel answer each key; the field must show exactly what
    // was typed after every key, and the model must not have moved.
    void typeKeyByKey(const QString &id, const QString &key, const QString &keys)
    {
        QWidget *field = fieldOf(key);
        QVERIFY2(field, qPrintable(key));
        const QString before = storedText(m_panel.stored(id), key);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        test::settle(field);
        QCOMPARE(textOf(key), QString());
        QString typed;
        for (const QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(fieldOf(key), Qt::Key_Return);
            else
                QTest::keyClicks(fieldOf(key), QString(c));
            typed += c;
            test::settle(m_panel.host.get());
            QCOMPARE(textOf(key), typed);
        }
        QCOMPARE(storedText(m_panel.stored(id), key), before);
    }
    // Leaves the field as a click elsewhere does.
    void leave(const QString &key)
    {
        QWidget *field = fieldOf(key);
        QVERIFY(field);
        field->clearFocus();
        QTRY_VERIFY(!field->hasFocus());
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void cleanup() { m_panel.host.reset(); }

    // "Off", Enter, "On" in a toggle's labels gives the two states Off and
    // On; the values follow the two labels.
    void stateLabelsAreTakenAsTyped()
    {
        m_panel.open(typingLayout());
        m_panel.select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        typeKeyByKey(QStringLiteral("ct"), QStringLiteral("tb_cyclic_labels"), QStringLiteral("Off\nOn"));
        leave(QStringLiteral("tb_cyclic_labels"));
        const auto stored = [this] { return m_panel.storedAs<ToggleButtonComponent>(QStringLiteral("ct")); };
        QTRY_COMPARE(stored()->stateLabels, QStringList({"Off", "On"}));
        QCOMPARE(stored()->stateValues, QStringList({"1", "2"}));
        QTRY_COMPARE(textOf(QStringLiteral("tb_cyclic_labels")), QStringLiteral("Off\nOn"));
        QTRY_COMPARE(textOf(QStringLiteral("tb_cyclic_values")), QStringLiteral("1\n2"));
    }

    // Every other field the model refills, typed key by key and committed:
    // the text stays as typed, the model takes it at the commit, and the
    // field then shows the model's form of it.
    void refilledFieldsKeepWhatIsTyped_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("toggle values") << "ct" << "cyclicToggleCard" << "tb_cyclic_values" << "a\nb\nc" << false
                                       << "a\nb\nc" << "a\nb\nc";
        QTest::newRow("toggle values, one short") << "ct" << "cyclicToggleCard" << "tb_cyclic_values" << "x" << false
                                                  << "x\n1\n2" << "x\n1\n2";
        QTest::newRow("press-and-hold labels") << "ht" << "cyclicToggleCard" << "tb_cyclic_labels" << "Off\nOn" << false
                                               << "Off\nOn" << "Off\nOn";
        QTest::newRow("press-and-hold labels, one") << "ht" << "cyclicToggleCard" << "tb_cyclic_labels" << "Off"
                                                    << false << "Off\nMoving" << "Off\nMoving";
        QTest::newRow("slider debounce by Enter") << "sl" << "sliderCard" << "slider_live_debounce_ms" << "250" << true
                                                  << "250" << "250";
        QTest::newRow("slider debounce, left") << "sl" << "sliderCard" << "slider_live_debounce_ms" << "1500" << false
                                               << "1500" << "1500";
        QTest::newRow("slider debounce past the end") << "sl" << "sliderCard" << "slider_live_debounce_ms" << "9000"
                                                      << true << "5000" << "5000";
        QTest::newRow("slider max") << "sl" << "sliderCard" << "slider_max" << "1.5" << true << "1.5" << "1.5";
        QTest::newRow("slider label") << "sl" << "sliderCard" << "slider_label" << "Gain" << false << "Gain" << "Gain";
        QTest::newRow("slider suffix") << "sl" << "sliderCard" << "slider_suffix" << " dB" << true << " dB" << " dB";
    }
    void refilledFieldsKeepWhatIsTyped()
    {
        QFETCH(QString, id);
        QFETCH(QString, card);
        QFETCH(QString, key);
        QFETCH(QString, keys);
        QFETCH(bool, byEnter);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        m_panel.open(typingLayout());
        m_panel.select(id, card);
        typeKeyByKey(id, key, keys);
        if (byEnter) {
            QTest::keyClick(fieldOf(key), Qt::Key_Return);
            QVERIFY(fieldOf(key)->hasFocus());
        } else {
            leave(key);
        }
        QTRY_COMPARE(storedText(m_panel.stored(id), key), stored);
        QTRY_COMPARE(textOf(key), shown);
    }

    // Leaving a field without typing in it changes nothing: no edit is made.
    void leavingWithoutTypingEditsNothing()
    {
        m_panel.open(typingLayout());
        m_panel.select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        const int notices = m_panel.host->sink().notices;
        QWidget *labels = fieldOf(QStringLiteral("tb_cyclic_labels"));
        labels->setFocus();
        QTRY_VERIFY(labels->hasFocus());
        leave(QStringLiteral("tb_cyclic_labels"));
        test::settle(m_panel.host.get());
        QCOMPARE(m_panel.host->sink().notices, notices);
    }
};

QTEST_MAIN(PropertyPanelTypingTest)
#include "tst_property_panel_typing.moc"
