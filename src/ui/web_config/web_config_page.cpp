#include "ui/web_config/web_config_page.h"

#include "core/layout/family.h"
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_server.h"
#include "core/web_config/web_config_stamp.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo {

namespace {

QString lengthCell(const QString &text) { return text.isEmpty() ? QString() : QString::number(text.size()); }

QString cell(const QString &text) { return QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>"); }

} // namespace

WebConfigPage::WebConfigPage(AppContext &context, quint16 port, QWidget *parent)
    : PageScaffold(tr("Web Config Page"), parent), m_context(context), m_port(port)
{
    setObjectName(QStringLiteral("webConfigPage"));
    m_state.htmlTemplate = builtInTemplate();

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addStretch(1);

    m_serverButton = new QPushButton(body);
    m_serverButton->setObjectName(QStringLiteral("serverButton"));
    layout->addWidget(m_serverButton, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    m_status = new QLabel(body);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignCenter);
    QFont statusFont = m_status->font();
    statusFont.setPointSize(16);
    statusFont.setBold(true);
    m_status->setFont(statusFont);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    m_setupHint = new QLabel(tr("Set a browser user name and password below first: until then every browser is "
                                "refused."),
                             body);
    m_setupHint->setObjectName(QStringLiteral("setupHint"));
    m_setupHint->setWordWrap(true);
    m_setupHint->setAlignment(Qt::AlignCenter);
    setTextRole(m_setupHint, TextRole::hint);
    layout->addWidget(m_setupHint);

    auto *form = new QFormLayout();
    m_user = new QLineEdit(webconfig::storedUsername(m_context.settings()).value_or(QString()), body);
    m_user->setObjectName(QStringLiteral("user"));
    m_password = new QLineEdit(body);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Browser user name"), m_user);
    form->addRow(tr("Browser password"), m_password);
    layout->addLayout(form);
    m_saveCredentials = new QPushButton(tr("Save Credentials"), body);
    m_saveCredentials->setObjectName(QStringLiteral("saveCredentials"));
    layout->addWidget(m_saveCredentials, 0, Qt::AlignHCenter);
    m_credentialsNote = new QLabel(body);
    m_credentialsNote->setObjectName(QStringLiteral("credentialsNote"));
    m_credentialsNote->setWordWrap(true);
    // The whole width, its text centred: a wrapped text placed at its own
    // preferred width is cut once the text changes.
    m_credentialsNote->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_credentialsNote);
    layout->addStretch(2);
    setBody(body);

    // Enter in either field stores the credentials.
    connect(m_user, &QLineEdit::returnPressed, this, &WebConfigPage::saveCredentials);
    connect(m_password, &QLineEdit::returnPressed, this, &WebConfigPage::saveCredentials);

    WebConfigServer &server = m_context.webConfig();
    connect(&server, &WebConfigServer::stateChanged, this, &WebConfigPage::rebuild);
    connect(m_serverButton, &QPushButton::clicked, this, [this] {
        if (m_context.webConfig().isRunning())
            detachShown(this, _stopServer(), QStringLiteral("Stopping the web configuration server"));
        else
            detachShown(this, _startServer(), QStringLiteral("Starting the web configuration server"));
    });
    connect(m_saveCredentials, &QPushButton::clicked, this, &WebConfigPage::saveCredentials);

    QPointer<WebConfigPage> self(this);
    server.homePageBuilder = [self]() -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        self->refreshLists();
        return self->updateHomePage();
    };
    detachShown(this, _startServer(), QStringLiteral("Starting the web configuration server"));
    m_state.renderedPage = m_state.htmlTemplate;
    QTimer::singleShot(0, this, [this] {
        loadTemplateAsset();
        updateHomePage();
        rebuild();
    });
    rebuild();
}

WebConfigPage::~WebConfigPage()
{
    WebConfigServer &server = m_context.webConfig();
    server.homePageBuilder = nullptr;
    detach(server.stop(WebConfigServer::kUiClient), QStringLiteral("Stopping the web configuration server"));
}

void WebConfigPage::refreshLists()
{
    m_state.devices = m_context.devices().allDevices;
    m_state.products = m_context.catalog().allProducts;
}

void WebConfigPage::loadTemplateAsset()
{
    QFile file(m_context.paths().dataFile(kTemplateAsset));
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << QStringLiteral("[web-config] Page template not found; using the built-in one");
        return;
    }
    m_state.htmlTemplate = QString::fromUtf8(file.readAll());
}

QCoro::Task<bool> WebConfigPage::_startServer()
{
    QPointer<WebConfigPage> self(this);
    refreshLists();
    const bool started = co_await m_context.webConfig().start(WebConfigServer::kUiClient, m_port);
    if (self) {
        m_state.statusText = m_context.webConfig().url();
        rebuild();
    }
    co_return started;
}

QCoro::Task<bool> WebConfigPage::_stopServer()
{
    QPointer<WebConfigPage> self(this);
    WebConfigServer &server = m_context.webConfig();
    const bool stillRunning = co_await server.stop(WebConfigServer::kUiClient);
    if (self) {
        QString text = server.url().value_or(QString());
        if (stillRunning)
            text += QStringLiteral(" (still held by ") + server.clients().join(QStringLiteral(", ")) + u')';
        m_state.statusText = text;
        rebuild();
    }
    co_return !stillRunning;
}

void WebConfigPage::leave()
{
    if (m_context.webConfig().isRunning())
        detachShown(this, _stopServer(), QStringLiteral("Stopping the web configuration server"));
}

QString WebConfigPage::updateHomePage()
{
    m_state.renderedPage =
        renderHomePage(m_state.htmlTemplate, m_state.devices, m_state.products, QSizeF(window()->size()));
    return m_state.renderedPage;
}

QString WebConfigPage::renderHomePage(const QString &htmlTemplate, const QList<DeviceItem> &devices,
                                      const QList<ProductItem> &products, const QSizeF &windowSize)
{
    QString rows;
    for (const DeviceItem &device : devices) {
        // The row carries the stamp of the device's entry in "/devices".
        const QString stamp = jsonText(webconfig::givenOutEntry(device), webconfig::kStampKey.toStdString().c_str());
        rows += QStringLiteral("<tr data-kelzo-stamp=\"%1\">").arg(stamp.toHtmlEscaped()) + cell(QString::number(device.id.get())) + cell(device.kvId.get())
              + cell(device.displayName.get()) + cell(device.tag.get()) + cell(device.ipaddr.get())
              + cell(lengthCell(device.portnamelist.get())) + cell(lengthCell(device.modenamelist.get()))
              + cell(lengthCell(device.savemodelist.get())) + QStringLiteral("</tr>\n");
    }
    const QString screen = QStringLiteral("Height: %1px, Width: %2px")
                               .arg(QString::number(windowSize.height(), 'f', 2),
                                    QString::number(windowSize.width(), 'f', 2));
    QString options;
    for (const ProductItem &product : products) {
        const QString label = product.kvId == layout::kLayoutKind
                                  ? product.displayName
                                  : QStringLiteral("KV-%1 %2 %3").arg(product.kvId, product.modelName,
                                                                      product.displayName);
        options += QStringLiteral("<option value=\"%1\">%2</option>\n")
                       .arg(product.kvId.toHtmlEscaped(), label.toHtmlEscaped());
    }
    QString page = htmlTemplate;
    page.replace(QStringLiteral("%%deviceList%%"), rows);
    page.replace(QStringLiteral("%%deviceScreenSize%%"), screen.toHtmlEscaped());
    page.replace(QStringLiteral("%%productList%%"), options);
    return page;
}

QString WebConfigPage::builtInTemplate()
{
    return QStringLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Home Page</title></head>
<body>
<h1>Kelzo Control Configurator</h1>
<p>Screen size: %%deviceScreenSize%%</p>
<p>Access and modify the current device list.</p>
<div style="display:flex;gap:32px">
<div>
<h2>Current JSON Data</h2>
<p><a href="/devices" target="_blank">View Devices JSON</a></p>
<p><a href="/download" target="_blank">Download Devices JSON</a></p>
<p>To save the JSON file:</p>
<ul>
<li>On a computer: right-click the link and choose "Save link as".</li>
<li>On an iOS browser: open the link, tap Share, then "Save to Files".</li>
<li>On an Android browser: long-press the link and choose "Download link".</li>
</ul>
</div>
<div>
<h2>Submit Updated JSON Data</h2>
<form id="submit-form" method="post" action="/submit">
<textarea id="data" name="data" rows="10" cols="60"></textarea><br>
<button type="submit">Submit Data</button>
</form>
<p id="submit-result" role="status" style="white-space:pre-line"></p>
</div>
</div>
<h2>Current Data</h2>
<table border="1">
<thead><tr><th>ID</th><th>Product ID</th><th>Display Name</th><th>Tag</th><th>IP Address</th><th>PNL</th><th>MNL</th><th>SML</th></tr></thead>
<tbody id="device-rows">%%deviceList%%</tbody>
</table>
<script>
// A refused list stays in the text area with the answer beside it. After a
// list lands the text area holds the list as it is stored now (ids and stamps
// included), the answer and its notes stay shown, and the table is read
// again. The new entries (no id, or id -1) sent from this page are kept with
// the ids they were stored under, also when the answer was lost on the way:
// an identical entry submitted again is named, not sent.
(function () {
  var form = document.getElementById('submit-form'), data = document.getElementById('data');
  var result = document.getElementById('submit-result');
  var added = [], unsure = [];
  function isNew(e) {
    return e !== null && typeof e === 'object' && !Array.isArray(e) && (e.id === undefined || e.id === null || e.id === -1);
  }
  function keyOf(e) {
    var f = {};
    Object.keys(e).sort().forEach(function (n) { if (n !== 'id' && n !== 'kelzoStamp') f[n] = e[n]; });
    return JSON.stringify(f);
  }
  function holds(s, e) {
    return Object.keys(e).every(function (n) {
      return ['id', 'listorder', 'kelzoStamp', 'password', 'has_password'].indexOf(n) >= 0 || JSON.stringify(s[n]) === JSON.stringify(e[n]);
    });
  }
  function readList() {
    return fetch('/devices').then(function (r) {
      if (!r.ok) throw new Error('The device list could not be read (status ' + r.status + ')');
      return r.json();
    });
  }
  function idsOf(list) { var ids = {}; list.forEach(function (e) { ids[e.id] = true; }); return ids; }
  function keepAdded(entries, stored, candidate) {
    var taken = {};
    entries.forEach(function (e) {
      var m = stored.filter(function (s) { return candidate(s.id) && !taken[s.id] && holds(s, e); })[0];
      if (m) { taken[m.id] = true; added.push({ key: keyOf(e), id: m.id }); }
    });
  }
  function showStored(stored) {
    data.value = JSON.stringify(stored, null, 2);
    return fetch('/').then(function (r) { return r.text(); }).then(function (html) {
      var rows = new DOMParser().parseFromString(html, 'text/html').getElementById('device-rows');
      var shown = document.getElementById('device-rows');
      if (rows && shown) shown.replaceWith(document.adoptNode(rows));
    });
  }
  function withoutAdded(list, stored, told) {
    var ids = idsOf(stored);
    unsure.forEach(function (s) { keepAdded(s.entries, stored, function (id) { return ids[id] && !s.before[id]; }); });
    unsure = [];
    return list.filter(function (e) {
      if (!isNew(e)) return true;
      var key = keyOf(e), same = added.filter(function (a) { return a.key === key && ids[a.id]; })[0];
      if (!same) return true;
      told.push('Device ' + same.id + ' (' + (e.tag || '') + ') was already added from this page; the same entry was not added again.');
      return false;
    });
  }
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var fields = new URLSearchParams(new FormData(form)), list = null, told = [], sent = null, ready = Promise.resolve(null);
    try { list = JSON.parse(data.value); } catch (e) {}
    if (Array.isArray(list) && list.some(isNew)) {
      ready = readList().then(function (stored) {
        var rest = withoutAdded(list, stored, told);
        if (told.length) fields.set('data', JSON.stringify(rest));
        if (rest.some(isNew)) sent = { entries: rest.filter(isNew), before: idsOf(stored) };
        return rest.length ? null : stored;
      });
    }
    ready.then(function (nothingToSend) {
      if (nothingToSend) { result.textContent = told.join('\n'); return showStored(nothingToSend); }
      if (sent) unsure.push(sent);
      return fetch('/submit', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: fields.toString() })
        .then(function (r) { return r.text().then(function (t) { return { ok: r.ok, text: t }; }); })
        .then(function (a) {
          if (sent && unsure.indexOf(sent) >= 0) unsure.splice(unsure.indexOf(sent), 1);
          var message = a.text, notes = [], reply = {};
          try { reply = JSON.parse(a.text); message = reply.message || a.text; notes = reply.notes || []; } catch (e) {}
          result.textContent = [message].concat(notes, told).join('\n');
          alert('Response: ' + a.text);
          if (!a.ok) return;
          return readList().then(function (stored) {
            if (sent) {
              var landed = {};
              (reply.added || []).forEach(function (id) { landed[id] = true; });
              keepAdded(sent.entries, stored, function (id) { return landed[id]; });
            }
            return showStored(stored);
          });
        });
    }).catch(function (e) { result.textContent = e.message; alert('Error: ' + e.message); });
  });
})();
</script>
</body></html>
)");
}

QStringList WebConfigPage::browserUrls(quint16 port) const
{
    QStringList hosts;
    if (auto *network = m_context.platform().get<NetworkInfo>()) {
        try {
            for (const InterfaceAddress &entry : network->ipv4Addresses())
                if (!entry.loopback && !entry.address.isLoopback() && !entry.address.isNull())
                    hosts << entry.address.toString();
        } catch (const std::exception &) {
            // Fall back to the toolkit's view of the interfaces.
        }
    } else {
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                hosts << address.toString();
    }
    hosts.removeDuplicates();
    if (hosts.isEmpty())
        hosts << QStringLiteral("127.0.0.1");
    QStringList urls;
    for (const QString &host : hosts)
        urls << QStringLiteral("http://%1:%2").arg(host).arg(port);
    return urls;
}

QString WebConfigPage::shownStatus() const
{
    // The server listens on every IPv4 address: instead of its one address,
    // show each address a browser on the network can use.
    QString text = m_state.statusText.value_or(QString());
    const std::optional<quint16> port = m_context.webConfig().port();
    const std::optional<QString> url = m_context.webConfig().url();
    if (m_context.webConfig().isRunning() && port && url && text.startsWith(*url))
        text = browserUrls(*port).join(u'\n') + text.mid(url->size());
    return text;
}

void WebConfigPage::rebuild()
{
    const bool running = m_context.webConfig().isRunning();
    m_serverButton->setText(running ? tr("Terminate HTTP Server") : tr("Start HTTP Server"));
    m_status->setVisible(m_state.statusText.has_value());
    m_status->setText(shownStatus());
    m_setupHint->setVisible(!webconfig::hasStoredCredentials(m_context.settings()));
}

void WebConfigPage::saveCredentials()
{
    if (m_user->text().isEmpty() || m_password->text().isEmpty()) {
        m_credentialsNote->setText(tr("Enter a user name and a password."));
        return;
    }
    if (!webconfig::storeCredentials(m_context.settings(), m_user->text(), m_password->text())) {
        m_credentialsNote->setText(tr("The credentials could not be stored."));
        return;
    }
    m_password->clear();
    m_credentialsNote->setText(tr("Credentials saved. Browsers must give them from now on."));
    rebuild();
}

} // namespace kelzo
