#include "run/RunFixture.h"
#include "run/RunPages.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString strSysLogText = QStringLiteral("System Log\r\nCurrent Time: Jan 1 00:01:00\r\n"
                                             "Jan 1 00:00:12 PPP IP 81.2.3.4 assigned\r\nok\r\n"
                                             "Jan 1 00:00:13 link up");
const QString strSysLogBody = QStringLiteral("Jan 1 00:00:12 PPP IP 81.2.3.4 assigned\r\nJan 1 00:00:13 link up"
                                             "\r\nPing 127.0.0.1 = PASS\r\nPing localhost (127.0.0.1) = ip success");
const QString strAdslText = QStringLiteral("ADSL Status\r\nDownstreamUpstream\r\nSNR Margin12.511.0dB\r\n"
                                           "Line Attenuation3117dB\r\nRestart Stop");
const QString strDiagText = QStringLiteral("Test Results\r\nPing Gateway: PASS\r\nQuery DNS: PASS");
} // namespace

// The page sequencer: each completed page of the table moves the run on by its page number.
class TestPageSequencer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classIRunVisitsItsPagesInOrderAndFinishes()
    {
        RunFixture f(1);
        f.run.Go();
        f.Load(QStringLiteral("/doc/syslog.htm"), strSysLogText);
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("http://admin:secret@127.0.0.1:80/doc/wan_adv.htm"));
        f.Load(QStringLiteral("/doc/wan_adv.htm"), QStringLiteral("PPP"), QStringLiteral("<P>nothing</P>"));
        QCOMPARE(f.run.State().intNextPage, RouterPage::Adsl);
        f.Load(QStringLiteral("/doc/adsl.htm"), strAdslText);
        QCOMPARE(f.run.State().intNextPage, RouterPage::DiagTest);
        QVERIFY(f.host.timers.contains(RunTimer::Diagnostic));
        QVERIFY(!f.host.timers.contains(RunTimer::PageWatchdog));
        f.Load(QStringLiteral("/doc/diagtest.htm"), strDiagText);

        const QString strBody = strSysLogBody
            + QStringLiteral(
                "\r\n\r\n\r\n\r\nSNR Margin: 12.5dB DOWN, 11.0dB UP\r\nLine Attenuation: 31dB DOWN, 17dB UP"
                // the page's last line was skipped, so the CR LF after the kept one stays
                "\r\n\r\nPing Gateway: PASS\r\nQuery DNS: PASS");
        QCOMPARE(f.run.State().strReportBody, strBody);
        QVERIFY(f.run.State().blnFinished);
        QCOMPARE(f.run.State().intNextPage, RouterPage::None);
        QCOMPARE(f.host.strReport, f.run.State().strReportHead + strBody);
        QCOMPARE(f.host.strClipboard, f.host.strReport);
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
        QCOMPARE(f.host.statuses.last(), QStringLiteral("Finished report"));
        QVERIFY(f.host.timers.isEmpty());
        // The status line counted the pages as they were asked for.
        const QList<QPair<int, int>> progress = { { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } };
        QCOMPARE(f.host.pageProgress, progress);
    }

    void classIIRunLogsInWalksItsPagesAndLogsOut()
    {
        RunFixture f(2);
        f.run.Go();
        const QString strCgi = QStringLiteral("/cgi-bin/webcm?getpage=../html/");
        f.Load(strCgi + QStringLiteral("login.html"), QStringLiteral("Log in"));
        QCOMPARE(f.Browser().setValues,
            QStringList({ QStringLiteral("uiPostUserName=admin"), QStringLiteral("uiPostPassword=secret") }));
        QCOMPARE(f.Browser().submittedForms, QStringList(QStringLiteral("uiPostForm")));
        QCOMPARE(f.host.pauses, QList<int>({ 3000 }));
        QVERIFY(f.run.State().blnLoggedIn);
        QCOMPARE(f.host.statuses.last(), QStringLiteral("Getting product information"));

        f.Load(strCgi + QStringLiteral("status/product.html"),
            QStringLiteral("Product Information\r\n\r\nModel: QV-100\r\n\r\n"));
        f.Load(strCgi + QStringLiteral("status/modem.html"), QStringLiteral("Modem Status\r\nLine: up"));
        f.Load(strCgi + QStringLiteral("home.html"), QStringLiteral("Home"),
            QStringLiteral("<TR><TD>Firmware version</TD><TD class=v><B>3.7.1</B></TD></TR><TR><TD>System Uptime"));
        QCOMPARE(f.run.State().intNextPage, RouterPage::SystemLog);
        f.Load(strCgi + QStringLiteral("status/syslog.html"), strSysLogText);
        f.Load(strCgi + QStringLiteral("setup/connections.html"), QStringLiteral("Connections"),
            QStringLiteral("<!-- Connections --><A href=\"../cgi-bin/webcm?getpage=../html/setup/pppoa.html\">"));
        QCOMPARE(f.run.State().strPppLink, QStringLiteral("/cgi-bin/webcm?getpage=../html/setup/pppoa.html"));
        QCOMPARE(f.run.State().intNextPage, RouterPage::PppLink);
        QCOMPARE(f.pages.FindPage(f.Browser().LastNavigation()), RouterPage::PppLink);

        f.Browser().elementValues = { { QStringLiteral("uiPostEncapsType"), QStringLiteral("PPPoA") },
            { QStringLiteral("uiPostPppMRU"), QStringLiteral("1492") },
            { QStringLiteral("uiPostPvcVpi"), QStringLiteral("0") },
            { QStringLiteral("uiPostPvcVci"), QStringLiteral("38") } };
        f.Load(strCgi + QStringLiteral("setup/pppoa.html"), QStringLiteral("PPP"));
        f.Load(strCgi + QStringLiteral("status/adsl.html"), QStringLiteral("ADSL"),
            QStringLiteral("<TR><TD>Description</TD><TD>Margin</TD></TR><TR><TD>Value</TD><TD>12</TD></TR>"));
        f.Load(strCgi + QStringLiteral("tools/diagnostics.html"), strDiagText);
        QCOMPARE(f.run.State().intNextPage, RouterPage::Logout);
        QVERIFY(!f.run.State().blnFinished);
        f.Load(strCgi + QStringLiteral("logout.html"), QStringLiteral("Logged out"));

        const QString strBody = QStringLiteral("Model: QV-100\r\n\r\nLine: up\r\n\r\nFirmware: 3.7.1\r\n\r\n")
            + strSysLogBody
            + QStringLiteral("\r\n\r\nEncapsulation = PPPoA, MRU = 1492, VPI = 0, VCI = 38\r\n"
                             "\r\nDescription: Value\r\nMargin: 12\r\n\r\n"
                             "\r\nPing Gateway: PASS\r\nQuery DNS: PASS");
        QCOMPARE(f.run.State().strReportBody, strBody);
        QVERIFY(f.run.State().blnFinished);
        QVERIFY(!f.run.State().blnLoggedIn);
        QCOMPARE(f.host.intClipboardWrites, 1);
        QList<QPair<int, int>> progress;
        for (int i = 1; i <= 10; ++i)
            progress << qMakePair(i, 10);
        QCOMPARE(f.host.pageProgress, progress);
    }

    void pagesOfTheRunFollowTheProfile_data()
    {
        QTest::addColumn<int>("intClass");
        QTest::addColumn<bool>("blnProductPages");
        QTest::addColumn<bool>("blnProcStats");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("Class I") << 1 << false << false << QList<int> { 2, 5, 3, 4 };
        QTest::newRow("Class II") << 2 << true << false << QList<int> { 1, 8, 9, 10, 2, 5, 7, 3, 4, 6 };
        QTest::newRow("Class II, statistics as a file") << 2 << false << true << QList<int> { 1, 2, 5, 7, 3, 6 };
        QTest::newRow("Class V") << 3 << false << false << QList<int> { 1, 2, 5, 3, 4, 6 };
    }
    void pagesOfTheRunFollowTheProfile()
    {
        QFETCH(int, intClass);
        QFETCH(bool, blnProductPages);
        QFETCH(bool, blnProcStats);
        QFETCH(QList<int>, expected);
        RunFixture f(intClass);
        if (!blnProductPages) {
            f.profile.strProductInfoPage.clear();
            f.profile.strModemStatusPage.clear();
        }
        if (blnProcStats)
            f.profile.strDiagTestPage = QStringLiteral("/proc/dsl/modem_stats");
        QList<int> pages;
        for (RouterPage page : PagesOfRun(f.profile))
            pages << PageNumber(page);
        QCOMPARE(pages, expected);
        for (int i = 0; i < expected.size(); ++i) {
            const PageProgress progress = ProgressOfPage(f.profile, static_cast<RouterPage>(expected.at(i)));
            QCOMPARE(progress.intPage, i + 1);
            QCOMPARE(progress.intPages, int(expected.size()));
        }
        // A page the run does not read counts nothing.
        QCOMPARE(ProgressOfPage(f.profile, RouterPage::None).intPages, 0);
    }

    void classIIWithoutPppLinkGoesOnToTheAdslPage()
    {
        RunFixture f(2);
        f.profile.strProductInfoPage.clear();
        f.pages.RebuildPageTable(f.profile);
        f.run.Go();
        const QString strCgi = QStringLiteral("/cgi-bin/webcm?getpage=../html/");
        f.Load(strCgi + QStringLiteral("login.html"), QStringLiteral("Log in"));
        QCOMPARE(f.run.State().intNextPage, RouterPage::SystemLog);
        f.Load(strCgi + QStringLiteral("status/syslog.html"), strSysLogText);
        f.Load(strCgi + QStringLiteral("setup/connections.html"), QStringLiteral("Connections"),
            QStringLiteral("<P>no connections</P>"));
        QVERIFY(f.run.State().strReportBody.endsWith(
            QStringLiteral("Link to PPP settings not found\r\n\r\nCould not find link to PPP settings\r\n")));
        QCOMPARE(f.run.State().intNextPage, RouterPage::Adsl);
        QCOMPARE(f.host.statuses.last(), QStringLiteral("Getting ADSL status"));
    }

    void classIIProcPathIsDownloadedInsteadOfAwaited()
    {
        RunFixture f(2);
        f.profile.strProductInfoPage.clear();
        f.profile.strDiagTestPage = QStringLiteral("/proc/dsl/modem_stats");
        f.pages.RebuildPageTable(f.profile);
        f.host.downloader.answers.insert(QStringLiteral("http://127.0.0.1:80/proc/dsl/modem_stats"),
            QStringLiteral("\nATUC Vendor Code:\t51564E54\tATUC Revision:\t1\nATUR Vendor Code:\t1\n"));
        f.run.Go();
        // Straight to the ADSL page, without a login: nothing to log out of afterwards.
        const QString strCgi = QStringLiteral("/cgi-bin/webcm?getpage=../html/");
        f.Load(strCgi + QStringLiteral("status/adsl.html"), QStringLiteral("ADSL"), QString());
        QCOMPARE(f.host.downloader.requests, QStringList(QStringLiteral("http://127.0.0.1:80/proc/dsl/modem_stats")));
        QVERIFY(f.run.State().strReportBody.endsWith(QStringLiteral("ISP Hardware = QVNT [unknown]\r\n\r\n"
                                                                    "ATUC Vendor Code:\t51564E54\tATUC Revision:\t1\r\n"
                                                                    "ATUR Vendor Code:\t1")));
        QVERIFY(f.run.State().blnFinished);
        QVERIFY(!f.host.timers.contains(RunTimer::Diagnostic));
    }

    void classVLoginFillsOnlyThePasswordAndSubmitsTheSecondFrame()
    {
        RunFixture f(3);
        f.run.Go();
        f.Load(QStringLiteral("/login.htm"), QStringLiteral("Password"));
        QCOMPARE(f.Browser().setValues, QStringList(QStringLiteral("PS=secret")));
        QCOMPARE(f.Browser().submittedFrames, QList<int>({ 1 }));
        QVERIFY(f.Browser().submittedForms.isEmpty());
        QCOMPARE(f.run.State().intNextPage, RouterPage::SystemLog);
    }

    void loginPageAfterLoginLogsOutThroughTheFrame()
    {
        RunFixture f(3);
        f.run.Go();
        f.Load(QStringLiteral("/login.htm"), QStringLiteral("Password"));
        QVERIFY(f.run.State().blnLoggedIn);
        f.Load(QStringLiteral("/login.htm"), QStringLiteral("Password"));
        QCOMPARE(f.Browser().submittedFrames, QList<int>({ 1, 1 }));
        QVERIFY(!f.run.State().blnLoggedIn);
        QVERIFY(f.run.State().blnFinished);
        QVERIFY(f.host.statuses.contains(QStringLiteral("Logging out")));
    }

    void classILoginPageSubmitsNothingButWaitsTheSame()
    {
        RunFixture f(1);
        f.profile.strLoginPage = QStringLiteral("/doc/login.htm");
        f.pages.RebuildPageTable(f.profile);
        f.run.Go();
        f.Load(QStringLiteral("/doc/login.htm"), QStringLiteral("Login"));
        QVERIFY(f.Browser().setValues.isEmpty());
        QVERIFY(f.Browser().submittedForms.isEmpty());
        QVERIFY(f.Browser().submittedFrames.isEmpty());
        QCOMPARE(f.host.pauses, QList<int>({ 3000 }));
        QVERIFY(f.run.State().blnLoggedIn);
    }

    // The browser refuses a login form bound for another host; the run says so and ends.
    void loginFormForAnotherHostIsNotSent_data()
    {
        QTest::addColumn<int>("intClass");
        QTest::addColumn<QString>("strLoginPath");
        QTest::newRow("class II") << 2 << "/cgi-bin/webcm?getpage=../html/login.html";
        QTest::newRow("class V") << 3 << "/login.htm";
    }
    void loginFormForAnotherHostIsNotSent()
    {
        QFETCH(int, intClass);
        QFETCH(QString, strLoginPath);
        RunFixture f(intClass);
        RunOutcome outcome = RunOutcome::Finished;
        f.run.SetRunEndedHandler([&](RunOutcome o) { outcome = o; });
        f.run.Go();
        QCOMPARE(f.Browser().strAllowedHost, f.host.FieldText(RunField::Address));
        f.Browser().strRefusedFormHost = QStringLiteral("127.0.0.2");
        f.Load(strLoginPath, QStringLiteral("Log in"));
        QCOMPARE(f.run.State().strReportBody,
            QStringLiteral("Unable to login: the login form sends the password to 127.0.0.2, not to the router"));
        QCOMPARE(outcome, RunOutcome::Abnormal);
        QVERIFY(!f.run.State().blnLoggedIn);
        QVERIFY(f.run.State().blnFinished);
        QVERIFY(f.host.pauses.isEmpty());
        QCOMPARE(f.host.intClipboardWrites, 0);
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
    }

    void dnsErrorOnTheLoginPageEndsTheRun()
    {
        RunFixture f(2);
        RunOutcome outcome = RunOutcome::Finished;
        f.run.SetRunEndedHandler([&](RunOutcome o) { outcome = o; });
        f.run.Go();
        const QString strUrl = RunFixture::Base() + QStringLiteral("/cgi-bin/webcm?getpage=../html/login.html");
        f.Browser().Load(strUrl, QStringLiteral("DNS Error\r\nThe name could not be resolved"));
        QCOMPARE(f.run.State().strReportBody, QStringLiteral("Unable to login: ") + strUrl);
        QCOMPARE(outcome, RunOutcome::Abnormal);
        QCOMPARE(f.host.intClipboardWrites, 0);
        QCOMPARE(f.host.messages.size(), size_t(1));
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
    }

    void refusedLoginWarnsFirstThenFinishes()
    {
        RunFixture f(1);
        QList<RunOutcome> outcomes;
        f.run.SetRunEndedHandler([&](RunOutcome o) { outcomes << o; });
        f.run.Go();
        f.Load(QStringLiteral("/doc/syslog.htm"), QStringLiteral("PLEASE LOG IN TO CONTINUE"));
        QCOMPARE(f.host.messages.size(), size_t(3));
        QCOMPARE(f.host.messages[1].icon, MessageIcon::Exclamation);
        QCOMPARE(f.host.messages[1].strText,
            QStringLiteral("Could not log in. Please check your router's username and password."));
        QVERIFY(f.host.messages[2].strText.startsWith(QStringLiteral("A report has been created")));
        QVERIFY(f.run.State().strReportBody.endsWith(
            QStringLiteral("\r\nCould not log in. Please check your router's username and password.")));
        QVERIFY(f.run.State().blnFinished);
        // Finished like a report, but told apart from one.
        QCOMPARE(outcomes, QList<RunOutcome>({ RunOutcome::LoginFailed }));
    }

    // A page that could not be loaded is the router not answering: as the run's first page it ends
    // the run at once; later it is said on the status line and the run goes on as before.
    void pageThatCannotBeLoadedIsNoAnswer_data()
    {
        QTest::addColumn<int>("intClass");
        QTest::addColumn<bool>("blnFirst");
        QTest::newRow("class V login page") << 3 << true;
        QTest::newRow("class I system log") << 1 << true;
        QTest::newRow("class I PPP page after the log") << 1 << false;
    }
    void pageThatCannotBeLoadedIsNoAnswer()
    {
        QFETCH(int, intClass);
        QFETCH(bool, blnFirst);
        const QString strError = QStringLiteral("Action canceled\r\nThe page could not be loaded: Connection refused.");
        RunFixture f(intClass);
        QList<RunOutcome> outcomes;
        f.run.SetRunEndedHandler([&](RunOutcome o) { outcomes << o; });
        f.run.Go();
        if (!blnFirst)
            f.Load(QStringLiteral("/doc/syslog.htm"), strSysLogText);
        const QString strPath = intClass == 3 ? QStringLiteral("/login.htm")
            : blnFirst                        ? QStringLiteral("/doc/syslog.htm")
                                              : QStringLiteral("/doc/wan_adv.htm");
        f.Load(strPath, strError);
        if (!blnFirst) {
            // A router that stops answering mid-run: the log read so far and the line, at once.
            const QString strLine = QStringLiteral("The router did not answer for /doc/wan_adv.htm");
            QCOMPARE(
                DiagnosticRun::StoppedAnsweringLine(QStringLiteral("http://admin:pw@127.0.0.1:80/doc/wan_adv.htm")),
                strLine);
            QCOMPARE(outcomes, QList<RunOutcome>({ RunOutcome::Abnormal }));
            QVERIFY(f.run.State().strReportBody.endsWith(QStringLiteral("\r\n") + strLine));
            QVERIFY(f.run.State().strReportBody.startsWith(QStringLiteral("Jan")));
            QCOMPARE(f.host.statuses.last(), strLine);
            QVERIFY(!f.host.statuses.contains(QStringLiteral("Reading PPP settings")));
            QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
            QVERIFY(f.host.timers.isEmpty());
            return;
        }
        const QString strLine = DiagnosticRun::NoAnswerLine(QStringLiteral("127.0.0.1"), QStringLiteral("80"));
        QCOMPARE(strLine, QStringLiteral("The router did not answer at 127.0.0.1 port 80"));
        QCOMPARE(outcomes, QList<RunOutcome>({ RunOutcome::Abnormal }));
        QVERIFY(f.run.State().strReportHead.endsWith(QStringLiteral("\r\n") + strLine));
        QVERIFY(f.run.State().strReportBody.isEmpty());
        QCOMPARE(f.host.statuses.last(), strLine);
        // Nothing that a found page would have done: no login, no pings, no next page.
        QVERIFY(!f.host.statuses.contains(QStringLiteral("Login page found - trying to log in...")));
        QVERIFY(f.Browser().setValues.isEmpty());
        QCOMPARE(f.host.pings.size(), 1);
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
        QVERIFY(f.host.timers.isEmpty());
        QVERIFY(f.host.messages.size() == 1); // the please-wait box only
    }

    // Cancel at each kind of point of a run: what was gathered stays, the line says it was
    // cancelled, and a run that is logged in logs out first - for a few seconds at most.
    void cancelEndsWithWhatWasGathered_data()
    {
        QTest::addColumn<int>("intClass");
        QTest::addColumn<QString>("strWhen");
        QTest::addColumn<bool>("blnLogoutArrives");
        QTest::newRow("class V in the diagnostic wait") << 3 << QStringLiteral("wait") << true;
        QTest::newRow("class V, the log-out never comes") << 3 << QStringLiteral("wait") << false;
        QTest::newRow("class V in the pause after the login") << 3 << QStringLiteral("login pause") << true;
        QTest::newRow("class I before any page") << 1 << QStringLiteral("first page") << false;
    }
    void cancelEndsWithWhatWasGathered()
    {
        QFETCH(int, intClass);
        QFETCH(QString, strWhen);
        QFETCH(bool, blnLogoutArrives);
        RunFixture f(intClass);
        QList<RunOutcome> outcomes;
        f.run.SetRunEndedHandler([&](RunOutcome o) { outcomes << o; });
        f.run.Go();
        if (strWhen == QLatin1String("login pause")) {
            f.host.onPause = [&] { f.run.Cancel(); };
            f.Load(QStringLiteral("/login.htm"), QStringLiteral("Password"));
            f.host.onPause = {};
            QVERIFY(f.run.State().blnLoggedIn);
        } else if (strWhen == QLatin1String("wait")) {
            f.Load(QStringLiteral("/login.htm"), QStringLiteral("Password"));
            f.Load(QStringLiteral("/status/syslog.htm"), strSysLogText);
            f.Load(QStringLiteral("/setup/ppp.htm"), QStringLiteral("PPP"), QStringLiteral("<P>x</P>"));
            f.Load(QStringLiteral("/status/adsl.htm"), strAdslText);
            f.Load(QStringLiteral("/diag/diagtest.htm"), QStringLiteral("Testing..."));
            f.run.Cancel();
        } else {
            f.run.Cancel();
        }
        const QString strBefore = strWhen == QLatin1String("wait") ? f.run.State().strReportBody : QString();
        const bool blnLoggedIn = intClass == 3;
        if (blnLoggedIn) {
            // Nothing but the log-out is asked for, and a second cancel changes nothing.
            QVERIFY(outcomes.isEmpty());
            QCOMPARE(f.Browser().LastNavigation(), RunFixture::Base() + QStringLiteral("/logout.htm"));
            QCOMPARE(f.host.timers.value(RunTimer::PageWatchdog), DiagnosticRun::intCancelLogoutMs);
            QVERIFY(!f.host.timers.contains(RunTimer::Diagnostic));
            f.run.Cancel(QStringLiteral("again"));
            f.Load(QStringLiteral("/diag/diagtest.htm"), QStringLiteral("Testing..."));
            QVERIFY(outcomes.isEmpty());
            if (blnLogoutArrives)
                f.Load(QStringLiteral("/logout.htm"), QStringLiteral("Logged out"));
            else
                f.host.AdvanceTime(DiagnosticRun::intCancelLogoutMs);
        }
        QCOMPARE(outcomes, QList<RunOutcome>({ RunOutcome::Cancelled }));
        const QString strBody = f.run.State().strReportBody;
        QVERIFY2(strBody.startsWith(strBefore), qPrintable(strBody));
        QString strEnding = QStringLiteral("\r\n") + DiagnosticRun::CancelledLine();
        if (blnLoggedIn && !blnLogoutArrives)
            strEnding.prepend(QStringLiteral("\r\nThe router sent no log-out page within 5 seconds"));
        QCOMPARE(strBody.mid(strBefore.size()), strEnding);
        QCOMPARE(f.run.State().blnLoggedIn, blnLoggedIn && !blnLogoutArrives);
        QCOMPARE(f.host.strReport, f.run.State().strReportHead + strBody);
        QCOMPARE(f.host.statuses.last(), QStringLiteral("Run cancelled"));
        QCOMPARE(f.host.controlStates.last(), true);
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
        QVERIFY(f.host.timers.isEmpty());
        QCOMPARE(f.host.intClipboardWrites, 0);
        QVERIFY(!f.run.RunActive());
        // The ended run takes no further cancel.
        f.run.Cancel();
        QCOMPARE(outcomes.size(), 1);
    }

    void systemLogErrorPagesAreReported()
    {
        RunFixture canceled(1);
        canceled.run.Go();
        canceled.Load(QStringLiteral("/doc/syslog.htm"), QStringLiteral("Line one here\r\nAction canceled\r\nmore"));
        QVERIFY(canceled.run.State().strReportBody.startsWith(
            QStringLiteral("Line one here\r\nSystem log cannot be found\r\n\r\nPing 127.0.0.1 = PASS")));

        RunFixture missing(1);
        missing.host.passingAddresses = QStringList(QStringLiteral("127.0.0.1"));
        missing.profile.strPingIP = QStringLiteral("127.0.0.9");
        missing.run.Go();
        missing.Load(QStringLiteral("/doc/syslog.htm"), QStringLiteral("errorText"));
        QVERIFY(missing.run.State().strReportBody.startsWith(
            QStringLiteral("System log page cannot be found\r\nPing 127.0.0.9 = FAIL [ip req timed out]\r\n")));
    }

    void unknownPagesAreIgnoredEntirely()
    {
        RunFixture f(1);
        f.run.Go();
        const int intStatuses = f.host.statuses.size();
        f.Browser().Load(QStringLiteral("http://127.0.0.1:80/elsewhere.htm"), QStringLiteral("x"));
        f.Browser().Load(QStringLiteral("about:blank"), QString());
        QCOMPARE(f.host.statuses.size(), intStatuses);
        QCOMPARE(f.run.State().intNextPage, RouterPage::SystemLog);
        QVERIFY(f.run.State().strReportBody.isEmpty());
    }

    void eleventhLoadOfAPageEndsTheRun()
    {
        RunFixture f(1);
        f.run.Go();
        for (int i = 0; i < 10; ++i)
            f.Load(QStringLiteral("/doc/syslog.htm"), QStringLiteral("x"));
        QVERIFY(!f.run.State().blnFinished);
        f.Load(QStringLiteral("/doc/syslog.htm"), QStringLiteral("x"));
        QVERIFY(f.run.State().blnFinished);
        QVERIFY(f.run.State().strReportBody.endsWith(QStringLiteral("\r\nNumber of page hits exceeded for 2")));
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("about:blank"));
        QCOMPARE(f.host.statuses.last(), QStringLiteral("Finished report"));
        QCOMPARE(f.host.intClipboardWrites, 0);
    }

    void diagnosticPageIsExemptFromTheHitLimit()
    {
        RunFixture f(1);
        f.run.Go();
        f.run.StartDiagnosticWait();
        for (int i = 0; i < 25; ++i)
            f.Load(QStringLiteral("/doc/diagtest.htm"), QStringLiteral("Testing..."));
        QVERIFY(!f.run.State().blnFinished);
        QCOMPARE(f.run.State().intDiagLoads, 25);
    }

    void unexpectedPageIsTracedAndStillHandled()
    {
        QTemporaryDir dir;
        RunFixture f(1);
        f.trace.strAppFolder = dir.path() + QStringLiteral("/");
        f.trace.blnDebugView = true;
        f.run.Go();
        f.Load(QStringLiteral("/doc/adsl.htm"), strAdslText);
        QCOMPARE(f.run.State().intNextPage, RouterPage::DiagTest);
        QFile log(dir.filePath(QStringLiteral("log.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString strLog = QString::fromLatin1(log.readAll());
        QVERIFY(strLog.contains(QStringLiteral(" ! Unexpected page !\r\n<<Page 3>>\r\n")));
        QVERIFY(strLog.contains(QStringLiteral("Moving to /doc/syslog.htm\r\n")));
        QVERIFY(!strLog.contains(QStringLiteral("secret")));
    }

    void completionsWhileBusyAreDropped()
    {
        RunFixture f(2);
        f.run.Go();
        int intDelivered = 0;
        f.host.onPause = [&] {
            // A page arrives during the login pause: it must not be handled inside the login.
            f.Load(QStringLiteral("/cgi-bin/webcm?getpage=../html/status/product.html"), QStringLiteral("x"));
            ++intDelivered;
        };
        f.Load(QStringLiteral("/cgi-bin/webcm?getpage=../html/login.html"), QStringLiteral("Log in"));
        QCOMPARE(intDelivered, 1);
        QCOMPARE(f.pages.intPageHits[8], 0);
        QCOMPARE(f.run.State().intNextPage, RouterPage::ProductInfo);
    }

    // How long after the step that last moved the run on (navigation or download) the no-page
    // bound ends it, whatever else arrives meanwhile.
    void noPageBoundCountsFromTheLastStepThatMovedTheRunOn_data()
    {
        QTest::addColumn<QString>("strCase");
        QTest::newRow("nothing after the first navigation") << QStringLiteral("nothing");
        QTest::newRow("a page that moves the run on") << QStringLiteral("moved on");
        QTest::newRow("diagnostic page reloading outside the wait") << QStringLiteral("diagnostic reloads");
        QTest::newRow("download that never ends") << QStringLiteral("download");
    }
    void noPageBoundCountsFromTheLastStepThatMovedTheRunOn()
    {
        QFETCH(QString, strCase);
        const bool blnDownload = strCase == QLatin1String("download");
        RunFixture f(blnDownload ? 2 : 1);
        const QString strProc = QStringLiteral("/proc/dsl/modem_stats");
        if (blnDownload) {
            f.profile.strDiagTestPage = strProc;
            f.pages.RebuildPageTable(f.profile);
            f.host.downloader.hanging << RunFixture::Base() + strProc;
        }
        QList<RunOutcome> outcomes;
        QDateTime dtEnded;
        f.run.SetRunEndedHandler([&](RunOutcome o) {
            outcomes << o;
            dtEnded = f.host.dtNow;
        });
        f.run.Go();
        QCOMPARE(f.host.timers.value(RunTimer::PageWatchdog), DiagnosticRun::intPageWatchdogMs);
        QDateTime dtMovedOn = f.host.dtNow;

        f.host.AdvanceTime(40000);
        if (strCase == QLatin1String("moved on")) {
            f.Load(QStringLiteral("/doc/syslog.htm"), QStringLiteral("System Log"));
            dtMovedOn = f.host.dtNow;
        } else if (strCase == QLatin1String("diagnostic reloads")) {
            for (int i = 0; i < 3; ++i) {
                f.Load(QStringLiteral("/doc/diagtest.htm"), QStringLiteral("Testing..."));
                f.host.AdvanceTime(5000);
            }
        } else if (blnDownload) {
            // The ADSL page starts the download of the modem statistics, which never ends.
            dtMovedOn = f.host.dtNow;
            f.Load(QStringLiteral("/cgi-bin/webcm?getpage=../html/status/adsl.html"), QStringLiteral("ADSL"));
        }
        if (outcomes.isEmpty())
            f.host.AdvanceTime(3600000);

        QCOMPARE(outcomes, QList<RunOutcome>({ RunOutcome::Abnormal }));
        QCOMPARE(dtMovedOn.msecsTo(dtEnded), qint64(DiagnosticRun::intPageWatchdogMs));
        QVERIFY(f.run.State().blnFinished);
        QVERIFY2(f.run.State().strReportBody.endsWith(QStringLiteral("\r\n") + DiagnosticRun::NoPageLine()),
            qPrintable(f.run.State().strReportBody));
        QVERIFY(!f.run.State().strReportBody.contains(QStringLiteral("timed out")));
        QCOMPARE(f.host.controlStates.last(), true);
        QCOMPARE(f.host.statuses.last(), QStringLiteral("Finished report"));
        QVERIFY(f.host.timers.isEmpty());
        QCOMPARE(f.host.downloader.intCancels, blnDownload ? 1 : 0);
    }

    void tidyPageTextRemovesHeadingAndBlankLines()
    {
        QCOMPARE(DiagnosticRun::TidyPageText(QStringLiteral("\r\nPRODUCT INFORMATION\r\n\r\nModel\r\n\r\n"),
                     QStringLiteral("Product Information")),
            QStringLiteral("Model"));
        QCOMPARE(DiagnosticRun::TidyPageText(QStringLiteral("a\r\n\r\n\r\nb"), QString()), QStringLiteral("a\r\nb"));
        QCOMPARE(DiagnosticRun::TidyPageText(QString(), QStringLiteral("x")), QString());
    }
};

QUORVANE_REGISTER_TEST(TestPageSequencer)
#include "TestPageSequencer.moc"
