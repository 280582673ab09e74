#pragma once

// What the section tests of the property panel share: the panel's layout
// with two commands and two macros, edited per test, hosted beside a real
// editing canvas; and the steps a user takes in it.
#include "core/common/value_helpers.h"
#include "support/test_env.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/text_fit.h"
#include "support/ui/widget_steps.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <functional>
#include <memory>

namespace kelzo::test {

// The panel's layout with the commands c1 "Power" and c2 "Mute" and the
// macros m1 "Morning" and m2 "Evening"; `edit` changes page p1's components.
inline QString sectionsLayoutText(const std::function<void(Json &components)> &edit = {})
{
    using namespace layout;
    Json model = parseJson(propertyPanelLayoutText().toUtf8());
    for (const auto &[id, name] : {std::pair{"c1", "Power"}, std::pair{"c2", "Mute"}})
        model["commands"].push_back(LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(name), Protocol::tcp,
                                                          QStringLiteral("PING"), PayloadFormat::string,
                                                          QStringLiteral("10.0.0.5"), 4000)
                                        .toJson());
    for (const auto &[id, name] : {std::pair{"m1", "Morning"}, std::pair{"m2", "Evening"}})
        model["macros"].push_back(Json{{"id", id}, {"name", name}, {"steps", Json::array()}});
    if (edit)
        edit(model["pages"][0]["components"]);
    return toJsonText(model);
}

inline Json &componentJson(Json &components, const std::string &id)
{
    for (Json &c : components)
        if (c.value("id", "") == id)
            return c;
    components.push_back(Json::object());
    return components.back();
}

class SectionPanel
{
public:
    std::unique_ptr<PropertyPanelHost> host;

    void open(const QString &layoutText, QSize size = QSize(1280, 900))
    {
        host = std::make_unique<PropertyPanelHost>(layoutText, size);
        host->showAndSettle();
    }
    layout::PropertyPanel &panel() { return host->panel(); }
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        QWidget *body = panel().body();
        T *found = body ? body->findChild<T *>(name) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
    QComboBox *picker(const QString &name) { return shown<QComboBox>(name); }
    QComboBox *commandPicker(const QString &name)
    {
        auto *frame = shown<layout::CommandFieldFrame>(name);
        return frame ? frame->picker() : nullptr;
    }
    QLineEdit *field(const QString &key) { return panel().lineField(key); }
    layout::ComponentPtr stored(const QString &id) { return host->stored(id); }
    template <typename T>
    std::shared_ptr<T> storedAs(const QString &id)
    {
        return std::dynamic_pointer_cast<T>(host->stored(id));
    }

    void select(const QString &id, const QString &card)
    {
        const QPointer<QWidget> before = panel().body();
        host->controller().selectOnlyComponent(id);
        QTRY_VERIFY(panel().body() != before && shown(card));
        host->activate();
    }
    // A click that changes the layout, and the panel built again after it.
    void clickAndRebuild(QAbstractButton *button)
    {
        QVERIFY(button);
        const QPointer<QWidget> before = panel().body();
        button->click();
        QTRY_VERIFY(panel().body() != before);
    }
    // Picks the entry as a user does from the list.
    static void choose(QComboBox *box, const QString &text)
    {
        QVERIFY2(box, qPrintable(text));
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    static void chooseData(QComboBox *box, const QVariant &value)
    {
        QVERIFY2(box, qPrintable(value.toString()));
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(value.toString()));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // The whole text arriving at once, as a paste does.
    static void paste(QLineEdit *edit, const QString &text)
    {
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }
    QStringList entries(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; box && i < box->count(); ++i)
            texts << box->itemData(i, Qt::ToolTipRole).toString();
        return texts;
    }
    // Pictures of the sidebar's top and end, with the clipped-text check.
    void screens(const QString &base)
    {
        saveScreenshot(host.get(), base);
        KELZO_VERIFY_TEXT_FITS(host->sidebar());
        auto *scroll = host->sidebar()->findChild<QScrollArea *>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        saveScreenshot(host.get(), base + QStringLiteral("_end"));
        KELZO_VERIFY_TEXT_FITS(host->sidebar());
    }
};

inline QSize sectionWindowSize(const QString &name) { return name == u"800" ? QSize(800, 600) : QSize(1920, 1080); }

} // namespace kelzo::test
