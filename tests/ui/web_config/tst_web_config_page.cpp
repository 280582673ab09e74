#include "core/data/device_data.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/services/web_config/web_config_server.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/web_config/web_config_page.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;

namespace {

DeviceItem device(const QString &tag, const QString &portnames, const QString &savemodes)
{
    Json map = Json::parse("{\"id\":3,\"ipaddr\":\"10.0.0.9\",\"modelid\":7190,\"kvId\":\"719\","
                           "\"displayName\":\"KV-719\",\"listorder\":0,\"modenamelist\":\"abc\"}");
    map["tag"] = tag;
    map["portnamelist"] = portnames;
    map["savemodelist"] = savemodes;
    return DeviceItem::fromMap(map);
}

ProductItem product(const QString &kvId, const QString &model, const QString &name)
{
    ProductItem p;
    p.kvId = kvId;
    p.modelName = model;
    p.displayName = name;
    return p;
}

} // namespace

class TestWebConfigPage : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    WebConfigServer &server() { return context().webConfig(); }

private Q_SLOTS:
    void init()
    {
        start();
        kelzo::test::waitTask(context().devices().initDatabase());
    }
    void cleanup()
    {
        kelzo::test::waitTask(server().stop(WebConfigServer::kUiClient));
        kelzo::test::waitTask(server().stop(WebConfigServer::kMcpClient));
        stop();
    }

    void opensRunningAndStopsWhenClosed()
    {
        auto *page = new WebConfigPage(context(), 0);
        page->resize(480, 640);
        page->show();
        QVERIFY(server().isRunning());
        auto *status = page->findChild<QLabel *>(QStringLiteral("status"));
        QCOMPARE(status->text(), server().url().value());
        QVERIFY(status->text().endsWith(QStringLiteral(":%1").arg(*server().port())));
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("serverButton"))->text(),
                 QStringLiteral("Terminate HTTP Server"));
        QVERIFY(server().homePageBuilder);
        QTRY_VERIFY(page->state().htmlTemplate.contains(QStringLiteral("id=\"add-device\"")));
        test::saveScreenshot(page, QStringLiteral("web_config_page"));
        delete page;
        QVERIFY(!server().isRunning());
        QVERIFY(!server().homePageBuilder);
        QCOMPARE(server().url(), QStringLiteral("Server stopped"));
    }

    void agentKeepsItRunning()
    {
        QVERIFY(kelzo::test::waitTask(server().start(WebConfigServer::kMcpClient, 0)));
        WebConfigPage page(context(), *server().port());
        QCOMPARE(server().clients(), (QStringList{QStringLiteral("mcp"), QStringLiteral("ui")}));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("serverButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(server().isRunning());
        QCOMPARE(page.state().statusText, server().url().value() + QStringLiteral(" (still held by mcp)"));
        QCOMPARE(button->text(), QStringLiteral("Terminate HTTP Server"));
    }

    void rendersListsAsPlainText()
    {
        const QString rendered = WebConfigPage::renderHomePage(
            WebConfigPage::builtInTemplate() + QStringLiteral("<select>%%productList%%</select>"),
            {device(QStringLiteral("<b>Rack</b> & Co"), QString(250, u'x'), QString())},
            {product(QStringLiteral("-2"), QStringLiteral("Shortcut"), QStringLiteral("Web link")),
             product(QStringLiteral("719"), QStringLiteral("M1"), QStringLiteral("Matrix"))},
            QSizeF(800, 600.5));
        QVERIFY(rendered.contains(QStringLiteral(
            "<tr><td>3</td><td>719</td><td>KV-719</td><td>&lt;b&gt;Rack&lt;/b&gt; &amp; Co</td><td>10.0.0.9</td>"
            "<td>250</td><td>3</td><td></td></tr>")));
        QVERIFY(rendered.contains(QStringLiteral("Screen size: Height: 600.50px, Width: 800.00px")));
        QVERIFY(rendered.contains(QStringLiteral("<option value=\"-2\">Web link</option>")));
        QVERIFY(rendered.contains(QStringLiteral("<option value=\"719\">KV-719 M1 Matrix</option>")));
        QVERIFY(!rendered.contains(QStringLiteral("%%")));
    }
};

QTEST_MAIN(TestWebConfigPage)
#include "tst_web_config_page.moc"
