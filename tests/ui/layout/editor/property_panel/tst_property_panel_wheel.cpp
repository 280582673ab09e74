// The property panel scrolled with the mouse wheel over a cyclic toggle's
// edge command lists: the sidebar scrolls and each edge keeps its command;
// once the user clicked a list, the wheel picks another command for it.
#include "core/layout/model/toggle_button_component.h"
#include "support/ui/wheel_steps.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The panel's layout with the commands c3 "Scene Recall" and c4 "Power On"
// besides c1 and c2: the cyclic toggle ct's edges are c1, c2, c3.
QString wheelLayout()
{
    Json model = parseJson(test::sectionsLayoutText().toUtf8());
    for (const auto &[id, name] : {std::pair{"c3", "Scene Recall"}, std::pair{"c4", "Power On"}})
        model["commands"].push_back(LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(name), Protocol::tcp,
                                                          QStringLiteral("GO"), PayloadFormat::string,
                                                          QStringLiteral("10.0.0.5"), 4000)
                                        .toJson());
    return toJsonText(model);
}

} // namespace

class PropertyPanelWheelTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_panel;

    OptionalTexts edges()
    {
        return m_panel.storedAs<ToggleButtonComponent>(QStringLiteral("ct"))->commandIdsOnEdge;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void cleanup() { m_panel.host.reset(); }

    void edgeListsLeaveTheWheelToTheSidebar_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void edgeListsLeaveTheWheelToTheSidebar()
    {
        QFETCH(QSize, size);
        m_panel.open(wheelLayout(), size);
        m_panel.select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        const OptionalTexts before = edges();
        QCOMPARE(before, OptionalTexts({QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")}));
        auto *scroll = m_panel.host->sidebar()->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        for (const QString &name : {QStringLiteral("cyc_edge_ct_0_c1"), QStringLiteral("cyc_edge_ct_1_c2")}) {
            QComboBox *edge = m_panel.commandPicker(name);
            QVERIFY2(edge, qPrintable(name));
            scroll->ensureWidgetVisible(edge);
            const int at = bar->value();
            // Down the sidebar, or up where it has reached its end.
            const int notches = at < bar->maximum() ? -1 : 1;
            const QString shown = edge->currentText();
            QVERIFY(test::turnWheel(edge, notches));
            QCOMPARE(edge->currentText(), shown);
            QVERIFY2(bar->value() != at, qPrintable(name));
            QCOMPARE(edges(), before);
        }
        test::saveScreenshot(m_panel.host.get(),
                             QStringLiteral("property_panel_wheel_scrolls_%1x%2").arg(size.width()).arg(size.height()));

        // Clicked, the edge's list takes the wheel.
        QComboBox *edge = m_panel.commandPicker(QStringLiteral("cyc_edge_ct_0_c1"));
        scroll->ensureWidgetVisible(edge);
        QVERIFY(test::clickToChoose(edge));
        const int at = bar->value();
        QVERIFY(test::turnWheel(edge, -1));
        QTRY_VERIFY(edges().value(0) != before.value(0));
        QCOMPARE(edges().mid(1), before.mid(1));
        QCOMPARE(bar->value(), at);
    }
};

QTEST_MAIN(PropertyPanelWheelTest)
#include "tst_property_panel_wheel.moc"
