#pragma once

// A part of the remote add page that the family or brand of a kind brings
// (the IP694 decoders' find section with the network card choice and their
// recoveries). Every ui/**/kind_add_sections.cpp defines
// `kindAddSections()` in the namespace named after its folder; the build
// collects them, so the page names no family.
#include <QList>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kelzo {

class KindAddSectionHost;

class KindAddSection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Stands below the fields, or beside them on a wide page, in place of the shared find section.
    virtual QWidget *widget() const = 0;
    // Where the found hosts stand.
    virtual QVBoxLayout *hostRows() const = 0;
    // Goes into the page's bar while the "advancedProvision" function is open; nullptr: none.
    virtual QToolButton *menuButton() const = 0;
    // Something of the section's own is running.
    virtual bool busy() const = 0;
    virtual void refresh() = 0;
    // The find the address field's button starts.
    virtual QCoro::Task<> find() = 0;
};

struct KindAddSectionEntry
{
    QString kvId;
    std::function<KindAddSection *(KindAddSectionHost &host, QWidget *page)> make;
};

// Every section of this build (generated from the folders).
QList<KindAddSectionEntry> collectedKindAddSections();
// The section of a kind, a child of `page`; nullptr when its folder brings none.
KindAddSection *makeKindAddSection(const QString &kvId, KindAddSectionHost &host, QWidget *page);

} // namespace kelzo
