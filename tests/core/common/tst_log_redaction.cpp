#include "core/common/log.h"

#include <QtTest>

using namespace kelzo;

// Every form of credential the log masks, in any letter case, and lines that
// hold none pass unchanged.
class TestLogRedaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void masks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("authorization header") << "GET / Authorization: Basic YWRtaW46cHc=" << "GET / Authorization: ***";
        QTest::newRow("proxy authorization, upper case") << "PROXY-AUTHORIZATION=Bearer x" << "PROXY-AUTHORIZATION=***";
        QTest::newRow("cookie") << "Cookie: sid=42" << "Cookie: ***";
        QTest::newRow("set-cookie") << "set-cookie: sid=42; path=/" << "set-cookie: ***";
        QTest::newRow("sync token header") << "X-Kelzo-Sync-Token: abc" << "X-Kelzo-Sync-Token: ***";
        QTest::newRow("user info in a URL") << "open http://admin:pw@10.0.0.9/x" << "open http://***@10.0.0.9/x";
        QTest::newRow("password value") << "login password=s3cret&user=a" << "login password=***&user=a";
        QTest::newRow("PASSWD in capitals") << "PASSWD: hunter2" << "PASSWD: ***";
        QTest::newRow("quoted pwd in JSON") << "{\"pwd\":\"x y\",\"n\":1}" << "{\"pwd\":***,\"n\":1}";
        QTest::newRow("psd") << "psd=123" << "psd=***";
        QTest::newRow("token") << "token: t0k" << "token: ***";
        QTest::newRow("pair token") << "pair_token=zz" << "pair_token=***";
        QTest::newRow("client key") << "clientKey=abc" << "clientKey=***";
        QTest::newRow("secret") << "Secret = 9" << "Secret = ***";
        QTest::newRow("plain line") << "CommandExecutor.execute: command=\"Power on\", final port=23"
                                    << "CommandExecutor.execute: command=\"Power on\", final port=23";
        QTest::newRow("an address with @ but no scheme") << "mail admin@10.0.0.9" << "mail admin@10.0.0.9";
        QTest::newRow("a scheme without user info") << "GET http://10.0.0.9/status" << "GET http://10.0.0.9/status";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("password after text beyond ASCII") << "Café – Password=s3cret" << "Café – Password=***";
        QTest::newRow("text beyond ASCII, nothing to mask") << "Grüße: Tür auf" << "Grüße: Tür auf";
        QTest::newRow("mixed letter case") << "tOkEn=abc" << "tOkEn=***";
        QTest::newRow("a secret's name before a message")
            << "[secrets] The secret service would not remove the secret named \"av_bulk_provision_switch_password\" "
               "(Failed to execute child process \u201cdbus-launch\u201d (No such file or directory))"
            << "[secrets] The secret service would not remove the secret named \"av_bulk_provision_switch_password\" "
               "(Failed to execute child process \u201cdbus-launch\u201d (No such file or directory))";
        // Whatever the name around the credential word, and however the line
        // reads, what follows ":" or "=" is a value.
        QTest::newRow("api_token") << "api_token: abc123def" << "api_token: ***";
        QTest::newRow("access_token") << "access_token: eyJhbGciOiJIUzI1NiJ9" << "access_token: ***";
        QTest::newRow("client_secret") << "client_secret: s3cr3tvalue" << "client_secret: ***";
        QTest::newRow("sessionToken") << "sessionToken: tok998877" << "sessionToken: ***";
        QTest::newRow("userPassword") << "userPassword: p@ssw0rd!" << "userPassword: ***";
        QTest::newRow("mcp_basic_password") << "mcp_basic_password: hunter22" << "mcp_basic_password: ***";
        QTest::newRow("a failed reply's body") << "Response data: auth_token: qq77ww" << "Response data: auth_token: ***";
        // A name that opens its line, as in a header or YAML: the value is the rest of it.
        QTest::newRow("a name before words")
            << "switch_password: Failed to log in" << "switch_password: ***";
        QTest::newRow("JSON body, longer names")
            << "Response data: {\"api_token\":\"abc\",\"sessionToken\" : \"t 1\",\"client_secret\":42}"
            << "Response data: {\"api_token\":***,\"sessionToken\" : ***,\"client_secret\":***}";
        QTest::newRow("quoted value with an escaped quote")
            << "{\"password\":\"a\\\"b c\",\"n\":1}" << "{\"password\":***,\"n\":1}";
        QTest::newRow("a quoted value cut short") << "{\"token\":\"abc def" << "{\"token\":***";
        QTest::newRow("single quotes") << "userPassword='two words' ok" << "userPassword=*** ok";
        QTest::newRow("in a query") << "GET /cb?code=1&access_token=xyz&x=2" << "GET /cb?code=1&access_token=***&x=2";
        // Sentences that name secrets and keep every word.
        QTest::newRow("sentence: passwords and keys")
            << "Passwords and keys are kept in the desktop secret service."
            << "Passwords and keys are kept in the desktop secret service.";
        QTest::newRow("sentence: a password's key")
            << "[mcp] the secret store cannot keep the endpoint password's key; password not stored"
            << "[mcp] the secret store cannot keep the endpoint password's key; password not stored";
        QTest::newRow("sentence: a key file's path")
            << "[secrets] The secret service would not keep the secret named \"mcp_basic_password_key\" (The collection "
               "is locked); it is kept in the private key file /home/u/private/mcp_basic_password_key.key until it answers"
            << "[secrets] The secret service would not keep the secret named \"mcp_basic_password_key\" (The collection "
               "is locked); it is kept in the private key file /home/u/private/mcp_basic_password_key.key until it answers";
        QTest::newRow("sentence: tokens") << "Tokens in the title: {{index}}" << "Tokens in the title: {{index}}";
        QTest::newRow("a longer name, quoted") << "{\"switch_password\": \"abc\"}" << "{\"switch_password\": ***}";
        QTest::newRow("a longer name with =") << "switch_password=abc&x=1" << "switch_password=***&x=1";
        QTest::newRow("a header ending in token") << "X-Auth-Token: abc" << "X-Auth-Token: ***";
        // Every name that holds a credential word, whatever it is written in.
        QTest::newRow("pass in a JSON body") << "{\"user\":\"admin\",\"pass\":\"hunter2\"}" << "{\"user\":\"admin\",\"pass\":***}";
        QTest::newRow("an API key header") << "X-Api-Key: abc123 def" << "X-Api-Key: ***";
        QTest::newRow("api_key, YAML") << "  api_key: abc123" << "  api_key: ***";
        QTest::newRow("secret_key") << "call secret_key=abc&x=1" << "call secret_key=***&x=1";
        QTest::newRow("secretKey") << "{\"secretKey\": \"abc\"}" << "{\"secretKey\": ***}";
        QTest::newRow("apiKey") << "{\"apiKey\": \"abc\", \"n\": 2}" << "{\"apiKey\": ***, \"n\": 2}";
        QTest::newRow("client-key") << "reply {\"client-key\":\"abc\",\"x\":1}" << "reply {\"client-key\":***,\"x\":1}";
        QTest::newRow("passphrase with blanks") << "passphrase: my long phrase" << "passphrase: ***";
        QTest::newRow("an XML element") << "<auth><password>hunter2</password></auth>"
                                        << "<auth><password>***</password></auth>";
        QTest::newRow("an XML element's CDATA") << "<auth><password><![CDATA[hun<ter2]]></password></auth>"
                                                << "<auth><password>***</password></auth>";
        QTest::newRow("an array of passwords") << "{\"passwords\": [\"a\", \"b]c\"], \"n\": 1}"
                                               << "{\"passwords\": ***, \"n\": 1}";
        QTest::newRow("JSON inside a JSON string")
            << "{\"layoutData\":\"{\\\"password\\\":\\\"ab\\\\\\\"c\\\",\\\"n\\\":1}\"}"
            << "{\"layoutData\":\"{\\\"password\\\":***,\\\"n\\\":1}\"}";
        QTest::newRow("a record's data")
            << "{\"id\":4,\"data\":\"{\\\"pairToken\\\":\\\"abc\\\",\\\"clientKey\\\":\\\"def\\\"}\"}"
            << "{\"id\":4,\"data\":\"{\\\"pairToken\\\":***,\\\"clientKey\\\":***}\"}";
        QTest::newRow("a URL-encoded form") << "body=user%3Dadmin%26password%3Dhunter2%26x%3D1"
                                            << "body=user%3Dadmin%26password%3D***%26x%3D1";
        QTest::newRow("URL-encoded JSON") << "q=%7B%22password%22%3A%22hunter2%22%7D" << "q=%7B%22password%22%3A***%7D";
        QTest::newRow("authorization in JSON") << "{\"authorization\":\"Basic YWRtaW46cHc=\"}"
                                               << "{\"authorization\":***}";
        QTest::newRow("a PIN") << "wrong PIN: 1234" << "wrong PIN: ***";
        QTest::newRow("an address's user info") << "GET https://admin:pw@tv/x?token=abc" << "GET https://***@tv/x?token=***";
        QTest::newRow("a long value, then a token")
            << QStringLiteral("{\"password\": \"%1\", \"token\": \"abc\"}").arg(QString(30000, u'x'))
            << "{\"password\": ***, \"token\": ***}";
        QTest::newRow("a line of 1 MB")
            << QStringLiteral("Response data: {\"password\":\"%1\",\"blob\":\"%1\",\"token\":\"abc\"}").arg(QString(512 * 1024, u'y'))
            << QStringLiteral("Response data: {\"password\":***,\"blob\":\"%1\",\"token\":***}").arg(QString(512 * 1024, u'y'));
        // What stays: a bare key names a remote's key, a word after a name
        // says what went wrong, and sentences keep their words.
        QTest::newRow("a remote's key") << "{\"key\":\"KEY_POWER\"}" << "{\"key\":\"KEY_POWER\"}";
        QTest::newRow("a word saying what went wrong") << "pairing token: expired" << "pairing token: expired";
        QTest::newRow("sentence: an empty field") << "The password field is empty" << "The password field is empty";
        QTest::newRow("sentence: a failed login") << "Authorization failed for user admin"
                                                  << "Authorization failed for user admin";
        QTest::newRow("sentence: a folder") << "pwd is /home/user" << "pwd is /home/user";
        QTest::newRow("a class's member") << "KeychainSecretStore::readSecret failed" << "KeychainSecretStore::readSecret failed";
        // A key's PEM block goes from its BEGIN line to its END line, also
        // with its line breaks escaped inside a string, and to the text's end
        // when the END line is missing.
        QTest::newRow("a PEM key")
            << "key file:\n-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA7\nq2Xz9+/w==\n-----END RSA PRIVATE KEY-----\nok"
            << "key file:\n-----BEGIN RSA PRIVATE KEY-----\n***\n-----END RSA PRIVATE KEY-----\nok";
        QTest::newRow("a PEM key on one line")
            << R"({"key":"-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\nkqhkiG9w0=\n-----END PRIVATE KEY-----\n","n":1})"
            << R"({"key":"-----BEGIN PRIVATE KEY-----\n***\n-----END PRIVATE KEY-----\n","n":1})";
        QTest::newRow("a PEM key cut short") << "-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIB"
                                             << "-----BEGIN EC PRIVATE KEY-----\n***";
        // The indented block under a name that opens its line is its value.
        QTest::newRow("a YAML list of passwords") << "passwords:\n  - hunter2\n  - s3cret\nuser: admin"
                                                  << "passwords:\n  - ***\n  - ***\nuser: admin";
        QTest::newRow("a YAML list at the name's indentation") << "passwords:\n- hunter2\n- s3cret\nuser: admin"
                                                               << "passwords:\n- ***\n- ***\nuser: admin";
        QTest::newRow("a YAML text block") << "  private_key: |\n    line one\n\n    line two\n  port: 22"
                                           << "  private_key: ***\n    ***\n\n    ***\n  port: 22";
        // An element named for a credential in its attributes.
        QTest::newRow("a password input") << R"(<form><input type="password" name="pw" value="hunter2"><input name="user" value="admin"></form>)"
                                          << R"(<form><input type="password" name="pw" value=***><input name="user" value="admin"></form>)";
        QTest::newRow("a password input, value first") << R"(<input value=hunter2 type=password>)"
                                                       << R"(<input value=*** type=password>)";
        QTest::newRow("a properties entry") << R"(<entry key="user">admin</entry><entry key="password">hunter2</entry>)"
                                            << R"(<entry key="user">admin</entry><entry key="password">***</entry>)";
        // A name written with escapes is the name it spells.
        QTest::newRow("a name with a JSON escape") << R"({"pass\u0077ord":"hunter2","\u0074oken":"t1","n":1})"
                                                   << R"({"pass\u0077ord":***,"\u0074oken":***,"n":1})";
        QTest::newRow("a percent-encoded name") << "GET /login?user=a&p%61ssword=hunter2&%70in=1234"
                                                << "GET /login?user=a&p%61ssword=***&%70in=***";
        QTest::newRow("curl's user option") << "run: curl -u admin:pw1 --proxy-user=proxy:pw2 http://10.0.0.9/x"
                                            << "run: curl -u admin:*** --proxy-user=proxy:*** http://10.0.0.9/x";
        // A value that only begins with a word saying what went wrong.
        QTest::newRow("a value beginning with none") << "login password=none_of_it&x=1" << "login password=***&x=1";
        QTest::newRow("a value beginning with not") << "token: not.real" << "token: ***";
        QTest::newRow("a value beginning with null") << "pin=null-1" << "pin=***";
        QTest::newRow("a value that is a status word") << "{\"token\": null, \"pin\": none}" << "{\"token\": null, \"pin\": none}";
        // After a name in the middle of a line and ":", the rest of the line.
        QTest::newRow("a phrase after a name mid-line")
            << "Response data: password: correct horse battery staple\nnext line"
            << "Response data: password: ***\nnext line";
        QTest::newRow("a phrase inside a string") << R"({"note":"password: correct horse","n":1})"
                                                  << R"({"note":"password: ***","n":1})";
        // "auth" alone only before a scheme; a word that merely ends in "key"
        // is no key.
        QTest::newRow("auth with a scheme") << "auth: Basic YWRtaW46cHc=" << "auth: ***";
        QTest::newRow("plain: auth") << "auth: ok" << "auth: ok";
        QTest::newRow("plain: hotkey") << "hotkey: F5" << "hotkey: F5";
        QTest::newRow("plain: monkey") << "monkey: 3 of 4" << "monkey: 3 of 4";
        QTest::newRow("plain: a name that does not end in a credential word") << "token_expiry: 3600 s, key: F5"
                                                                               << "token_expiry: 3600 s, key: F5";
        // A value named by a credential word anywhere on the line, or by the
        // name beside it; a count or a state after a credential word stays.
        QTest::newRow("a Wi-Fi key after its network") << "join: ssid=Office psk=hunter2 band=5"
                                                       << "join: ssid=Office psk=*** band=5";
        QTest::newRow("hostapd's passphrase") << "wpa_passphrase=hunter2 channel=6" << "wpa_passphrase=*** channel=6";
        QTest::newRow("secret and token late on a line") << "POST /join ssid=Office secret=abc token=t1"
                                                         << "POST /join ssid=Office secret=*** token=***";
        QTest::newRow("a named value") << "field name=password value=hunter2 next=1"
                                       << "field name=password value=*** next=1";
        QTest::newRow("a named value in JSON") << R"({"name":"wpa_psk","value":"hunter2","n":1})"
                                               << R"({"name":"wpa_psk","value":***,"n":1})";
        QTest::newRow("plain: a named value") << "field name=user value=admin" << "field name=user value=admin";
        QTest::newRow("plain: a count of passwords") << "passwords: 3 saved" << "passwords: 3 saved";
        QTest::newRow("plain: a count after a plural name") << "Saved passwords: 3" << "Saved passwords: 3";
        QTest::newRow("plain: a state") << "switch_password: not set" << "switch_password: not set";
        QTest::newRow("a lone number after a PIN") << "pin=1234 ok" << "pin=*** ok";
        // Counts and states after a name of several, or a state after a
        // name of one, stay; a secret among such words still goes.
        QTest::newRow("plain: counts and states after a plural name") << "tokens: 2 refreshed, 0 failed"
                                                                       << "tokens: 2 refreshed, 0 failed";
        QTest::newRow("plain: a count of a count") << "passwords: 0 of 3 kept" << "passwords: 0 of 3 kept";
        QTest::newRow("plain: a state after a singular name") << "password: wrong" << "password: wrong";
        QTest::newRow("plain: counts in a JSON string") << R"({"msg":"tokens: 2 refreshed, 0 failed"})"
                                                        << R"({"msg":"tokens: 2 refreshed, 0 failed"})";
        QTest::newRow("a secret among states") << "password: wrong horse" << "password: ***";
        QTest::newRow("a secret among counts") << "tokens: 2 a1b2, 0 failed" << "tokens: ***";
        QTest::newRow("two numbers after a plural name") << "tokens: 1234 5678" << "tokens: ***";
        QTest::newRow("counts joined after a singular name") << "pin: 0 of 3" << "pin: ***";
        QTest::newRow("plain: a text input") << R"(<input type="text" name="user" value="admin">)"
                                             << R"(<input type="text" name="user" value="admin">)";
    }
    void masks()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(redactSecrets(line), masked);
    }
};

QTEST_GUILESS_MAIN(TestLogRedaction)
#include "tst_log_redaction.moc"
