// Each component kind lists the keys it reads; what its writer writes is
// among them, so a field a kind gains is listed where the kind is written.
#include "core/layout/model/component_factory.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class TestComponentKindKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenKeysAreListed_data()
    {
        QTest::addColumn<QString>("kind");
        // The list is written by hand, so a new kind is tested only once its name is added here.
        // Each name also labels its row.
        for (const char *kind : {"button", "dropdown", "dropdownWithLabel", "radioGroup", "toggleButton", "toggleGroup", "text",
                                 "image", "rtsp", "slider", "pageJumpButton", "pageJumpDropdown", "popupMenu",
                                 "devicePanelButton", "placeholder"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void writtenKeysAreListed()
    {
        QFETCH(QString, kind);
        const std::optional<QStringList> keys = componentKeys(kind);
        QVERIFY(keys);
        // Common keys come first and in their own order; the rest is exactly what componentOwnKeys
        // returns.
        QCOMPARE(keys->mid(0, UIComponent::commonKeys().size()), UIComponent::commonKeys());
        QCOMPARE(*componentOwnKeys(kind), keys->mid(UIComponent::commonKeys().size()));
        // Each kind as the editor makes it fresh.
        const PlaceholderComponent placeholder(QStringLiteral("k1"), 0, 0, 100, 40);
        // The placeholder is copied as it is; the other kinds are made from it, all with the same
        // id and frame.
        const ComponentPtr component = kind == QLatin1String("placeholder")
                                           ? std::make_shared<PlaceholderComponent>(placeholder)
                                           : materializePlaceholderAs(placeholder, kind);
        const Json written = component->toJson();
        // Checks one direction only: a written key must be listed, while a listed key may go
        // unwritten. Collecting the missing keys first lets a failure name them all at once.
        QStringList unlisted;
        for (const auto &[key, value] : written.items())
            if (!keys->contains(QString::fromStdString(key)))
                unlisted << QString::fromStdString(key);
        QCOMPARE(unlisted, QStringList());
    }
    void anUnknownKindHasNoKeys()
    {
        // An unknown kind gives no list at all, which a caller can tell from an empty one.
        QVERIFY(!componentKeys(QStringLiteral("knob")));
        QVERIFY(!componentOwnKeys(QStringLiteral("knob")));
    }
};

QTEST_GUILESS_MAIN(TestComponentKindKeys)
#include "tst_component_kind_keys.moc"
