// Every text of every shipped language fits the control that shows it, measured with the fonts the
// windows are drawn with. The windows ask for "Verdana" 8 pt; the test machine has no Verdana, and
// fontconfig gives DejaVu Sans (fonts-dejavu-core, installed by scripts/install-deps.sh), so the
// texts are measured in DejaVu Sans.
#include "drawn_caption.h"
#include "common/program_values.h"
#include "device_config/parameter_set.h"
#include "files/settings_file.h"
#include "loopback_http_server.h"
#include "shell/configurator_windows.h"
#include "shipped_languages.h"
#include "update_dialogs/echo_client.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const char* const Shipped_Languages[] = {"Deutsch", "English", "Italiano"};

QString Shown_Text(const QLabel* label)
{
    const bool markup = label->textFormat() == Qt::RichText
                        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (markup)
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    // A label that names a control draws its mnemonic as a line under the letter.
    return label->buddy() ? Drawn_Caption(label->text()) : label->text();
}

// The room the text of `label` takes inside the label, placed as the label aligns it.
QRect Text_Box(const QLabel* label)
{
    const QFontMetrics metrics = label->fontMetrics();
    const QStringList lines = Shown_Text(label).split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const int height = label->wordWrap() ? label->heightForWidth(label->width()) : int(lines.size()) * metrics.height();
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                               QSize(label->wordWrap() ? room.width() : width, height), room);
}

QString Named(const QWidget* control, const QString& text)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control->metaObject()->className()), text);
}

// `box` (in the coordinates of `control`) must lie within the control, every widget around it up
// to the window, and a frame drawn around it: the frames of the main window are siblings of the
// labels they box.
void Check_Inside(const QWidget* control, const QRect& box, const QString& what, QStringList& overflows)
{
    if (!control->rect().contains(box))
        overflows.append(QStringLiteral("%1 needs %2 x %3 px, has %4 x %5")
                             .arg(what).arg(box.width()).arg(box.height()).arg(control->width()).arg(control->height()));
    const QWidget* window = control->window();
    const QRect inWindow(control->mapTo(window, box.topLeft()), box.size());
    for (const QWidget* around = control->parentWidget(); around; around = around->isWindow() ? nullptr : around->parentWidget()) {
        const QRect aroundInWindow(around->mapTo(window, QPoint(0, 0)), around->size());
        if (!aroundInWindow.contains(inWindow))
            overflows.append(QStringLiteral("%1 passes the edge of the %2 around it by %3 px")
                                 .arg(what, around->metaObject()->className())
                                 .arg(qMax(inWindow.right() - aroundInWindow.right(), inWindow.bottom() - aroundInWindow.bottom())));
    }
    for (const QFrame* frame : control->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        // Plain frames are the boxes and lines drawn on a window; the others are controls of their own.
        if (frame == control || frame->metaObject() != &QFrame::staticMetaObject || !frame->isVisible())
            continue;
        const QRect inParent = box.translated(control->pos());
        if (frame->geometry().contains(inParent.topLeft()) && !frame->geometry().contains(inParent))
            overflows.append(QStringLiteral("%1 passes the frame drawn around it by %2 px")
                                 .arg(what).arg(inParent.right() - frame->geometry().right()));
    }
}

// The texts of the shown controls of `window` that do not fit where they are shown.
QStringList Overflows(QWidget* window)
{
    QStringList overflows;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window))
            continue;
        // Every text is drawn in the window's font family, the one measured here.
        if (control->font().family() != window->font().family())
            overflows.append(QStringLiteral("%1 is drawn in %2, not in the window's %3")
                                 .arg(Named(control, control->property("text").toString()), control->font().family(),
                                      window->font().family()));
        if (const auto* label = qobject_cast<QLabel*>(control)) {
            if (!Shown_Text(label).isEmpty())
                Check_Inside(label, Text_Box(label), Named(label, Shown_Text(label)), overflows);
        } else if (const auto* button = qobject_cast<QAbstractButton*>(control)) {
            // The button's own measure: text, picture, indicator and margins as its style draws them.
            if (!button->text().isEmpty())
                Check_Inside(button, QRect(QPoint(0, 0), QSize(button->sizeHint().width(), button->height())),
                             Named(button, button->text()), overflows);
        }
    }
    return overflows;
}

class Answering_Echo : public Echo_Client {
public:
    int Echo(const QString&, const QByteArray& data, std::chrono::milliseconds) override { return int(data.size()); }
};

class Refused_Echo : public Echo_Client {
public:
    int Echo(const QString&, const QByteArray&, std::chrono::milliseconds) override { throw Echo_Error("no socket"); }
};

// One way a window is seen: `opening` sets it up before it opens, `then` acts in it as a user would.
struct View {
    QString name;
    QWidget* window;
    std::function<void()> opening;
    std::function<void()> then;
};

// The configurator started with a shipped language chosen in its settings file, as a user finds it
// at the next start, with more languages than one page of the options dialog shows.
class TextsFit : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ASSERT_TRUE(Copy_Shipped_Languages(workspace.path()));
        for (const char* more : {"Extra1", "Extra2", "Extra3", "Extra4"}) {
            QFile file(workspace.filePath(QStringLiteral("LANGUAGE/%1.lng").arg(more)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ProgramValues values;
        values.Workspace_Dir = workspace.path();
        values.Language_Name = QString::fromLatin1(GetParam());
        values.Internet_Enabled = true;
        values.Update_Check_Enabled = true;
        QString error;
        ASSERT_TRUE(Save_Setting(values, &error)) << error.toStdString();
        qputenv("MAKER_WEB_SERVER", QByteArray::fromStdString(server.Host_And_Port()));
        qputenv("EXTRA_SERIAL_PORTS", "/dev/ttySIM0");
        Set_Message_Handler([](MessageKind, const QString&) { return MessageAnswer::Ok; });
        windows = std::make_unique<ConfiguratorWindows>(workspace.path());
        ASSERT_EQ(Program_Values().Language_Name, QString::fromLatin1(GetParam()));
    }
    void TearDown() override
    {
        windows.reset();
        Set_Message_Handler({});
        qunsetenv("EXTRA_SERIAL_PORTS");
        qunsetenv("MAKER_WEB_SERVER");
    }

    // Every window, and every step of it that shows other texts.
    QList<View> Views()
    {
        ConfiguratorWindows& w = *windows;
        Options_Dialog& options = w.FSoftOptions;
        Serial_Update_Dialog& serial = w.FBootSer;
        Ethernet_Update_Dialog& ethernet = w.FBootTCP;
        const auto offer = [this](const char* version) { server.Answer(Http_Answer::Body(version)); };
        const auto check_version = [&options] {
            options.PC_Options->setCurrentWidget(options.TS_Con_Options);
            options.Btn_Check_Update->click();
        };
        const auto echo = [&ethernet](std::unique_ptr<Echo_Client> client) {
            ethernet.Set_Echo_Client(std::move(client));
            ethernet.Btn_Ping->click();
        };
        return {
            {"main window, a newer version offered", &w.FVeldrinoFirmWare, [=] { offer("VER. 9.999"); },
             [&] { w.FVeldrinoFirmWare.Timer_UpdateTimer(); }},
            {"new configuration", &w.FNew_Project, {}, {}},
            {"open configuration", &w.FOpenConf, {}, {}},
            {"about", &w.FAbout, {}, {}},
            {"options, first page of languages", &options, {}, {}},
            {"options, last page of languages", &options, {}, [&] { options.Btn_Next->click(); }},
            {"options, a newer version", &options, [=] { offer("VER. 9.999"); }, check_version},
            {"options, no newer version", &options, [=] { offer("VER. 0.001"); }, check_version},
            {"communication of the Ethernet model", &w.FParGen, {},
             [&] { w.FParGen.CB_HardType->setCurrentIndex(Hardware_Type_Ethernet); }},
            {"serial update, port", &serial, [&] { serial.Type_Form = 0; }, {}},
            {"serial update, operations", &serial, [&] { serial.Type_Form = 0; }, [&] { serial.Btn_Next->click(); }},
            {"serial read-back", &serial, [&] { serial.Type_Form = 1; }, {}},
            {"Ethernet update, address refused", &ethernet, [&] { ethernet.Type_Form = 0; },
             [=] { echo(std::make_unique<Refused_Echo>()); }},
            {"Ethernet update, device found", &ethernet, [&] { ethernet.Type_Form = 0; },
             [=] { echo(std::make_unique<Answering_Echo>()); }},
            {"Ethernet update, operations", &ethernet, [&] { ethernet.Type_Form = 0; },
             [=, &ethernet] {
                 echo(std::make_unique<Answering_Echo>());
                 ethernet.Btn_Next->click();
             }},
            {"Ethernet read-back", &ethernet, [&] { ethernet.Type_Form = 1; }, {}},
            {"download hardware", &w.FDownloadHardware, {}, {}},
        };
    }

    QTemporaryDir workspace;
    Loopback_Http_Server server;
    std::unique_ptr<ConfiguratorWindows> windows;
};

TEST_P(TextsFit, EveryShownTextFitsItsControl)
{
    ASSERT_EQ(QFontInfo(windows->FVeldrinoFirmWare.font()).family(), "DejaVu Sans")
        << "the texts are measured in the font that the test machine gives for Verdana";
    QList<View> views = Views();
    // A window that no view above names is measured as it opens.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool named = std::any_of(views.begin(), views.end(), [window](const View& view) { return view.window == window; });
        if (!window->parentWidget() && !named)
            views.append({QStringLiteral("%1, as it opens").arg(window->metaObject()->className()), window, {}, {}});
    }
    for (const View& view : views) {
        SCOPED_TRACE(view.name.toStdString());
        if (view.opening)
            view.opening();
        view.window->show();
        if (view.then)
            view.then();
        QApplication::processEvents();
        const QStringList overflows = Overflows(view.window);
        EXPECT_TRUE(overflows.isEmpty()) << overflows.join("\n").toStdString();
        view.window->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, TextsFit, testing::ValuesIn(Shipped_Languages),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
