#pragma once

// The program's one debug print: English lines that start with their area
// ("[mcp] ...", "KV719: ..."), written through Qt's message handler.
#include <QString>
#include <functional>

namespace kelzo {

// Installs the handler: lines go to standard error, at most about 12,000
// characters a second (the rest are counted and reported as suppressed), with
// credentials that slipped into a line masked.
void installLogHandler();

// The program's one mask for credentials, for log lines and for texts shown
// from a device or peer: "user:password@" in addresses, curl's "-u
// user:password", PEM blocks, and the value after ":" or "=" of a name whose
// last word is a credential word ("password", "api_token", "X-Api-Key",
// "Authorization", ...; "auth" only before a scheme such as "Basic"), its
// letters plain, as JSON escapes or percent-encoded. In JSON (quoted, escaped
// inside a string, arrays), headers, query strings (URL-encoded too),
// YAML-like lines and their indented blocks, and XML and HTML (an element or
// input named for a credential). A quoted value goes to its closing quote, an
// unquoted one after a bare name and ":" to the end of its line; a value that
// is only a word saying what went wrong ("token: expired") stays. Linear in
// the text; a text it cannot check is withheld whole.
QString redactSecrets(const QString &line);

// Observers of every line (after masking), for tests and diagnostics pages.
// Returns an id for removeLogObserver.
int addLogObserver(std::function<void(const QString &)> observer);
void removeLogObserver(int id);

} // namespace kelzo
