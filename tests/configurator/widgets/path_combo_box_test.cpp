// Long port paths in a drop-down list: cut in the middle when closed, whole in its hint and in the
// open list, and handed on whole to the updater.
#include "common/program_values.h"
#include "launch_probe.h"
#include "localisation/language.h"
#include "update_dialogs/serial_update_dialog.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/path_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds PathComboBox to one rule: a path may be shortened on screen, but the entry, the hint and
// the word given to the updater stay whole. Lists of a fixed font and width check the cut, the
// drawing and the open list. A real serial dialog then takes the same path from EXTRA_SERIAL_PORTS
// through its list to a probe program, which logs the arguments it is started with. For that, the
// fixture sets program values, environment and message handler before the dialog is built.
const QChar Ellipsis(0x2026);

const QString Long_Path =
    QStringLiteral("/home/technician/field-service/site-north/Plant1/repeater-tests/build/demo/ttySIM0");

// A list of the configurator's look holding `entries`, the first chosen.
std::unique_ptr<PathComboBox> Path_List(const QStringList& entries, int width)
{
    auto list = std::make_unique<PathComboBox>();
    // Font and width are fixed because the place of the cut depends on both.
    list->setFont(QFont(QStringLiteral("Verdana"), 8));
    list->setGeometry(0, 0, width, 22);
    // A combo box that was empty makes the first entry added its current one, so no index has to
    // be set.
    list->addItems(entries);
    return list;
}

TEST(PathComboBox, ClosedListCutsInTheMiddleOnlyWhatDoesNotFit)
{
    struct Case {
        const char* what;
        QString text;
        int width;
        bool cut;
    };
    const Case cases[] = {
        {"short name", QStringLiteral("ttyUSB0"), 145, false},
        {"long path in a wide list", Long_Path, 700, false},
        {"long path in the serial dialog's list", Long_Path, 242, true},
        {"long path in a narrow list", Long_Path, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = Path_List({c.text}, c.width);
        const QString shown = list->Shown_Text();
        EXPECT_EQ(list->toolTip(), c.text) << "the hint holds the whole text";
        EXPECT_EQ(list->currentText(), c.text) << "the entry itself is never cut";
        // Less than the full width, since the frame and the arrow take their share of it.
        EXPECT_LT(list->fontMetrics().horizontalAdvance(shown), c.width);
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        // Above 0 covers two failures: -1 means that nothing was cut, 0 that no start of the path
        // is left.
        const qsizetype cut = shown.indexOf(Ellipsis);
        ASSERT_GT(cut, 0) << shown.toStdString();
        // The text on both sides of the ellipsis must be the path's true start and end; cut + 1
        // steps over the ellipsis, which is one character.
        EXPECT_TRUE(c.text.startsWith(shown.left(cut))) << shown.toStdString();
        EXPECT_TRUE(c.text.endsWith(shown.mid(cut + 1))) << shown.toStdString();
    }
}

// What the closed list draws is the cut text: the same picture as a plain list showing that text.
TEST(PathComboBox, ClosedListDrawsTheCutText)
{
    const auto list = Path_List({Long_Path}, 242);
    QComboBox plain;
    plain.setFont(list->font());
    plain.setGeometry(list->geometry());
    plain.addItem(list->Shown_Text());
    // Without a real cut both lists would hold the same text, and equal pictures would prove
    // nothing.
    ASSERT_NE(list->Shown_Text(), Long_Path);
    EXPECT_EQ(list->grab().toImage(), plain.grab().toImage());
    QComboBox uncut;
    uncut.setFont(list->font());
    uncut.setGeometry(list->geometry());
    uncut.addItem(Long_Path);
    EXPECT_NE(list->grab().toImage(), uncut.grab().toImage()) << "the toolkit would have cut the path at the end";
}

TEST(PathComboBox, HintFollowsTheChosenEntryAndEmptiesWithTheList)
{
    const auto list = Path_List({"ttyS0", Long_Path}, 242);
    EXPECT_EQ(list->toolTip(), "ttyS0");
    list->setCurrentIndex(1);
    EXPECT_EQ(list->toolTip(), Long_Path);
    list->clear();
    EXPECT_EQ(list->toolTip(), "");
    EXPECT_EQ(list->Shown_Text(), "");
}

// Under both kinds of style: those that size the open list to its entries themselves, and those
// that give it the closed list's width.
TEST(PathComboBox, OpenListIsAsWideAsItsWidestEntry)
{
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        // Declared before the list so that it is destroyed after it: setStyle does not take
        // ownership, and the list must not outlive its style.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_TRUE(style);
        const auto list = Path_List({"ttyS0", Long_Path, "ttyUSB0"}, 242);
        list->setStyle(style.get());
        list->show();
        list->showPopup();
        const QAbstractItemView* open = list->view();
        ASSERT_TRUE(open->isVisible());
        // Measured in the open list's own font against its viewport, the area left for entries
        // inside the frame and beside a scroll bar.
        for (int row = 0; row < list->count(); ++row)
            EXPECT_LE(open->fontMetrics().horizontalAdvance(list->itemText(row)), open->viewport()->width()) << row;
        EXPECT_GT(open->viewport()->width(), list->width()) << "wider than the closed list";
        list->hidePopup();
    }
}

// The serial update dialog with a port whose path is too long for its list, the port that the
// README's guide asks for by the end of its path.
class SerialDialogPortName : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.Exe_Dir = workspace.path();
        values.Master_Dir = workspace.filePath("MASTER");
        values.Download_Dir = workspace.filePath("DOWNLOAD");
        values.Project_Dir = workspace.filePath("PROJECTS/Plant1");
        values.ParGen_Path = values.Project_Dir + "/ParGen.xml";
        ASSERT_TRUE(QDir().mkpath(values.Project_Dir + "/bin"));
        // The probe takes the updater's name in the program folder, so the dialog starts it in
        // place of serupdate.
        ASSERT_TRUE(QFile::copy(ProbeLog::Program(), workspace.filePath("serupdate")));
        // Two paths parted by a colon; the dialog has to list the second as an entry of its own.
        qputenv("EXTRA_SERIAL_PORTS", ("/tmp/sim-a:" + Long_Path).toLocal8Bit());
        // Answers every message with Yes, as a box waiting for a click would halt the test.
        Set_Message_Handler([](MessageKind, const QString&) { return MessageAnswer::Yes; });
    }
    void TearDown() override
    {
        // Handler and variable belong to the whole process, so they are taken back before other
        // tests run.
        Set_Message_Handler({});
        qunsetenv("EXTRA_SERIAL_PORTS");
    }

    QTemporaryDir workspace;
    ProbeLog log;
};

TEST_F(SerialDialogPortName, LongPathIsShownCutInTheMiddleAndHandedOnWhole)
{
    Serial_Update_Dialog dialog;
    dialog.Type_Form = 0;
    dialog.show();
    PathComboBox* ports = dialog.CB_Com;
    // Looked up by the entry's data, which holds the full path, and not by the label shown.
    const int row = ports->findData(Long_Path);
    ASSERT_GE(row, 0);
    ports->setCurrentIndex(row);

    const QString shown = ports->Shown_Text();
    EXPECT_TRUE(shown.endsWith("/ttySIM0")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(Ellipsis)) << shown.toStdString();
    EXPECT_EQ(ports->toolTip(), Long_Path);
    EXPECT_LE(ports->geometry().right(), dialog.Btn_COM_List->geometry().left()) << "the list keeps clear of its button";
    EXPECT_LE(dialog.Btn_COM_List->geometry().right(), dialog.width());

    ports->showPopup();
    EXPECT_GE(ports->view()->viewport()->width(), ports->view()->fontMetrics().horizontalAdvance(Long_Path));
    ports->hidePopup();

    dialog.Btn_Next->click();
    dialog.Btn_Update->click();
    const QList<ProbeCall> calls = log.Calls();
    // Exactly one start; the check also guards the access to calls[0] below.
    ASSERT_EQ(calls.size(), 1);
    // The port is the updater's first word. value(0) gives an empty string if there are no
    // arguments, so the test fails without reading past the list.
    EXPECT_EQ(calls[0].Arguments.value(0), Long_Path);
}

}  // namespace
