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
    Program_Values().Language_Name = "Italiano";
    Load_Language(Program_Values());
    Main().Change_Language();

    Click_Modal(Main().Btn_Info, [&](QDialog* dialog) {
        auto& about = static_cast<About_Dialog&>(*dialog);
        ASSERT_EQ(dialog, &windows->FAbout);
        EXPECT_EQ(about.windowTitle(), "About...");
        EXPECT_EQ(about.size(), QSize(406, 148));
        const std::pair<QLabel*, QString> labels[] = {
            {about.Label1, "Software Veldrin "},   {about.Label2, " M-Bus - Repeater - Isolator"},
            {about.Label6, "Software Code : "},    {about.Label9, "QX20418"},
            {about.Label3, "Version :"},           {about.Label10, "2.005"},
            {about.Label8, "Document Code :"},     {about.Label12, "QM20418"},
            {about.Label4, "127.0.0.1:1"},
        };
        for (const auto& [label, text] : labels)
            EXPECT_EQ(label->text(), text);
        EXPECT_EQ(about.Label10->pos(), QPoint(240, 77));
        EXPECT_FALSE(about.Image2->pixmap().isNull());
        EXPECT_EQ(Drawn_Caption(about.LbButton1->text()), "OK");
        about.LbButton1->click();
    });
    EXPECT_FALSE(windows->FAbout.isVisible());
    EXPECT_EQ(windows->FAbout.result(), QDialog::Accepted);
}

}  // namespace
