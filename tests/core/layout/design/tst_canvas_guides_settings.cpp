// The editor's drawing aids as a layout stores them: reading with defaults
// and dropped ids, the stored form, the frames in catalogue order, equality
// and hashing; and the chrome's insets and zoom point.
#include "core/layout/design/canvas_guides_settings.h"
#include "core/layout/editor/layout_editor_chrome.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// The first tests go through the metadata form of the settings; the last one checks plain geometry
// and needs no layout.
class TestCanvasGuidesSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<bool>("showRuler");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no entry: rulers on") << R"({})" << true << QStringList() << true;
        QTest::newRow("not an object") << R"({"canvasGuides": [1]})" << true << QStringList() << true;
        // The one row with nothing to draw: hasVisibleGuides() is false only when the ruler is off
        // and no frame is left.
        QTest::newRow("rulers off, no frames")
            << R"({"canvasGuides": {"showRuler": false, "deviceIds": []}})" << false << QStringList() << false;
        // A null counts as a missing member and gives the default, true.
        QTest::newRow("null ruler is on") << R"({"canvasGuides": {"showRuler": null}})" << true << QStringList() << true;
        QTest::newRow("a text ruler is not a boolean")
            << R"({"canvasGuides": {"showRuler": "false"}})" << true << QStringList() << true;
        // "nope" is not a known id, 7 is not text and the second pc_720 adds nothing, so one id
        // remains. That frame alone makes the guides visible although the ruler is off.
        QTest::newRow("unknown id, a number and a valid id twice")
            << R"({"canvasGuides": {"showRuler": false, "deviceIds": ["nope", 7, "pc_720", "pc_720"]}})" << false
            << QStringList{"pc_720"} << true;
        QTest::newRow("ids not a list") << R"({"canvasGuides": {"deviceIds": "pc_720"}})" << true << QStringList()
                                        << true;
        // The stored list is sorted as text, not kept in input order: "ipad_air" before "pc_",
        // then "pc_1080" before "pc_720" because '1' sorts before '7'.
        QTest::newRow("written sorted")
            << R"({"canvasGuides": {"deviceIds": ["pc_720", "ipad_air", "pc_1080"]}})" << true
            << QStringList{"ipad_air", "pc_1080", "pc_720"} << true;
    }
    void reading()
    {
        QFETCH(QString, metadata);
        QFETCH(bool, showRuler);
        QFETCH(QStringList, stored);
        QFETCH(bool, visible);
        const CanvasGuidesSettings settings = CanvasGuidesSettings::fromMetadata(parseJson(metadata.toUtf8()));
        QCOMPARE(settings.showRuler, showRuler);
        QCOMPARE(settings.hasVisibleGuides(), visible);
        // Starting from an array makes a row without ids expect [] in the stored form, not null or
        // a missing member.
        Json ids = Json::array();
        for (const QString &id : stored)
            ids.push_back(id.toStdString());
        QCOMPARE(settings.toMetadataJson(), (Json{{"showRuler", showRuler}, {"deviceIds", ids}}));
        // The write must leave other members of the metadata alone, so a neighbour is put in first
        // and checked after the round trip.
        Json written = Json::object();
        written["other"] = 1;
        settings.writeToMetadata(written);
        QCOMPARE(CanvasGuidesSettings::fromMetadata(written), settings);
        QCOMPARE(written["other"], Json(1));
    }

    // The ids are chosen so that the result matches neither their input order nor text order,
    // which would put pc_1080 before phone_portrait.
    void framesFollowTheCatalogue()
    {
        const CanvasGuidesSettings settings = CanvasGuidesSettings::fromMetadata(
            parseJson(R"({"canvasGuides": {"deviceIds": ["pc_1080", "phone_portrait", "ipad_9_7"]}})"));
        const QList<CanvasDeviceGuide> frames = settings.enabledDevices();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0], (CanvasDeviceGuide{"ipad_9_7", QStringLiteral("iPad 9.7\""), 1024, 768}));
        QCOMPARE(frames[1].id, QStringLiteral("phone_portrait"));
        QCOMPARE(frames[2].id, QStringLiteral("pc_1080"));
    }

    void equalValuesHashAlike()
    {
        const Json metadata = parseJson(R"({"canvasGuides": {"deviceIds": ["pc_720", "ipad_air", "pc_1080"]}})");
        const CanvasGuidesSettings one = CanvasGuidesSettings::fromMetadata(metadata);
        const CanvasGuidesSettings two = CanvasGuidesSettings::fromMetadata(metadata);
        QCOMPARE(one, two);
        QCOMPARE(qHash(one), qHash(two));
        // A QSet has no fixed iteration order, so the hash must not depend on the order in which
        // the ids were added. Equal settings with different hashes would break lookups in QHash
        // and QSet.
        const CanvasGuidesSettings reordered = CanvasGuidesSettings().copyWith(
            {.enabledDeviceIds = QSet<QString>{"pc_1080", "ipad_air", "pc_720"}});
        QCOMPARE(reordered, one);
        QCOMPARE(qHash(reordered), qHash(one));
        // copyWith replaces just the members named in its argument. The ruler of one is on by
        // default, so turning it off must make the copy unequal, while an empty argument gives an
        // equal copy.
        QVERIFY(one.copyWith({.showRuler = false}) != one);
        QCOMPARE(one.copyWith(), one);
    }

    void chromeInsets_data()
    {
        QTest::addColumn<bool>("palette");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<QPointF>("focal");
        // Margins are left, top, right, bottom. The focal point is the middle of what they leave
        // free: across, 800 - 200 - 300 = 300, half is 150, plus 200 gives 350; down, 900 - 12 -
        // 48 = 840, half is 420, plus 12 gives 432.
        QTest::newRow("both open") << false << false << QMarginsF(200, 12, 300, 48) << QPointF(150 + 200, 12 + 420);
        // Collapsing the palette clears the left inset only: (800 - 300) / 2 = 250. The height is
        // unaffected, so y stays 432.
        QTest::newRow("palette collapsed") << true << false << QMarginsF(0, 12, 300, 48) << QPointF(250, 432);
        QTest::newRow("both collapsed") << true << true << QMarginsF(0, 12, 0, 48) << QPointF(400, 432);
    }
    void chromeInsets()
    {
        QFETCH(bool, palette);
        QFETCH(bool, panel);
        QFETCH(QMarginsF, insets);
        QFETCH(QPointF, focal);
        // The insets come from the row, not from the call above, so the focal point is checked on
        // its own numbers.
        QCOMPARE(LayoutEditorChrome::screenChromeInsets(palette, panel), insets);
        // An 800 × 900 screen.
        QCOMPARE(LayoutEditorChrome::editZoomFocalPoint(QSizeF(800, 900), insets), focal);
    }
};

QTEST_GUILESS_MAIN(TestCanvasGuidesSettings)
#include "tst_canvas_guides_settings.moc"
