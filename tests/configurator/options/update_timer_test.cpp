// The periodic version check of the main window.

#include "options_fixture.h"

#include "loopback_http_server.h"

namespace {

constexpr int Two_Hours_Ms = 7200000;

// The periodic check with the real version check against a server on 127.0.0.1. The first
// interval is shortened; each check records whether the timer ran while it was under way.
class UpdateTimer : public OptionsFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the workspace must exist before the settings are
        // written, and the settings must be there before Start() reads them.
        OptionsFixture::SetUp();
        qputenv("MAKER_WEB_SERVER", QByteArray::fromStdString(server.Host_And_Port()));
        Write("Veldrin.xml", "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                             "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        Start();
        OtherWindows other;
        // The wrapper records first and then passes on the result of the real check, so the main
        // window reacts to what the server answered.
        other.Check_Version = [this] {
            timer_ran_during_check.append(Main().Timer_Update->isActive());
            return Options().Check_Version();
        };
        Main().Attach_Other_Windows(other);
    }
    // Shortens the running interval and waits for the tick's check to end.
    void Tick_Soon()
    {
        // The list grows when the check begins, but the condition is evaluated only between rounds
        // of event handling. By then the timer's handler, and with it the check, has returned.
        const qsizetype before = timer_ran_during_check.size();
        Main().Timer_Update->setInterval(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return timer_ran_during_check.size() > before; }, 10000));
    }

    Loopback_Http_Server server;
    QList<bool> timer_ran_during_check;
};

TEST_F(UpdateTimer, FirstTickAfterAMinuteThenEveryTwoHours)
{
    EXPECT_TRUE(Main().Timer_Update->isActive());
    EXPECT_EQ(Main().Timer_Update->interval(), 60000);
    EXPECT_TRUE(Main().LL_Update->isHidden());

    server.Answer(Http_Answer::Body("VER. 2.006"));
    Tick_Soon();
    // The timer stands still during the check, so a slow server cannot cause a second check on top
    // of the first.
    EXPECT_EQ(timer_ran_during_check, QList<bool>{false});
    EXPECT_TRUE(Main().Timer_Update->isActive());
    EXPECT_EQ(Main().Timer_Update->interval(), Two_Hours_Ms);
    EXPECT_FALSE(Main().LL_Update->isHidden());
    EXPECT_EQ(Main().LL_Update->text(),
              QString("<a href=\"http://%1/Home/download/download.asp#QH20418\">"
                      "New Version Available. Click Here for more Details</a>")
                  .arg(QString::fromStdString(server.Host_And_Port())));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(UpdateTimer, LaterCheckWithoutANewerVersionHidesTheLinkAgain)
{
    server.Answer(Http_Answer::Body("VER. 2.006"));
    Tick_Soon();
    ASSERT_FALSE(Main().LL_Update->isHidden());

    // A failed check counts as no newer version: the link from the first tick goes away and no
    // message interrupts the user.
    server.Answer(Http_Answer::Status("HTTP/1.0 503 Service Unavailable", ""));
    Tick_Soon();
    EXPECT_TRUE(Main().LL_Update->isHidden());
    EXPECT_EQ(timer_ran_during_check, (QList<bool>{false, false}));
    EXPECT_EQ(Main().Timer_Update->interval(), Two_Hours_Ms);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(UpdateTimer, SwitchedOffAndOnAfterTheFirstTickWaitsTwoHours)
{
    server.Answer(Http_Answer::Body("VER. 2.005"));
    Tick_Soon();
    Program_Values().Update_Check_Enabled = false;
    Main().Set_Update_Timer();
    EXPECT_FALSE(Main().Timer_Update->isActive());

    Program_Values().Update_Check_Enabled = true;
    Main().Set_Update_Timer();
    EXPECT_TRUE(Main().Timer_Update->isActive());
    EXPECT_EQ(Main().Timer_Update->interval(), Two_Hours_Ms);
    EXPECT_GT(Main().Timer_Update->remainingTime(), Two_Hours_Ms - 60000);
}

}  // namespace
