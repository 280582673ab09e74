#include "core/devices/kv612/parser.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv612;

Q_DECLARE_METATYPE(Json)

namespace {

Json input(int port, qint64 outmap, qint64 outmap2 = 0)
{
    return {{"inPort", port}, {"descp", ""}, {"outmap", outmap}, {"outmap2", outmap2}};
}

// The defaults of a model with these inputs on its routing page.
Json withInputs(int portCount, const Json &inputs)
{
    Json settings = Pages::defaults(portCount);
    settings[kVlanPath.toStdString()]["data"]["inputs"] = inputs;
    return settings;
}

const MatrixPort *find(const PortList &ports, int port)
{
    for (const MatrixPort &entry : ports) {
        if (entry.port == port)
            return &entry;
    }
    return nullptr;
}

} // namespace

class TestKv612Parser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The masks: bit j of "outmap" is port j; "outmap2" is read on a
    // switch of more than 24 ports only; of two inputs claiming one output
    // the later one feeds it.
    void masks_data()
    {
        QTest::addColumn<int>("portCount");
        QTest::addColumn<Json>("inputs");
        QTest::addColumn<Feeds>("feeds");
        QTest::newRow("outmap") << 24 << Json::array({input(0, (1 << 11) | (1 << 12))}) << Feeds{{11, 0}, {12, 0}};
        QTest::newRow("outmap2 ignored on 24 ports") << 24 << Json::array({input(1, 1 << 13, 1)}) << Feeds{{13, 1}};
        QTest::newRow("outmap2 on 48 ports") << 48 << Json::array({input(2, 0, (1 << 0) | (1 << 8))})
                                             << Feeds{{32, 2}, {40, 2}};
        QTest::newRow("later input wins") << 24 << Json::array({input(0, 1 << 15), input(3, 1 << 15)})
                                          << Feeds{{15, 3}};
        QTest::newRow("mask as text") << 24 << Json::array({Json{{"inPort", 4}, {"outmap", "4096"}}})
                                      << Feeds{{12, 4}};
    }
    void masks()
    {
        QFETCH(int, portCount);
        QFETCH(Json, inputs);
        QFETCH(Feeds, feeds);
        Json settings = withInputs(portCount, inputs);
        QCOMPARE(Pages(settings).feeds(), feeds);
    }

    // Routes written back give the masks the switch reads, and the body
    // lists the routed outputs in ascending order.
    void routesRoundTrip()
    {
        Json settings = Pages::defaults(48);
        Pages pages(settings);
        pages.setRoutes({{40, 0}, {23, 0}, {30, 5}}, 3, 48);
        const Json &first = settings[kVlanPath.toStdString()]["data"]["inputs"][0];
        QCOMPARE(first["outmap"].get<qint64>(), qint64(1) << 23);
        QCOMPARE(first["outmap2"].get<qint64>(), qint64(1) << 8);
        QCOMPARE(pages.feeds(), (Feeds{{23, 0}, {30, 5}, {40, 0}}));
        QCOMPARE(pages.activeMode(), 3);
        QCOMPARE(settings[modePath(3).toStdString()], settings[kVlanPath.toStdString()]);
        QCOMPARE(routingBody(3, pages.feeds(), pages.outputs()), "_ds=1&mode=3&outport0_23=on&outport5_30=on&outport0_40=on&_de=1");
        QCOMPARE(routingBody(2, {}, pages.outputs()), "_ds=1&mode=2&_de=1");
    }

    // A KV-613 not read yet: 23 inputs P1-P23, 23 outputs P24-P46, two
    // management ports; no link is made up; a plain user's first mode is "Custom".
    void defaultsOf613()
    {
        Json settings = Pages::defaults(48);
        Pages pages(settings);
        pages.setPrivilege(pages.privilegeFor(QStringLiteral("user")));
        const MatrixState state = pages.state(48, {});
        QCOMPARE(state.inputs.size(), 23);
        QCOMPARE(state.outputs.size(), 23);
        QCOMPARE(state.outputs.first().port, 23);
        QCOMPARE(state.outputs.first().name, QStringLiteral("P24"));
        QCOMPARE(state.outputs.last().port, 45);
        QCOMPARE(state.ports.size(), 48);
        QCOMPARE(state.ports.at(46).role, PortRole::management);
        QCOMPARE(state.ports.at(47).role, PortRole::management);
        for (const MatrixPort &port : state.ports) {
            QCOMPARE(port.link, LinkState::unknown);
            QVERIFY(!port.shown);
        }
        QCOMPARE(state.presets.presets.first().name, QStringLiteral("Custom"));
        QCOMPARE(state.presets.active, 1);
        QVERIFY(!state.admin);
    }

    // What the pages show: names, who feeds whom in display names, links,
    // and the view options' filters.
    void stateOfPorts()
    {
        Json settings = withInputs(24, Json::array({input(0, (1 << 11) | (1 << 12)), input(1, 0)}));
        Json &names = settings[kPortPath.toStdString()]["data"]["ports"];
        names[0]["descp"] = "Camera";
        settings[kVlanPath.toStdString()]["data"]["outputs"][0]["descp"] = "";
        settings[kVlanPath.toStdString()]["data"]["outputs"][1]["descp"] = "Left";
        Json &panel = settings[kPanelPath.toStdString()]["data"]["ports"];
        panel[0]["linkup"] = true;
        panel[11]["linkup"] = false;
        panel[22]["linkup"] = true;
        const MatrixState state = Pages(settings).state(24, {false, PortRole::management});

        const MatrixPort *camera = find(state.inputs, 0);
        QCOMPARE(camera->name, QStringLiteral("Camera"));
        QCOMPARE(camera->connected, (QStringList{"P12", "Left"}));
        QVERIFY(camera->shown);
        QVERIFY(!find(state.inputs, 1)->shown);
        const MatrixPort *out = find(state.outputs, 11);
        QCOMPARE(out->feed, 0);
        QCOMPARE(out->connected, QStringList{"Camera"});
        QCOMPARE(out->link, LinkState::down);
        QCOMPARE(find(state.outputs, 13)->feed, -1);
        // The status list: linked-up ports of the filtered role only.
        QVERIFY(state.ports.at(22).shown);
        QVERIFY(!state.ports.at(0).shown);
        QCOMPARE(state.ports.at(11).connected, QStringList{"Camera"});
    }

    // The privilege comes from marker accounts (the last one decides) or
    // from the logged-in account's own privilege.
    void privilege_data()
    {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("privilege");
        QTest::newRow("own priv 15") << QStringList{"admin:15", "ops:15"} << "ops" << "admin";
        QTest::newRow("own priv 1") << QStringList{"admin:15", "ops:1"} << "ops" << "user";
        QTest::newRow("not listed") << QStringList{"admin:15"} << "ghost" << "user";
        QTest::newRow("single: admin") << QStringList{"adminSingleAccount:1", "admin:1"} << "admin" << "admin";
        QTest::newRow("single: other") << QStringList{"adminSingleAccount:1", "ops:15"} << "ops" << "user";
        QTest::newRow("multi: _admin") << QStringList{"adminMultiAccount:1"} << "ops_admin" << "admin";
        QTest::newRow("multi: admin2") << QStringList{"adminMultiAccount:1"} << "admin2" << "user";
        QTest::newRow("last marker decides") << QStringList{"adminSingleAccount:1", "userCustomAccount:1", "admin:1"}
                                             << "admin" << "user";
    }
    void privilege()
    {
        QFETCH(QStringList, users);
        QFETCH(QString, login);
        QFETCH(QString, privilege);
        Json settings = Pages::defaults(24);
        Json list = Json::array();
        for (const QString &user : users)
            list.push_back({{"user", user.section(u':', 0, 0)}, {"priv", user.section(u':', 1).toInt()}});
        settings[kAccountPath.toStdString()]["data"]["users"] = list;
        QCOMPARE(Pages(settings).privilegeFor(login), privilege);
    }

    // A name holding a brace decodes as sent; a reply missing its last
    // brace is mended; what is no JSON object is refused.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        QTest::newRow("brace in a name") << QByteArray("{\"data\":{\"ports\":[{\"descp\":\"Rack {A\"}]}}") << true;
        QTest::newRow("last brace missing") << QByteArray(" {\"data\":{\"ports\":[]} ") << true;
        QTest::newRow("not json") << QByteArray("<html>") << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false;
    }
    void decode()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        try {
            const Json decoded = Pages::decode(body);
            QVERIFY(readable);
            QVERIFY(decoded.at("data").contains("ports"));
        } catch (const std::exception &) {
            QVERIFY(!readable);
        }
    }
};

QTEST_GUILESS_MAIN(TestKv612Parser)
#include "tst_kv612_parser.moc"
