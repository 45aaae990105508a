#include "browser/transfer/UrlCredentials.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestUrlCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void SplitsUserInfoOff_data();
    void SplitsUserInfoOff();
    void SplitsParsedUrls();
    void KeepsCredentialsPerServer();
};

void TestUrlCredentials::SplitsUserInfoOff_data()
{
    QTest::addColumn<QString>("strUrl");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<QString>("strUser");
    QTest::addColumn<QString>("strPassword");

    QTest::newRow("plain") << "http://admin:secret@127.0.0.1/cgi-bin/logs.htm"
                           << "http://127.0.0.1/cgi-bin/logs.htm"
                           << "admin"
                           << "secret";
    QTest::newRow("password with @ and :") << "http://admin:p@ss:w@127.0.0.1:8080/x?y=1#z"
                                           << "http://127.0.0.1:8080/x?y=1#z"
                                           << "admin"
                                           << "p@ss:w";
    QTest::newRow("percent-encoded") << "http://ad%20min:p%40ss%2Fw@127.0.0.1/"
                                     << "http://127.0.0.1/"
                                     << "ad min"
                                     << "p@ss/w";
    QTest::newRow("user only") << "http://admin@127.0.0.1/"
                               << "http://127.0.0.1/"
                               << "admin"
                               << "";
    QTest::newRow("@ in the query is no user-info") << "http://127.0.0.1/a?mail=x@y"
                                                    << "http://127.0.0.1/a?mail=x@y"
                                                    << ""
                                                    << "";
    QTest::newRow("no credentials") << "http://127.0.0.1:81/"
                                    << "http://127.0.0.1:81/"
                                    << ""
                                    << "";
    QTest::newRow("unusable address still shown without them") << "http://admin:secret@[bad/x"
                                                               << "http://[bad/x"
                                                               << "admin"
                                                               << "secret";
    QTest::newRow("surrounding blanks") << "  http://u:p@127.0.0.1/  "
                                        << "http://127.0.0.1/"
                                        << "u"
                                        << "p";
}

void TestUrlCredentials::SplitsUserInfoOff()
{
    QFETCH(QString, strUrl);
    QFETCH(QString, strShown);
    QFETCH(QString, strUser);
    QFETCH(QString, strPassword);
    const SplitUrl split = SplitUserInfo(strUrl);
    QCOMPARE(split.strShown, strShown);
    QCOMPARE(split.credentials.strUser, strUser);
    QCOMPARE(split.credentials.strPassword, strPassword);
    QVERIFY(split.url.userInfo().isEmpty());
}

void TestUrlCredentials::SplitsParsedUrls()
{
    const SplitUrl split = SplitUserInfo(QUrl(QStringLiteral("http://u:p%40w@127.0.0.1:8000/a#b")));
    QCOMPARE(split.credentials.strUser, QStringLiteral("u"));
    QCOMPARE(split.credentials.strPassword, QStringLiteral("p@w"));
    QCOMPARE(split.strShown, QStringLiteral("http://127.0.0.1:8000/a#b"));
    QCOMPARE(ShownUrl(QUrl(QStringLiteral("http://x:y@127.0.0.1/"))), QStringLiteral("http://127.0.0.1/"));
}

void TestUrlCredentials::KeepsCredentialsPerServer()
{
    CredentialStore store;
    store.Remember(QUrl(QStringLiteral("http://127.0.0.1/a")), { QStringLiteral("u"), QStringLiteral("p") });
    store.Remember(QUrl(QStringLiteral("http://127.0.0.2:8080/")), { QStringLiteral("v"), QStringLiteral("q") });
    store.Remember(QUrl(QStringLiteral("http://127.0.0.3/")), {}); // nothing to keep

    UrlCredentials found;
    QVERIFY(store.Lookup(QUrl(QStringLiteral("http://127.0.0.1:80/other")), &found));
    QCOMPARE(found.strUser, QStringLiteral("u"));
    QVERIFY(store.Lookup(QUrl(QStringLiteral("http://127.0.0.2:8080/x")), &found));
    QCOMPARE(found.strPassword, QStringLiteral("q"));
    QVERIFY(!store.Lookup(QUrl(QStringLiteral("http://127.0.0.2/")), &found));
    QVERIFY(!store.Lookup(QUrl(QStringLiteral("https://127.0.0.1/")), &found));
    QVERIFY(!store.Lookup(QUrl(QStringLiteral("http://127.0.0.3/")), &found));
}

QUORVANE_REGISTER_TEST(TestUrlCredentials)
#include "TestUrlCredentials.moc"
