// The pure value rules of the layout canvas and its controls: how a slider's
// track position, its value and the texts it shows and sends translate, in
// each mode; where a control's menu opens; and how the canvas view zooms,
// pans and fits.
#include "core/layout/model/slider_component.h"
#include "ui/layout/runtime/control_menu.h"
#include "ui/layout/runtime/layout_dropdown.h"
#include "ui/layout/runtime/pan_zoom_controller.h"
#include "ui/layout/runtime/slider_value_mapping.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace kelzo;
using namespace kelzo::layout;
namespace sm = kelzo::layout::slider_mapping;

namespace {

// Parses a row's JSON and then writes the type, id and geometry over it, so a row states just the
// settings it is about and can't change these six keys. A setting the row leaves out takes
// whatever SliderComponent::fromJson gives it; the rows without a step rely on that.
SliderComponent slider(const char *json)
{
    Json object = parseJson(QByteArray(json));
    object["type"] = "slider";
    object["id"] = "s";
    object["x"] = 0;
    object["y"] = 0;
    object["width"] = 200;
    object["height"] = 60;
    return SliderComponent::fromJson(object);
}

// The tolerance is absolute and inclusive, so it also works around 0, where the relative
// comparison QCOMPARE makes for doubles is of little use. A NaN on either side gives false, since
// comparisons with NaN are false, and so fails the test.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Qt Test runs the private slots as tests and uses a slot named x_data to fill the table for x, so
// the two must be renamed together. Column names and types must match the QFETCH lines of the
// partner slot. A number in a double column has to be written 0.0: an int there stops the run.
// Plain C strings are stored as QString.
class TestLayoutValueMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The track of each mode: its ends and stops.
    void track_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("divisions"); // -1: continuous
        // 100 / 5 gives 20 stops. Divisions count the gaps, so there are 21 positions.
        QTest::newRow("linear, step 5") << R"({"min":0,"max":100,"step":5})" << 0.0 << 100.0 << 20;
        QTest::newRow("continuous") << R"({"min":0,"max":100,"step":0})" << 0.0 << 100.0 << -1;
        // The ends are put in order before the stops are counted: 10..0 becomes 0..10, and step 1
        // gives 10.
        QTest::newRow("min above max") << R"({"min":10,"max":0,"step":1})" << 0.0 << 10.0 << 10;
        // With min equal to max there is nothing to divide, so no count is given although the step
        // is 1.
        QTest::newRow("empty range") << R"({"min":5,"max":5,"step":1})" << 5.0 << 5.0 << -1;
        // In discrete mode the track runs over level indexes, not level values: three levels give
        // 0..2 with 2 gaps. The values -100..-60 play no part in the track.
        QTest::newRow("three levels") << R"({"valueMode":"discrete","levels":["-100","-80","-60"]})" << 0.0 << 2.0 << 2;
        // A single level would leave a track of no length, so the slider falls back to min and
        // max. The row gives no step, and the 10 divisions over 0..10 show that step 1 applies.
        QTest::newRow("one level: linear") << R"({"valueMode":"discrete","levels":["-100"],"min":0,"max":10})" << 0.0
                                           << 10.0 << 10;
        // A curved track runs 0..1 whatever the value range is. Step 1 over 1000 would ask for
        // 1000 stops, but the count is held at 240; the next row, with 12 - (-72) = 84 steps,
        // keeps its own count.
        QTest::newRow("curved, range 1000 step 1") << R"({"valueMode":"curved","min":0,"max":1000})" << 0.0 << 1.0
                                                   << 240;
        QTest::newRow("curved, range 84 step 1") << R"({"valueMode":"curved","min":-72,"max":12})" << 0.0 << 1.0 << 84;
        // Unlike the linear slider with step 0, which is continuous, the curved one still gets a
        // fixed count of stops.
        QTest::newRow("curved, no step") << R"({"valueMode":"curved","step":0})" << 0.0 << 1.0 << 120;
    }
    void track()
    {
        QFETCH(QString, json);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, divisions);
        // The temporary byte array lives until the end of this statement, and slider() copies the
        // text into its own QByteArray, so the pointer is not used after it dies.
        const SliderComponent c = slider(json.toUtf8().constData());
        QCOMPARE(sm::trackMin(c), min);
        QCOMPARE(sm::trackMax(c), max);
        // The empty optional becomes -1 here, which no real count of divisions can equal.
        QCOMPARE(sm::trackDivisions(c).value_or(-1), divisions);
    }

    // Track to value and back, and the texts of that value.
    void mapping_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("track");
        QTest::addColumn<double>("domain");
        QTest::addColumn<double>("trackBack");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("display");
        // 42 / 5 is 8.4, which rounds to 8 steps, or 40. The suffix belongs to the display text
        // alone; the command carries the bare number.
        QTest::newRow("linear: 42 snaps to 40")
            << R"({"min":0,"max":100,"step":5,"valueSuffix":"%"})" << 42.0 << 40.0 << 40.0 << "40" << "40%";
        // 3.25 / 0.5 is exactly 6.5, and both numbers are exact in binary, so this is a true tie:
        // it goes up to 7 steps, or 3.5.
        QTest::newRow("step 0.5: 3.25 up to 3.5") << R"({"min":0,"max":10,"step":0.5})" << 3.25 << 3.5 << 3.5 << "3.5"
                                                  << "3.5";
        QTest::newRow("step 0.5: 3 without .0") << R"({"min":0,"max":10,"step":0.5})" << 3.0 << 3.0 << 3.0 << "3"
                                                << "3";
        // Only the texts are rounded. The value itself stays 33.333, so the track position comes
        // back unchanged.
        QTest::newRow("continuous: one decimal") << R"({"min":0,"max":100,"step":0})" << 33.333 << 33.333 << 33.333
                                                 << "33.3" << "33.3";
        QTest::newRow("continuous, two decimals")
            << R"({"min":0,"max":100,"step":0,"valueDecimals":2,"valueSuffix":" dB"})" << 33.333 << 33.333 << 33.333
            << "33.33" << "33.33 dB";
        // The decimals are limited to 20. The value 0.5 is exact in binary, so the long text holds
        // zeros and no rounding noise.
        QTest::newRow("decimals above 20 clamped")
            << R"({"min":0,"max":1,"step":0,"valueDecimals":99})" << 0.5 << 0.5 << 0.5 << "0.50000000000000000000"
            << "0.50000000000000000000";
        QTest::newRow("negative decimals clamped to 0")
            << R"({"min":0,"max":10,"step":0,"valueDecimals":-3})" << 6.6 << 6.6 << 6.6 << "7" << "7";
        // At one decimal -0.04 rounds to a negative zero, which plain number formatting would
        // write with a minus sign. The text must be a bare 0.
        QTest::newRow("rounding to zero has no sign") << R"({"min":-1,"max":1,"step":0})" << -0.04 << -0.04 << -0.04
                                                      << "0" << "0";
        // The range is read as 0..10, and track 12 lies beyond it, so the value stops at 10.
        QTest::newRow("reversed range clamps") << R"({"min":10,"max":0,"step":1})" << 12.0 << 10.0 << 10.0 << "10"
                                               << "10";
        // The track is rounded to an index, 1.4 to 1, and the value is the number of that level,
        // -80. Going back gives the index 1, not the 1.4 it started from.
        QTest::newRow("discrete: track 1.4 is level 1")
            << R"({"valueMode":"discrete","levels":["-100","-80","-60"]})" << 1.4 << -80.0 << 1.0 << "-80" << "-80";
        // The texts are taken from the level itself: formatting the number -80.5 would lose the
        // last zero of -80.50.
        QTest::newRow("discrete: the level as written")
            << R"({"valueMode":"discrete","levels":["-100.0","-80.50","-60"],"valueSuffix":" dB"})" << 1.0 << -80.5
            << 1.0 << "-80.50" << "-80.50 dB";
        QTest::newRow("discrete text level: its index")
            << R"({"valueMode":"discrete","levels":["low","high"]})" << 1.0 << 1.0 << 0.0 << "low" << "low";
        // The numbers fit a track that is linear in amplitude. 10^(-72/20) is about 0.00025 and
        // 10^(12/20) about 3.981, so the middle is about 1.991, or 5.98 dB, which step 1 snaps to
        // 6. Going back, 6 dB is 1.9953, and (1.9953 - 0.00025) / 3.9808 is 0.50116. It differs
        // from 0.5 because the snap moved the value.
        QTest::newRow("log: the middle is 6 dB")
            << R"({"valueMode":"curved","min":-72,"max":12,"step":1})" << 0.5 << 6.0 << 0.50116 << "6" << "6";
        QTest::newRow("log: the start") << R"({"valueMode":"curved","min":-72,"max":12,"step":1})" << 0.0 << -72.0
                                        << 0.0 << "-72" << "-72";
        QTest::newRow("log: the end") << R"({"valueMode":"curved","min":-72,"max":12,"step":1})" << 1.0 << 12.0 << 1.0
                                      << "12" << "12";
        QTest::newRow("log: 0 dB at 0.2511") << R"({"valueMode":"curved","min":-72,"max":12,"step":1})" << 0.2511
                                             << 0.0 << 0.2511 << "0" << "0";
        // sqrt(0.25) is 0.5, and 0.5 of 0..100 is 50. The way back squares it: (50 / 100)^2 =
        // 0.25.
        QTest::newRow("square root: 0.25 is 50")
            << R"({"valueMode":"curved","curveType":"squareRoot","min":0,"max":100,"step":0})" << 0.25 << 50.0 << 0.25
            << "50" << "50";
        // Without the clamp, track 4 would give sqrt(4) * 100 = 200, twice the maximum.
        QTest::newRow("curved track clamped to 0..1")
            << R"({"valueMode":"curved","curveType":"squareRoot","min":0,"max":100,"step":0})" << 4.0 << 100.0 << 1.0
            << "100" << "100";
    }
    void mapping()
    {
        QFETCH(QString, json);
        QFETCH(double, track);
        QFETCH(double, domain);
        QFETCH(double, trackBack);
        QFETCH(QString, command);
        QFETCH(QString, display);
        const SliderComponent c = slider(json.toUtf8().constData());
        const double x = sm::trackToDomain(c, track);
        QVERIFY2(near(x, domain, 1e-9), qPrintable(QString::number(x, 'g', 17)));
        // The way back starts from the computed value, after any snap, not from the row's track.
        // The tolerance is wider here because the rows write curved positions with only four or
        // five digits.
        const double back = sm::domainToTrack(c, x);
        QVERIFY2(near(back, trackBack, 1e-4), qPrintable(QString::number(back, 'g', 17)));
        QCOMPARE(sm::formatDomainForCommand(c, x), command);
        QCOMPARE(sm::formatDomainForDisplay(c, x), display);
    }

    // A variable's value as the slider reads it: snapped, matched to a
    // level, or none (the slider then shows its default).
    void variableValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("raw"); // JSON text
        QTest::addColumn<double>("domain"); // NaN: none
        QTest::addColumn<double>("fallback");
        // NaN marks the rows that expect no value. It never equals anything, itself included, so
        // the test has to ask std::isnan and can't compare.
        const double none = std::numeric_limits<double>::quiet_NaN();
        const char *levels = R"({"valueMode":"discrete","levels":["-100","-80","-60"]})";
        QTest::newRow("number, snapped") << R"({"min":0,"max":100,"step":5})" << "42" << 40.0 << 0.0;
        // The raw column is JSON, so the inner quotes make this a text value. The spaces around
        // the number are ignored, and 42 is then snapped as in the row above.
        QTest::newRow("text number") << R"({"min":0,"max":100,"step":5})" << "\" 42 \"" << 40.0 << 0.0;
        // The minimum is 10 in this row, which tells the default, the minimum, apart from a plain
        // 0.
        QTest::newRow("null") << R"({"min":10,"max":100,"step":5})" << "null" << none << 10.0;
        QTest::newRow("not a number") << R"({"min":10,"max":100,"step":5})" << "\"loud\"" << none << 10.0;
        // A text that spells a non-finite number must be dropped when it is read. A clamp made of
        // comparisons would not catch NaN, since they are all false for it.
        QTest::newRow("NaN text ignored") << R"({"min":10,"max":100,"step":5})" << "\"NaN\"" << none << 10.0;
        QTest::newRow("Infinity text ignored") << R"({"min":10,"max":100})" << "\"Infinity\"" << none << 10.0;
        QTest::newRow("-inf text ignored") << R"({"min":10,"max":100})" << "\"-inf\"" << none << 10.0;
        // A boolean is not taken as 0 or 1, although both would lie within the range.
        QTest::newRow("boolean") << R"({"min":0,"max":100})" << "true" << none << 0.0;
        // -75 is 5 from -80 and 15 from -60. The default of a discrete slider is its first level,
        // here -100.
        QTest::newRow("level: -75 nearest -80") << levels << "-75" << -80.0 << -100.0;
        QTest::newRow("level: the third's text") << levels << "\"-60\"" << -60.0 << -100.0;
        // -90 is 10 away from both -100 and -80, and the earlier level in the list wins.
        QTest::newRow("level: a tie takes the first") << levels << "-90" << -100.0 << -100.0;
        // A discrete slider answers with its first level where a linear one answers with none, so
        // for these levels text that matches nothing still gives a value.
        QTest::newRow("level: no match, the first") << levels << "\"loud\"" << -100.0 << -100.0;
        QTest::newRow("level: NaN, the first") << levels << "\"NaN\"" << -100.0 << -100.0;
        // The infinite level can't be chosen, even for a huge value, and -80 is the only candidate
        // left. The default is 0 here, as the first level has no finite number to offer.
        QTest::newRow("non-finite level skipped")
            << R"({"valueMode":"discrete","levels":["Infinity","-80"]})" << "1e308" << -80.0 << 0.0;
    }
    void variableValues()
    {
        QFETCH(QString, json);
        QFETCH(QString, raw);
        QFETCH(double, domain);
        QFETCH(double, fallback);
        const SliderComponent c = slider(json.toUtf8().constData());
        const auto parsed = sm::parseDomainValue(parseJson(raw.toUtf8()), c);
        // The value_or(0) only feeds the failure message. In the other branch, -12345 stands in
        // for a missing value; no row expects it, so a lost value can't pass unnoticed.
        if (std::isnan(domain))
            QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
        else
            QCOMPARE(parsed.value_or(-12345), domain);
        // The default is checked in each row, also where a value was read, because it depends on
        // the slider alone.
        QCOMPARE(sm::defaultDomain(c), fallback);
    }

    void nearestLevels_data()
    {
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("level");
        // With no levels the index is still 0, which is not a valid position in an empty list, so
        // a caller must check for emptiness before using it. The value comes back as it went in.
        QTest::newRow("empty") << QStringList() << 3.0 << 0 << 3.0;
        QTest::newRow("nearest") << QStringList{"0", "10", "20"} << 14.0 << 1 << 10.0;
        // 15 is 5 from both 10 and 20; the lower index is kept.
        QTest::newRow("tie: first") << QStringList{"0", "10", "20"} << 15.0 << 1 << 10.0;
        // Levels that are not numbers are passed over but still counted: the index refers to the
        // full list, so 10 is at 1, not 0.
        QTest::newRow("texts skipped") << QStringList{"x", "10", "y"} << -50.0 << 1 << 10.0;
        QTest::newRow("no numbers: x itself") << QStringList{"a", "b"} << 7.0 << 0 << 7.0;
    }
    void nearestLevels()
    {
        QFETCH(QStringList, levels);
        QFETCH(double, x);
        QFETCH(int, index);
        QFETCH(double, level);
        QCOMPARE(sm::discreteIndexForValue(levels, x), index);
        QCOMPARE(sm::nearestDiscreteLevel(levels, x), level);
    }

    // What the dropdowns show for their variable: the selector's entries
    // and current one, and the labelled tile's value line.
    void dropdownShownValues_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<VariableType>("type");
        // An empty text and the text null are different cases: the first leaves the variable
        // pointer null, the second binds a variable that holds a JSON null.
        QTest::addColumn<QString>("value"); // JSON text; empty: no variable
        // The entry texts joined with a bar, so an option or label that itself contains a bar
        // would make a row ambiguous.
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("tile");
        const QString dash = kDropdownPlaceholder;
        // For a number variable the match is by value, so 5 finds the option 5.0. Both the list
        // and the tile then show the option as it is written.
        QTest::newRow("number 5 is 5.0") << QStringList{"5.0", "10"} << QStringList() << VariableType::number << "5"
                                         << "5.0|10" << 0 << "5.0";
        // When no option matches, the selector puts the dash in front and makes it current, while
        // the tile shows the raw value 7.
        QTest::newRow("7 is none: the dash first")
            << QStringList{"1", "2"} << QStringList() << VariableType::string << "\"7\"" << dash + "|1|2" << 0 << "7";
        QTest::newRow("null: the dash") << QStringList{"1", "2"} << QStringList() << VariableType::string << "null"
                                        << dash + "|1|2" << 0 << dash;
        // An empty option list gets no dash either: there are no entries, and -1 means that none
        // is current.
        QTest::newRow("no options") << QStringList() << QStringList() << VariableType::string << "\"x\"" << "" << -1
                                    << "x";
        QTest::newRow("an empty label shows the option")
            << QStringList{"1", "2"} << QStringList{"One", ""} << VariableType::string << "\"2\"" << "One|2" << 1
            << "2";
        // The match is made on the options, and the label is then taken from the same position: 2
        // equals 2.0 at index 1, whose label is High.
        QTest::newRow("number 2 is 2.0: its label")
            << QStringList{"1", "2.0"} << QStringList{"Low", "High"} << VariableType::number << "2" << "Low|High" << 1
            << "High";
        QTest::newRow("unbound: the first") << QStringList{"A", "B"} << QStringList() << VariableType::string << ""
                                            << "A|B" << 0 << "A";
        QTest::newRow("unbound, no options") << QStringList() << QStringList() << VariableType::string << "" << ""
                                             << -1 << "";
        // Two entries read the same here, so the text can't tell them apart. The placeholder flag
        // does, and only the first one carries it.
        QTest::newRow("an option spelt like the dash")
            << QStringList{dash, "b"} << QStringList() << VariableType::string << "\"z\"" << dash + "|" + dash + "|b"
            << 0 << "z";
    }
    void dropdownShownValues()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, labels);
        QFETCH(VariableType, type);
        QFETCH(QString, value);
        QFETCH(QString, entries);
        QFETCH(int, current);
        QFETCH(QString, tile);
        std::shared_ptr<LayoutVariable> variable;
        if (!value.isEmpty())
            variable = std::make_shared<LayoutVariable>(QStringLiteral("v"), QStringLiteral("v"), type,
                                                        parseJson(value.toUtf8()));
        // Selector and tile get the same options, labels and variable, so one row checks that the
        // two agree on the match.
        const DropdownEntries shown = dropdownEntries(options, labels, variable);
        QStringList texts;
        for (const DropdownEntry &entry : shown.entries)
            texts << entry.text;
        QCOMPARE(texts.join(u'|'), entries);
        QCOMPARE(shown.current, current);
        // Only the entry put first stands for "none of them".
        for (int i = 0; i < shown.entries.size(); ++i)
            QCOMPARE(shown.entries.at(i).placeholder, i == 0 && shown.entries.size() > options.size());

        // The labels are set before the tile is built from the component. The tile gets the
        // variable alone in its binding; the other three members are left empty.
        DropdownWithLabelComponent component(QStringLiteral("d"), QStringLiteral("Caption"), options);
        component.displayLabels = labels;
        LayoutDropdownWithLabel labelled(component, LayoutDropdownBinding{variable, {}, {}, {}}, ControlRuntime());
        QCOMPARE(labelled.valueText(), tile);
    }

    // Below the control, its width, 36 per entry within 48..max, kept 200
    // from the window's right and bottom edges but never past its corner.
    void controlMenuBox_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QRect>("menu");
        // The top is 80 + 56 = 136, the control's y plus its height. QRect::bottom() would be one
        // less. The height is 3 * 36 = 108.
        QTest::newRow("below the control") << QRect(20, 80, 180, 56) << QSize(900, 420) << 3 << 200
                                           << QRect(20, 136, 180, 108);
        // The place below the control would be (800, 440). The limits are 900 - 200 = 700 and 500
        // - 200 = 300, so both coordinates move, and the menu covers part of the window above the
        // control.
        QTest::newRow("bottom-right corner") << QRect(800, 400, 80, 40) << QSize(900, 500) << 2 << 200
                                             << QRect(700, 300, 80, 72);
        // 10 * 36 is 360, above either limit, so this row and the next differ only in the maximum
        // they pass.
        QTest::newRow("ten options: 200") << QRect(0, 0, 100, 40) << QSize(900, 900) << 10 << 200
                                          << QRect(0, 40, 100, 200);
        QTest::newRow("ten actions: 280") << QRect(0, 0, 100, 40) << QSize(900, 900) << 10 << 280
                                          << QRect(0, 40, 100, 280);
        QTest::newRow("one entry: 48") << QRect(10, 10, 100, 40) << QSize(900, 900) << 1 << 200
                                       << QRect(10, 50, 100, 48);
        // 150 - 200 is -50, which would put the menu outside the window, so 0 takes over on both
        // axes.
        QTest::newRow("window under 200") << QRect(50, 50, 40, 20) << QSize(150, 150) << 1 << 280
                                          << QRect(0, 0, 40, 48);
    }
    void controlMenuBox()
    {
        QFETCH(QRect, control);
        QFETCH(QSize, window);
        QFETCH(int, entries);
        QFETCH(int, maxHeight);
        QFETCH(QRect, menu);
        QCOMPARE(controlMenuRect(control, window, entries, maxHeight), menu);
    }

    // Zoom, fit and pan: the transform after the operation, whether it was
    // told, and that the screen point of the canvas point stays put where
    // the operation promises it.
    void panZoom_data()
    {
        // The first word picks the call and the rest are its arguments. The number after zoomIn
        // and zoomOut is not read by the test; the zoom to start from is the startZoom column.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("startZoom");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<int>("notices");
        QTest::newRow("zoom in at 4.95 to 5") << "zoomIn 4.95" << 4.95 << 5.0 << QPointF(0, 0) << 1;
        QTest::newRow("zoom in at 5: nothing") << "zoomIn 5" << 5.0 << 5.0 << QPointF(0, 0) << 0;
        QTest::newRow("zoom out at 0.12 to 0.1") << "zoomOut 0.12" << 0.12 << 0.1 << QPointF(0, 0) << 1;
        QTest::newRow("zoom out at 0.1: nothing") << "zoomOut 0.1" << 0.1 << 0.1 << QPointF(0, 0) << 0;
        // The zoom must stay exactly where it was, not move to 1.00005 in silence: it is compared
        // within 1e-9.
        QTest::newRow("set 1.00005: within the tolerance") << "set 1.00005" << 1.0 << 1.0 << QPointF(0, 0) << 0;
        QTest::newRow("set 7: 5") << "set 7" << 1.0 << 5.0 << QPointF(0, 0) << 1;
        QTest::newRow("set 0: 0.1") << "set 0" << 1.0 << 0.1 << QPointF(0, 0) << 1;
        // Keeping a point fixed means pan = point - canvas * zoom: 100 - 100 * 2 = -100.
        QTest::newRow("2 about (100,100)") << "around 100 100 2" << 1.0 << 2.0 << QPointF(-100, -100) << 1;
        // The pan has to follow the limited zoom, not the one asked for: 50 - 50 * 5 = -200 and 20
        // - 20 * 5 = -80.
        QTest::newRow("9 about (50,20): 5") << "around 50 20 9" << 1.0 << 5.0 << QPointF(-200, -80) << 1;
        // The smaller ratio wins: 1000 / 2000 = 0.5 against 1000 / 1000 = 1. The content is then
        // 1000 by 500, and the 500 left over in height is split into 250 above and below.
        QTest::newRow("fit 2000x1000 in 1000x1000") << "fit 2000 1000 1000 1000" << 1.0 << 0.5 << QPointF(0, 250) << 1;
        // The ratios are 10 and 6, so 6 is limited to 5. The content becomes 500 by 500, which
        // leaves (1000 - 500) / 2 = 250 and (600 - 500) / 2 = 50.
        QTest::newRow("fit 100x100 in 1000x600: 5") << "fit 100 100 1000 600" << 1.0 << 5.0 << QPointF(250, 50) << 1;
        // A width of 0 gives no usable ratio, so the call leaves zoom and pan alone and sends no
        // notice.
        QTest::newRow("fit with no width") << "fit 0 100 1000 600" << 1.0 << 1.0 << QPointF(0, 0) << 0;
        // The pan is in screen units: it is stored as given and not multiplied by the zoom.
        QTest::newRow("pan at zoom 2") << "pan 30 40" << 2.0 << 2.0 << QPointF(30, 40) << 1;
        QTest::newRow("reset") << "reset" << 3.0 << 1.0 << QPointF(0, 0) << 1;
    }
    void panZoom()
    {
        QFETCH(QString, operation);
        QFETCH(double, startZoom);
        QFETCH(double, zoom);
        QFETCH(QPointF, pan);
        QFETCH(int, notices);
        PanZoomController controller;
        // The start zoom is set before the spy exists, so its own notice is not counted among
        // those of the operation.
        controller.setTransform(QTransform::fromScale(startZoom, startZoom));
        QSignalSpy spy(&controller, &PanZoomController::changed);
        const QStringList words = operation.split(u' ');
        const auto arg = [&](int i) { return words.at(i).toDouble(); };
        // Filled by the zoom about a point alone; the other operations skip the last check.
        std::optional<QPointF> still;
        if (words[0] == QLatin1String("zoomIn")) {
            controller.zoomIn(QPointF(0, 0));
        } else if (words[0] == QLatin1String("zoomOut")) {
            controller.zoomOut(QPointF(0, 0));
        } else if (words[0] == QLatin1String("set")) {
            controller.setZoom(arg(1));
        } else if (words[0] == QLatin1String("around")) {
            const QPointF point(arg(1), arg(2));
            // The canvas point under the screen point must be read before the zoom changes.
            // Afterwards the same canvas point is mapped back, and the difference should be zero.
            const QPointF canvas = controller.screenToCanvas(point);
            controller.setZoomAroundPoint(point, arg(3));
            still = controller.canvasToScreen(canvas) - point;
        } else if (words[0] == QLatin1String("fit")) {
            controller.zoomToFit(arg(1), arg(2), arg(3), arg(4));
        } else if (words[0] == QLatin1String("pan")) {
            controller.setPan(QPointF(arg(1), arg(2)));
            // The screen position equal to the pan is where the canvas origin lies, so it must map
            // to (0, 0) at any zoom.
            QVERIFY(near(controller.screenToCanvas(QPointF(arg(1), arg(2))).manhattanLength(), 0, 1e-9));
        } else {
            controller.reset();
        }
        QVERIFY2(near(controller.zoomLevel(), zoom, 1e-9), qPrintable(QString::number(controller.zoomLevel())));
        QVERIFY2(near(controller.panOffset().x(), pan.x(), 1e-9) && near(controller.panOffset().y(), pan.y(), 1e-9),
                 qPrintable(QStringLiteral("%1, %2").arg(controller.panOffset().x()).arg(controller.panOffset().y())));
        QCOMPARE(spy.count(), notices);
        if (still)
            QVERIFY(near(still->manhattanLength(), 0, 1e-9));
    }

    // The content of a fit occupies the middle of the view; every point
    // makes the round trip screen to canvas to screen.
    void fitAndRoundTrips()
    {
        PanZoomController controller;
        controller.zoomToFit(2000, 1000, 1000, 1000);
        QCOMPARE(controller.canvasToScreen(QPointF(0, 0)), QPointF(0, 250));
        // The far corner: 2000 * 0.5 = 1000 and 1000 * 0.5 + 250 = 750, which leaves the same 250
        // below as above.
        QCOMPARE(controller.canvasToScreen(QPointF(2000, 1000)), QPointF(1000, 750));
        const QList<QPointF> points = {QPointF(0, 0), QPointF(-35.5, 812.25), QPointF(1e4, -3e3), QPointF(0.001, 7)};
        for (const auto &[zoom, about] : {std::pair{0.1, QPointF(3, 4)}, std::pair{0.37, QPointF(-80, 900)},
                                          std::pair{2.5, QPointF(512, 384)}, std::pair{5.0, QPointF(1919, 1079)}}) {
            // The controller is not reset between passes, so each one starts from the zoom and pan
            // the last one left. The uneven shift that follows keeps the pan off whole numbers.
            controller.zoomAroundPoint(about, zoom);
            controller.setPan(controller.panOffset() + QPointF(13.7, -4.1));
            for (const QPointF &screen : points) {
                const QPointF back = controller.canvasToScreen(controller.screenToCanvas(screen));
                QVERIFY2(near(back.x(), screen.x(), 1e-4) && near(back.y(), screen.y(), 1e-4),
                         qPrintable(QStringLiteral("%1 at zoom %2").arg(back.x()).arg(zoom)));
            }
        }
    }

    // Bounds and infinite mode tell only a change; a transform set from
    // outside (a view's pinch) is told once.
    void boundsAndModeNotices()
    {
        PanZoomController controller;
        QSignalSpy spy(&controller, &PanZoomController::changed);
        // These two calls repeat the state a new controller starts in, finite and without bounds,
        // so neither may send a notice.
        controller.setInfiniteCanvasMode(false);
        controller.setCanvasBounds(std::nullopt);
        QCOMPARE(spy.count(), 0);
        controller.setInfiniteCanvasMode(true);
        controller.setCanvasBounds(QRectF(0, 0, 800, 600));
        controller.setCanvasBounds(QRectF(0, 0, 800, 600));
        // One notice for the mode and one for the first bounds; setting equal bounds again adds
        // none.
        QCOMPARE(spy.count(), 2);
        QVERIFY(controller.infiniteCanvasMode());
        controller.setTransform(QTransform(1.5, 0, 0, 1.5, 10, 20));
        controller.setTransform(QTransform(1.5, 0, 0, 1.5, 10, 20));
        // Of the two equal transforms only the first adds to the count, taking it from 2 to 3.
        // That keeps a view and the controller from answering each other's updates without end.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(controller.zoomLevel(), 1.5);
    }
};

// Creates the application object and then runs the tests. The moc file is included below because a
// class with Q_OBJECT declared in a source file needs its generated code in that same file, after
// the class.
QTEST_MAIN(TestLayoutValueMapping)
#include "tst_layout_value_mapping.moc"
