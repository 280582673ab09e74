#pragma once

// The add and edit pages over the home screen of a real device store in a
// temporary folder: opening them as the catalog and the home list do, and
// reading what they show.
#include "core/data/product_data.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelzo::test {

class AddEditFixture : public HomeFixture
{
public:
    using HomeFixture::HomeFixture;

    // Opens the model's add or edit route with the arguments its callers give.
    template <typename Page>
    Page *open(const QString &kvId, const QString &mode, const std::optional<DeviceItem> &item = std::nullopt)
    {
        if (!window() && !showHome())
            return nullptr;
        const std::optional<ProductItem> product = context().catalog().byKvId(kvId);
        if (!product)
            return nullptr;
        QVariantMap arguments{{QStringLiteral("product"), QVariant::fromValue(*product)},
                              {QStringLiteral("mode"), mode},
                              {QStringLiteral("hasPass"), product->haspass}};
        if (item) {
            arguments.insert(QStringLiteral("item"), QVariant::fromValue(*item));
            arguments.insert(QStringLiteral("modelid"), item->id.get());
        }
        auto *page = qobject_cast<Page *>(navigator()->pushNamed(product->addActivity, arguments));
        if (page)
            settle(page);
        return page;
    }

    // The stored record with that id, as the store reads it back.
    std::optional<DeviceItem> stored(qint64 id)
    {
        if (!waitTask(devices().getAllDevice()))
            return std::nullopt;
        for (const DeviceItem &d : devices().allDevices)
            if (d.id.get() == id)
                return d;
        return std::nullopt;
    }
    std::optional<DeviceItem> storedByName(const QString &tag)
    {
        if (!waitTask(devices().getAllDevice()))
            return std::nullopt;
        for (const DeviceItem &d : devices().allDevices)
            if (d.tag.get() == tag)
                return d;
        return std::nullopt;
    }

    static QString pageMessage(QWidget *page)
    {
        QWidget *bar = pageMessageBar(page);
        return bar ? bar->findChild<QLabel *>(QStringLiteral("messageText"))->text() : QString();
    }
    static QString overlayMessage()
    {
        const QList<QWidget *> bars = overlayMessageBars();
        for (QWidget *bar : bars)
            if (auto *label = bar->findChild<QLabel *>(QStringLiteral("messageText")))
                return label->text();
        return QString();
    }

    // Answers the confirmation that the page is about to show.
    bool answerConfirmation(const QString &question, bool proceed)
    {
        ConfirmationDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = window()->findChild<ConfirmationDialog *>()) && dialog->isVisible(); }))
            return false;
        if (dialog->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text() != question)
            return false;
        dialog->findChild<QPushButton *>(proceed ? QStringLiteral("continueButton") : QStringLiteral("cancelButton"))->click();
        return true;
    }

    bool atHome() const { return navigator()->depth() == 1 && navigator()->topRouteName() == QStringLiteral("/"); }

    // The page on top once it is a `Page`, or nullptr after 3 s.
    template <typename Page>
    Page *topAs()
    {
        Page *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = qobject_cast<Page *>(navigator()->top())) != nullptr; }, 3000))
            return nullptr;
        return page;
    }
};

inline void type(FormField *field, const QString &text)
{
    field->edit()->clear();
    QTest::keyClicks(field->edit(), text);
}

} // namespace kelzo::test
