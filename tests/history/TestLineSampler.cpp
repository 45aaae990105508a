// The watch against the scripted browser: logging in once, one navigation per sample, a session
// that ends, a router that stops answering, resyncs, and the ends of a watch.
#include "history/HistoryStore.h"
#include "history/HistorySummary.h"
#include "history/LineSampler.h"
#include "run/RunFixture.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString strLoginText = QStringLiteral("Login\r\nPlease log in to continue.\r\nUser name\r\nPassword");

QString ClassIIAdslHtml(
    int intRateDown, const QString& strSnrDown, const QString& strState = QStringLiteral("Showtime"))
{
    return QStringLiteral("<table><tr><td>Description</td><td>Line State</td><td>Down Rate (kbps)</td><td>Up Rate "
                          "(kbps)</td><td>Down SNR Margin (dB)</td><td>Up SNR Margin (dB)</td></tr><tr><td>Current</td>"
                          "<td>%1</td><td>%2</td><td>448</td><td>%3</td><td>12.0</td></tr></table>")
        .arg(strState)
        .arg(intRateDown)
        .arg(strSnrDown);
}

QString TextAdslPage(const QString& strState, const QString& strSnr, int intRateDown = 8128)
{
    return QStringLiteral("ADSL Status\r\nLine state: %1\r\nModulation: G.992.5 Annex A\r\nDownstreamUpstream\r\n"
                          "SNR Margin%2dB\r\nLine Attenuation3117dB\r\nData rate: %3 kbps down, 448 kbps up\r\n"
                          "Restart Stop")
        .arg(strState, strSnr)
        .arg(intRateDown);
}

// A watch wired to the run fixture's host, profile and scripted browser, with its own store.
struct WatchFixture : RunFixture
{
    explicit WatchFixture(int intClass)
        : RunFixture(intClass)
        , sampler(host, profile, pages, trace, store)
    {
        QVERIFY(store.Open(dir.filePath(HistoryStore::FileName())));
        host.onTimer = [this](RunTimer timer) { sampler.OnTimer(timer); };
        sampler.SetEndedHandler([this](const QString& strReason) {
            strEndReason = strReason;
            ++intEnds;
        });
        sampler.SetWarningHandler([this](const QString& strWarning) { warnings << strWarning; });
    }

    LineHistory History() const { return store.Load(sampler.Key()); }
    QStringList EventKinds() const
    {
        QStringList kinds;
        for (const HistoryEvent& event : History().events)
            kinds << EventKindName(event.kind);
        return kinds;
    }

    QTemporaryDir dir;
    HistoryStore store;
    LineSampler sampler;
    QString strEndReason;
    int intEnds = 0;
    QStringList warnings;
};
} // namespace

class TestLineSampler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Class II: one login, then one navigation per sample; when the router's session ends the
    // login page comes back in the ADSL page's place, and the watch logs in again once.
    void sessionExpiryLogsInAgainOnce()
    {
        WatchFixture fixture(2);
        const QString strCgi = QStringLiteral("/cgi-bin/webcm?getpage=../html/");
        fixture.sampler.Start(30);
        QCOMPARE(fixture.Browser().LastNavigation(), RunFixture::Base() + strCgi + QStringLiteral("login.html"));
        // Nothing but the router's own host is reached.
        QCOMPARE(fixture.Browser().strAllowedHost, QStringLiteral("127.0.0.1"));
        fixture.Load(strCgi + QStringLiteral("login.html"), strLoginText);
        QCOMPARE(fixture.Browser().submittedForms, QStringList { QStringLiteral("uiPostForm") });
        QVERIFY(fixture.Browser().setValues.contains(QStringLiteral("uiPostPassword=secret")));
        QCOMPARE(fixture.Browser().LastNavigation(), RunFixture::Base() + fixture.profile.strAdslPage);
        fixture.Load(strCgi + QStringLiteral("status/adsl.html"), QStringLiteral("ADSL"), ClassIIAdslHtml(8128, "9.5"));
        QCOMPARE(fixture.sampler.SampleCount(), 1);

        for (int i = 0; i < 3; ++i) {
            const int intBefore = fixture.sampler.NavigationCount();
            fixture.host.AdvanceTime(30000);
            QCOMPARE(fixture.sampler.NavigationCount(), intBefore + 1);
            fixture.Load(
                strCgi + QStringLiteral("status/adsl.html"), QStringLiteral("ADSL"), ClassIIAdslHtml(8128, "9.1"));
        }
        QCOMPARE(fixture.sampler.SampleCount(), 4);

        fixture.host.AdvanceTime(30000);
        fixture.Load(strCgi + QStringLiteral("status/adsl.html"), strLoginText, QStringLiteral("<form></form>"));
        // Nothing is submitted on the page that came back; the login page is loaded for it.
        QCOMPARE(fixture.Browser().submittedForms.size(), 1);
        QCOMPARE(fixture.Browser().LastNavigation(), RunFixture::Base() + strCgi + QStringLiteral("login.html"));
        fixture.Load(strCgi + QStringLiteral("login.html"), strLoginText);
        QCOMPARE(fixture.Browser().submittedForms.size(), 2);
        fixture.Load(strCgi + QStringLiteral("status/adsl.html"), QStringLiteral("ADSL"), ClassIIAdslHtml(8128, "9.0"));
        QCOMPARE(fixture.sampler.SampleCount(), 5);
        QVERIFY(!fixture.Browser().navigations.join(QLatin1Char(' ')).contains(QStringLiteral("diagnostics")));

        fixture.sampler.Stop();
        QCOMPARE(fixture.Browser().LastNavigation(), RunFixture::Base() + fixture.profile.strLogoutPage);
        QCOMPARE(fixture.intEnds, 0);
        fixture.Load(fixture.profile.strLogoutPage, QStringLiteral("Logged out"));
        QCOMPARE(fixture.intEnds, 1);
        QCOMPARE(fixture.strEndReason, QString());
        const std::vector<LineSample> samples = fixture.History().samples;
        QCOMPARE(samples.size(), std::size_t(5));
        // Logging in takes time of its own, and still no two samples are closer than the interval.
        for (std::size_t i = 1; i < samples.size(); ++i)
            QVERIFY(samples[i - 1].dtTime.secsTo(samples[i].dtTime) >= 30);
        QCOMPARE(fixture.EventKinds(), (QStringList { "watch-start", "watch-end" }));
        QVERIFY(fixture.warnings.isEmpty());
    }

    // Class V: a router that stops answering gives one event and a gap, is tried again at every
    // interval, and the watch goes on; the line leaving showtime is a resync. The log-out page that
    // never comes ends the watch all the same.
    void routerThatStopsAnsweringLeavesAGap()
    {
        WatchFixture fixture(3);
        fixture.sampler.Start(10);
        fixture.Load(QStringLiteral("/login.htm"), QStringLiteral("Login"));
        QCOMPARE(fixture.Browser().submittedFrames, QList<int> { 1 });
        QVERIFY(fixture.Browser().setValues.contains(QStringLiteral("PS=secret")));
        fixture.Load(QStringLiteral("/status/adsl.htm"), TextAdslPage("Showtime", "6.812.0"));

        fixture.host.AdvanceTime(10000);
        fixture.Load(QStringLiteral("/status/adsl.htm"), QStringLiteral("Action canceled"));
        const int intBefore = fixture.sampler.NavigationCount();
        fixture.host.AdvanceTime(10000); // no page at all
        fixture.host.AdvanceTime(10000);
        QCOMPARE(fixture.sampler.NavigationCount(), intBefore + 2);
        QVERIFY(fixture.sampler.Active());
        fixture.Load(QStringLiteral("/status/adsl.htm"), TextAdslPage("Training", "NaN11.0"));
        fixture.host.AdvanceTime(10000);
        fixture.Load(QStringLiteral("/status/adsl.htm"), TextAdslPage("Showtime", "7.012.0"));

        const LineHistory history = fixture.History();
        QCOMPARE(history.samples.size(), std::size_t(3));
        QVERIFY(!history.samples[1].dblSnrDown.has_value());
        QCOMPARE(history.samples[1].dblSnrUp, std::optional<double>(11.0));
        QCOMPARE(fixture.EventKinds(), (QStringList { "watch-start", "no-answer", "answering", "resync" }));
        QCOMPARE(history.events.back().strDetail, QStringLiteral("line state Training"));
        QCOMPARE(HistoryGaps(history).size(), std::size_t(1));

        fixture.sampler.Stop();
        QCOMPARE(fixture.Browser().LastNavigation(), RunFixture::Base() + QStringLiteral("/logout.htm"));
        fixture.host.AdvanceTime(LineSampler::intLogoutWaitMs);
        QCOMPARE(fixture.intEnds, 1);
        QVERIFY(!fixture.sampler.Active());
    }

    // Class I: the credentials go in every address and nothing is submitted; a changed rate is a
    // resync; the duration ends the watch; values the page does not show stay absent.
    void classIWatchEndsAfterItsDuration()
    {
        WatchFixture fixture(1);
        fixture.sampler.Start(5, 25); // the interval is raised to the least one
        QCOMPARE(fixture.sampler.IntervalSeconds(), LineSampler::intMinIntervalSeconds);
        QCOMPARE(fixture.Browser().LastNavigation(), QStringLiteral("http://admin:secret@127.0.0.1:80/doc/adsl.htm"));
        fixture.Load(QStringLiteral("/doc/adsl.htm"), TextAdslPage("Showtime", "12.511.0"));
        fixture.host.AdvanceTime(10000);
        fixture.Load(QStringLiteral("/doc/adsl.htm"), TextAdslPage("Showtime", "12.311.0", 7616));
        fixture.host.AdvanceTime(20000);
        QCOMPARE(fixture.intEnds, 1);
        QVERIFY(fixture.Browser().submittedForms.isEmpty() && fixture.Browser().submittedFrames.isEmpty());

        const LineHistory history = fixture.History();
        QCOMPARE(history.samples.size(), std::size_t(2));
        QCOMPARE(history.samples[0].dblAttenuationDown, std::optional<double>(31.0));
        QVERIFY(!history.samples[0].lngUptime.has_value());
        QVERIFY(!history.samples[0].lngCrcErrors.has_value());
        QCOMPARE(history.events[1].strDetail, QStringLiteral("rate 8128/448 -> 7616/448 kbps"));
    }

    // Refused credentials end the watch with the run's text instead of logging in again and again.
    void refusedLoginEndsTheWatch_data()
    {
        QTest::addColumn<int>("intClass");
        QTest::newRow("Class I") << 1;
        QTest::newRow("Class V") << 3;
    }

    void refusedLoginEndsTheWatch()
    {
        QFETCH(int, intClass);
        WatchFixture fixture(intClass);
        fixture.sampler.Start(10);
        if (intClass == 3)
            fixture.Load(QStringLiteral("/login.htm"), QStringLiteral("Login"));
        fixture.Load(fixture.profile.strAdslPage, strLoginText);
        QCOMPARE(fixture.intEnds, 1);
        QCOMPARE(fixture.strEndReason, LineSampler::LoginRefusedText());
        QCOMPARE(fixture.Browser().submittedFrames.size(), intClass == 3 ? 1 : 0);
        fixture.host.AdvanceTime(60000);
        QCOMPARE(fixture.intEnds, 1);
    }
};

QUORVANE_REGISTER_TEST(TestLineSampler)
#include "TestLineSampler.moc"
