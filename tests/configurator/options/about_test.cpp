/*
 * Opens the About window from the main window's button with an Italian language file loaded, and
 * compares its title, size, labels, logo and OK button with fixed values. These checks run in the
 * callback that the fixture's timer calls while the dialog is modal. The click on OK ends that
 * modal state, so the last two expectations look at the dialog after it has closed.
 */
#include "drawn_caption.h"
#include "options_fixture.h"

#include "localisation/language.h"
#include "options/about_dialog.h"
#include "widgets/lb_button.h"

namespace {

using About = OptionsFixture;

TEST_F(About, ShowsItsFixedTextsInEveryLanguage)
{
    Write("LANGUAGE/Italiano.lng", "STR001 = Passo 1\n");
    Start();
    // Only possible after Start, which creates the windows that Main() reaches through; the
    // language is set here without the options dialog.
    Program_Values().Language_Name = "Italiano";
    Load_Language(Program_Values());
    Main().Change_Language();

    Click_Modal(Main().Btn_Info, [&](QDialog* dialog) {
        auto& about = static_cast<About_Dialog&>(*dialog);
        ASSERT_EQ(dialog, &windows->FAbout);
        EXPECT_EQ(about.windowTitle(), "About...");
        EXPECT_EQ(about.size(), QSize(406, 148));
        const std::pair<QLabel*, QString> labels[] = {
            {about.Product_Name, "Software Veldrin "},   {about.Product_Description, " M-Bus - Repeater - Isolator"},
            {about.Software_Code_Caption, "Software Code : "},    {about.Software_Code, "QX20418"},
            {about.Version_Caption, "Version :"},           {about.Version, "2.005"},
            {about.Document_Code_Caption, "Document Code :"},     {about.Document_Code, "QM20418"},
            {about.Home_Page_Link, "127.0.0.1:1"},
        };
        for (const auto& [label, text] : labels)
            EXPECT_EQ(label->text(), text);
        EXPECT_EQ(about.Version->pos(), QPoint(240, 77));
        EXPECT_FALSE(about.Logo->pixmap().isNull());
        EXPECT_EQ(Drawn_Caption(about.OK_Button->text()), "OK");
        about.OK_Button->click();
    });
    EXPECT_FALSE(windows->FAbout.isVisible());
    EXPECT_EQ(windows->FAbout.result(), QDialog::Accepted);
}

}  // namespace
