// The language files and flags that the build lays beside the programs.
#include "drawn_caption.h"
#include "common/program_values.h"
#include "localisation/built_in_texts.h"
#include "localisation/language.h"
#include "localisation/lng_entry.h"
#include "localisation/text_lines.h"
#include "options/options_dialog.h"
#include "shell/configurator_windows.h"
#include "shipped_languages.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <numeric>

namespace {

// The order counts: the options dialog test compares slots 0, 1 and 2 with these entries by
// position and clicks slot 2 to get Italiano.
const QStringList Shipped_Languages = {"Deutsch", "English", "Italiano"};

// The texts land in the returned record, but the load also switches the toolkit's translations for
// the whole process, so a call whose result is dropped still has an effect.
ProgramValues Loaded(const QString& language)
{
    ProgramValues values;
    values.Language_Dir = Shipped_Language_Folder();
    values.Language_Name = language;
    Load_Language(values);
    return values;
}

TEST(ShippedLanguages, EveryLineIsAnEntryAndEveryIndexIsThereOnce)
{
    for (const QString& language : Shipped_Languages) {
        QFile file(Shipped_Language_Folder() + "/" + language + ".lng");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QList<int> indices;
        int line_number = 0;
        ASSERT_TRUE(Read_Text_Lines(file, [&](QStringView line) {
            // Counted before the parse, so a failure message names the first line as 1.
            ++line_number;
            const std::optional<Lng_Entry> entry = Parse_Lng_Line(line, Built_In_Text_Count);
            EXPECT_TRUE(entry.has_value()) << language.toStdString() << " line " << line_number;
            if (entry)
                indices.append(entry->index);
        }));
        // The full run 0, 1, 2 and so on up to the count less one. Comparing whole lists catches a
        // missing index, a repeated one and a wrong order: 0, 2, 1 fails although each index is
        // there once.
        QList<int> expected(Built_In_Text_Count);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(indices, expected) << language.toStdString();
    }
}

// The built-in table keeps its old spelling; the shipped English file corrects it and is otherwise
// the same table.
TEST(ShippedLanguages, EnglishFileGivesTheBuiltInTextsWithTheirSpellingCorrected)
{
    const std::map<int, QString> corrected = {
        {35, "List of Available Configurations"},
        {57, "Update Firmware from Ethernet (UDP)"},
        {117, "Do you want to overwrite the current configuration?"},
        {118, "Create a new configuration before to download it"},
        {121, "Download Configuration from Ethernet (UDP)"},
    };
    QStringList expected = Built_In_Texts();
    for (const auto& [index, text] : corrected) {
        // Keeps this map honest: once a built-in text gets the corrected spelling, its entry here
        // has no purpose and the test says so.
        EXPECT_NE(expected[index], text) << "entry " << index << " is already right in the built-in table";
        expected[index] = text;
    }
    EXPECT_EQ(Loaded("English").Texts, expected);
}

// The toolkit's own buttons and dialogs speak the language chosen, and English again after it.
TEST(ShippedLanguages, TheToolkitsOwnTextsFollowTheLanguage)
{
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    // The returned texts are not needed, only the switch of the translations. English comes last
    // to show that the Italian ones are taken away again, which also leaves the process in English
    // for later tests.
    Loaded("Deutsch");
    EXPECT_EQ(yes(), "&Ja");
    Loaded("Italiano");
    EXPECT_EQ(yes(), QString::fromUtf8("&S\u00ec"));
    Loaded("English");
    EXPECT_EQ(yes(), "&Yes");
}

TEST(ShippedLanguages, TranslationsKeepTheBlanksThatJoinTheirTexts)
{
    const ProgramValues italiano = Loaded("Italiano");
    const ProgramValues deutsch = Loaded("Deutsch");
    // The pieces are joined with nothing between them, so the blanks around both language names
    // must come from texts 54, 55 and 56 themselves. A translation that lost one would give
    // "daEnglish".
    EXPECT_EQ(italiano.Texts[54] + "English" + italiano.Texts[55] + "Italiano" + italiano.Texts[56],
              "Vuoi cambiare la lingua da English a Italiano?");
    EXPECT_EQ(deutsch.Texts[54] + "English" + deutsch.Texts[55] + "Deutsch" + deutsch.Texts[56],
              "Möchten Sie die Sprache von English auf Deutsch umstellen?");
    for (const ProgramValues* values : {&italiano, &deutsch}) {
        // Text 43 is "Pagina " with its blank at the end and text 44 is " / ", which gives "Pagina
        // 1 / 2".
        EXPECT_EQ(values->Texts[43] + "1" + values->Texts[44] + "2", values == &italiano ? "Pagina 1 / 2" : "Seite 1 / 2");
        for (int groupCaption : {94, 95, 98, 128, 129})
            EXPECT_TRUE(values->Texts[groupCaption].startsWith(' ') && values->Texts[groupCaption].endsWith(' '))
                << groupCaption;
        EXPECT_TRUE(values->Texts[9].endsWith(' '));
        EXPECT_TRUE(values->Texts[42].endsWith(" : "));
    }
}

TEST(ShippedLanguages, EveryLanguageAndTheDefaultHaveAFlagOf48By48)
{
    for (const QString& name : Shipped_Languages + QStringList{"DefaultFlag"}) {
        // A missing or unreadable picture loads as a null image of size 0 x 0, so the size check
        // covers those cases too.
        const QImage flag(Shipped_Language_Folder() + "/" + name + ".bmp");
        EXPECT_EQ(flag.size(), QSize(48, 48)) << name.toStdString();
    }
}

// The program's folder as the build leaves it: the options dialog offers the shipped languages
// with their flags, and a choice re-captions the main window at once.
TEST(ShippedLanguages, OptionsDialogOffersThemAndItalianoRecaptionsTheMainWindow)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(QDir().mkpath(workspace.filePath("LANGUAGE")));
    // The windows look for LANGUAGE below the folder they are given, so the shipped files are
    // copied into a workspace of the test's own.
    for (const QString& name : QDir(Shipped_Language_Folder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(Shipped_Language_Folder() + "/" + name, workspace.filePath("LANGUAGE/" + name)));
    // A click on a language asks for confirmation first; answering Yes here lets the change go
    // through.
    Set_Message_Handler([](MessageKind, const QString&) { return MessageAnswer::Yes; });

    {
        // Lives in a block of its own so that the windows are gone before the handler is taken
        // away and the workspace is deleted.
        ConfiguratorWindows windows(workspace.path());
        Options_Dialog& options = windows.FSoftOptions;
        options.show();
        EXPECT_EQ(options.SL_Languages, (QStringList{"Deutsch.lng", "English.lng", "Italiano.lng"}));
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(options.L_L[slot]->text(), Shipped_Languages[slot]);
            EXPECT_EQ(options.I_L[slot]->pixmap().size(), QSize(48, 48));
        }
        // The flag is clicked here, where the SoftOptions tests click the name; both choose the
        // language.
        QTest::mouseClick(options.I_L[2], Qt::LeftButton);
        EXPECT_EQ(windows.FVeldrinoFirmWare.L_Begin->text(), "Inizio");
        EXPECT_EQ(Drawn_Caption(windows.FVeldrinoFirmWare.Btn_New->text()), "Nuova configurazione");
        EXPECT_EQ(windows.FVeldrinoFirmWare.Btn_Opz->toolTip(), "Opzioni");
        EXPECT_EQ(options.windowTitle(), "Opzioni software");
    }
    Set_Message_Handler({});
}

}  // namespace
