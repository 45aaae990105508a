#include "run/RunFixture.h"
#include "support/TestRegistry.h"

#include <QTest>

// The Go command: report head, IP configuration, router ping and the first navigation.
class TestRunStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerLineCarriesVersionAndTimeStamp()
    {
        QCOMPARE(DiagnosticRun::HeaderLine(QDateTime(QDate(2026, 12, 7), QTime(6, 5, 9))),
            QStringLiteral("Quorvane | www.quorvane.example - v1.3.3 - 07/12/2026 06:05:09"));
    }

    void goLocksWarnsAndMasksBeforeAnythingElse()
    {
        RunFixture f(1);
        f.host.checks[RunCheck::HidePassword] = 0;
        f.run.Go();
        QVERIFY(!f.host.controlStates.isEmpty());
        QCOMPARE(f.host.controlStates.first(), false);
        QVERIFY(!f.host.messages.empty());
        QCOMPARE(f.host.messages.front().strText,
            QStringLiteral("Please wait while a report is generated on your network,\r\n"
                           "It may take SEVERAL MINUTES to complete - please be patient.\r\n"
                           "Make sure this program is given permission in your firewall\r\n"
                           "to access the network."));
        QCOMPARE(f.host.checks.value(RunCheck::HidePassword), 1);
        QCOMPARE(f.host.strReportToolTip, QStringLiteral("Diagnostic report"));
    }

    void missingUserAndPasswordAreNotedAndTheRunGoesOn()
    {
        RunFixture f(1);
        f.host.fields[RunField::Admin].clear();
        f.host.fields[RunField::Password].clear();
        f.host.checks[RunCheck::IPConfig] = 0;
        f.run.Go();
        QCOMPARE(f.run.State().strReportHead,
            f.Header()
                + QStringLiteral("\r\nUsername is missing\r\n\r\nPassword is missing\r\n"
                                 "\r\nSkipping ipconfig test\r\n\r\nPing 127.0.0.1 = PASS\r\n\r\n"));
        QCOMPARE(f.Browser().LastNavigation(), QStringLiteral("http://:@127.0.0.1:80/doc/syslog.htm"));
    }

    void skippedCaptureKeepsTheEarlierCapture()
    {
        RunFixture f(1);
        f.run.Go();
        QCOMPARE(f.host.intCaptures, 1);
        const QString strFirst = f.run.State().strIpConfig;
        f.host.checks[RunCheck::IPConfig] = 0;
        f.host.strIpConfigCapture = QStringLiteral("other");
        f.run.Go();
        QCOMPARE(f.host.intCaptures, 1);
        QCOMPARE(f.run.State().strIpConfig, strFirst);
        QVERIFY(f.host.statuses.contains(QStringLiteral("Skipping ipconfig test")));
    }

    void emptyAddressIsFilledFromTheGateway()
    {
        RunFixture f(2);
        f.host.fields[RunField::Address].clear();
        f.run.Go();
        QCOMPARE(f.host.fields.value(RunField::Address), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.host.pings.first(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.run.State().strGateway, QStringLiteral("127.0.0.1"));
    }

    void typedAddressIsKeptEvenWhenTheGatewayDiffers()
    {
        RunFixture f(2);
        f.host.fields[RunField::Address] = QStringLiteral("127.0.0.2");
        f.run.Go();
        QCOMPARE(f.host.fields.value(RunField::Address), QStringLiteral("127.0.0.2"));
        QCOMPARE(f.host.pings.first(), QStringLiteral("127.0.0.2"));
    }

    void censoringMasksTheCaptureBeforeItIsKept()
    {
        RunFixture f(1);
        f.host.checks[RunCheck::Censor] = 1;
        f.host.strIpConfigCapture = QStringLiteral("   Physical Address. . . . . . . . . : 00-0C-29-AA-BB-CC\r\r\n"
                                                   "   Default Gateway . . . . . . . . . : 127.0.0.1\r\r\n");
        f.run.Go();
        QVERIFY(!f.run.State().strIpConfig.contains(QStringLiteral("00-0C-29-AA-BB-CC")));
        QVERIFY(f.run.State().strReportHead.contains(QStringLiteral("X-X-X-X-X-X")));
        // The listing's lines end in CR LF in the report, as every other line does.
        QVERIFY(f.run.State().strReportHead.contains(QStringLiteral(": 127.0.0.1\r\n")));
        QVERIFY(!f.run.State().strReportHead.contains(QStringLiteral("\r\r\n")));
    }

    void failedPingEndsTheRunWithTheHeadAlone()
    {
        RunFixture f(1);
        f.host.passingAddresses.clear();
        bool blnEnded = false;
        RunOutcome outcome = RunOutcome::Finished;
        f.run.SetRunEndedHandler([&](RunOutcome o) {
            blnEnded = true;
            outcome = o;
        });
        f.run.Go();
        QVERIFY(blnEnded);
        QCOMPARE(outcome, RunOutcome::Abnormal);
        QVERIFY(f.host.browsers.empty());
        QCOMPARE(f.host.statuses.last(), QStringLiteral("No response from router"));
        QCOMPARE(f.host.strReport, f.run.State().strReportHead);
        QVERIFY(f.run.State().strReportHead.endsWith(QStringLiteral("\r\nPing 127.0.0.1 = FAIL [ip req timed out]\r\n")
            + QString(f.host.strIpConfigCapture).replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"))));
        QCOMPARE(f.host.controlStates.last(), true);
        QCOMPARE(f.host.intClipboardWrites, 0);
        QCOMPARE(f.host.messages.size(), size_t(1));
    }

    void firstNavigationDependsOnTheClass()
    {
        RunFixture classI(1);
        classI.run.Go();
        QVERIFY(classI.run.State().blnUrlLogin);
        QCOMPARE(classI.run.State().intNextPage, RouterPage::SystemLog);
        QCOMPARE(classI.Browser().LastNavigation(), QStringLiteral("http://admin:secret@127.0.0.1:80/doc/syslog.htm"));
        QCOMPARE(classI.host.statuses.last(), QStringLiteral("Getting system log"));

        RunFixture classV(3);
        classV.run.Go();
        QVERIFY(!classV.run.State().blnUrlLogin);
        QCOMPARE(classV.run.State().intNextPage, RouterPage::Login);
        QCOMPARE(classV.Browser().LastNavigation(), QStringLiteral("http://127.0.0.1:80/login.htm"));
        QCOMPARE(classV.host.statuses.last(), QStringLiteral("Logging in..."));
        QVERIFY(classV.host.timers.contains(RunTimer::PageWatchdog));
    }

    void secondGoDiscardsThePreviousBrowser()
    {
        RunFixture f(1);
        f.run.Go();
        std::shared_ptr<ScriptedBrowser> first = f.host.browsers.front();
        f.run.Go();
        QCOMPARE(f.host.browsers.size(), size_t(2));
        // The old instance's completions no longer reach the run.
        first->Load(RunFixture::Base() + QStringLiteral("/doc/syslog.htm"), QStringLiteral("System Log"));
        QCOMPARE(f.pages.intPageHits[2], 0);
        QCOMPARE(f.run.State().intNextPage, RouterPage::SystemLog);
    }
};

QUORVANE_REGISTER_TEST(TestRunStart)
#include "TestRunStart.moc"
