#pragma once

// One scanned host in the result list: address, state, response time, how it
// was found, its details, and for a reachable host not yet in the device
// list the form that marks it for import. Every edit goes to the controller;
// the text fields keep what the user typed while the list changes around them.
#include "core/tools/network_scanner/scanned_host.h"

#include <QFrame>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class AppContext;
class ToggleSwitch;
}

namespace kelzo::scanner {

class HostEnrichmentDetails;
class NetworkScannerController;

class HostResultTile : public QFrame
{
    Q_OBJECT
public:
    HostResultTile(AppContext &context, NetworkScannerController &controller, ScannedHostPtr host,
                   QWidget *parent = nullptr);

    const ScannedHostPtr &host() const { return m_host; }
    // Shows the host's current state.
    void refresh();

    // "today 09:05", or "3/3 09:05" for another day.
    static QString formatLastSeen(const QDateTime &when, const QDate &today);

private:
    QHBoxLayout *buildHeaderRow();
    void addNotes(QVBoxLayout *column);
    QWidget *buildManagedBlock();
    QWidget *buildImportForm();
    void addFormButtons(QVBoxLayout *form);
    void addWithEditor();
    void fillProducts();

    AppContext &m_context;
    NetworkScannerController &m_controller;
    ScannedHostPtr m_host;
    QLabel *m_icon;
    QWidget *m_spinner;
    QLabel *m_address;
    QLabel *m_lastSeen;
    QLabel *m_latency;
    QLabel *m_status;
    QLabel *m_source;
    HostEnrichmentDetails *m_details;
    QLabel *m_inList;
    QLabel *m_lastSeenNote;
    QWidget *m_managedBlock;
    ToggleSwitch *m_managed;
    QWidget *m_form;
    QPushButton *m_suggestion;
    QComboBox *m_product;
    QLineEdit *m_tag;
    QLineEdit *m_user;
    QLineEdit *m_pass;
    QPushButton *m_addEditor;
    QPushButton *m_provision;
    // What the host held when the fields were last filled from it.
    QString m_shownTag;
    QString m_shownUser;
    QString m_shownPass;
    bool m_filling = false;
};

} // namespace kelzo::scanner
