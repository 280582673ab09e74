// The group panel in its sidebar at the smallest and the largest window, for
// a button grid, a row of labelled dropdowns and a row of cycle buttons:
// scrolled to the top and to the index mappings, one picture each, with no
// text cut short and nothing wider than the sidebar.
#include "support/test_env.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/text_fit.h"
#include "tst_property_panel_group_layout.h"
#include "ui/base/theme.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class PropertyPanelGroupScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void groupPanelInItsSidebar_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("scrollTo");
        for (const QSize &size : {QSize(800, 600), QSize(1920, 1080)})
            for (const QString &id : {QStringLiteral("grid"), QStringLiteral("drow"), QStringLiteral("crow")})
                for (const QString &place : {QStringLiteral("top"), QStringLiteral("indexMappingCard_0")})
                    QTest::addRow("%s %d %s", qPrintable(id), size.width(), qPrintable(place)) << size << id << place;
    }
    void groupPanelInItsSidebar()
    {
        QFETCH(QSize, size);
        QFETCH(QString, groupId);
        QFETCH(QString, scrollTo);
        test::PropertyPanelHost host(test::groupPanelLayoutText(), size);
        host.showAndSettle();
        for (const ButtonGroup &g : host.document().layout().buttonGroups)
            if (g.id == groupId)
                host.controller().selectGroup(g);
        QTRY_VERIFY(host.panel().body() && host.panel().body()->findChild<QWidget *>(QStringLiteral("groupProperties")));
        auto *scroll = host.panel().findChild<QScrollArea *>(QStringLiteral("propertyPanelScroll"));
        QWidget *target = host.panel().body()->findChild<QWidget *>(scrollTo);
        if (target) {
            // Once laid out, the card is brought to the top of the view.
            QTRY_VERIFY((scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint()).y() - 8),
                         scroll->verticalScrollBar()->value() > 0));
        } else {
            scroll->verticalScrollBar()->setValue(0);
        }
        const QString name = QStringLiteral("property_panel_group_") + QString(QTest::currentDataTag()).replace(u' ', u'_');
        test::saveScreenshot(&host, name);
        KELZO_VERIFY_TEXT_FITS(host.sidebar());
        QCOMPARE(host.sidebar()->width(), PropertyPanel::kWidth);
        QCOMPARE(host.panel().body()->width(), scroll->viewport()->width());
    }
};

QTEST_MAIN(PropertyPanelGroupScreensTest)
#include "tst_property_panel_group_screens.moc"
