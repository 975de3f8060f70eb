// The version request against a server on 127.0.0.1, and the comparison of versions.

#include "loopback_http_server.h"
#include "options/maker_web_server.h"
#include "options/version_check.h"

#include <QString>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Short bounds, so that the silent and the endless server cost a test only a second.
const Request_Limits Short_Limits{500ms, 1000ms, 4096};

// The server lives as long as the test, and the variable is removed afterwards so that later tests
// do not ask a server that is gone.
class VersionRequest : public testing::Test {
protected:
    void SetUp() override { qputenv("MAKER_WEB_SERVER", QByteArray::fromStdString(server.Host_And_Port())); }
    void TearDown() override { qunsetenv("MAKER_WEB_SERVER"); }

    bool Check(Http_Answer answer)
    {
        // The answer has to be set before the request, which is over when the next call returns.
        server.Answer(std::move(answer));
        return Server_Has_Newer_Version(Short_Limits);
    }

    Loopback_Http_Server server;
};

TEST(ConvVersion, ReadsTheFourDigitsAfterTheFirstBlank)
{
    // The text behind the first blank must be one digit, a point and three digits, read as one
    // number: "VER. 2.006" gives 2006. Further blanks around it do no harm, and a text without a
    // blank is taken whole, so "2.006" passes and "VER.2.006" does not. -1 marks an unreadable
    // text and stays distinct from the valid version 0.
    const std::pair<const char*, int> cases[] = {
        {"VER. 2.005", 2005}, {"VER. 2.006", 2006}, {"2.006", 2006},     {"ver. 0.000", 0},
        {"VER.  2.006 ", 2006}, {"VER.2.006", -1},  {"VER. 10.001", -1}, {"VER. 2.0", -1},
        {"", -1},             {"VER. ", -1},       {"VER. 2,0x6", -1},  {"A B 2.006", -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Conv_Version(QString::fromLatin1(text)), expected) << text;
}

TEST_F(VersionRequest, ServerReceivesTheGivenRequestAndNoCookie)
{
    // A proxy named by the environment is not used: it does not exist.
    qputenv("http_proxy", "http://127.0.0.1:9");
    Http_Answer answer = Http_Answer::Body("VER. 2.006");
    // The first answer tries to set a cookie; the second request shows whether it was kept, which
    // is why the check runs twice.
    answer.extra_headers = "Set-Cookie: session=abc; Path=/\r\n";
    EXPECT_TRUE(Check(answer));
    EXPECT_TRUE(Check(answer));
    qunsetenv("http_proxy");

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests) {
        EXPECT_EQ(request.substr(0, request.find("\r\n")),
                  "GET /home/download/GetversionSW.asp?nomesw=QX20418 HTTP/1.0");
        EXPECT_NE(request.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
                  std::string::npos)
            << request;
        EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos)
            << request;
        // Both spellings are looked for because the name of a header may be written in either
        // case.
        EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
        EXPECT_EQ(request.find("cookie"), std::string::npos) << request;
    }
}

TEST_F(VersionRequest, OnlyAHigherVersionInAGoodAnswerIsNewer)
{
    struct Case {
        const char* name;
        Http_Answer answer;
        bool newer;
    };
    // The false cases are compared with 2005: equal is not newer, and neither is 1999. The last
    // three carry a newer version in the body, so only their status can be what rejects them.
    const Case cases[] = {
        {"2.006", Http_Answer::Body("VER. 2.006"), true},
        {"2.006 with line end", Http_Answer::Body("  VER. 2.006\r\n"), true},
        {"no prefix", Http_Answer::Body("2.006"), true},
        {"same", Http_Answer::Body("VER. 2.005"), false},
        {"older", Http_Answer::Body("VER. 1.999"), false},
        {"empty version, lower case", Http_Answer::Body("ver. 0.000"), false},
        {"no blank", Http_Answer::Body("VER.2.006"), false},
        {"two digits", Http_Answer::Body("VER. 10.001"), false},
        {"empty", Http_Answer::Body(""), false},
        {"blanks", Http_Answer::Body("   \t "), false},
        {"not found", Http_Answer::Status("HTTP/1.0 404 Not Found", "VER. 2.006"), false},
        {"server error", Http_Answer::Status("HTTP/1.0 500 Internal Server Error", "VER. 2.006"), false},
        {"redirect", Http_Answer::Status("HTTP/1.0 302 Found", "VER. 2.006"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.answer), c.newer) << c.name;
}

TEST_F(VersionRequest, ServerThatNeverAnswersIsGivenUpWithinTheBound)
{
    Http_Answer silent;
    silent.kind = Http_Answer::Kind::Never_Answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Check(silent));
    // The limits end the request after about a second; ten seconds leave room for a busy machine
    // without letting a real hang pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // A silent server is asked once and not tried again.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(VersionRequest, EndlessBodyIsCutAtTheCap)
{
    Http_Answer endless;
    endless.kind = Http_Answer::Kind::Endless_Body;
    // A generous time bound: only the cap can end this request early.
    const auto start = std::chrono::steady_clock::now();
    server.Answer(endless);
    EXPECT_FALSE(Server_Has_Newer_Version({500ms, 60s, 4096}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(VersionRequestWithoutServer, NoServerListeningIsNoNewerVersion)
{
    std::string closed;
    {
        // The address is taken while the server lives; at the end of the block it is gone, which
        // leaves a port where nothing listens.
        Loopback_Http_Server gone;
        closed = gone.Host_And_Port();
    }
    qputenv("MAKER_WEB_SERVER", QByteArray::fromStdString(closed));
    EXPECT_FALSE(Server_Has_Newer_Version(Short_Limits));
    qunsetenv("MAKER_WEB_SERVER");
}

TEST(MakerWebServer, EnvironmentOverridesOnlyWithAHostAndAPort)
{
    // The address built into the program, which stands whenever the variable is empty or refused.
    const QString built = QStringLiteral(MAKER_WEB_SERVER);
    struct Case {
        const char* value;
        QString expected;
        // An empty value falls back silently, since nothing was asked for; a malformed one is
        // reported. A bare IPv6 address such as ::1 gets brackets, so that a path can follow it in
        // a URL. Brackets around an IPv4 address, a zone such as %eth0 and a port above 65535 are
        // refused.
        bool said;  // the value is refused with a line on the standard error output
    } const cases[] = {
        {"127.0.0.1:8080", "127.0.0.1:8080", false},
        {"downloads.example.org", "downloads.example.org", false},
        {"[::1]:8080", "[::1]:8080", false},
        {"[2001:db8::7]", "[2001:db8::7]", false},
        {"::1", "[::1]", false},
        {"fe80::1", "[fe80::1]", false},
        {"", built, false},
        {"evil.example/x?y=", built, true},
        {"user@evil.example", built, true},
        {"evil.test\n", built, true},
        {"host:99999", built, true},
        {"host:", built, true},
        {"http://host", built, true},
        {"[::1]:99999", built, true},
        {"[::1", built, true},
        {"[127.0.0.1]", built, true},
        {"fe80::1%eth0", built, true},
        {"[::1]/x", built, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("MAKER_WEB_SERVER", c.value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Maker_Web_Server(), c.expected);
        // The second reading must give the same address without a second message. The next refused
        // value gets its own line again, so the message is held back per value and not for the
        // whole run.
        EXPECT_EQ(Maker_Web_Server(), c.expected);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said)
            EXPECT_EQ(said, "configurator: MAKER_WEB_SERVER=\"" + std::string(c.value) + "\" ignored: not a host name "
                            "or an IP address with an optional port; the maker's server stays " + built.toStdString() + "\n")
                << "said once, however often the value is read";
        else
            EXPECT_EQ(said, "");
    }
    qputenv("MAKER_WEB_SERVER", "[::1]:8080");
    EXPECT_EQ(Maker_Home_Page(), "http://[::1]:8080/HOME/default.asp?frompg=QX20418");
    qputenv("MAKER_WEB_SERVER", "127.0.0.1:8080");
    EXPECT_EQ(Maker_Home_Page(), "http://127.0.0.1:8080/HOME/default.asp?frompg=QX20418");
    // The caption is escaped for HTML, while the address goes into the link as it is.
    EXPECT_EQ(Download_Link("New <Version>"),
              "<a href=\"http://127.0.0.1:8080/Home/download/download.asp#QH20418\">New &lt;Version&gt;</a>");
    qunsetenv("MAKER_WEB_SERVER");
}

}  // namespace
