// The stream preview's value → URL map read from the lines typed in the
// panel and written back as text, the content comparison its refresh uses,
// the entries it warns about because the player would refuse them, and the
// source menu items built from it.
#include "core/layout/editor/stream_url_map.h"

#include <QTest>

using namespace kelzo::layout;

namespace {

StreamUrlMap urlMap(std::initializer_list<QPair<QString, QString>> entries)
{
    return StreamUrlMap(entries);
}

} // namespace

class PropertyPanelStreamUrlMapTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<StreamUrlMap>("expected");
        QTest::newRow("single line takes the empty key") << "rtsp://cam/a" << urlMap({{"", "rtsp://cam/a"}});
        QTest::newRow("bar and tab separators") << "hdmi1|rtsp://a\nhdmi2\trtsp://b"
                                                << urlMap({{"hdmi1", "rtsp://a"}, {"hdmi2", "rtsp://b"}});
        QTest::newRow("first bar separates, the rest stays in the URL") << "cam|rtsp://x|y"
                                                                        << urlMap({{"cam", "rtsp://x|y"}});
        QTest::newRow("bars between URLs number them") << "rtsp://a|rtsp://b"
                                                       << urlMap({{"0", "rtsp://a"}, {"1", "rtsp://b"}});
        QTest::newRow("key without URL dropped") << "rtsp://a|" << StreamUrlMap();
        QTest::newRow("numbers skip taken keys, after the keyed ones")
            << "a|rtsp://x\nrtsp://y\n0|rtsp://z\nrtsp://w"
            << urlMap({{"a", "rtsp://x"}, {"0", "rtsp://z"}, {"1", "rtsp://y"}, {"2", "rtsp://w"}});
        QTest::newRow("bare URL numbered beside a keyed one") << "rtsp://u\nx|rtsp://v"
                                                              << urlMap({{"x", "rtsp://v"}, {"0", "rtsp://u"}});
        QTest::newRow("leading bar gives the empty key") << "|rtsp://e" << urlMap({{"", "rtsp://e"}});
        QTest::newRow("repeated key keeps its place, takes the last URL")
            << "k|rtsp://1\nm|rtsp://2\nk|rtsp://3" << urlMap({{"k", "rtsp://3"}, {"m", "rtsp://2"}});
        QTest::newRow("empty text is no stream") << "" << StreamUrlMap();
        QTest::newRow("blank lines and carriage returns") << "\r\n  a | rtsp://x \r\n\n" << urlMap({{"a", "rtsp://x"}});
        QTest::newRow("unkeyed line kept as typed") << "/tmp/clip.mp4" << urlMap({{"", "/tmp/clip.mp4"}});
    }
    void parsesLines()
    {
        QFETCH(QString, text);
        QFETCH(StreamUrlMap, expected);
        QCOMPARE(parseStreamUrlLines(text), expected);
    }

    void formatsAndReadsBack_data()
    {
        QTest::addColumn<StreamUrlMap>("map");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty key shown bare") << urlMap({{"", "rtsp://cam/a"}}) << "rtsp://cam/a";
        QTest::newRow("keyed lines, no final line feed") << urlMap({{"hdmi1", "rtsp://a"}, {"0", "udp://239.1.1.1:5004"}})
                                                         << "hdmi1|rtsp://a\n0|udp://239.1.1.1:5004";
        QTest::newRow("empty map") << StreamUrlMap() << "";
    }
    void formatsAndReadsBack()
    {
        QFETCH(StreamUrlMap, map);
        QFETCH(QString, text);
        QCOMPARE(formatStreamUrlMap(map), text);
        QCOMPARE(parseStreamUrlLines(text), map);
    }

    void comparesByContent_data()
    {
        QTest::addColumn<StreamUrlMap>("a");
        QTest::addColumn<StreamUrlMap>("b");
        QTest::addColumn<bool>("equal");
        const StreamUrlMap two = urlMap({{"a", "rtsp://x"}, {"b", "rtsp://y"}});
        QTest::newRow("same") << two << two << true;
        QTest::newRow("other order") << two << urlMap({{"b", "rtsp://y"}, {"a", "rtsp://x"}}) << true;
        QTest::newRow("other URL") << two << urlMap({{"a", "rtsp://x"}, {"b", "rtsp://z"}}) << false;
        QTest::newRow("fewer entries") << two << urlMap({{"a", "rtsp://x"}}) << false;
        QTest::newRow("both empty") << StreamUrlMap() << StreamUrlMap() << true;
    }
    void comparesByContent()
    {
        QFETCH(StreamUrlMap, a);
        QFETCH(StreamUrlMap, b);
        QFETCH(bool, equal);
        QCOMPARE(streamUrlMapsEqual(a, b), equal);
    }

    void listsEntriesThePlayerRefuses()
    {
        const StreamUrlMap map = parseStreamUrlLines(
            "cam|rtsp://user:secret@10.0.0.5/live\nclip|file:///etc/passwd\nlocal|/home/user/a.mp4\nudp://239.1.1.1:5004");
        QCOMPARE(nonStreamUrls(map), QStringList({"file:///etc/passwd", "/home/user/a.mp4"}));
        QCOMPARE(nonStreamUrls(parseStreamUrlLines("x|file://user:pw@host/a")).join(QString()).contains("pw"), false);
    }

    void sourceMenuItems_data()
    {
        QTest::addColumn<QString>("variableId");
        QTest::addColumn<QStringList>("before"); // label=variable:value
        QTest::addColumn<QStringList>("after");
        QTest::newRow("no variable adds nothing") << "" << QStringList{} << QStringList{};
        QTest::newRow("each keyed entry once, in map order")
            << "v" << QStringList{} << QStringList{"hdmi1=v:hdmi1", "av0=v:0", "239.255.42.42=v:1"};
        QTest::newRow("hand items stay first, covered keys are skipped")
            << "v" << QStringList{"Mine=v:0", "Other=w:hdmi1"}
            << QStringList{"Mine=v:0", "Other=w:hdmi1", "hdmi1=v:hdmi1", "239.255.42.42=v:1"};
        QTest::newRow("built twice is built once")
            << "v" << QStringList{"hdmi1=v:hdmi1", "av0=v:0", "239.255.42.42=v:1"}
            << QStringList{"hdmi1=v:hdmi1", "av0=v:0", "239.255.42.42=v:1"};
    }
    void sourceMenuItems()
    {
        QFETCH(QString, variableId);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const StreamUrlMap map = urlMap({{"", "rtsp://fixed"},
                                         {"hdmi1", "rtsp://10.0.0.9/main"},
                                         {"0", "rtsp://192.168.1.50/live/av0"},
                                         {"1", "udp://239.255.42.42:5004"}});
        QList<LayoutActionItem> items;
        for (const QString &entry : before) {
            LayoutActionItem item(entry.section(u'=', 0, 0));
            item.setVariableId = entry.section(u'=', 1).section(u':', 0, 0);
            item.setVariableValue = Json(entry.section(u':', 1).toStdString());
            items << item;
        }
        QStringList texts;
        for (const LayoutActionItem &item : withStreamSourceItems(items, map, variableId))
            texts << item.label + u'=' + item.setVariableId.value_or(QString()) + u':'
                         + QString::fromStdString(item.setVariableValue.get<std::string>());
        QCOMPARE(texts, after);
        QCOMPARE(streamSourceKeys(map), QStringList({"hdmi1", "0", "1"}));
    }
};

QTEST_MAIN(PropertyPanelStreamUrlMapTest)
#include "tst_property_panel_stream_url_map.moc"
