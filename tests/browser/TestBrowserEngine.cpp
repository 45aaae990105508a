#include "BrowserTestSupport.h"
#include "browser/engine/BrowserEngine.h"
#include "browser/transfer/BoundedCookieJar.h"
#include "support/LoopbackHttpServer.h"
#include "support/SkipTest.h"
#include "support/TestRegistry.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// Records every document-complete notification.
struct Completions
{
    explicit Completions(RouterBrowser& browser)
    {
        browser.SetDocumentCompleteHandler([this](const QString& strUrl) { urls << strUrl; });
    }
    QStringList urls;
};

QByteArray Md5Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QHash<QByteArray, QByteArray> DigestParameters(const QByteArray& header)
{
    QHash<QByteArray, QByteArray> parameters;
    static const QRegularExpression expression(QStringLiteral("(\\w+)=(?:\"([^\"]*)\"|([^,\\s]*))"));
    auto it = expression.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString strValue = match.captured(2).isNull() ? match.captured(3) : match.captured(2);
        parameters.insert(match.captured(1).toLatin1(), strValue.toLatin1());
    }
    return parameters;
}

// Checks a Digest answer the way a router does (MD5, qop=auth).
bool DigestAnswerValid(const LoopbackRequest& request, const QByteArray& user, const QByteArray& password,
    const QByteArray& realm, const QByteArray& nonce)
{
    const QByteArray header = request.Header("Authorization");
    if (!header.startsWith("Digest "))
        return false;
    const auto parameters = DigestParameters(header.mid(7));
    const QByteArray ha1 = Md5Hex(user + ':' + realm + ':' + password);
    const QByteArray ha2 = Md5Hex(request.verb + ':' + parameters.value("uri"));
    const QByteArray expected = Md5Hex(ha1 + ':' + nonce + ':' + parameters.value("nc") + ':'
        + parameters.value("cnonce") + ':' + parameters.value("qop") + ':' + ha2);
    return parameters.value("username") == user && parameters.value("nonce") == nonce
        && parameters.value("response") == expected;
}

quint16 UnusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 intPort = probe.serverPort();
    probe.close();
    return intPort;
}

QByteArray Page(const QByteArray& body)
{
    return "<html><head><title>t</title></head><body>" + body + "</body></html>";
}
} // namespace

class TestBrowserEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void CompletesFromTheEventLoopOnly();
    void ReportsTheFinalUrlOfRedirects();
    void RedirectLoopEndsInActionCanceled();
    void AnswersBasicChallengeFromUserInfo_data();
    void AnswersBasicChallengeFromUserInfo();
    void AnswersDigestChallengeFromUserInfo();
    void GivesUpAfterOneRefusedAnswer_data();
    void GivesUpAfterOneRefusedAnswer();
    void CompletesFramesBeforeTheirFrameset();
    void StopsFramesAtAncestorsAndDepth();
    void LoadsFramesSideBySide_data();
    void LoadsFramesSideBySide();
    void NavigationEndsWithinItsBound_data();
    void NavigationEndsWithinItsBound();
    void SubmitsTheLoginFormByName();
    void SubmitsTheFirstFormOfFrameOne();
    void MissingFormOrFrameDoesNothing();
    void MetaRefreshCompletesUntilItStops();
    void RefreshHeaderGoesToTheNamedPage();
    void NewNavigationCancelsLoadAndRefresh();
    void SelfRefreshingPageLoadsOneAtATime();
    void ImmediateRefreshWaitsASecond();
    void UnresolvableHostGivesDnsError();
    void RefusedConnectionGivesActionCanceled();
    void SilentServerTimesOut();
    void OnlyWholeAnswersComplete_data();
    void OnlyWholeAnswersComplete();
    void OversizedResponseIsCanceled_data();
    void OversizedResponseIsCanceled();
    void PageBeyondTheParserShowsTheErrorPage();
    void HttpErrorShowsTheServerBody();
    void DecodesThePageCharset();
    void ShowsPlainTextAsWritten();
    void RefusesAddressesItCannotLoad_data();
    void RefusesAddressesItCannotLoad();
    void ScriptedFramesReachTheirParent();
    void ScriptsNavigateInsteadOfCompleting_data();
    void ScriptsNavigateInsteadOfCompleting();
    void ScriptRedirectLoopIsBounded();
    void FragmentNavigationsFetchNothing_data();
    void FragmentNavigationsFetchNothing();
    void FramesNavigateThemselvesOrTheTop();
    void ScriptFilesAndRequestsGoThroughTheEngine();
    void ReachesNoHostButTheRouters_data();
    void ReachesNoHostButTheRouters();
    void SendsNoFormToAnotherHost_data();
    void SendsNoFormToAnotherHost();
    void BoundsCookiesAsBrowsersDo_data();
    void BoundsCookiesAsBrowsersDo();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<BrowserEngine> m_engine;
};

void TestBrowserEngine::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->Start());
    m_engine = std::make_unique<BrowserEngine>();
    m_engine->SetLimits(ShortLimits());
}

void TestBrowserEngine::cleanup()
{
    m_engine.reset();
    m_server.reset();
}

void TestBrowserEngine::CompletesFromTheEventLoopOnly()
{
    Completions completions(*m_engine);
    m_engine->Navigate(QStringLiteral("about:blank"));
    QVERIFY(completions.urls.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls, QStringList({ QStringLiteral("about:blank") }), kWaitMs);
    QCOMPARE(m_engine->BodyText(), QString());
    QCOMPARE(m_engine->CurrentUrl(), QStringLiteral("about:blank"));

    m_server->ServePage("/home.htm", Page("<h1>Home</h1>"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/home.htm")));
    QVERIFY(m_engine->IsLoading());
    QCOMPARE(completions.urls.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);
    QCOMPARE(completions.urls.last(), m_server->Url(QStringLiteral("/home.htm")));
    QCOMPARE(m_engine->BodyText(), QStringLiteral("Home"));
    QCOMPARE(m_engine->BodyHtml(), QStringLiteral("<H1>Home</H1>"));
    QVERIFY(m_engine->DocumentHtml().startsWith(QLatin1String("<HTML><HEAD><TITLE>t</TITLE>")));
    QVERIFY(!m_engine->IsLoading());
}

void TestBrowserEngine::ReportsTheFinalUrlOfRedirects()
{
    m_server->Route("/start.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 302;
        response.AddHeader("Location", "/moved/next.htm");
    });
    m_server->Route("/moved/next.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 301;
        response.AddHeader("Location", "final.htm?x=1");
    });
    m_server->ServePage("/moved/final.htm", Page("arrived"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/start.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), m_server->Url(QStringLiteral("/moved/final.htm?x=1")));
    QCOMPARE(m_engine->CurrentUrl(), completions.urls.first());
    QCOMPARE(m_engine->BodyText(), QStringLiteral("arrived"));
}

void TestBrowserEngine::RedirectLoopEndsInActionCanceled()
{
    m_server->Route("/loop.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 302;
        response.AddHeader("Location", "/loop.htm");
    });
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/loop.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), m_server->Url(QStringLiteral("/loop.htm")));
    QVERIFY(m_engine->BodyText().contains(QLatin1String("Action canceled")));
    // The first request and exactly the allowed number of redirects, and no retry after that.
    QCOMPARE(m_server->RequestCount("/loop.htm"), ShortLimits().intMaxRedirects + 1);
    QTest::qWait(100);
    QCOMPARE(completions.urls.size(), 1);
}

void TestBrowserEngine::AnswersBasicChallengeFromUserInfo_data()
{
    QTest::addColumn<QString>("strUser");
    QTest::addColumn<QString>("strPassword");
    QTest::addColumn<QByteArray>("bytSent");
    QTest::newRow("@ and : in the password") << "admin"
                                             << "p@ss:w" << QByteArray("admin:p@ss:w");
    // The desktop's ANSI code page, windows-1252, where it differs from Latin-1 and where it has
    // no character at all.
    QTest::newRow("euro sign") << "admin"
                               << "s\u20ACcret"
                               << QByteArray("admin:s\x80"
                                             "cret");
    QTest::newRow("Latin-1 letters") << "\u00E9lise"
                                     << "gr\u00FC\u00DF" << QByteArray("\xE9lise:gr\xFC\xDF");
    QTest::newRow("outside the code page") << "admin" << QStringLiteral("\u65E5x\U0001F600") << QByteArray("admin:?x?");
}

void TestBrowserEngine::AnswersBasicChallengeFromUserInfo()
{
    QFETCH(QString, strUser);
    QFETCH(QString, strPassword);
    QFETCH(QByteArray, bytSent);
    const QByteArray expected = "Basic " + bytSent.toBase64();
    m_server->Route("/cgi-bin/logs.htm", [expected](const LoopbackRequest& request, LoopbackResponse& response) {
        if (request.Header("Authorization") != expected) {
            response.intStatus = 401;
            response.AddHeader("WWW-Authenticate", "Basic realm=\"Router\"");
            response.body = Page("Unauthorized");
            return;
        }
        response.body = Page("System Log<br>entry one");
    });
    Completions completions(*m_engine);
    const QString strPlainUrl = m_server->Url(QStringLiteral("/cgi-bin/logs.htm"));
    // The run puts the credentials into the address percent-encoded as UTF-8.
    m_engine->Navigate(
        QStringLiteral("http://%1:%2@127.0.0.1:%3/cgi-bin/logs.htm")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(strUser)),
                QString::fromLatin1(QUrl::toPercentEncoding(strPassword)), QString::number(m_server->Port())));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("System Log\r\nentry one"));
    // The password never comes back out.
    QCOMPARE(completions.urls.first(), strPlainUrl);
    QCOMPARE(m_engine->CurrentUrl(), strPlainUrl);
    QVERIFY(!m_engine->DocumentHtml().contains(strPassword));
    // Nothing but the challenge answer carries the credentials: the request line never does.
    for (const LoopbackRequest& request : m_server->Requests())
        QVERIFY(!request.target.contains(QUrl::toPercentEncoding(strUser)));
}

void TestBrowserEngine::AnswersDigestChallengeFromUserInfo()
{
    if (RunsUnderWine())
        QUORVANE_SKIP(kWineDigest);
    m_server->Route("/status.htm", [](const LoopbackRequest& request, LoopbackResponse& response) {
        if (!DigestAnswerValid(request, "admin", "s3cret", "Router", "4f1c2a9d")) {
            response.intStatus = 401;
            response.AddHeader(
                "WWW-Authenticate", "Digest realm=\"Router\", nonce=\"4f1c2a9d\", qop=\"auth\", algorithm=MD5");
            response.body = Page("Unauthorized");
            return;
        }
        response.body = Page("Digest accepted");
    });
    Completions completions(*m_engine);
    m_engine->Navigate(QStringLiteral("http://admin:s3cret@127.0.0.1:%1/status.htm").arg(m_server->Port()));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("Digest accepted"));
    QCOMPARE(completions.urls.first(), m_server->Url(QStringLiteral("/status.htm")));
}

void TestBrowserEngine::GivesUpAfterOneRefusedAnswer_data()
{
    QTest::addColumn<bool>("blnStaleFlood");
    QTest::addColumn<int>("intRequests");
    QTest::addColumn<QString>("strText");
    QTest::newRow("wrong password") << false << 2 << "Please log in to continue";
    // Every answer gets a fresh challenge that calls the last nonce stale: one stale nonce is
    // answered again, the next ends the load.
    QTest::newRow("every nonce stale") << true << 1 + ShortLimits().intMaxAuthRounds << "Action canceled";
}

void TestBrowserEngine::GivesUpAfterOneRefusedAnswer()
{
    QFETCH(bool, blnStaleFlood);
    QFETCH(int, intRequests);
    QFETCH(QString, strText);
    if (RunsUnderWine() && blnStaleFlood)
        QUORVANE_SKIP(kWineDigest);
    auto nonces = std::make_shared<std::atomic<int>>(0);
    m_server->Route("/logs.htm", [blnStaleFlood, nonces](const LoopbackRequest& request, LoopbackResponse& response) {
        response.intStatus = 401;
        if (blnStaleFlood) {
            const QByteArray nonce = "n" + QByteArray::number(++*nonces);
            response.AddHeader("WWW-Authenticate",
                "Digest realm=\"Router\", nonce=\"" + nonce + "\", qop=\"auth\", algorithm=MD5"
                    + (request.Header("Authorization").isEmpty() ? "" : ", stale=true"));
        } else {
            response.AddHeader("WWW-Authenticate", "Basic realm=\"Router\"");
        }
        response.body = Page("Please log in to continue");
    });
    Completions completions(*m_engine);
    m_engine->Navigate(QStringLiteral("http://admin:wrong@127.0.0.1:%1/logs.htm").arg(m_server->Port()));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    // The refusal completes with the server's own page, after exactly one answer.
    QVERIFY2(m_engine->BodyText().startsWith(strText), qPrintable(m_engine->BodyText()));
    QCOMPARE(completions.urls.first(), m_server->Url(QStringLiteral("/logs.htm")));
    QCOMPARE(m_server->RequestCount("/logs.htm"), intRequests);
    QTest::qWait(100);
    QCOMPARE(m_server->RequestCount("/logs.htm"), intRequests);
}

void TestBrowserEngine::CompletesFramesBeforeTheirFrameset()
{
    m_server->ServePage("/index.htm",
        "<html><frameset rows=\"80,*\"><frame src=\"menu.htm\"><frame src=\"/main.htm\">"
        "<frame></frameset></html>");
    m_server->ServePage("/menu.htm", Page("menu"));
    m_server->ServePage("/main.htm", Page("main<iframe src=\"inner.htm\"></iframe>"));
    m_server->ServePage("/inner.htm", Page("inner"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 4, kWaitMs);
    QCOMPARE(completions.urls,
        QStringList({ m_server->Url(QStringLiteral("/menu.htm")), m_server->Url(QStringLiteral("/inner.htm")),
            m_server->Url(QStringLiteral("/main.htm")), m_server->Url(QStringLiteral("/index.htm")) }));
    // The top-level document is the frameset all along.
    QCOMPARE(m_engine->CurrentUrl(), m_server->Url(QStringLiteral("/index.htm")));
    QCOMPARE(m_engine->BodyHtml(), QStringLiteral("<FRAME src=menu.htm><FRAME src=\"/main.htm\"><FRAME>"));
}

void TestBrowserEngine::StopsFramesAtAncestorsAndDepth()
{
    // A frame that loads its own frameset, a chain that leads back to the top, and a chain that
    // never ends.
    m_server->ServePage("/top.htm", "<frameset><frame src=top.htm><frame src=a.htm><frame src=d1.htm></frameset>");
    m_server->ServePage("/a.htm", Page("<iframe src=b.htm></iframe>"));
    m_server->ServePage("/b.htm", Page("<iframe src=top.htm#again></iframe><iframe src=a.htm></iframe>"));
    for (int intLevel = 1; intLevel <= 10; ++intLevel) {
        m_server->ServePage("/d" + QByteArray::number(intLevel) + ".htm",
            Page("<iframe src=d" + QByteArray::number(intLevel + 1) + ".htm></iframe>"));
    }
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/top.htm")));
    QTRY_VERIFY_WITH_TIMEOUT(completions.urls.contains(m_server->Url(QStringLiteral("/top.htm"))), kWaitMs);
    QCOMPARE(m_server->RequestCount("/top.htm"), 1);
    QCOMPARE(m_server->RequestCount("/a.htm"), 1);
    QCOMPARE(m_server->RequestCount("/b.htm"), 1);
    // Frames nest only a few levels below the top.
    const int intDepth = ShortLimits().intMaxFrameDepth;
    QCOMPARE(m_server->RequestCount("/d" + QByteArray::number(intDepth) + ".htm"), 1);
    QCOMPARE(m_server->RequestCount("/d" + QByteArray::number(intDepth + 1) + ".htm"), 0);
    QCOMPARE(completions.urls.last(), m_server->Url(QStringLiteral("/top.htm")));
    QCOMPARE(completions.urls.size(), 3 + intDepth);
}

void TestBrowserEngine::LoadsFramesSideBySide_data()
{
    QTest::addColumn<int>("intFrames");
    QTest::addColumn<int>("intParallel");
    QTest::newRow("frameset of four") << 4 << BrowserLimits().intMaxParallelLoads;
    QTest::newRow("twelve frames, three at a time") << 12 << 3;
}

void TestBrowserEngine::LoadsFramesSideBySide()
{
    QFETCH(int, intFrames);
    QFETCH(int, intParallel);
    auto active = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    QByteArray frameset = "<frameset>";
    QStringList expected;
    for (int intFrame = intFrames; intFrame >= 1; --intFrame) {
        // Later frames answer sooner: the reports still come in document order.
        const QByteArray path = "/frame" + QByteArray::number(intFrame) + ".htm";
        m_server->Route(path, [active, most, intFrame](const LoopbackRequest&, LoopbackResponse& response) {
            const int intNow = ++*active;
            int intSeen = most->load();
            while (intNow > intSeen && !most->compare_exchange_weak(intSeen, intNow)) { }
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + 20 * intFrame));
            --*active;
            response.body = Page("frame " + QByteArray::number(intFrame));
        });
    }
    for (int intFrame = 1; intFrame <= intFrames; ++intFrame) {
        frameset += "<frame src=frame" + QByteArray::number(intFrame) + ".htm>";
        expected << m_server->Url(QStringLiteral("/frame%1.htm").arg(intFrame));
    }
    m_server->ServePage("/index.htm", frameset + "</frameset>");
    expected << m_server->Url(QStringLiteral("/index.htm"));
    BrowserLimits limits = ShortLimits();
    limits.intMaxParallelLoads = intParallel;
    m_engine->SetLimits(limits);
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), intFrames + 1, kWaitMs);
    QCOMPARE(completions.urls, expected);
    QVERIFY2(most->load() >= 2 && most->load() <= intParallel, qPrintable(QString::number(most->load())));
    QVERIFY(!m_engine->IsLoading());
}

// Whatever the router does, a navigation with its frames and redirects ends within one bound.
void TestBrowserEngine::NavigationEndsWithinItsBound_data()
{
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<int>("intCompletions");
    QTest::newRow("frames that never answer") << "/stalled.htm" << 1 + BrowserLimits().intMaxFramesPerPage;
    QTest::newRow("slow redirect chain") << "/hop1.htm" << 1;
    // Each frame's scripts would stop within their own budget; together they would not.
    QTest::newRow("frames whose scripts loop forever") << "/looping.htm" << 1 + BrowserLimits().intMaxFramesPerPage;
}

void TestBrowserEngine::NavigationEndsWithinItsBound()
{
    QFETCH(QString, strPath);
    QFETCH(int, intCompletions);
    RawHttpServer raw;
    QByteArray frames;
    for (int intFrame = 0; intFrame < 40; ++intFrame)
        frames += "<iframe src=\"/never.htm?" + QByteArray::number(intFrame) + "\"></iframe>";
    raw.Route("/stalled.htm", RawScript().Send(RawHttpServer::Head(200, "") + Page(frames)));
    raw.Route("/never.htm", RawScript().Hold());
    raw.Route("/looping.htm",
        RawScript().Send(RawHttpServer::Head(200, "") + Page(QByteArray(frames).replace("never", "loop"))));
    raw.Route("/loop.htm", RawScript().Send(RawHttpServer::Head(200, "") + Page("<script>for (;;) {}</script>")));
    // Each hop would be in time on its own; together they are not.
    for (int intHop = 1; intHop <= 3; ++intHop) {
        raw.Route("/hop" + QByteArray::number(intHop) + ".htm",
            RawScript().Pause(700).Send(RawHttpServer::Head(
                302, "Location: /hop" + QByteArray::number(intHop + 1) + ".htm\r\nContent-Length: 0\r\n")));
    }
    raw.Route("/hop4.htm", RawScript().Send(RawHttpServer::Head(200, "") + Page("arrived")));
    QVERIFY(raw.Start());
    BrowserLimits limits = ShortLimits();
    limits.intNavigationTimeoutMs = 1200;
    m_engine->SetLimits(limits);
    Completions completions(*m_engine);
    QElapsedTimer elapsed;
    elapsed.start();
    m_engine->Navigate(raw.Url(strPath));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), intCompletions, kWaitMs);
    QVERIFY(elapsed.elapsed() >= 1100);
    // Not a speed target: without the bound the looping frames take a second each.
    QVERIFY2(elapsed.elapsed() < limits.intNavigationTimeoutMs + 3000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(completions.urls.last(), raw.Url(strPath));
    if (intCompletions == 1)
        QVERIFY(m_engine->BodyText().startsWith(QLatin1String("Action canceled")));
    QTest::qWait(100);
    QCOMPARE(completions.urls.size(), intCompletions);
}

void TestBrowserEngine::SubmitsTheLoginFormByName()
{
    m_server->ServePage("/login.htm",
        "<html><body><table><form name=uiPostForm method=post action=\"/cgi-bin/webcm\">"
        "<input type=hidden name=getpage value=\"../html/home.htm\">"
        "<tr><td><input id=uiPostUserName name=\"login:command/username\"></td></tr>"
        "<tr><td><input type=password id=uiPostPassword name=\"login:command/password\"></td></tr>"
        "<tr><td><input type=checkbox name=remember><input type=submit name=go value=Login>"
        "</td></tr></form></table></body></html>");
    m_server->Route("/cgi-bin/webcm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 303;
        response.AddHeader("Set-Cookie", "SESSION=abc123; Path=/");
        response.AddHeader("Location", "/home.htm");
    });
    m_server->ServePage("/home.htm", Page("Welcome"));

    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/login.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    m_engine->SetElementValue(QStringLiteral("uiPostUserName"), QStringLiteral("admin"));
    m_engine->SetElementValue(QStringLiteral("uiPostPassword"), QStringLiteral("pa ss&1"));
    QCOMPARE(m_engine->ElementValue(QStringLiteral("uiPostUserName")), QStringLiteral("admin"));
    QVERIFY(m_engine->SubmitForm(QStringLiteral("uiPostForm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);

    const LoopbackRequest login = m_server->LastRequest("/cgi-bin/webcm");
    QCOMPARE(login.verb, QByteArray("POST"));
    QCOMPARE(login.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(login.body,
        QByteArray("getpage=..%2Fhtml%2Fhome.htm&login%3Acommand%2Fusername=admin"
                   "&login%3Acommand%2Fpassword=pa+ss%261"));
    QCOMPARE(login.Header("Referer"), m_server->Url(QStringLiteral("/login.htm")).toLatin1());
    QCOMPARE(completions.urls.last(), m_server->Url(QStringLiteral("/home.htm")));
    QCOMPARE(m_engine->BodyText(), QStringLiteral("Welcome"));
    // The cookie set by the login goes along with later requests.
    QVERIFY(m_server->LastRequest("/home.htm").Header("Cookie").contains("SESSION=abc123"));
}

void TestBrowserEngine::SubmitsTheFirstFormOfFrameOne()
{
    m_server->ServePage("/index.htm", "<frameset rows=\"50,*\"><frame src=banner.htm><frame src=login.htm></frameset>");
    m_server->ServePage("/banner.htm", Page("<form action=/wrong.cgi><input name=x value=1></form>"));
    m_server->ServePage("/login.htm",
        Page("<form action=\"cgi-bin/login.cgi\"><input name=PS value=\"\">"
             "<input name=lang value=en></form><form action=/second.cgi></form>"));
    m_server->ServePage("/cgi-bin/login.cgi", Page("Logged in"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 3, kWaitMs);

    QVERIFY(m_engine->SubmitFrameForm(1));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 4, kWaitMs);
    const LoopbackRequest request = m_server->LastRequest("/cgi-bin/login.cgi");
    QCOMPARE(request.verb, QByteArray("GET"));
    QCOMPARE(request.query, QByteArray("PS=&lang=en"));
    QCOMPARE(m_server->RequestCount("/wrong.cgi"), 0);
    // The answer is loaded as the top-level document.
    QCOMPARE(completions.urls.last(), m_server->Url(QStringLiteral("/cgi-bin/login.cgi?PS=&lang=en")));
    QCOMPARE(m_engine->CurrentUrl(), completions.urls.last());
    QCOMPARE(m_engine->BodyText(), QStringLiteral("Logged in"));
}

void TestBrowserEngine::MissingFormOrFrameDoesNothing()
{
    m_server->ServePage("/index.htm", "<frameset><frame src=a.htm><frame src=b.htm></frameset>");
    m_server->ServePage("/a.htm", Page("<form action=/a.cgi></form>"));
    m_server->ServePage("/b.htm", Page("no form here"));
    Completions completions(*m_engine);
    QVERIFY(!m_engine->SubmitForm(QStringLiteral("any"))); // nothing loaded yet
    QVERIFY(!m_engine->SubmitFrameForm(1));
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 3, kWaitMs);
    m_server->ClearRequests();

    QVERIFY(!m_engine->SubmitForm(QStringLiteral("uiPostForm")));
    QVERIFY(!m_engine->SubmitFrameForm(1));
    QVERIFY(!m_engine->SubmitFrameForm(2));
    QVERIFY(!m_engine->SubmitFrameForm(-1));
    m_engine->SetElementValue(QStringLiteral("missing"), QStringLiteral("x"));
    QCOMPARE(m_engine->ElementValue(QStringLiteral("missing")), QString());
    QTest::qWait(100);
    QCOMPARE(completions.urls.size(), 3);
    QVERIFY(m_server->Requests().isEmpty());
    QVERIFY(!m_engine->IsLoading());
}

void TestBrowserEngine::MetaRefreshCompletesUntilItStops()
{
    auto loads = std::make_shared<std::atomic<int>>(0);
    m_server->Route("/diag.htm", [loads](const LoopbackRequest&, LoopbackResponse& response) {
        const int intLoad = ++*loads;
        const QByteArray refresh = intLoad < 4 ? "<meta http-equiv=\"refresh\" content=\"0\">" : "";
        response.body
            = "<html><head>" + refresh + "</head><body>Test " + QByteArray::number(intLoad) + "</body></html>";
    });
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/diag.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 4, kWaitMs);
    QCOMPARE(completions.urls, QStringList(4, m_server->Url(QStringLiteral("/diag.htm"))));
    QCOMPARE(m_engine->BodyText(), QStringLiteral("Test 4"));
    QTest::qWait(200);
    QCOMPARE(completions.urls.size(), 4);
    QCOMPARE(loads->load(), 4);
}

void TestBrowserEngine::RefreshHeaderGoesToTheNamedPage()
{
    m_server->Route("/wait.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.AddHeader("Refresh", "0; url=/done.htm");
        response.body = Page("waiting");
    });
    m_server->ServePage("/done.htm", Page("done"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/wait.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);
    QCOMPARE(completions.urls,
        QStringList({ m_server->Url(QStringLiteral("/wait.htm")), m_server->Url(QStringLiteral("/done.htm")) }));
    QCOMPARE(m_engine->BodyText(), QStringLiteral("done"));
}

void TestBrowserEngine::NewNavigationCancelsLoadAndRefresh()
{
    m_server->ServePage("/refreshing.htm", "<meta http-equiv=refresh content=\"1\"><p>again");
    m_server->Route("/slow.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.body = Page("slow");
    });
    m_server->ServePage("/fast.htm", Page("fast"));
    Completions completions(*m_engine);

    // The refresh pending after the first page never happens.
    m_engine->Navigate(m_server->Url(QStringLiteral("/refreshing.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    // The slow page is abandoned for the fast one, even when started from the handler.
    m_engine->SetDocumentCompleteHandler([this, &completions](const QString& strUrl) {
        completions.urls << strUrl;
        if (strUrl.endsWith(QLatin1String("/fast.htm")))
            m_engine->Navigate(QStringLiteral("about:blank"));
    });
    m_engine->Navigate(m_server->Url(QStringLiteral("/slow.htm")));
    m_engine->Navigate(m_server->Url(QStringLiteral("/fast.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 3, kWaitMs);
    QTest::qWait(1500);
    QCOMPARE(completions.urls,
        QStringList({ m_server->Url(QStringLiteral("/refreshing.htm")), m_server->Url(QStringLiteral("/fast.htm")),
            QStringLiteral("about:blank") }));
    QCOMPARE(m_server->RequestCount("/refreshing.htm"), 1);
    QCOMPARE(m_engine->BodyText(), QString());
}

void TestBrowserEngine::SelfRefreshingPageLoadsOneAtATime()
{
    auto active = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    m_server->Route("/forever.htm", [active, most](const LoopbackRequest&, LoopbackResponse& response) {
        const int intNow = ++*active;
        int intSeen = most->load();
        while (intNow > intSeen && !most->compare_exchange_weak(intSeen, intNow)) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --*active;
        response.body = "<meta http-equiv=refresh content=0><p>busy";
    });
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/forever.htm")));
    QTRY_VERIFY_WITH_TIMEOUT(completions.urls.size() >= 20, kWaitMs);
    m_engine->Navigate(QStringLiteral("about:blank"));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.last(), QStringLiteral("about:blank"), kWaitMs);
    const int intRequests = m_server->RequestCount("/forever.htm");
    QTest::qWait(200);
    QCOMPARE(m_server->RequestCount("/forever.htm"), intRequests);
    QCOMPARE(most->load(), 1);
}

void TestBrowserEngine::ImmediateRefreshWaitsASecond()
{
    m_server->ServePage("/diag.htm", "<meta http-equiv=refresh content=0><p>testing");
    m_server->Route("/head.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.AddHeader("Refresh", "0");
        response.body = Page("testing");
    });
    BrowserLimits limits = ShortLimits();
    limits.intMinRefreshDelayMs = BrowserLimits().intMinRefreshDelayMs;
    QVERIFY(limits.intMinRefreshDelayMs >= 1000);
    m_engine->SetLimits(limits);
    for (const QString& strPath : { QStringLiteral("/diag.htm"), QStringLiteral("/head.htm") }) {
        QList<qint64> times;
        QElapsedTimer elapsed;
        elapsed.start();
        m_engine->SetDocumentCompleteHandler([&](const QString&) { times << elapsed.elapsed(); });
        m_engine->Navigate(m_server->Url(strPath));
        QTRY_COMPARE_WITH_TIMEOUT(times.size(), 2, kWaitMs);
        QVERIFY2(times.at(1) - times.at(0) >= 1000, qPrintable(QString::number(times.at(1) - times.at(0))));
    }
}

void TestBrowserEngine::UnresolvableHostGivesDnsError()
{
    FailingLookupManager manager;
    BrowserEngine engine(&manager);
    engine.SetLimits(ShortLimits());
    QCOMPARE(engine.NetworkManager(), &manager);
    Completions completions(engine);
    engine.Navigate(QStringLiteral("http://admin:secret@router.invalid/html/login.htm"));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(manager.intFailedLookups, 1);
    QCOMPARE(completions.urls.first(), QStringLiteral("http://router.invalid/html/login.htm"));
    QVERIFY(engine.BodyText().contains(QLatin1String("DNS Error")));
    QVERIFY(!engine.BodyText().contains(QLatin1String("Action canceled")));
    QVERIFY(!engine.DocumentHtml().contains(QLatin1String("secret")));
}

void TestBrowserEngine::RefusedConnectionGivesActionCanceled()
{
    const quint16 intPort = UnusedLoopbackPort();
    Completions completions(*m_engine);
    m_engine->Navigate(QStringLiteral("http://admin:secret@127.0.0.1:%1/cgi-bin/logs.htm").arg(intPort));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), QStringLiteral("http://127.0.0.1:%1/cgi-bin/logs.htm").arg(intPort));
    QVERIFY(m_engine->BodyText().startsWith(QLatin1String("Action canceled\r\n")));
    QVERIFY(!m_engine->DocumentHtml().contains(QLatin1String("secret")));
}

void TestBrowserEngine::SilentServerTimesOut()
{
    // Accepts connections and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    BrowserLimits limits = ShortLimits();
    limits.intResponseTimeoutMs = 300;
    m_engine->SetLimits(limits);
    Completions completions(*m_engine);
    QElapsedTimer elapsed;
    elapsed.start();
    m_engine->Navigate(QStringLiteral("http://127.0.0.1:%1/adsl.htm").arg(silent.serverPort()));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QVERIFY(elapsed.elapsed() >= 300);
    QVERIFY(m_engine->BodyText().contains(QLatin1String("Action canceled")));
    QCOMPARE(completions.urls.first(), QStringLiteral("http://127.0.0.1:%1/adsl.htm").arg(silent.serverPort()));
}

void TestBrowserEngine::OnlyWholeAnswersComplete_data()
{
    AddTransferRows();
}

void TestBrowserEngine::OnlyWholeAnswersComplete()
{
    QFETCH(RawScript, script);
    QFETCH(QByteArray, expected);
    if (RunsUnderWine() && QByteArray(QTest::currentDataTag()) == "reset, no length")
        QUORVANE_SKIP(kWineReset);
    RawHttpServer raw;
    raw.Route("/page.htm", script);
    QVERIFY(raw.Start());
    BrowserLimits limits = ShortLimits();
    limits.lngMaxResponseBytes = kTransferCapBytes;
    m_engine->SetLimits(limits);
    Completions completions(*m_engine);
    m_engine->Navigate(raw.Url(QStringLiteral("/page.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), raw.Url(QStringLiteral("/page.htm")));
    if (expected.isNull())
        QVERIFY2(m_engine->BodyText().startsWith(QLatin1String("Action canceled")),
            qPrintable(m_engine->BodyText().left(200)));
    else
        QCOMPARE(m_engine->BodyText(), QString::fromLatin1(expected));
}

void TestBrowserEngine::OversizedResponseIsCanceled_data()
{
    QTest::addColumn<bool>("blnChunked");
    QTest::newRow("announced length") << false;
    QTest::newRow("chunked") << true;
}

void TestBrowserEngine::OversizedResponseIsCanceled()
{
    QFETCH(bool, blnChunked);
    m_server->Route("/big.htm", [blnChunked](const LoopbackRequest&, LoopbackResponse& response) {
        response.body = Page(QByteArray(64 * 1024, 'x'));
        response.blnChunked = blnChunked;
    });
    m_server->ServePage("/small.htm", Page(QByteArray(1000, 'y')));
    BrowserLimits limits = ShortLimits();
    limits.lngMaxResponseBytes = 16 * 1024;
    m_engine->SetLimits(limits);
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/big.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QVERIFY(m_engine->BodyText().contains(QLatin1String("Action canceled")));
    m_engine->Navigate(m_server->Url(QStringLiteral("/small.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QString(1000, QLatin1Char('y')));
}

void TestBrowserEngine::PageBeyondTheParserShowsTheErrorPage()
{
    // Under the size cap but more nodes than the parser may make: the page fails as a whole.
    QByteArray paragraphs;
    for (int intAt = 0; intAt < 500000; ++intAt)
        paragraphs += "<p>x";
    m_server->ServePage("/many.htm", paragraphs);
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/many.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), m_server->Url(QStringLiteral("/many.htm")));
    QVERIFY(m_engine->BodyText().startsWith(QLatin1String("Action canceled")));
}

void TestBrowserEngine::HttpErrorShowsTheServerBody()
{
    m_server->Route("/cgi-bin/missing.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 404;
        response.body = Page("<p>errorText: page not found</p>");
    });
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/cgi-bin/missing.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), m_server->Url(QStringLiteral("/cgi-bin/missing.htm")));
    QCOMPARE(m_engine->BodyText(), QStringLiteral("errorText: page not found"));
}

void TestBrowserEngine::DecodesThePageCharset()
{
    m_server->ServePage("/utf8.htm", Page("Gr\xC3\xBC\xC3\x9F\x65"), "text/html; charset=utf-8");
    m_server->ServePage("/meta.htm", "<meta charset=\"utf-8\"><p>\xE2\x82\xAC 5</p>", "text/html");
    m_server->ServePage("/plain.htm", Page("caf\xE9 \x80"), "text/html");
    m_server->ServePage("/unicode.htm",
        "<html><head><META http-equiv=Content-Type content=\"text/html; charset=unicode\"></head>"
        "<body>SNR Margin 12.5</body></html>",
        "text/html");
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/utf8.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("Gr\u00fc\u00dfe"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/meta.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("\u20ac 5"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/plain.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 3, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("caf\u00e9 \u20ac"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/unicode.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 4, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("SNR Margin 12.5"));
}

void TestBrowserEngine::ShowsPlainTextAsWritten()
{
    m_server->ServePage("/log.txt", "\nline 1  <b>\nline 2\n", "text/plain; charset=us-ascii");
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/log.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("\r\nline 1  <b>\r\nline 2"));
}

void TestBrowserEngine::RefusesAddressesItCannotLoad_data()
{
    QTest::addColumn<QString>("strUrl");
    QTest::addColumn<QString>("strReported");
    QTest::newRow("local file") << "file:///etc/hostname"
                                << "file:///etc/hostname";
    QTest::newRow("other scheme") << "ftp://u:pw@127.0.0.1/x"
                                  << "ftp://127.0.0.1/x";
    QTest::newRow("no host") << "http:///x.htm"
                             << "http:///x.htm";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "javascript:alert(1)";
    QTest::newRow("redirect to a local file") << "/to-file.htm"
                                              << "/to-file.htm";
}

void TestBrowserEngine::RefusesAddressesItCannotLoad()
{
    QFETCH(QString, strUrl);
    QFETCH(QString, strReported);
    m_server->Route("/to-file.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.intStatus = 302;
        response.AddHeader("Location", "file:///etc/hostname");
    });
    if (strUrl.startsWith(QLatin1Char('/'))) {
        strUrl = m_server->Url(strUrl);
        strReported = m_server->Url(strReported);
    }
    Completions completions(*m_engine);
    m_engine->Navigate(strUrl);
    QVERIFY(completions.urls.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls.first(), strReported);
    QVERIFY(m_engine->BodyText().startsWith(QLatin1String("Action canceled")));
}

void TestBrowserEngine::ScriptedFramesReachTheirParent()
{
    // The frameset's own script runs before its frames load, the frames' scripts read it through
    // parent and top, and the frameset's load handler runs once its frames have loaded.
    m_server->ServePage("/index.htm",
        "<html><head><script>var snr = '12.5'; function margin() { return snr + ' dB'; }</script></head>"
        "<frameset rows=\"50,*\" onload=\"frames[1].document.forms[0].c.value = frames.menu.document.title\">"
        "<frame name=menu src=menu.htm><frame name=main src=main.htm></frameset></html>");
    m_server->ServePage("/menu.htm",
        "<html><head><title>Menu</title></head><body><p id=x><script>document.write(parent.margin())</script></p>"
        "</body></html>");
    m_server->ServePage("/main.htm",
        "<html><body onload=\"document.forms[0].b.value = parent.frames[0].document.getElementById('x').innerText\">"
        "<form method=post action=/save.htm><input name=a value=\"\"><input name=b><input name=c></form>"
        "<script>document.forms[0].a.value = top.snr; parent.snr = 'changed';</script></body></html>");
    m_server->ServePage("/save.htm", Page("saved"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 3, kWaitMs);
    QCOMPARE(completions.urls.last(), m_server->Url(QStringLiteral("/index.htm")));
    QVERIFY(m_engine->SubmitFrameForm(1));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 4, kWaitMs);
    QCOMPARE(m_server->LastRequest("/save.htm").body, QByteArray("a=12.5&b=12.5+dB&c=Menu"));
}

void TestBrowserEngine::ScriptsNavigateInsteadOfCompleting_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("verb");
    QTest::newRow("location.href") << QByteArray("<script>location.href = '/next.htm';</script>") << QByteArray("GET");
    QTest::newRow("window.location") << QByteArray("<script>window.location = 'next.htm';</script>")
                                     << QByteArray("GET");
    QTest::newRow("location.replace") << QByteArray("<script>location.replace('/next.htm')</script>")
                                      << QByteArray("GET");
    QTest::newRow("document.location") << QByteArray("<script>document.location.href = '/next.htm'</script>")
                                       << QByteArray("GET");
    QTest::newRow("window.open") << QByteArray("<script>window.open('/next.htm', '_top')</script>")
                                 << QByteArray("GET");
    QTest::newRow("timer") << QByteArray("<script>setTimeout(\"location.href='/next.htm'\", 500)</script>")
                           << QByteArray("GET");
    QTest::newRow("load handler") << QByteArray("<body onload=\"location.assign('/next.htm')\">") << QByteArray("GET");
    QTest::newRow("form submit") << QByteArray("<form name=f method=post action=/next.htm><input name=k value=v></form>"
                                               "<script>document.f.submit();</script>")
                                 << QByteArray("POST");
}

void TestBrowserEngine::ScriptsNavigateInsteadOfCompleting()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, verb);
    m_server->ServePage("/start.htm", Page(page));
    m_server->ServePage("/next.htm", Page("next"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/start.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(completions.urls, QStringList({ m_server->Url(QStringLiteral("/next.htm")) }));
    QCOMPARE(m_engine->BodyText(), QStringLiteral("next"));
    QCOMPARE(m_server->LastRequest("/next.htm").verb, verb);
    QCOMPARE(
        m_server->LastRequest("/next.htm").Header("Referer"), m_server->Url(QStringLiteral("/start.htm")).toUtf8());
}

void TestBrowserEngine::FramesNavigateThemselvesOrTheTop()
{
    m_server->ServePage("/index.htm", "<frameset><frame src=check.htm><frame name=main src=main.htm></frameset>");
    m_server->ServePage("/check.htm", Page("<script>location.href = 'menu.htm';</script>"));
    m_server->ServePage("/main.htm", "<html><body onload=\"location.replace('/status.htm')\">main</body></html>");
    m_server->ServePage("/menu.htm", Page("<script>document.write(parent.frames.length)</script> frames"));
    m_server->ServePage("/status.htm",
        Page("<form action=/next.htm><input name=v></form>"
             "<script>document.forms[0].v.value = window.name;</script>"));
    m_server->ServePage("/next.htm", Page("next"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 3, kWaitMs);
    QCOMPARE(completions.urls,
        QStringList({ m_server->Url(QStringLiteral("/menu.htm")), m_server->Url(QStringLiteral("/status.htm")),
            m_server->Url(QStringLiteral("/index.htm")) }));
    // The frame that took the new page keeps its place and its name.
    QVERIFY(m_engine->SubmitFrameForm(1));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 4, kWaitMs);
    QCOMPARE(m_server->LastRequest("/next.htm").query, QByteArray("v=main"));

    // A frame that sends its top elsewhere replaces the whole page.
    m_server->ServePage("/main.htm", Page("<script>top.location.href = '/next.htm?top';</script>"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/index.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 6, kWaitMs);
    QCOMPARE(completions.urls.mid(4),
        QStringList({ m_server->Url(QStringLiteral("/menu.htm")), m_server->Url(QStringLiteral("/next.htm?top")) }));
    QCOMPARE(m_engine->CurrentUrl(), m_server->Url(QStringLiteral("/next.htm?top")));
}

void TestBrowserEngine::ScriptRedirectLoopIsBounded()
{
    m_server->ServePage("/again.htm", Page("<p>again</p><script>location.href = 'again.htm';</script>"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/again.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("again"));
    QCOMPARE(m_server->RequestCount("/again.htm"), 1 + ShortLimits().intMaxRedirects);
    // A navigation of the run starts the count again.
    m_engine->Navigate(m_server->Url(QStringLiteral("/again.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);
    QCOMPARE(m_server->RequestCount("/again.htm"), 2 * (1 + ShortLimits().intMaxRedirects));
}

void TestBrowserEngine::FragmentNavigationsFetchNothing_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<int>("intRequests");
    QTest::newRow("href #") << QByteArray("location.href = '#'; document.write(location.href.slice(-9));")
                            << QStringLiteral("/log.htm#") << 1;
    QTest::newRow("hash") << QByteArray("location.hash = 'end'; document.write(location.hash);")
                          << QStringLiteral("#end") << 1;
    QTest::newRow("whole address") << QByteArray("location.href = location.href + '#top'; document.write('x');")
                                   << QStringLiteral("x") << 1;
    QTest::newRow("in a load handler") << QByteArray("window.onload = function () { location.href = '#'; };"
                                                     "document.write('x');")
                                       << QStringLiteral("x") << 1;
    // Another page, or the same one with another query, is fetched as ever.
    QTest::newRow("other query") << QByteArray("if (!location.search) location.href = '?n=2#top';"
                                               "document.write(location.search);")
                                 << QStringLiteral("?n=2") << 2;
}

void TestBrowserEngine::FragmentNavigationsFetchNothing()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, strShown);
    QFETCH(int, intRequests);
    m_server->ServePage("/log.htm", Page("<script>" + script + "</script>"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/log.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), strShown);
    QCOMPARE(m_server->RequestCount("/log.htm"), intRequests);
}

void TestBrowserEngine::ScriptFilesAndRequestsGoThroughTheEngine()
{
    m_server->Route("/status.htm", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.AddHeader("Set-Cookie", "session=s1; Path=/");
        response.body = Page("<p id=log>none</p><p id=saved>none</p><p id=cookie></p>"
                             "<script src=\"/js/values.js\"></script><script>document.write(lineState);"
                             "document.cookie = 'lang=en';"
                             "document.getElementById('cookie').innerHTML = document.cookie;"
                             "var r = new XMLHttpRequest(); r.open('GET', '/cgi-bin/log.cgi?n=2', true);"
                             "r.onreadystatechange = function () { if (r.readyState == 4)"
                             "  document.getElementById('log').innerHTML = r.status + ' ' + r.responseText; };"
                             "r.send(null);"
                             "var p = new XMLHttpRequest(); p.open('POST', '/cgi-bin/save.cgi');"
                             "p.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');"
                             "p.onload = function () { document.getElementById('saved').innerHTML = p.responseText; };"
                             "p.send('mtu=1492');</script>");
    });
    m_server->ServePage("/js/values.js", "var lineState = 'Showtime';", "application/javascript");
    m_server->ServePage("/cgi-bin/log.cgi", "first line", "text/plain");
    m_server->Route("/cgi-bin/save.cgi", [](const LoopbackRequest& request, LoopbackResponse& response) {
        response.body = "saved " + request.body;
        response.contentType = "text/plain";
    });
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/status.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), Crlf("200 first line\nsaved mtu=1492\nsession=s1; lang=en\nShowtime"));
    QCOMPARE(m_server->LastRequest("/cgi-bin/log.cgi").query, QByteArray("n=2"));
    QCOMPARE(m_server->LastRequest("/cgi-bin/save.cgi").verb, QByteArray("POST"));
    QVERIFY(m_server->LastRequest("/cgi-bin/log.cgi").Header("Cookie").contains("lang=en"));
    QCOMPARE(m_server->LastRequest("/js/values.js").Header("Referer"),
        m_server->Url(QStringLiteral("/status.htm")).toUtf8());
}

// The run names the router's host: nothing its pages ask for reaches another one. Each row's
// page on the router points at OTHER, the base address of another host (or another port of the
// router's, which is fine).
void TestBrowserEngine::ReachesNoHostButTheRouters_data()
{
    QTest::addColumn<QString>("strOtherHost");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("intCompletions");
    const QString strOther = QStringLiteral("127.0.0.2");
    QTest::newRow("redirect") << strOther << QByteArray("REDIRECT") << "Action canceled" << 1;
    QTest::newRow("redirect to IPv6 loopback") << "[::1]" << QByteArray("REDIRECT") << "Action canceled" << 1;
    // Refused before any lookup, so it is no DNS error.
    QTest::newRow("redirect to a name") << "router.invalid" << QByteArray("REDIRECT") << "Action canceled" << 1;
    QTest::newRow("frame") << strOther << Page("<iframe src=\"OTHER/f.htm\"></iframe>main") << "main" << 2;
    QTest::newRow("script file") << strOther << Page("<script src=\"OTHER/a.js\"></script><p>kept</p>") << "kept" << 1;
    QTest::newRow("script navigation") << strOther << Page("<p>stay</p><script>location.href = 'OTHER/n.htm';</script>")
                                       << "Action canceled" << 1;
    QTest::newRow("window.open") << strOther << Page("<p>stay</p><script>window.open('OTHER/n.htm', '_top');</script>")
                                 << "Action canceled" << 1;
    QTest::newRow("form sent by a script")
        << strOther
        << Page("<form name=f method=post action=\"OTHER/login.cgi\"><input name=p value=x></form>"
                "<script>document.f.submit();</script>")
        << "Action canceled" << 1;
    // Refused by the page's own rule already (only its server answers), so it never completes.
    QTest::newRow("request of a script")
        << strOther
        << Page("<p id=r>none</p><script>var x = new XMLHttpRequest(); x.open('GET', 'OTHER/x.cgi', true);"
                "x.onreadystatechange = function () { if (x.readyState == 4)"
                " document.getElementById('r').innerHTML = 'status ' + x.status; }; x.send(null);</script>")
        << "none" << 1;
    QTest::newRow("frame on another port of the router")
        << "127.0.0.1" << Page("<iframe src=\"OTHER/f.htm\"></iframe>main") << "main" << 2;
}

void TestBrowserEngine::ReachesNoHostButTheRouters()
{
    QFETCH(QString, strOtherHost);
    QFETCH(QByteArray, page);
    QFETCH(QString, strText);
    QFETCH(int, intCompletions);
    // Another host on loopback, where any connection would arrive; on the router's own host a
    // second server stands for another of its ports.
    QTcpServer other;
    LoopbackHttpServer otherPort;
    otherPort.ServePage("/f.htm", Page("other port"));
    const bool blnSameHost = strOtherHost == QLatin1String("127.0.0.1");
    quint16 intOtherPort = 0;
    if (blnSameHost) {
        QVERIFY(otherPort.Start());
        intOtherPort = otherPort.Port();
    } else {
        const QHostAddress address(strOtherHost == QLatin1String("[::1]") ? QStringLiteral("::1") : strOtherHost);
        // Without that address (no IPv6 here) nothing could arrive, which is what is checked.
        if (!address.isNull())
            other.listen(address, 0);
        intOtherPort = other.isListening() ? other.serverPort() : UnusedLoopbackPort();
    }
    const QByteArray base = "http://" + strOtherHost.toLatin1() + ':' + QByteArray::number(intOtherPort);
    m_server->Route("/start.htm", [page, base](const LoopbackRequest&, LoopbackResponse& response) {
        if (page == "REDIRECT") {
            response.intStatus = 302;
            response.AddHeader("Location", base + "/next.htm");
            return;
        }
        response.body = QByteArray(page).replace("OTHER", base);
    });
    FailingLookupManager manager;
    BrowserEngine engine(&manager);
    engine.SetLimits(ShortLimits());
    engine.SetAllowedHost(QStringLiteral("127.0.0.1"));
    Completions completions(engine);
    engine.Navigate(m_server->Url(QStringLiteral("/start.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), intCompletions, kWaitMs);
    QVERIFY2(engine.BodyText().startsWith(strText), qPrintable(engine.BodyText()));
    QTest::qWait(50);
    if (blnSameHost) {
        QCOMPARE(otherPort.RequestCount("/f.htm"), 1);
    } else {
        QVERIFY(!other.hasPendingConnections());
        QVERIFY(!other.waitForNewConnection(0));
    }
    // No name was looked up, not even through the test's own lookup.
    QCOMPARE(manager.intFailedLookups, 0);
}

void TestBrowserEngine::SendsNoFormToAnotherHost_data()
{
    QTest::addColumn<bool>("blnInFrame");
    QTest::newRow("form by name") << false;
    QTest::newRow("first form of frame one") << true;
}

void TestBrowserEngine::SendsNoFormToAnotherHost()
{
    QFETCH(bool, blnInFrame);
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    const QByteArray form = "<form name=uiPostForm method=post action=\"http://127.0.0.2:"
        + QByteArray::number(other.serverPort()) + "/login.cgi\"><input id=uiPostPassword name=p></form>";
    m_server->ServePage("/login.htm",
        blnInFrame ? "<html><frameset><frame src=\"/top.htm\"><frame src=\"/form.htm\"></frameset></html>"
                   : Page(form));
    m_server->ServePage("/top.htm", Page("top"));
    m_server->ServePage("/form.htm", Page(form));
    m_engine->SetAllowedHost(QStringLiteral("127.0.0.1"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/login.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), blnInFrame ? 3 : 1, kWaitMs);
    m_engine->SetElementValue(QStringLiteral("uiPostPassword"), QStringLiteral("secret"));
    QVERIFY(!(blnInFrame ? m_engine->SubmitFrameForm(1) : m_engine->SubmitForm(QStringLiteral("uiPostForm"))));
    QCOMPARE(m_engine->RefusedFormHost(), QStringLiteral("127.0.0.2"));
    QVERIFY(!m_engine->IsLoading());
    QTest::qWait(50);
    QVERIFY(!other.waitForNewConnection(0));
    QCOMPARE(completions.urls.size(), blnInFrame ? 3 : 1);
    // A form that stays on the router is sent, and says nothing was refused.
    m_server->ServePage("/again.htm", Page("<form name=f method=post action=/done.htm></form>"));
    m_server->ServePage("/done.htm", Page("done"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/again.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), blnInFrame ? 4 : 2, kWaitMs);
    QVERIFY(m_engine->SubmitForm(QStringLiteral("f")));
    QCOMPARE(m_engine->RefusedFormHost(), QString());
}

// A page that floods the jar keeps only what browsers keep: the run's later requests still go
// out, with a Cookie header of bounded size holding the latest cookies.
void TestBrowserEngine::BoundsCookiesAsBrowsersDo_data()
{
    QTest::addColumn<bool>("blnByScript");
    QTest::addColumn<int>("intFlood");
    QTest::newRow("set by the page's script") << true << 400;
    // Within what libcurl takes as one answer's head.
    QTest::newRow("set by the server") << false << 80;
}

void TestBrowserEngine::BoundsCookiesAsBrowsersDo()
{
    QFETCH(bool, blnByScript);
    QFETCH(int, intFlood);
    m_server->Route("/flood.htm", [blnByScript, intFlood](const LoopbackRequest&, LoopbackResponse& response) {
        const QByteArray value(2000, 'v');
        if (blnByScript) {
            response.body = Page("<script>var v = 'v'.repeat(3000); for (var i = 0; i < " + QByteArray::number(intFlood)
                + "; i++) document.cookie = 'c' + i + '=' + v + '; path=/';"
                  "document.cookie = 'huge=' + 'h'.repeat(5000) + '; path=/';</script>flooded");
            return;
        }
        for (int intCookie = 0; intCookie < intFlood; ++intCookie)
            response.AddHeader("Set-Cookie", "c" + QByteArray::number(intCookie) + '=' + value + "; Path=/");
        response.AddHeader("Set-Cookie", "huge=" + QByteArray(5000, 'h') + "; Path=/");
        response.body = Page("flooded");
    });
    m_server->ServePage("/next.htm", Page("next"));
    Completions completions(*m_engine);
    m_engine->Navigate(m_server->Url(QStringLiteral("/flood.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 1, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("flooded"));
    m_engine->Navigate(m_server->Url(QStringLiteral("/next.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(completions.urls.size(), 2, kWaitMs);
    QCOMPARE(m_engine->BodyText(), QStringLiteral("next"));

    const auto* jar = qobject_cast<BoundedCookieJar*>(m_engine->NetworkManager()->cookieJar());
    QVERIFY(jar);
    const QList<QNetworkCookie> kept = jar->cookiesForUrl(QUrl(m_server->Url(QStringLiteral("/"))));
    QCOMPARE(kept.size(), BoundedCookieJar::intMaxCookiesPerDomain);
    QVERIFY(jar->HeldBytes() <= qint64(BoundedCookieJar::intMaxCookiesPerDomain) * BoundedCookieJar::intMaxCookieBytes);
    for (const QNetworkCookie& cookie : kept)
        QVERIFY(cookie.name() != "huge" && cookie.name() != "c0");
    const QByteArray header = m_server->LastRequest("/next.htm").Header("Cookie");
    QVERIFY(!header.isEmpty());
    QVERIFY(header.size() <= BoundedCookieJar::intMaxHeaderBytes);
    QVERIFY(header.contains("c" + QByteArray::number(intFlood - 1) + '='));
}

QUORVANE_REGISTER_TEST(TestBrowserEngine)
#include "TestBrowserEngine.moc"
