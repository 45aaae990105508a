#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

// User-info in an address ("http://admin:secret@host/") is a login, never part of the address
// that the program shows: it is split off as soon as an address comes in, kept per server and
// used to answer that server's Basic or Digest challenge (once per request: when the server
// refuses the answer, the request ends with the server's refusal).

struct UrlCredentials
{
    QString strUser;
    QString strPassword;

    bool IsEmpty() const { return strUser.isEmpty() && strPassword.isEmpty(); }
};

struct SplitUrl
{
    QUrl url; // without user-info; invalid when the text is no usable address
    QString strShown; // the address as it may be shown: never with user-info
    UrlCredentials credentials;
};

// Splits an address typed or built as text. As in browsers the authority ends at the first '/',
// '?' or '#' after "//" and the user-info ends at its last '@', so a password may hold '@' and ':'.
SplitUrl SplitUserInfo(const QString& strUrl);

// The same for an address already parsed (a resolved link, a redirect target).
SplitUrl SplitUserInfo(const QUrl& url);

// The address as notifications, traces and the screen get it.
QString ShownUrl(const QUrl& url);

// Whether the browser loads the address at all: a valid http or https address.
bool IsWebUrl(const QUrl& url);

// The server of an address: "scheme://host:port", with the scheme's port when none is given.
// Credentials are kept per server, and a page's scripts reach only their own server.
QString ServerKey(const QUrl& url);

// The bytes a challenge answer carries for a user name or password: the desktop's ANSI code page,
// windows-1252, as the form posts already send it (routers expect it); a character that
// windows-1252 cannot express is sent as "?", as the desktop's conversion does.
QByteArray AnsiBytes(const QString& strText);

class CredentialStore
{
public:
    // Keeps credentials for the server (scheme, host and port) of url; empty ones are ignored.
    void Remember(const QUrl& url, const UrlCredentials& credentials);
    bool Lookup(const QUrl& url, UrlCredentials* credentials) const;

private:
    QHash<QString, UrlCredentials> m_credentials;
};
