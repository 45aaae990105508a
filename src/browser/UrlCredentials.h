#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkReply;

// User-info in an address ("http://admin:secret@host/") is a login, never part of the address
// that the program shows: it is split off as soon as an address comes in, kept per server and
// used to answer that server's Basic or Digest challenge.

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

class CredentialStore
{
public:
    // Keeps credentials for the server (scheme, host and port) of url; empty ones are ignored.
    void Remember(const QUrl& url, const UrlCredentials& credentials);
    bool Lookup(const QUrl& url, UrlCredentials* credentials) const;

    // Answers a challenge for reply with the credentials of its server - once per reply: when
    // the server refuses them and asks again, the challenge is left unanswered and the request
    // ends with the server's refusal. The user name and password go out in windows-1252. Returns
    // whether it answered.
    bool AnswerChallenge(QNetworkReply* reply, QAuthenticator* authenticator) const;

private:
    static QString ServerKey(const QUrl& url);

    QHash<QString, UrlCredentials> m_credentials;
};
