// The macro that follows a page jump, run against a TCP fake: it runs to its
// end although the jump takes away the page whose control asked for it, for
// the page jump button, the page jump dropdown and a popup menu's item; a
// closing device page still ends it.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "peers/tcp_peer.h"
#include "support/loopback.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/layout/runtime/layout_page_jump.h"

#include <QComboBox>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::kLoopbackIp;
using test::waitTask;

namespace {

Json box(const char *type, const char *id, int x, int y, Json fields)
{
    Json object{{"type", type}, {"id", id}, {"x", x}, {"y", y}, {"width", 160}, {"height", 48}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object[it.key()] = it.value();
    return object;
}

// Page "Main" with a page jump button, a page jump dropdown and a popup menu,
// each going to "Second" and then running "scene": PWR ON, a wait of
// `waitMs`, then `scene`, all to the fake on `port`.
QString jumpLayout(quint16 port, qint64 waitMs, const QString &scene = QStringLiteral("SCENE 1\n"))
{
    LayoutModel layout;
    layout.commands << LayoutCommand::custom(QStringLiteral("power"), QStringLiteral("Power On"), Protocol::tcp,
                                             QStringLiteral("PWR ON\n"), PayloadFormat::string, kLoopbackIp, port)
                    << LayoutCommand::custom(QStringLiteral("scene"), QStringLiteral("Scene Recall"), Protocol::tcp,
                                             scene, PayloadFormat::string, kLoopbackIp, port);
    layout.macros << LayoutMacro::fromJson(Json{{"id", "sceneMacro"},
                                                {"name", "Scene"},
                                                {"steps", Json::array({Json{{"commandId", "power"}},
                                                                       Json{{"delayMs", waitMs}},
                                                                       Json{{"commandId", "scene"}}})}});
    auto main = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    main->components
        << createComponentFromJson(box("pageJumpButton", "jump", 10, 10,
                                       {{"text", "Second"}, {"targetPageId", "second"}, {"macroId", "sceneMacro"}}))
        << createComponentFromJson(box("pageJumpDropdown", "jumps", 200, 10,
                                       {{"pageIds", Json::array({"second"})}, {"macroId", "sceneMacro"}}))
        << createComponentFromJson(
               box("popupMenu", "menu", 400, 10,
                   {{"label", "Menu"},
                    {"items", Json::array({Json{{"label", "Scene"}, {"targetPageId", "second"}, {"macroId", "sceneMacro"}}})}}));
    layout.pages << main << std::make_shared<OperationPage>(QStringLiteral("second"), QStringLiteral("Second"));
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

LayoutDevicePage *openLayout(DevicePageFixture &f, qint64 id, const QString &text)
{
    DeviceItem record = test::layoutRecord(id, QStringLiteral("Stage"), text);
    waitTask(f.devices().insertDevice(record));
    waitTask(f.devices().getAllDevice());
    auto *page = f.open<LayoutDevicePage>(f.stored(id), test::kLayoutRoute);
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    return page;
}

QString shownPageId(LayoutDevicePage *page)
{
    return page->pageView() ? page->pageView()->pageId() : QString();
}

// Asks the control on "Main" for the jump, as a user does.
void jumpWith(LayoutDevicePage *page, const QString &control)
{
    QWidget *widget = page->pageView()->control(control);
    QVERIFY2(widget, qPrintable(control));
    if (control == u"jumps") {
        auto *selector = widget->findChild<QComboBox *>(QStringLiteral("pageJumpSelector"));
        QVERIFY(selector);
        selector->setCurrentIndex(selector->findData(QStringLiteral("second")));
        Q_EMIT selector->activated(selector->currentIndex());
    } else {
        // The menu's one item runs on a tap, as the button's jump does.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
}

} // namespace

class TestLayoutPageJumpMacro : public QObject
{
    Q_OBJECT

private slots:
    void theMacroRunsToItsEndOnTheNewPage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("page jump button") << "jump";
        QTest::newRow("page jump dropdown") << "jumps";
        QTest::newRow("popup menu item") << "menu";
    }
    void theMacroRunsToItsEndOnTheNewPage()
    {
        QFETCH(QString, control);
        test::TcpPeer device(test::TcpPeer::Echo);
        DevicePageFixture f;
        LayoutDevicePage *page = openLayout(f, 95, jumpLayout(device.port(), 400));
        QVERIFY(page);
        QCOMPARE(shownPageId(page), QStringLiteral("main"));

        jumpWith(page, control);
        QTRY_COMPARE(shownPageId(page), QStringLiteral("second"));
        QTRY_COMPARE(device.received(), QByteArray("PWR ON\n"));
        QTRY_COMPARE_WITH_TIMEOUT(device.received(), QByteArray("PWR ON\nSCENE 1\n"), 10000);
    }

    // Leaving the layout's page during the wait ends the macro there: a
    // second run that waits longer sends its last step, and the first one's
    // never came.
    void closingThePageEndsTheMacro()
    {
        test::TcpPeer device(test::TcpPeer::Echo);
        DevicePageFixture f;
        QPointer<LayoutDevicePage> page = openLayout(f, 96, jumpLayout(device.port(), 2000));
        QVERIFY(page);
        jumpWith(page, QStringLiteral("jump"));
        QTRY_COMPARE(device.received(), QByteArray("PWR ON\n"));
        QVERIFY(f.closeTop(page));
        LayoutDevicePage *again = openLayout(f, 97, jumpLayout(device.port(), 4000, QStringLiteral("SCENE 2\n")));
        QVERIFY(again);
        jumpWith(again, QStringLiteral("jump"));
        QTRY_COMPARE_WITH_TIMEOUT(device.received(), QByteArray("PWR ON\nPWR ON\nSCENE 2\n"), 20000);
    }
};

QTEST_MAIN(TestLayoutPageJumpMacro)
#include "tst_layout_page_jump_macro_peer.moc"
