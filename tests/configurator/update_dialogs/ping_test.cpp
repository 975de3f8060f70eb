// The Ethernet dialog's ping: the real echo client against 127.0.0.1, and echo clients of the
// tests' own for devices that answer only now and then. Only 127.0.0.0/8 is ever pinged.
#include "common/program_values.h"
#include "icmp_allowed.h"
#include "localisation/language.h"
#include "update_dialogs/ethernet_update_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers the attempts whose position is listed; the others wait out the time-out as a silent
// device does.
class Scripted_Echo : public Echo_Client {
public:
    // The position counter lives outside this object because the dialog takes ownership of the
    // client, and the test still wants the count after the run.
    Scripted_Echo(std::vector<bool> answers, int* attempts) : Answers(std::move(answers)), Attempts(attempts) {}
    int Echo(const QString& host, const QByteArray& data, std::chrono::milliseconds timeout) override
    {
        EXPECT_TRUE(host.startsWith("127.")) << host.toStdString();
        // Post-increment gives the first call position 0 and leaves the counter at the number of
        // calls made.
        const size_t attempt = static_cast<size_t>((*Attempts)++);
        // Positions past the end of the list count as silent, so an empty list scripts a device
        // that never answers. An answer is reported as the number of bytes sent, silence as 0.
        if (attempt < Answers.size() && Answers[attempt])
            return static_cast<int>(data.size());
        // Really sleeps for the whole time-out, so the durations the tests measure are those a
        // silent device would cause.
        QThread::msleep(static_cast<unsigned long>(timeout.count()));
        return 0;
    }

private:
    std::vector<bool> Answers;
    int* Attempts;
};

class Ping : public testing::Test {
protected:
    void SetUp() override
    {
        Load_Default_Texts(Program_Values());
        // Program_Values() is shared by the tests of the program, so an address left by an earlier
        // one is cleared before the dialog is built.
        Program_Values().Last_IP.clear();
        dialog = std::make_unique<Ethernet_Update_Dialog>();
        dialog->show();
        Type_Address("127", "0", "0", "1");
    }
    void Type_Address(const QString& a, const QString& b, const QString& c, const QString& d)
    {
        dialog->E_IP1->setText(a);
        dialog->E_IP2->setText(b);
        dialog->E_IP3->setText(c);
        dialog->E_IP4->setText(d);
    }
    // Replaces the dialog's echo client for this test; a test that doesn't call it pings with the
    // client the dialog came with.
    void Script(std::vector<bool> answers) { dialog->Set_Echo_Client(std::make_unique<Scripted_Echo>(std::move(answers), &attempts)); }
    // Pings and returns how long it took.
    std::chrono::milliseconds Run()
    {
        // A steady clock keeps changes of the system time out of the measurement. The tests read
        // the result right after Ping_Click() returns, so the whole search has to happen inside
        // that call.
        const auto start = Clock::now();
        dialog->Ping_Click();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
    QString Colour() const { return dialog->LPing->styleSheet(); }

    std::unique_ptr<Ethernet_Update_Dialog> dialog;
    int attempts = 0;
};

TEST_F(Ping, LoopbackIsFoundAfterTwoAnswers)
{
    if (!Icmp_Allowed())
        GTEST_SKIP() << "this user may open no ICMP socket";
    const auto took = Run();
    EXPECT_EQ(dialog->LPing->text(), "Device Found!");
    EXPECT_TRUE(Colour().contains("#008000")) << Colour().toStdString();
    EXPECT_TRUE(dialog->Esegui_Ping);
    EXPECT_EQ(dialog->ping_, 1);
    EXPECT_LT(took, 2000ms);
}

TEST_F(Ping, DeviceAnsweringTheFirstAndThirdAttemptIsFound)
{
    // The silent second attempt must not discard the first answer: the search ends at attempt 3
    // with two answers in all, not two in a row.
    Script({true, false, true});
    Run();
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(dialog->LPing->text(), "Device Found!");
    EXPECT_TRUE(dialog->Esegui_Ping);
}

TEST_F(Ping, SilentDeviceIsNotFoundAfterTenSecondsWhileTheWindowStaysAlive)
{
    Script({});
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    const auto took = Run();
    EXPECT_GE(took, 10000ms);
    EXPECT_LT(took, 11500ms);
    // Ten seconds at about 400 ms give some 25 attempts; 20 leaves room for a slow machine.
    EXPECT_GE(attempts, 20) << "each attempt lasts about 400 ms";
    EXPECT_GE(ticks, 20) << "pending events were processed throughout";
    EXPECT_EQ(dialog->LPing->text(), "Device Not Found!");
    EXPECT_TRUE(Colour().contains("#ff0000")) << Colour().toStdString();
    EXPECT_FALSE(dialog->Esegui_Ping);
    EXPECT_EQ(dialog->ping_, 2);
}

TEST_F(Ping, DeviceThatAnswersOnceAndFallsSilentIsNotFound)
{
    // Position 0 answers and everything after it is silent, so the count stays one short of the
    // two answers needed.
    Script({true});
    Run();
    EXPECT_EQ(dialog->LPing->text(), "Device Not Found!");
    EXPECT_FALSE(dialog->Esegui_Ping);
}

TEST_F(Ping, AddressThatCannotBeResolvedIsAnError)
{
    // Set beforehand so that the first address shows the flag being cleared, not merely never set.
    dialog->Esegui_Ping = true;
    // A number above 255, a leading blank, an embedded double quote and an empty field: each must
    // be refused within a second, not after a full search. No ICMP permission is asked for here.
    for (const char* fourth : {"300", " 1", "1\" \"x", ""}) {
        Type_Address("127", "0", "0", fourth);
        const auto took = Run();
        EXPECT_EQ(dialog->LPing->text(), "Error!!! Check the Ip Address") << fourth;
        EXPECT_TRUE(Colour().contains("#ff0000"));
        EXPECT_FALSE(dialog->Esegui_Ping);
        EXPECT_LT(took, 1000ms);
    }
}

}  // namespace
