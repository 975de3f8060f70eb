// Mnemonics given to a window's captions: one letter each, a word's first where one is free, an
// ampersand of the caption kept as one, a caption set anew marked anew.
#include "widgets/mnemonics.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Mnemonics, EachCaptionGetsALetterOfItsOwn)
{
    QWidget window;
    auto* research = new QPushButton("R&D report", &window);
    auto* run = new QPushButton("Run", &window);
    auto* reset = new QCheckBox("Reset", &window);
    auto* icon = new QPushButton(&window);
    auto* label = new QLabel("Name", &window);
    label->setBuddy(new QLineEdit(&window));
    auto* plain = new QLabel("Nothing named", &window);
    const auto captions = [&] {
        return QStringList{research->text(), run->text(), reset->text(), icon->text(), label->text(), plain->text()};
    };
    Give_Mnemonics(&window);
    const QStringList marked{"&R&&D report", "R&un", "R&eset", "", "&Name", "Nothing named"};
    EXPECT_EQ(captions(), marked);
    Give_Mnemonics(&window);
    EXPECT_EQ(captions(), marked) << "given again, each keeps its letter";
    run->setText("Start");
    Give_Mnemonics(&window);
    EXPECT_EQ(run->text(), "&Start") << "a caption set anew is taken as it is";
}

}  // namespace
