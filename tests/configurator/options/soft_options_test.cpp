// The options dialog: its language pages and the choice of a language.

#include "drawn_caption.h"
#include "opened_links.h"
#include "options_fixture.h"

#include "files/settings_file.h"
#include "loopback_http_server.h"
#include "widgets/lb_button.h"

#include <QCheckBox>
#include <QTabWidget>

namespace {

// Starts with the UTF-8 byte order mark, which must not spoil the first entry. C2 B6 is the
// pilcrow sign: it stands at the edges of texts 42 and 43, keeps their last blank from being lost
// and is not shown, so the labels read "Lingua selezionata : Italiano" and "Pagina 1 / 1". The " /
// " is text 44, which this file does not give.
const QByteArray Italian = "\xEF\xBB\xBFSTR001 = Passo 1\nSTR015 = Nuova configurazione\nSTR040 = Lingua\n"
                           "STR042 = \xC2\xB6Lingua selezionata : \xC2\xB6\nSTR043 = \xC2\xB6Pagina \xC2\xB6\n";

class SoftOptions : public OptionsFixture {
protected:
    // `count` language files named A to Z, each with a flag of its own.
    void Write_Languages(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QString(QChar('A' + i));
            Write("LANGUAGE/" + name + ".lng", "STR000 = " + name.toUtf8() + "\n");
            Write_Flag(name + ".bmp", Qt::blue);
        }
    }
    // The names in slot order. isHidden asks for the label's own state, while isVisible would also
    // be false whenever the dialog or its tab page is not on screen.
    QStringList Shown_Names()
    {
        QStringList names;
        for (QLabel* name : Options().L_L)
            if (!name->isHidden())
                names.append(name->text());
        return names;
    }
    // Finds a language on the page now shown only. The click brings up the question, which the
    // fixture answers with `answer`, so set that before the call; the change is complete on
    // return. A failed assertion leaves this helper but not the test that called it.
    void Choose(const QString& language)
    {
        const int slot = Slot_Of(language);
        ASSERT_GE(slot, 0) << language.toStdString();
        QTest::mouseClick(Options().L_L[slot], Qt::LeftButton);
    }
};

// Six slots make a page, so seven files fill the first page and leave one for the second.
TEST_F(SoftOptions, SevenLanguagesGiveTwoPages)
{
    Write_Languages(7);
    Start();
    Options().show();
    EXPECT_EQ(Shown_Names(), (QStringList{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(Options().L_Page_Lang->text(), "Page 1 / 2");
    EXPECT_TRUE(Options().Btn_Prev->isHidden());
    EXPECT_FALSE(Options().Btn_Next->isHidden());
    for (QLabel* flag : Options().I_L)
        EXPECT_EQ(flag->pixmap().size(), QSize(48, 48));

    Options().Btn_Next->click();
    EXPECT_EQ(Shown_Names(), QStringList{"G"});
    EXPECT_FALSE(Options().I_L[0]->isHidden());
    // The other five slots were filled on page 1 and must be hidden, or they would still show B to
    // F.
    for (int slot = 1; slot < 6; ++slot)
        EXPECT_TRUE(Options().I_L[slot]->isHidden()) << slot;
    // mapTo gives the place relative to the tab page, whatever widgets lie between the label and
    // that page.
    EXPECT_EQ(Options().L_L[0]->mapTo(Options().TS_Language, QPoint(0, 0)), QPoint(80, 56));
    EXPECT_EQ(Options().L_Page_Lang->text(), "Page 2 / 2");
    EXPECT_FALSE(Options().Btn_Prev->isHidden());
    EXPECT_TRUE(Options().Btn_Next->isHidden());

    Options().Btn_Prev->click();
    // Show_Page counts from 1, as the page label does.
    EXPECT_EQ(Options().Show_Page, 1);
    EXPECT_EQ(Shown_Names().size(), 6);
}

// The edge case of the page count: a page that is exactly full must not bring an empty second one.
TEST_F(SoftOptions, SixLanguagesGiveOnePageWithoutPageButtons)
{
    Write_Languages(6);
    Start();
    Options().show();
    EXPECT_EQ(Shown_Names().size(), 6);
    EXPECT_EQ(Options().L_Page_Lang->text(), "Page 1 / 1");
    EXPECT_TRUE(Options().Btn_Prev->isHidden());
    EXPECT_TRUE(Options().Btn_Next->isHidden());
}

TEST_F(SoftOptions, NoLanguageFileShowsNoSlotAndNoPageButton)
{
    Start();
    Options().show();
    EXPECT_TRUE(Shown_Names().isEmpty());
    // With no file at all there is still one page, so the label does not read "1 / 0".
    EXPECT_EQ(Options().L_Page_Lang->text(), "Page 1 / 1");
    EXPECT_TRUE(Options().Btn_Next->isHidden());
    EXPECT_EQ(Options().L_Sel_Lang->text(), "Selected Language : English");
}

TEST_F(SoftOptions, FlagFallsBackToTheDefaultAndAnUnreadablePictureLeavesTheSlotEmpty)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        Write(QString("LANGUAGE/%1.lng").arg(name), "STR000 = x\n");
    // Begins like a bitmap but cannot be decoded. Alpha thus has a picture file of its own, while
    // Beta and Gamma have none.
    Write("LANGUAGE/Alpha.bmp", "BM broken");
    Start();
    Options().show();
    EXPECT_EQ(Shown_Names(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(Options().I_L[0]->pixmap().isNull());
    // A flag file was found, so the label stays shown although it has nothing to draw; Beta,
    // without any file, has its label hidden instead.
    EXPECT_FALSE(Options().I_L[0]->isHidden());
    // Without any picture the flags are hidden and the names stay.
    EXPECT_TRUE(Options().I_L[1]->isHidden());
    EXPECT_FALSE(Options().L_L[1]->isHidden());
    Options().hide();

    // Written while the dialog is closed: the next showing looks for the flags again and finds it.
    Write_Flag("DefaultFlag.bmp", Qt::gray);
    Options().show();
    EXPECT_FALSE(Options().I_L[1]->isHidden());
    EXPECT_EQ(Options().I_L[1]->pixmap().size(), QSize(48, 48));
    // The broken file still goes before the default, which stands in for a missing flag and not
    // for an unreadable one.
    EXPECT_TRUE(Options().I_L[0]->pixmap().isNull());
}

TEST_F(SoftOptions, ChosenLanguageStaysForTheRunButCancelKeepsTheSettings)
{
    Write("LANGUAGE/English.lng", "STR001 = Step 1\n");
    Write("LANGUAGE/Italiano.lng", Italian);
    Start();
    Click_Modal(Main().Btn_Opz, [&](QDialog* dialog) {
        ASSERT_EQ(dialog, &Options());
        Choose("Italiano");
        // Asked in the old language, since the texts change only after the answer.
        EXPECT_EQ(questions, QStringList{"Do you want to change the Language from English to Italiano?"});
        // Every window, this one included, speaks the new language at once.
        EXPECT_EQ(Main().L_Step_1->text(), "Passo 1");
        EXPECT_EQ(Drawn_Caption(Main().Btn_New->text()), "Nuova configurazione");
        EXPECT_EQ(Options().PC_Options->tabText(0), "Lingua");
        EXPECT_EQ(Options().L_Sel_Lang->text(), "Lingua selezionata : Italiano");
        EXPECT_EQ(Options().L_Page_Lang->text(), "Pagina 1 / 1");
        // The windows already speak Italian while the program's values still name English. The
        // choice reaches the values on OK, so Cancel has nothing to undo there.
        EXPECT_EQ(Program_Values().Language_Name, "English");
        Options().Btn_Cancel->click();
    });
    EXPECT_EQ(Main().L_Step_1->text(), "Passo 1");
    EXPECT_EQ(Program_Values().Language_Name, "English");
    // Cancel writes no settings file. Closing the main window below does, and stores the language
    // from the values, not the one on screen.
    EXPECT_FALSE(QFile::exists(workspace.filePath("Veldrin.xml")));

    Main().close();
    EXPECT_EQ(Read_Settings(workspace.filePath("Veldrin.xml")).Language_Name, "English");
}

TEST_F(SoftOptions, ChosenLanguageIsSavedOnOk)
{
    Write("LANGUAGE/English.lng", "STR001 = Step 1\n");
    Write("LANGUAGE/Italiano.lng", Italian);
    Start();
    Click_Modal(Main().Btn_Opz, [&](QDialog*) {
        Choose("Italiano");
        Options().Btn_OK->click();
    });
    EXPECT_EQ(Program_Values().Language_Name, "Italiano");
    // Saved by OK itself: the main window is still open here.
    EXPECT_EQ(Read_Settings(workspace.filePath("Veldrin.xml")).Language_Name, "Italiano");
}

TEST_F(SoftOptions, AnswerNoChangesNothingAndTheLanguageInUseIsAskedForAgain)
{
    Write("LANGUAGE/English.lng", "STR001 = Step 1\n");
    Write("LANGUAGE/Italiano.lng", Italian);
    Start();
    Options().show();
    // The fixture answers Yes unless told otherwise.
    answer = MessageAnswer::No;
    Choose("Italiano");
    EXPECT_EQ(Main().L_Step_1->text(), "Step 1");
    EXPECT_EQ(Options().Language_In_Use, "English");

    // The language in use is asked for and loaded again, which brings back its texts.
    answer = MessageAnswer::Yes;
    // Spoils the label on purpose. It reads "Step 1" already, so without this the last expectation
    // would hold even if nothing were loaded again.
    Main().L_Step_1->setText("changed");
    Choose("English");
    EXPECT_EQ(questions.last(), "Do you want to change the Language from English to English?");
    EXPECT_EQ(Main().L_Step_1->text(), "Step 1");
}

TEST_F(SoftOptions, InternetOffDisablesTheUpdateBoxButOkKeepsItsTickWithTheTimerOff)
{
    // Must be written before Start, because the windows take their settings when they are created.
    // With both values at 1 the update timer runs.
    Write("Veldrin.xml", "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                         "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
    Start();
    ASSERT_TRUE(Main().Timer_Update->isActive());
    Click_Modal(Main().Btn_Opz, [&](QDialog*) {
        EXPECT_TRUE(Options().CB_En_Con->isChecked());
        EXPECT_TRUE(Options().CB_Update->isEnabled());
        EXPECT_TRUE(Options().Btn_Check_Update->isEnabled());
        // The check button needs both boxes ticked, so it follows this one off and on again while
        // the connection stays enabled.
        Options().CB_Update->click();
        EXPECT_FALSE(Options().Btn_Check_Update->isEnabled());
        Options().CB_Update->click();
        EXPECT_TRUE(Options().Btn_Check_Update->isEnabled());

        Options().CB_En_Con->click();
        EXPECT_FALSE(Options().CB_Update->isEnabled());
        // Disabled but still ticked: switching the connection off does not lose the user's choice
        // about updates.
        EXPECT_TRUE(Options().CB_Update->isChecked());
        EXPECT_FALSE(Options().Btn_Check_Update->isEnabled());
        Options().Btn_OK->click();
    });
    EXPECT_FALSE(Program_Values().Internet_Enabled);
    // Both values are kept apart, and the timer runs only when both are on: here 0 and 1 give a
    // stopped timer, in memory and after the save alike.
    EXPECT_TRUE(Program_Values().Update_Check_Enabled);
    EXPECT_FALSE(Main().Timer_Update->isActive());
    const StoredSettings saved = Read_Settings(workspace.filePath("Veldrin.xml"));
    EXPECT_FALSE(saved.Internet_Enabled);
    EXPECT_TRUE(saved.Update_Check_Enabled);
}

TEST_F(SoftOptions, ManualCheckShowsTheLinkOrNoUpdateUntilTheNextOpening)
{
    Loopback_Http_Server server;
    // Replaces the address that SetUp put there, so the check reaches this local server; TearDown
    // removes the variable again.
    qputenv("MAKER_WEB_SERVER", QByteArray::fromStdString(server.Host_And_Port()));
    Write("Veldrin.xml", "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                         "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
    Start();
    Options().show();
    EXPECT_EQ(Options().PC_Options->currentWidget(), Options().TS_Language);
    EXPECT_TRUE(Options().LL_Check_Update->isHidden());

    // One step above 2.005, the version that the About window shows, so it counts as new. The same
    // version, answered further down, does not.
    server.Answer(Http_Answer::Body("VER. 2.006"));
    Options().Btn_Check_Update->click();
    EXPECT_FALSE(Options().LL_Check_Update->isHidden());
    EXPECT_EQ(Options().LL_Check_Update->text(),
              QString("<a href=\"http://%1/Home/download/download.asp#QH20418\">"
                      "New Version Available. Click Here for more Details</a>")
                  .arg(QString::fromStdString(server.Host_And_Port())));

    // From the keyboard: Tab from the check button reaches the link, and Enter opens it.
    {
        Opened_Links opened;
        // A widget on a tab page that is not current cannot take the focus, and focusWidget
        // reports one only while the window is active. Both are needed before the Tab key means
        // anything.
        Options().PC_Options->setCurrentWidget(Options().TS_Con_Options);
        Options().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Options()));
        Options().Btn_Check_Update->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Options().Btn_Check_Update, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Options().LL_Check_Update);
        QTest::keyClick(Options().LL_Check_Update, Qt::Key_Return);
        EXPECT_EQ(opened.Links, QList<QUrl>{QUrl(QString("http://%1/Home/download/download.asp#QH20418")
                                                     .arg(QString::fromStdString(server.Host_And_Port())))});
        Options().PC_Options->setCurrentWidget(Options().TS_Language);
    }

    server.Answer(Http_Answer::Body("VER. 2.005"));
    Options().Btn_Check_Update->click();
    EXPECT_EQ(Options().LL_Check_Update->text(), "No Update Available");
    EXPECT_EQ(Options().LL_Check_Update->focusPolicy(), Qt::NoFocus) << "a text without a link is no stop of Tab";
    EXPECT_EQ(Options().LL_Check_Update->textFormat(), Qt::PlainText);
    // One request for each click on the check button: neither opening the dialog nor following the
    // link sent another to this server.
    EXPECT_EQ(server.Requests().size(), 2u);

    // Leaves the other tab in front, so that the last expectation proves that a new opening goes
    // back to the language page and hides the old result.
    Options().PC_Options->setCurrentWidget(Options().TS_Con_Options);
    Options().hide();
    Options().show();
    EXPECT_TRUE(Options().LL_Check_Update->isHidden());
    EXPECT_EQ(Options().PC_Options->currentWidget(), Options().TS_Language);
}

}  // namespace
