#include "BrowserTestSupport.h"
#include "browser/engine/BrowserEngine.h"
#include "browser/engine/FileDownloader.h"
#include "support/LoopbackHttpServer.h"
#include "support/SkipTest.h"
#include "support/TestRegistry.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

class TestFileDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void DeliversTwoBytesOrMore_data();
    void DeliversTwoBytesOrMore();
    void TurnsBytesIntoText();
    void CompletesThroughTheEventLoop();
    void FailsAtOnceWhenItCannotStart_data();
    void FailsAtOnceWhenItCannotStart();
    void ClearsTheErrorForTheNextDownload();
    void OnlyTheLatestDownloadCompletes();
    void CancelEndsTheDownloadAsFailed();
    void BypassesCaches();
    void KeepsTheServerAnswerForErrorStatuses();
    void EndsFailedTransfersWithTheErrorFlag();
    void DeliversOnlyWholeAnswers_data();
    void DeliversOnlyWholeAnswers();
    void EndsWithinOneBoundOverRedirects();
    void CarriesTheBrowserLogin();
    void FollowsRedirectsOnTheRoutersHostOnly_data();
    void FollowsRedirectsOnTheRoutersHostOnly();
    void EndsWhenTheBrowserGoesAway();

private:
    void AwaitCompletion(const FileDownloader& downloader);

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<FileDownloader> m_downloader;
};

void TestFileDownloader::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->Start());
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_downloader = std::make_unique<FileDownloader>();
    m_downloader->SetNetworkManager(m_manager.get());
    m_downloader->SetLimits(ShortLimits());
}

void TestFileDownloader::cleanup()
{
    m_downloader.reset();
    m_manager.reset();
    m_server.reset();
}

void TestFileDownloader::AwaitCompletion(const FileDownloader& downloader)
{
    QTRY_VERIFY_WITH_TIMEOUT(downloader.blnDownloadComplete, kWaitMs);
}

void TestFileDownloader::DeliversTwoBytesOrMore_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("blnError");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("one byte") << QByteArray("A") << true;
    QTest::newRow("two bytes") << QByteArray("AB") << false;
    QTest::newRow("a page") << QByteArray("line 1\nline 2\n") << false;
}

void TestFileDownloader::DeliversTwoBytesOrMore()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, blnError);
    m_server->ServePage("/proc/stats", body, "text/plain");
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/proc/stats")), QStringLiteral("stats"));
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->blnDownloadError, blnError);
    QCOMPARE(m_downloader->DownloadError(), blnError);
    QCOMPARE(m_downloader->strFileContents, blnError ? QString() : QString::fromLatin1(body));
    QCOMPARE(m_downloader->FileContents(), m_downloader->strFileContents);
}

void TestFileDownloader::TurnsBytesIntoText()
{
    const QByteArray bytes("\0A\xE9\x80\xFF\0\0z", 8);
    const QString strText = FileDownloader::BytesToText(bytes);
    QCOMPARE(strText.size(), bytes.size());
#ifdef Q_OS_WIN
    // Through the ANSI code page there, whose 0x80 is the euro sign where it is windows-1252.
    const QString strHigh = QStringDecoder(QStringConverter::System).decode(QByteArrayView("\x80", 1));
    if (strHigh.size() != 1)
        QUORVANE_SKIP("the ANSI code page has no character of its own for the byte 0x80");
    QCOMPARE(strText, QStringLiteral("\nA\u00e9") + strHigh + QStringLiteral("\u00ff\n\nz"));
#else
    QCOMPARE(strText, QStringLiteral("\nA\u00e9\u0080\u00ff\n\nz"));
#endif

    m_server->ServePage("/cgi-bin/webcm", bytes, "application/octet-stream");
    m_downloader->BeginDownload(
        m_server->Url(QStringLiteral("/cgi-bin/webcm?getpage=../html/x.htm")), QStringLiteral("x"));
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->strFileContents, strText);
    QCOMPARE(m_server->LastRequest("/cgi-bin/webcm").query, QByteArray("getpage=../html/x.htm"));
}

void TestFileDownloader::CompletesThroughTheEventLoop()
{
    m_server->ServePage("/page.htm", "content");
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/page.htm")), QStringLiteral("page"));
    QVERIFY(!m_downloader->blnDownloadComplete);
    QVERIFY(!m_downloader->blnDownloadError);
    QVERIFY(m_downloader->strFileContents.isEmpty());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the answer is there, unread
    QVERIFY(!m_downloader->DownloadComplete());
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->strFileContents, QStringLiteral("content"));
}

void TestFileDownloader::FailsAtOnceWhenItCannotStart_data()
{
    QTest::addColumn<QString>("strUrl");
    QTest::newRow("empty") << "";
    QTest::newRow("no address") << "not an address";
    QTest::newRow("other scheme") << "ftp://127.0.0.1/file";
    QTest::newRow("local file") << "file:///etc/hostname";
}

void TestFileDownloader::FailsAtOnceWhenItCannotStart()
{
    QFETCH(QString, strUrl);
    m_downloader->BeginDownload(strUrl, strUrl);
    QVERIFY(m_downloader->blnDownloadComplete);
    QVERIFY(m_downloader->blnDownloadError);
    QVERIFY(m_downloader->strFileContents.isEmpty());
}

void TestFileDownloader::ClearsTheErrorForTheNextDownload()
{
    m_server->ServePage("/short", "x");
    m_server->ServePage("/good", "good page");
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/short")), QString());
    AwaitCompletion(*m_downloader);
    QVERIFY(m_downloader->blnDownloadError);

    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/good")), QString());
    QVERIFY(!m_downloader->blnDownloadError);
    QVERIFY(!m_downloader->blnDownloadComplete);
    AwaitCompletion(*m_downloader);
    QVERIFY(!m_downloader->blnDownloadError);
    QCOMPARE(m_downloader->strFileContents, QStringLiteral("good page"));
}

void TestFileDownloader::OnlyTheLatestDownloadCompletes()
{
    m_server->Route("/slow", [](const LoopbackRequest&, LoopbackResponse& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.body = "slow answer";
    });
    m_server->ServePage("/fast", "fast answer");
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/slow")), QString());
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/fast")), QString());
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->strFileContents, QStringLiteral("fast answer"));
    QTest::qWait(500);
    QCOMPARE(m_downloader->strFileContents, QStringLiteral("fast answer"));
}

void TestFileDownloader::CancelEndsTheDownloadAsFailed()
{
    m_server->Route("/slow", [](const LoopbackRequest&, LoopbackResponse& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.body = "slow answer";
    });
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/slow")), QString());
    m_downloader->CancelDownload();
    QVERIFY(m_downloader->blnDownloadComplete && m_downloader->blnDownloadError);
    // The answer that arrives later is dropped.
    QTest::qWait(500);
    QVERIFY(m_downloader->blnDownloadError);
    QVERIFY(m_downloader->strFileContents.isEmpty());
}

void TestFileDownloader::BypassesCaches()
{
    m_server->ServePage("/page", "fresh");
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/page")), QString());
    AwaitCompletion(*m_downloader);
    const LoopbackRequest request = m_server->LastRequest("/page");
    QCOMPARE(request.Header("Cache-Control"), QByteArray("no-cache"));
    QCOMPARE(request.Header("Pragma"), QByteArray("no-cache"));
}

void TestFileDownloader::KeepsTheServerAnswerForErrorStatuses()
{
    m_server->Route("/missing", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 404;
        response.body = "Not Found";
    });
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/missing")), QString());
    AwaitCompletion(*m_downloader);
    QVERIFY(!m_downloader->blnDownloadError);
    QCOMPARE(m_downloader->strFileContents, QStringLiteral("Not Found"));
}

void TestFileDownloader::EndsFailedTransfersWithTheErrorFlag()
{
    // Refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 intRefusedPort = probe.serverPort();
    probe.close();
    m_downloader->BeginDownload(QStringLiteral("http://127.0.0.1:%1/x").arg(intRefusedPort), QString());
    AwaitCompletion(*m_downloader);
    QVERIFY(m_downloader->blnDownloadError);
    QVERIFY(m_downloader->strFileContents.isEmpty());

    // No answer within the time-out: the caller's polling ends.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    BrowserLimits limits = ShortLimits();
    limits.intResponseTimeoutMs = 300;
    m_downloader->SetLimits(limits);
    m_downloader->BeginDownload(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()), QString());
    AwaitCompletion(*m_downloader);
    QVERIFY(m_downloader->blnDownloadError);

    // Too large.
    m_server->ServePage("/huge", QByteArray(20000, 'h'));
    limits.lngMaxResponseBytes = 10000;
    m_downloader->SetLimits(limits);
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/huge")), QString());
    AwaitCompletion(*m_downloader);
    QVERIFY(m_downloader->blnDownloadError);
}

void TestFileDownloader::DeliversOnlyWholeAnswers_data()
{
    AddTransferRows();
}

void TestFileDownloader::DeliversOnlyWholeAnswers()
{
    QFETCH(RawScript, script);
    QFETCH(QByteArray, expected);
    if (RunsUnderWine() && QByteArray(QTest::currentDataTag()) == "reset, no length")
        QUORVANE_SKIP(kWineReset);
    RawHttpServer raw;
    raw.Route("/proc/stats", script);
    QVERIFY(raw.Start());
    BrowserLimits limits = ShortLimits();
    limits.lngMaxResponseBytes = kTransferCapBytes;
    m_downloader->SetLimits(limits);
    m_downloader->BeginDownload(raw.Url(QStringLiteral("/proc/stats")), QString());
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->blnDownloadError, expected.isNull());
    QCOMPARE(m_downloader->strFileContents, QString::fromLatin1(expected));
}

void TestFileDownloader::EndsWithinOneBoundOverRedirects()
{
    RawHttpServer raw;
    // Each hop is in time on its own; together they are not.
    for (int intHop = 1; intHop <= 3; ++intHop) {
        raw.Route("/hop" + QByteArray::number(intHop),
            RawScript().Pause(700).Send(RawHttpServer::Head(
                302, "Location: /hop" + QByteArray::number(intHop + 1) + "\r\nContent-Length: 0\r\n")));
    }
    raw.Route("/hop4", RawScript().Send(RawHttpServer::Head(200, "Content-Length: 7\r\n") + "arrived"));
    QVERIFY(raw.Start());
    BrowserLimits limits = ShortLimits();
    limits.intNavigationTimeoutMs = 1200;
    m_downloader->SetLimits(limits);
    m_downloader->BeginDownload(raw.Url(QStringLiteral("/hop1")), QString());
    AwaitCompletion(*m_downloader);
    QVERIFY(m_downloader->blnDownloadError);
    QVERIFY(m_downloader->strFileContents.isEmpty());
    QCOMPARE(raw.RequestCount("/hop4"), 0);

    limits.intNavigationTimeoutMs = 5000;
    m_downloader->SetLimits(limits);
    m_downloader->BeginDownload(raw.Url(QStringLiteral("/hop1")), QString());
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->strFileContents, QStringLiteral("arrived"));
}

// The downloader shares the browser's manager, and with it the one host the run may reach.
void TestFileDownloader::FollowsRedirectsOnTheRoutersHostOnly_data()
{
    QTest::addColumn<QString>("strHost");
    QTest::addColumn<bool>("blnDelivered");
    QTest::newRow("another address") << "127.0.0.2" << false;
    QTest::newRow("another port of the router") << "127.0.0.1" << true;
}

void TestFileDownloader::FollowsRedirectsOnTheRoutersHostOnly()
{
    QFETCH(QString, strHost);
    QFETCH(bool, blnDelivered);
    QTcpServer other;
    LoopbackHttpServer otherPort;
    otherPort.ServePage("/data.txt", "moved data", "text/plain");
    quint16 intPort = 0;
    if (blnDelivered) {
        QVERIFY(otherPort.Start());
        intPort = otherPort.Port();
    } else {
        QVERIFY(other.listen(QHostAddress(strHost), 0));
        intPort = other.serverPort();
    }
    const QByteArray target = "http://" + strHost.toLatin1() + ':' + QByteArray::number(intPort) + "/data.txt";
    m_server->Route("/moved.txt", [target](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 302;
        response.AddHeader("Location", target);
    });
    FetchSession::Of(m_manager.get())->SetAllowedHost(QStringLiteral("127.0.0.1"));
    m_downloader->BeginDownload(m_server->Url(QStringLiteral("/moved.txt")), QStringLiteral("moved"));
    AwaitCompletion(*m_downloader);
    QCOMPARE(m_downloader->blnDownloadError, !blnDelivered);
    QCOMPARE(m_downloader->strFileContents, blnDelivered ? QStringLiteral("moved data") : QString());
    if (!blnDelivered)
        QVERIFY(!other.waitForNewConnection(50));
}

void TestFileDownloader::CarriesTheBrowserLogin()
{
    // A login that sets a cookie and asks for Basic credentials, then a page that needs both.
    const QByteArray expected = "Basic " + QByteArray("admin:secret").toBase64();
    auto guard = [expected](const LoopbackRequest& request, LoopbackResponse& response) {
        if (request.Header("Authorization") != expected) {
            response.intStatus = 401;
            response.AddHeader("WWW-Authenticate", "Basic realm=\"Router\"");
            response.body = "denied";
            return false;
        }
        return true;
    };
    m_server->Route("/login.htm", [guard](const LoopbackRequest& request, LoopbackResponse& response) {
        if (!guard(request, response))
            return;
        response.AddHeader("Set-Cookie", "SESSIONID=77; Path=/");
        response.body = "<p>logged in";
    });
    m_server->Route("/cgi-bin/webcm", [guard](const LoopbackRequest& request, LoopbackResponse& response) {
        if (!guard(request, response))
            return;
        response.body = request.Header("Cookie").contains("SESSIONID=77") ? "router data" : "Please log in to continue";
    });

    BrowserEngine engine;
    engine.SetLimits(ShortLimits());
    int intCompletions = 0;
    engine.SetDocumentCompleteHandler([&intCompletions](const QString&) { ++intCompletions; });
    engine.Navigate(QStringLiteral("http://admin:secret@127.0.0.1:%1/login.htm").arg(m_server->Port()));
    QTRY_COMPARE_WITH_TIMEOUT(intCompletions, 1, kWaitMs);

    FileDownloader downloader;
    downloader.SetLimits(ShortLimits());
    downloader.SetNetworkManager(engine.NetworkManager());
    downloader.BeginDownload(m_server->Url(QStringLiteral("/cgi-bin/webcm?getpage=status")), QString());
    AwaitCompletion(downloader);
    QCOMPARE(downloader.strFileContents, QStringLiteral("router data"));

    // Without the browser's manager there is no login.
    FileDownloader stranger;
    stranger.SetLimits(ShortLimits());
    stranger.BeginDownload(m_server->Url(QStringLiteral("/cgi-bin/webcm?getpage=status")), QString());
    AwaitCompletion(stranger);
    QCOMPARE(stranger.strFileContents, QStringLiteral("denied"));
}

void TestFileDownloader::EndsWhenTheBrowserGoesAway()
{
    m_server->Route("/slow", [](const LoopbackRequest&, LoopbackResponse& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.body = "late";
    });
    m_server->ServePage("/next", "next page");
    auto engine = std::make_unique<BrowserEngine>();
    FileDownloader downloader;
    downloader.SetLimits(ShortLimits());
    downloader.SetNetworkManager(engine->NetworkManager());
    downloader.BeginDownload(m_server->Url(QStringLiteral("/slow")), QString());
    QTest::qWait(50);
    // The run's browser is discarded while its download is under way: the download ends.
    engine.reset();
    AwaitCompletion(downloader);
    QVERIFY(downloader.blnDownloadError);

    // Later downloads go through a manager of the downloader's own.
    downloader.BeginDownload(m_server->Url(QStringLiteral("/next")), QString());
    AwaitCompletion(downloader);
    QCOMPARE(downloader.strFileContents, QStringLiteral("next page"));
}

QUORVANE_REGISTER_TEST(TestFileDownloader)
#include "TestFileDownloader.moc"
