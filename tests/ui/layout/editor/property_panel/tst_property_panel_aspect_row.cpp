// The Size card's aspect row of an image and a stream preview beside a real
// editing canvas: the lock button and its state text, the ratio a lock
// stores, the stream's aspect reset and source size, and the crop fields'
// commits.
#include "tst_property_panel_sections.h"
#include "ui/widgets/number_field.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// Drives the aspect-ratio and crop controls of the property panel and checks both the stored
// component and the text the panel then shows. The panel is opened anew from the same layout
// before each test and its host is dropped afterwards, so edits do not carry over. A test picks
// its component with select, clicks a button or fills fields, and reads the outcome back through
// stream, image, aspectState or the panel's field texts. Results that may arrive later are waited
// for with the QTRY macros, and the plain compares after them rely on that wait.
class PropertyPanelAspectRowTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_ui;

    PropertyPanel &panel() { return m_ui.panel(); }
    template <typename T = QWidget>
    T *shown(const QString &name) { return m_ui.shown<T>(name); }
    // Looks the component up again on each call, so a waiting check sees the model as it is now
    // and not a pointer from before the edit.
    std::shared_ptr<RTSPComponent> stream() { return std::dynamic_pointer_cast<RTSPComponent>(m_ui.host->stored("st")); }
    std::shared_ptr<ImageComponent> image(const QString &id)
    {
        return std::dynamic_pointer_cast<ImageComponent>(m_ui.host->stored(id));
    }
    void select(const QString &id)
    {
        m_ui.host->controller().selectOnlyComponent(id);
        // The button alone could still belong to the component selected before, so the wait for
        // the panel's own selection follows.
        QTRY_VERIFY(shown<QToolButton>(QStringLiteral("aspectLockButton")));
        QTRY_COMPARE(panel().config().selectedComponent->id, id);
    }
    QString aspectState()
    {
        QLabel *state = shown<QLabel>(QStringLiteral("aspectState"));
        // A label that is not shown gives an empty text, which matches neither state and needs no
        // null check by the caller.
        return state ? state->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_ui.open(test::propertyPanelLayoutText());
    }
    void cleanup() { m_ui.host.reset(); }

    void onlyImagesAndStreamsHaveTheRow()
    {
        // Not done through select, because that waits for the lock button, which a plain button
        // does not have.
        m_ui.host->controller().selectOnlyComponent(QStringLiteral("b1"));
        QTRY_VERIFY(shown(QStringLiteral("sizeCard")));
        QVERIFY(!shown(QStringLiteral("aspectControls")));
        select(QStringLiteral("st"));
        QCOMPARE(aspectState(), QStringLiteral("Aspect free"));
        QCOMPARE(shown<QToolButton>(QStringLiteral("aspectLockButton"))->toolTip(), QStringLiteral("Lock aspect ratio"));
        QVERIFY(shown<QPushButton>(QStringLiteral("resetAspect")));
        QVERIFY(shown<QPushButton>(QStringLiteral("originalSize")));
    }

    void lockingAStreamStoresItsRatio()
    {
        select(QStringLiteral("st"));
        shown<QToolButton>(QStringLiteral("aspectLockButton"))->click();
        QTRY_VERIFY(stream()->lockAspectRatio);
        // Compared with four decimals, since a ratio such as 16 / 9 = 1.77777... has no exact
        // double.
        QCOMPARE(QString::number(*stream()->aspectRatio, 'f', 4), QStringLiteral("1.7778"));
        QCOMPARE(panel().fieldText(QStringLiteral("rtsp_aspectRatio")), shownNumber(1.7778, 4));
        QTRY_COMPARE(aspectState(), QStringLiteral("Aspect locked"));
        QCOMPARE(shown<QToolButton>(QStringLiteral("aspectLockButton"))->toolTip(), QStringLiteral("Unlock aspect ratio"));
    }

    void unlockingAnImageKeepsItsRatio()
    {
        select(QStringLiteral("img"));
        QCOMPARE(aspectState(), QStringLiteral("Aspect locked"));
        shown<QToolButton>(QStringLiteral("aspectLockButton"))->click();
        QTRY_VERIFY(!image(QStringLiteral("img"))->lockAspectRatio);
        // Unlocking clears the flag only; the ratio 2.0 stays stored.
        QCOMPARE(image(QStringLiteral("img"))->aspectRatio, std::optional<double>(2.0));
        QTRY_COMPARE(aspectState(), QStringLiteral("Aspect free"));
    }

    void streamResetAndUnknownSourceSize()
    {
        select(QStringLiteral("st"));
        shown<QPushButton>(QStringLiteral("originalSize"))->click();
        QTRY_VERIFY(test::shownMessages(&panel()).contains(
            QStringLiteral("Stream size not known yet — play the stream or set ratio manually")));
        // With no source size known the click gives just the message: neither the width nor the
        // lock may change.
        QCOMPARE(stream()->width, 160.0);
        QVERIFY(!stream()->lockAspectRatio);

        shown<QPushButton>(QStringLiteral("resetAspect"))->click();
        QTRY_VERIFY(stream()->lockAspectRatio);
        // The reset keeps the width and derives the height: 160 / (16 / 9) = 90.
        QCOMPARE(stream()->height, 90.0);
        QCOMPARE(panel().fieldText(QStringLiteral("height")), QStringLiteral("90"));
        QCOMPARE(panel().fieldText(QStringLiteral("rtsp_aspectRatio")), shownNumber(1.7778, 4));
    }

    void cropFieldsCommitTogether_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("cropped");
        // 0.5 + 0.8 = 1.3 would reach past the picture's edge at 1, so width and height are cut to
        // 1 - 0.5 = 0.5.
        QTest::newRow("window shortened to fit") << QStringList{"0.5", "0.5", "0.8", "0.8"}
                                                 << QStringList{"0.50", "0.50", "0.50", "0.50"} << true;
        QTest::newRow("whole picture clears") << QStringList{"0", "0", "1", "1"}
                                              << QStringList{"0.00", "0.00", "1.00", "1.00"} << false;
        QTest::newRow("sliver clears") << QStringList{"0.2", "0", "0.00005", "1"}
                                       << QStringList{"0.00", "0.00", "1.00", "1.00"} << false;
        // One unreadable field refuses all four, so even the valid 0.1 goes back to the uncropped
        // 0.00.
        QTest::newRow("letters restore from the model") << QStringList{"0.1", "x", "0.5", "0.5"}
                                                        << QStringList{"0.00", "0.00", "1.00", "1.00"} << false;
    }
    void cropFieldsCommitTogether()
    {
        QFETCH(QStringList, typed);
        // This local hides the helper template of the same name for the rest of the function.
        QFETCH(QStringList, shown);
        QFETCH(bool, cropped);
        select(QStringLiteral("img"));
        const QStringList keys{"img_cropX", "img_cropY", "img_cropW", "img_cropH"};
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QLineEdit *field = panel().lineField(keys.at(i));
            QVERIFY(field);
            field->setText(typed.at(i));
        }
        // The commit comes after all four fields are filled, because a window is judged as a
        // whole: 0.8 is too wide only beside an offset of 0.5.
        panel().applyImageCropFromFields();
        QStringList texts;
        for (const QString &key : keys)
            texts << panel().fieldText(key);
        QCOMPARE(texts, test::inLocaleWriting(shown));
        QTRY_COMPARE(image(QStringLiteral("img"))->activeCrop().has_value(), cropped);
    }
};

QTEST_MAIN(PropertyPanelAspectRowTest)
#include "tst_property_panel_aspect_row.moc"
