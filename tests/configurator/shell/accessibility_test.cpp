// Every control that a user acts on carries a name that a screen reader can speak, in every
// shipped language, in the configurator's windows and in serupdate's.
#include "common/program_values.h"
#include "configurator_driver.h"
#include "options/language_slot.h"
#include "window/progress_window.h"
#include "window/updater_window.h"
#include "shell/configurator_windows.h"
#include "shipped_languages.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"
#include "widgets/path_combo_box.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QStringList Shipped_Languages = {"Deutsch", "English", "Italiano"};

bool Acted_On(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// What a screen reader calls the control: its name, also for a drop-down list, which a screen
// reader would otherwise announce by its value.
QString Spoken_Name(QAccessibleInterface* control)
{
    return control->text(QAccessible::Name);
}

QString Described(QAccessibleInterface* control, QWidget* window)
{
    const QObject* object = control->object();
    if (!object)
        return QStringLiteral("a part of role %1").arg(int(control->role()));
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QLatin1Char(' ') + object->objectName();
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        const QPoint at = widget->mapTo(window, QPoint(0, 0));
        text += QStringLiteral(" at %1,%2 in %3").arg(at.x()).arg(at.y()).arg(widget->parentWidget()->metaObject()->className());
    }
    return text;
}

// The controls below `window` in its accessible tree, hidden ones included, that a user acts on or
// that take the focus (a focus stop without a name is silence to a screen reader), and that have no
// name.
QStringList Unnamed_Controls(QWidget* window)
{
    QStringList unnamed;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child)
                continue;
            if ((Acted_On(child->role()) || child->state().focusable) && Spoken_Name(child).trimmed().isEmpty())
                unnamed.append(Described(child, window));
            walk(child);
        }
    };
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root)
        walk(root);
    else
        unnamed.append(QStringLiteral("the window itself has no accessible interface"));
    return unnamed;
}

// The configurator's windows: every window without a parent, so that a window added later is walked
// as well.
QList<QWidget*> Parentless_Windows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget())
            windows.append(widget);
    }
    return windows;
}

QString Name_Of(QWidget* widget)
{
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
    return control ? control->text(QAccessible::Name) : QString();
}

// The configurator on a workspace with the shipped language files, in English until a language is
// chosen in the options dialog, as the user does.
class Accessibility : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ASSERT_TRUE(Copy_Shipped_Languages(workspace.path()));
        Set_Message_Handler([](MessageKind, const QString&) { return MessageAnswer::Yes; });
        windows = std::make_unique<ConfiguratorWindows>(workspace.path());
    }
    void TearDown() override
    {
        windows.reset();
        Set_Message_Handler({});
    }

    void Choose_Language(const QString& language)
    {
        Options_Dialog& options = windows->FSoftOptions;
        options.show();
        for (int slot = 0; slot < int(options.L_L.size()); ++slot) {
            if (options.L_L[slot]->isVisible() && options.L_L[slot]->text() == language) {
                QTest::mouseClick(options.L_L[slot], Qt::LeftButton);
                options.hide();
                return;
            }
        }
        FAIL() << "no slot for " << language.toStdString();
    }

    QTemporaryDir workspace;
    std::unique_ptr<ConfiguratorWindows> windows;
};

TEST_F(Accessibility, EveryControlOfEveryWindowIsNamedInEveryLanguage)
{
    const QList<QWidget*> all = Parentless_Windows();
    ASSERT_GE(all.size(), 9);
    ASSERT_TRUE(all.contains(&windows->FBootSer) && all.contains(&windows->FParGen));
    for (const QString& language : Shipped_Languages) {
        Choose_Language(language);
        for (QWidget* window : all) {
            const QStringList unnamed = Unnamed_Controls(window);
            EXPECT_TRUE(unnamed.isEmpty()) << language.toStdString() << ", " << window->metaObject()->className() << " \""
                                           << window->windowTitle().toStdString() << "\":\n  "
                                           << unnamed.join("\n  ").toStdString();
        }
    }
}

// The names that no caption on screen gives: the picture buttons speak their hints, and each field of
// an address its row and place, in the language chosen last.
TEST_F(Accessibility, PictureButtonsAndAddressFieldsAreNamedInTheChosenLanguage)
{
    struct Expected {
        const char* language;
        const char* options;
        const char* refresh_ports;
        const char* first_address_field;
        const char* last_gateway_field;
        const char* ethernet_update_field;
    };
    const Expected cases[] = {
        {"Deutsch", "Optionen", "COM-Port-Liste aktualisieren", "IP-ADRESSE, Teil 1", "GATEWAY, Teil 4",
         "IP-Adresse eingeben für QH20418, Teil 2"},
        {"Italiano", "Opzioni", "Aggiorna l'elenco delle porte COM", "INDIRIZZO IP, parte 1", "GATEWAY, parte 4",
         "Inserire l'indirizzo IP del QH20418, parte 2"},
        {"English", "Options", "Update COM Ports List", "IP ADDRESS, part 1", "GATEWAY, part 4",
         "Insert the IP Address of QH20418, part 2"},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.language);
        Choose_Language(QString::fromUtf8(expected.language));
        Configurator_Window& main = windows->FVeldrinoFirmWare;
        EXPECT_EQ(Name_Of(main.Btn_Opz), QString::fromUtf8(expected.options));
        for (LbButton* button : {main.Btn_Info, main.Btn_Opz, main.Btn_Close})
            EXPECT_EQ(Name_Of(button), button->toolTip());
        EXPECT_EQ(Name_Of(windows->FBootSer.Btn_COM_List), QString::fromUtf8(expected.refresh_ports));
        EXPECT_EQ(Name_Of(windows->FParGen.E_IP1), QString::fromUtf8(expected.first_address_field));
        EXPECT_EQ(Name_Of(windows->FParGen.E_GAT4), QString::fromUtf8(expected.last_gateway_field));
        EXPECT_EQ(Name_Of(windows->FBootTCP.E_IP2), QString::fromUtf8(expected.ethernet_update_field));
    }
}

// The drop-down lists, closed and open, and the list of configurations speak their labels; a closed
// list's entry is its value, never its name.
TEST_F(Accessibility, ListsSpeakTheTextThatLabelsThem)
{
    Parameters_Dialog& communication = windows->FParGen;
    communication.show();
    Select(communication.CB_HardType, "RP-M");
    const struct {
        QComboBox* list;
        const char* name;
    } closed[] = {{communication.CB_HardType, "Hardware Type"},
                  {communication.CB_MBus_Baud, "Baudrate"},
                  {communication.CB_MBus_Parity, "Parity"},
                  {windows->FDownloadHardware.CB_HardType, "Hardware Type"},
                  {windows->FBootSer.CB_Com, "3 - Select the COM Port for the Update"}};
    for (const auto& [list, name] : closed) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->role(), QAccessible::ComboBox) << name;
        EXPECT_EQ(control->text(QAccessible::Name), name);
        EXPECT_EQ(control->text(QAccessible::Value), list->currentText()) << name;
        ASSERT_EQ(control->childCount(), 1) << name;
        EXPECT_EQ(control->child(0)->object(), list->view()) << name;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(communication.CB_HardType)->text(QAccessible::Value), "RP-M");
    QAccessibleInterface* parity = QAccessible::queryAccessibleInterface(communication.CB_MBus_Parity);
    parity->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(communication.CB_MBus_Parity->view()->isVisible()) << "the list's action opens it";
    EXPECT_TRUE(parity->state().expanded);
    communication.CB_MBus_Parity->hidePopup();
    communication.hide();

    EXPECT_EQ(Name_Of(communication.CB_MBus_Parity->view()), "Parity");
    EXPECT_EQ(Name_Of(communication.CB_HardType->view()), "Hardware Type");
    EXPECT_EQ(Name_Of(windows->FBootSer.CB_Com->view()), "3 - Select the COM Port for the Update");
    EXPECT_EQ(Name_Of(windows->FOpenConf.Configuration_List), "List of Available Configurations");
    EXPECT_EQ(Name_Of(windows->FNew_Project.E_New_Proj), "Name of the new Configuration");
}

// Controls that show no caption of their own, or one shared with others, are named by what they are
// for: each fold button by its group, the options' tabs, each language slot as a button of its
// language.
TEST_F(Accessibility, FoldButtonsTabsAndLanguageSlotsAreNamedByWhatTheyAreFor)
{
    for (const QString& language : {QString("Deutsch"), QString("English")}) {
        SCOPED_TRACE(language.toStdString());
        Choose_Language(language);
        const bool german = language == "Deutsch";
        Parameters_Dialog& communication = windows->FParGen;
        const QString collapse = german ? "Einklappen" : "Collapse";
        const QString expand = german ? "Ausklappen" : "Expand";
        const struct {
            LbButton* button;
            QGroupBox* group;
            const QString& action;
        } folds[] = {{communication.Btn_HardType_Collapse, communication.GB_HardType, collapse},
                     {communication.Btn_HardType_Expande, communication.GB_HardType, expand},
                     {communication.Btn_MBus_Collapse, communication.GB_MBus, collapse},
                     {communication.Btn_MBus_Expande, communication.GB_MBus, expand},
                     {communication.Btn_Ethernet_Collapse, communication.GB_Ethernet, collapse},
                     {communication.Btn_Ethernet_Expande, communication.GB_Ethernet, expand}};
        QStringList names;
        for (const auto& fold : folds) {
            EXPECT_EQ(Name_Of(fold.button), fold.group->title().simplified() + ", " + fold.action);
            EXPECT_EQ(fold.button->toolTip(), fold.action) << "the hint still says what it does";
            names.append(Name_Of(fold.button));
        }
        names.removeDuplicates();
        EXPECT_EQ(names.size(), 6) << names.join(" | ").toStdString();

        Options_Dialog& options = windows->FSoftOptions;
        EXPECT_EQ(Name_Of(options.PC_Options), german ? "Seiten der Optionen" : "Pages of the options");
        options.show();
        for (int slot = 0; slot < int(Shipped_Languages.size()); ++slot) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(options.Btn_L[slot]);
            EXPECT_EQ(control->role(), QAccessible::PushButton);
            EXPECT_EQ(control->text(QAccessible::Name), Shipped_Languages[slot]);
            EXPECT_TRUE(control->state().focusable);
            EXPECT_EQ(Name_Of(options.I_L[slot]), Shipped_Languages[slot]) << "the flag picture";
        }
        options.hide();
    }
}

TEST(SerupdateAccessibility, EveryControlOfItsWindowsIsNamed)
{
    // The service panel's controls are hidden in the automatic modes but there all the same.
    Updater_Window window({});
    const QList<QPair<QString, QWidget*>> windows = {{"serupdate", &window}, {"progress", window.FProgress}};
    for (const auto& [title, each] : windows) {
        const QStringList unnamed = Unnamed_Controls(each);
        EXPECT_TRUE(unnamed.isEmpty()) << title.toStdString() << ":\n  " << unnamed.join("\n  ").toStdString();
    }
}

}  // namespace
