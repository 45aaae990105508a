#include "HttpAuth.h"
#include "PageKit.h"
#include "SimTestKit.h"

#include <QTest>

// Expected values below were computed with the system's md5sum and base64 tools.
class TestHttpAuth : public QObject
{
    Q_OBJECT

private:
    static DigestServerState State()
    {
        DigestServerState state;
        state.strRealm = "RS-1100";
        state.strNonce = "00112233445566778899aabbccddeeff";
        state.strOpaque = "0a0b";
        return state;
    }

    static std::string Header(const std::string& strResponse, const std::string& strUri = "/doc/adsl.htm?x=1",
        const std::string& strNonce = "00112233445566778899aabbccddeeff")
    {
        return "Digest username=\"tester\", realm=\"RS-1100\", nonce=\"" + strNonce + "\", uri=\"" + strUri
            + "\", algorithm=MD5, response=\"" + strResponse
            + "\", opaque=\"0a0b\", qop=auth, nc=00000001, cnonce=\"c0ffee00\"";
    }

private Q_SLOTS:
    void Md5MatchesKnownDigests()
    {
        QCOMPARE(Md5Hex(""), std::string("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(Md5Hex("routersim"), std::string("51f5d2cfbf8ab1e8517d6e4f2a38025d"));
    }

    void BasicChecksUserAndPassword()
    {
        QVERIFY(CheckBasicAuthorization("Basic YWRtaW46c2U6Y3JldA==", "admin", "se:cret"));
        QVERIFY(CheckBasicAuthorization("basic  YWRtaW46c2U6Y3JldA== ", "admin", "se:cret"));
        QVERIFY(!CheckBasicAuthorization("Basic YWRtaW46c2U6Y3JldA==", "admin", "se"));
        QVERIFY(!CheckBasicAuthorization("Basic YWRtaW46c2U6Y3JldA==", "admin:se", "cret:"));
        QVERIFY(!CheckBasicAuthorization("Basic YWRtaW46c2U6Y3JldA==", "Admin", "se:cret"));
        QVERIFY(!CheckBasicAuthorization("Basic !!!notbase64", "admin", "se:cret"));
        QVERIFY(!CheckBasicAuthorization("Bearer YWRtaW46c2U6Y3JldA==", "admin", "se:cret"));
        QVERIFY(!CheckBasicAuthorization("", "", ""));
    }

    void DigestFieldsKeepQuotedCommas()
    {
        const auto fields
            = ParseDigestFields("Digest username=\"a,b\", realm=\"R \\\"x\\\"\",nc=00000002 , qop=auth, flag");
        QCOMPARE(fields.at("username"), std::string("a,b"));
        QCOMPARE(fields.at("realm"), std::string("R \"x\""));
        QCOMPARE(fields.at("nc"), std::string("00000002"));
        QCOMPARE(fields.at("qop"), std::string("auth"));
        QCOMPARE(fields.at("flag"), std::string());
        QVERIFY(ParseDigestFields("Basic abc").empty());
        // A header cut off inside a quoted value must not run past its end.
        QCOMPARE(ParseDigestFields("Digest username=\"open").at("username"), std::string("open"));
    }

    void DigestAcceptsTheRightAnswer()
    {
        QVERIFY(CheckDigestAuthorization(
            Header("7e3f4b7ab8fdfe40fa173d6ee88ae773"), "GET", "/doc/adsl.htm", State(), "tester", "pa55word"));
        // Without qop (the older form of the exchange) the hash leaves out nc, cnonce and qop.
        const std::string strOld
            = "Digest username=\"tester\", realm=\"RS-1100\", nonce=\"00112233445566778899aabbccddeeff\", "
              "uri=\"/doc/adsl.htm?x=1\", response=\"c0a517dbf6069be8030dd3e17099f373\"";
        QVERIFY(CheckDigestAuthorization(strOld, "GET", "/doc/adsl.htm", State(), "tester", "pa55word"));
    }

    void DigestRefusesEveryWrongPart()
    {
        const std::string strGood = "7e3f4b7ab8fdfe40fa173d6ee88ae773";
        QVERIFY(!CheckDigestAuthorization(Header(strGood), "GET", "/doc/adsl.htm", State(), "tester", "wrong"));
        QVERIFY(!CheckDigestAuthorization(Header(strGood), "GET", "/doc/adsl.htm", State(), "other", "pa55word"));
        QVERIFY(!CheckDigestAuthorization(Header(strGood), "POST", "/doc/adsl.htm", State(), "tester", "pa55word"));
        // An answer computed for another page cannot be replayed for this one.
        QVERIFY(!CheckDigestAuthorization(Header(strGood), "GET", "/doc/syslog.htm", State(), "tester", "pa55word"));
        QVERIFY(!CheckDigestAuthorization(Header(strGood, "/doc/adsl.htm?x=1", "ffffffffffffffffffffffffffffffff"),
            "GET", "/doc/adsl.htm", State(), "tester", "pa55word"));
        QVERIFY(!CheckDigestAuthorization(
            Header("00000000000000000000000000000000"), "GET", "/doc/adsl.htm", State(), "tester", "pa55word"));
        QVERIFY(!CheckDigestAuthorization(ReplaceAll(Header(strGood), "qop=auth", "qop=auth-int"), "GET",
            "/doc/adsl.htm", State(), "tester", "pa55word"));
        QVERIFY(!CheckDigestAuthorization(
            "Basic dGVzdGVyOnBhNTV3b3Jk", "GET", "/doc/adsl.htm", State(), "tester", "pa55word"));
    }

    void ChallengesNameRealmAndNonce()
    {
        const std::string strDigest = DigestChallenge(State());
        QVERIFY(Contains(strDigest, "Digest realm=\"RS-1100\""));
        QVERIFY(Contains(strDigest, "nonce=\"00112233445566778899aabbccddeeff\""));
        QVERIFY(Contains(strDigest, "qop=\"auth\""));
        QCOMPARE(BasicChallenge("RS-1100"), std::string("Basic realm=\"RS-1100\""));
    }
};

ROUTERSIM_TEST(TestHttpAuth)
#include "TestHttpAuth.moc"
