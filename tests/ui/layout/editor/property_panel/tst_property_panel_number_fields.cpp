// The number fields of the editor's property panel as a user types into
// them, in the locale of the session the test runs in: a number written with
// a point takes everywhere, one written with a decimal comma takes where the
// locale writes that comma, and a text that is no number never takes. What
// does not take stays on screen marked, saying how to write the number.
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/widgets/number_field.h"

#include <QLabel>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The stored value a field edits.
double storedNumber(const ComponentPtr &component, const QString &property)
{
    // These two are read off the component itself and are answered before the casts. Asked further
    // down, "x" on a slider would come back as its step.
    if (property == u"x")
        return component->x;
    if (property == u"width")
        return component->width;
    // The stream keeps its border in its style, so the width is worked out from there on each
    // call. The property name is not looked at here; "border" in the test rows only tells the
    // reader what is meant.
    if (auto *stream = dynamic_cast<const RTSPComponent *>(component.get()))
        return rtspBoundaryFromStyle(stream->style).width;
    // Every name but "min" reads the step, so a row for another number of the slider needs a case
    // of its own here.
    if (auto *slider = dynamic_cast<const SliderComponent *>(component.get()))
        return property == u"min" ? slider->min : slider->step;
    // A font size that is not set reads as 0, which gives the tests a plain number to hold against
    // later.
    if (auto *text = dynamic_cast<const TextComponent *>(component.get()))
        return text->fontSize.value_or(0);
    if (auto *radio = dynamic_cast<const RadioGroupComponent *>(component.get()))
        return radio->borderRadius;
    if (auto *jump = dynamic_cast<const PageJumpButtonComponent *>(component.get()))
        return property == u"fontSize" ? jump->fontSize.value_or(0) : jump->borderRadius;
    if (auto *button = dynamic_cast<const ButtonComponent *>(component.get()))
        return button->borderRadius;
    if (auto *image = dynamic_cast<const ImageComponent *>(component.get()))
        return image->scale;
    // NaN equals no number a row expects, so a component type without a branch above fails as soon
    // as a typed number should have been stored. A null component ends here too, except for x and
    // width, which dereference it at once.
    return qQNaN();
}

} // namespace

// Each test opens the layout anew, selects a component with one of its cards and types into a
// field found by its key. It then reads the result from two sides: the number in the stored
// component, and the text and mark on the field. The panel member is shared, so a test relies on
// nothing that an earlier one typed.
class PropertyPanelNumberFieldsTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_panel;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // QtTest runs this after every data row, also after one that failed and returned early, so the
    // host of one row is gone before the next opens its own.
    void cleanup() { m_panel.host.reset(); }

    void numbersAsTheUserWritesThem_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("card");
        // The field's name without its "field_" prefix, which the test puts in front when it waits
        // for the field.
        QTest::addColumn<QString>("key");
        // True where the row presses Return after the text is pasted; false where the pasted text
        // alone has to be enough.
        QTest::addColumn<bool>("onEnter");
        // Goes to storedNumber only, to pick the number that the field edits.
        QTest::addColumn<QString>("property");
        QTest::newRow("slider step") << "sl" << "sliderCard" << "slider_step" << true << "step";
        QTest::newRow("text font size") << "txt2" << "textCard" << "text_fontSize" << false << "fontSize";
        // This key ends in the component's id, "rg", as the page jump key below ends in "pj".
        QTest::newRow("radio group radius") << "rg" << "radioAppearanceCard" << "radio_borderRadius_rg" << false
                                            << "radius";
        QTest::newRow("button radius") << "b1" << "buttonCard" << "borderRadius" << true << "radius";
        QTest::newRow("page jump font size") << "pj" << "pageJumpButtonCard" << "pjb_fontSize_pj" << false
                                             << "fontSize";
        QTest::newRow("image scale") << "img" << "imageCard" << "img_scale" << false << "scale";
        QTest::newRow("stream border width") << "st" << "positionCard" << "rtsp_borderWidth" << false << "border";
        QTest::newRow("position x") << "sl" << "positionCard" << "x" << true << "x";
        QTest::newRow("size width") << "sl" << "sizeCard" << "width" << true << "width";
    }
    // One field goes through three texts, and their order matters. Both refusals are held against
    // the value from before any typing, and 2.25 differs from 1.5, so the last comparison cannot
    // pass on a number left from the step before.
    void numbersAsTheUserWritesThem()
    {
        QFETCH(QString, id);
        QFETCH(QString, card);
        QFETCH(QString, key);
        QFETCH(bool, onEnter);
        QFETCH(QString, property);
        m_panel.open(test::sectionsLayoutText());
        m_panel.select(id, card);
        QTRY_VERIFY(m_panel.shown(QStringLiteral("field_") + key));
        const double before = storedNumber(m_panel.stored(id), property);
        // The default locale is left as the session has it, so the same row expects different
        // things: under de_DE "1,5" is stored as 1.5, under en_US it is refused.
        const bool comma = QLocale().decimalPoint() == QLatin1String(",");
        // The field is looked up by its key at each use instead of being held, so no pointer from
        // before an edit is used after it.
        const auto type = [&](const QString &typed) {
            test::SectionPanel::paste(m_panel.field(key), typed);
            if (onEnter)
                QTest::keyClick(m_panel.field(key), Qt::Key_Return);
        };
        // Refused: on screen as typed, marked, saying how to write the
        // number, in the user's form too.
        const auto checkRefused = [&](const QString &typed) {
            QTRY_VERIFY(!refusalOf(m_panel.field(key)).isEmpty());
            QLineEdit *field = m_panel.field(key);
            // A refused text must leave the component as it was; neither 0 nor the part that could
            // be read may be stored.
            QCOMPARE(storedNumber(m_panel.stored(id), property), before);
            QCOMPARE(field->text(), typed);
            QVERIFY2(refusalOf(field).contains(QStringLiteral("1.5")), qPrintable(refusalOf(field)));
            // Compares two yes-or-no answers, so it fails both when a comma locale is not told of
            // "1,5" and when a point locale is.
            QCOMPARE(refusalOf(field).contains(QStringLiteral("1,5")), comma);
            // The note is looked for below the field's parent, so it has to stay in the same small
            // group of widgets as its field.
            auto *note = field->parentWidget()->findChild<QLabel *>(QStringLiteral("refusalNote"));
            QVERIFY(note);
            QTRY_VERIFY(note->isVisible());
            QCOMPARE(note->text(), refusalOf(field));
        };

        // The text starts with a good number, so reading up to the first bad character would give
        // 1.5. It has to be refused whole.
        type(QStringLiteral("1.5x"));
        checkRefused(QStringLiteral("1.5x"));
        if (key == u"slider_step")
            test::saveScreenshot(m_panel.host.get(), QStringLiteral("property_panel_refused_number"));
        // The decimal comma takes where the locale writes one.
        type(QStringLiteral("1,5"));
        // Once the comma is taken the stored value is 1.5 and no longer the one in "before", so
        // checkRefused must not be called after this branch.
        if (comma) {
            QTRY_COMPARE(storedNumber(m_panel.stored(id), property), 1.5);
            QVERIFY(refusalOf(m_panel.field(key)).isEmpty());
        } else {
            checkRefused(QStringLiteral("1,5"));
        }
        // The point takes everywhere, and the mark goes.
        type(QStringLiteral("2.25"));
        QTRY_COMPARE(storedNumber(m_panel.stored(id), property), 2.25);
        QTRY_VERIFY(refusalOf(m_panel.field(key)).isEmpty());
    }

    // A German user's numbers: a comma or point before exactly three digits
    // reads two ways, and is taken as German writes it with its other
    // meaning beside it; before a leading 0 it reads one way only.
    void germanNumbersAreTakenAsMeant_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("onEnter");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // The whole text of the mark, or empty where the typed number can be read in one way only.
        QTest::addColumn<QString>("mark");
        // The comma is the German decimal sign, so 1.5 is stored; the other reading, 1500, is
        // offered without any separator so that it cannot be mistaken again.
        QTest::newRow("slider step 1,500") << "sl" << "sliderCard" << "slider_step" << true << "step" << "1,500" << 1.5
                                           << "Taken as 1,5. If you meant 1500, write 1500.";
        // The reverse case: the German point groups thousands, so 1000 is stored and 1 is the
        // other reading.
        QTest::newRow("slider step 1.000") << "sl" << "sliderCard" << "slider_step" << true << "step" << "1.000"
                                           << 1000.0 << "Taken as 1000. If you meant 1, write 1.";
        // No grouped number starts with a lone 0, so this is 0.25 and nothing needs to be asked.
        QTest::newRow("slider step 0,250") << "sl" << "sliderCard" << "slider_step" << true << "step" << "0,250" << 0.25
                                           << "";
        QTest::newRow("image scale 0,125") << "img" << "imageCard" << "img_scale" << false << "scale" << "0,125"
                                           << 0.125 << "";
        // The other reading is itself written the German way, with a comma and without the closing
        // zero: 1,28.
        QTest::newRow("button radius 1.280") << "b1" << "buttonCard" << "borderRadius" << true << "radius" << "1.280"
                                             << 1280.0 << "Taken as 1280. If you meant 1,28, write 1,28.";
        // One digit after the comma cannot be a group of thousands, so there is no mark.
        QTest::newRow("text font size 12,5") << "txt2" << "textCard" << "text_fontSize" << false << "fontSize"
                                             << "12,5" << 12.5 << "";
    }
    // Here a mark does not mean a refusal: the number is stored and refusalOf still returns the
    // note about the other reading. Both the number and the note are therefore checked in each
    // row.
    void germanNumbersAreTakenAsMeant()
    {
        QFETCH(QString, id);
        QFETCH(QString, card);
        QFETCH(QString, key);
        QFETCH(bool, onEnter);
        QFETCH(QString, property);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, mark);
        // Copies the default locale as it is now, so it has to stand before the next line changes
        // it.
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // Runs on every way out, also when a failed check returns early. Without it German would
        // stay the default for later tests, and numbersAsTheUserWritesThem reads its expectations
        // from that default.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        m_panel.open(test::sectionsLayoutText(), QSize(800, 600));
        m_panel.select(id, card);
        QTRY_VERIFY(m_panel.shown(QStringLiteral("field_") + key));
        test::SectionPanel::paste(m_panel.field(key), typed);
        if (onEnter)
            QTest::keyClick(m_panel.field(key), Qt::Key_Return);
        QTRY_COMPARE(storedNumber(m_panel.stored(id), property), stored);
        QLineEdit *field = m_panel.field(key);
        // Taking a number does not rewrite it under the user's hands: "1.280" stays as typed
        // although 1280 is stored.
        QCOMPARE(field->text(), typed);
        QCOMPARE(refusalOf(field), mark);
        if (!mark.isEmpty()) {
            auto *note = field->parentWidget()->findChild<QLabel *>(QStringLiteral("refusalNote"));
            QVERIFY(note);
            QTRY_VERIFY(note->isVisible());
            // Three rows use the slider step; the stored 1.5 picks the "1,500" one for the
            // picture.
            if (key == u"slider_step" && stored == 1.5)
                test::saveScreenshot(m_panel.host.get(), QStringLiteral("property_panel_number_two_ways_de_DE"));
        }
    }

    // What the panel writes into its fields is written as the user's
    // locale writes it: "-0,5" and "1,5" in German, a position without a
    // thousand's point; what is stored keeps its number.
    void numbersAreShownAsTheUserWritesThem()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        m_panel.open(test::sectionsLayoutText(), QSize(800, 600));
        m_panel.select(QStringLiteral("sl"), QStringLiteral("sliderCard"));
        // Typed with a point on purpose. With a single digit behind it the point cannot group
        // thousands, so German takes it as the decimal sign.
        for (const auto &[key, typed] : {std::pair{"slider_min", "-0.5"}, std::pair{"slider_step", "1.5"}}) {
            QLineEdit *field = m_panel.field(QString::fromLatin1(key));
            QVERIFY(field);
            test::SectionPanel::paste(field, QString::fromLatin1(typed));
            QTest::keyClick(field, Qt::Key_Return);
        }
        // The step is typed last, so once it has arrived the minimum can be read without waiting.
        QTRY_COMPARE(m_panel.storedAs<SliderComponent>(QStringLiteral("sl"))->step, 1.5);
        QCOMPARE(m_panel.storedAs<SliderComponent>(QStringLiteral("sl"))->min, -0.5);
        // Chosen again, every field is filled from what is stored.
        const auto chooseAgain = [this] {
            // Going by way of another component makes the slider a new selection, so its fields
            // are filled from the stored values and do not just keep the typed text.
            m_panel.select(QStringLiteral("b1"), QStringLiteral("buttonCard"));
            m_panel.select(QStringLiteral("sl"), QStringLiteral("sliderCard"));
        };
        chooseAgain();
        QCOMPARE(m_panel.field(QStringLiteral("slider_min"))->text(), QStringLiteral("-0,5"));
        QCOMPARE(m_panel.field(QStringLiteral("slider_step"))->text(), QStringLiteral("1,5"));
        test::saveScreenshot(m_panel.host.get(), QStringLiteral("property_panel_slider_numbers_de_DE"));
        // Read as German this is 1280. It is shown again without the point, as "1280", a form that
        // has no second reading, so no mark may be left either.
        test::SectionPanel::paste(m_panel.field(QStringLiteral("x")), QStringLiteral("1.280"));
        QTest::keyClick(m_panel.field(QStringLiteral("x")), Qt::Key_Return);
        QTRY_COMPARE(m_panel.stored(QStringLiteral("sl"))->x, 1280.0);
        chooseAgain();
        QCOMPARE(m_panel.field(QStringLiteral("x"))->text(), QStringLiteral("1280"));
        QVERIFY(refusalOf(m_panel.field(QStringLiteral("x"))).isEmpty());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this source and not
// in a header.
QTEST_MAIN(PropertyPanelNumberFieldsTest)
#include "tst_property_panel_number_fields.moc"
