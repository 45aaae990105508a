#include "config/PageTrace.h"
#include "run/Navigation.h"
#include "run/RouterBrowser.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace
{

// Only records where it was sent.
class RecordingBrowser : public RouterBrowser
{
public:
    void Navigate(const QString& strUrl) override { arrUrls << strUrl; }
    QString ElementValue(const QString&) const override { return QString(); }
    void SetElementValue(const QString&, const QString&) override { }
    bool SubmitForm(const QString&) override { return false; }
    bool SubmitFrameForm(int) override { return false; }
    QString BodyText() const override { return QString(); }
    QString BodyHtml() const override { return QString(); }
    QString CurrentUrl() const override { return QString(); }

    QStringList arrUrls;
};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urlFromTheFields_data()
    {
        QTest::addColumn<QString>("strUser");
        QTest::addColumn<QString>("strPassword");
        QTest::addColumn<bool>("blnUrlLogin");
        QTest::addColumn<QString>("strPath");
        QTest::addColumn<QString>("strUrl");
        QTest::newRow("credentials in the URL") << "admin"
                                                << "" << true << "/doc/syslog.htm"
                                                << "http://admin:@192.168.1.1:80/doc/syslog.htm";
        QTest::newRow("login form") << "admin"
                                    << "secret" << false << "/login.htm"
                                    << "http://192.168.1.1:80/login.htm";
        QTest::newRow("empty path") << "admin"
                                    << "secret" << false << ""
                                    << "http://192.168.1.1:80";
        QTest::newRow("path used as given") << "a"
                                            << "b" << true << "/cgi-bin/webcm?getpage=../html/home.html"
                                            << "http://a:b@192.168.1.1:80/cgi-bin/webcm?getpage=../html/home.html";
        QTest::newRow("separators encoded") << "ad:min"
                                            << "p@ss:w/o#rd?%" << true << "/x"
                                            << "http://ad%3Amin:p%40ss%3Aw%2Fo%23rd%3F%25@192.168.1.1:80/x";
    }

    void urlFromTheFields()
    {
        QFETCH(QString, strUser);
        QFETCH(QString, strPassword);
        QFETCH(bool, blnUrlLogin);
        QFETCH(QString, strPath);
        QFETCH(QString, strUrl);
        const RouterLogin login { strUser, strPassword, QStringLiteral("192.168.1.1"), QStringLiteral("80") };
        QCOMPARE(BuildRouterUrl(login, blnUrlLogin, strPath), strUrl);
    }

    void awkwardPasswordStaysWithTheRouter()
    {
        // Unencoded, "@" would make "evil.example" the host and "#" would cut the address short.
        const QString strPassword = QString::fromUtf8("x@evil.example:1/#\xC3\xA4 ");
        const RouterLogin login { QStringLiteral("admin"), strPassword, QStringLiteral("127.0.0.1"),
            QStringLiteral("8080") };
        const QUrl url(BuildRouterUrl(login, true, QStringLiteral("/doc/syslog.htm")), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url.port(), 8080);
        QCOMPARE(url.path(), QStringLiteral("/doc/syslog.htm"));
        QCOMPARE(url.userName(QUrl::FullyDecoded), QStringLiteral("admin"));
        QCOMPARE(url.password(QUrl::FullyDecoded), strPassword);
    }

    void navigateTracesAndLoads()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PageTrace trace;
        trace.strAppFolder = dir.path() + QLatin1Char('/');
        RecordingBrowser browser;
        const RouterLogin login { QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"),
            QStringLiteral("80") };

        NavigateTo(browser, trace, login, true, QStringLiteral("/doc/adsl.htm"));
        QCOMPARE(browser.arrUrls, QStringList { QStringLiteral("http://admin:pw@127.0.0.1:80/doc/adsl.htm") });
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("log.txt"))));

        trace.blnDebugView = true;
        NavigateTo(browser, trace, login, false, QStringLiteral("/login.htm"));
        QCOMPARE(browser.arrUrls.last(), QStringLiteral("http://127.0.0.1:80/login.htm"));
        QFile log(dir.filePath(QStringLiteral("log.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString strLog = QString::fromUtf8(log.readAll());
        // The path alone is traced, never the credentials.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d Moving to /login.htm\r\n$"))
                .match(strLog)
                .hasMatch(),
            qPrintable(strLog));
    }
};

QUORVANE_REGISTER_TEST(TestNavigation)
#include "TestNavigation.moc"
