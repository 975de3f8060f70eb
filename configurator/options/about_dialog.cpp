/*
 * Builds a fixed-size window of absolutely placed labels, a logo and an OK button. The constructor
 * lays out the captions and leaves the value labels empty; FormShow fills them each time the
 * program shows the window. Clicks on the logo and on the address label reach Home_Page_Click
 * through an event filter, because a QLabel has no clicked signal.
 */
#include "options/about_dialog.h"

#include "common/program_values.h"
#include "options/about_logo.h"
#include "options/maker_web_server.h"
#include "options/version_check.h"
#include "widgets/lb_button.h"
#include "widgets/window_look.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QShowEvent>
#include <QUrl>

namespace {

constexpr QSize Client_Size(406, 148);

// The parent owns the label, so nothing here has to delete it.
QLabel* Fixed_Label(QWidget* parent, int left, int top, const QString& text)
{
    auto* label = new QLabel(parent);
    label->move(left, top);
    Set_Label_Text(label, text);
    return label;
}

}  // namespace

About_Dialog::About_Dialog(QWidget* parent) : QDialog(parent)
{
    Make_Fixed_Dialog(this);
    setWindowTitle(QStringLiteral("About..."));
    setStyleSheet(QStringLiteral("QLabel { color: #333333; }"));

    Logo = new QLabel(this);
    Logo->setGeometry(32, 24, 81, 81);
    Logo->setScaledContents(true);
    Logo->setPixmap(About_Logo(81));

    Product_Name = new QLabel(this);
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(13);
    Product_Name->setFont(nameFont);
    Product_Name->move(128, 24);
    Set_Label_Text(Product_Name, QStringLiteral("Software Veldrin "));

    Product_Description = Fixed_Label(this, 128, 39, QString());
    Software_Code_Caption = Fixed_Label(this, 128, 62, QStringLiteral("Software Code : "));
    Software_Code = Fixed_Label(this, 240, 62, QString());
    Version_Caption = Fixed_Label(this, 128, 77, QStringLiteral("Version :"));
    Version = Fixed_Label(this, 240, 77, QString());
    Document_Code_Caption = Fixed_Label(this, 128, 93, QStringLiteral("Document Code :"));
    Document_Code = Fixed_Label(this, 240, 93, QString());

    OK_Button = Make_Dialog_Button(this, 32, 115, 81, 22);
    OK_Button->setText(QStringLiteral("OK"));
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);

    Home_Page_Link = Fixed_Label(this, 297, 131, Maker_Web_Server());
    Set_Label_Style(Home_Page_Link, QStringLiteral("color: blue; text-decoration: underline;"));
    // The width must be settled before the move below uses it. With 406 - 8 = 398 as the right
    // limit, a label 101 pixels wide still starts at 297, while one 150 wide starts at 248.
    Home_Page_Link->adjustSize();
    // A longer address than the window was drawn for moves left to stay inside it.
    Home_Page_Link->move(qMin(297, Client_Size.width() - 8 - Home_Page_Link->width()), 131);
    for (QLabel* link : {Home_Page_Link, Logo}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    setFixedSize(Client_Size);
}

void About_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; only a show made by the program fills the labels again.
    if (!event->spontaneous())
        FormShow();
}

void About_Dialog::FormShow()
{
    Set_Label_Text(Product_Description, Program_Values().SW_Desc_Text);
    Set_Label_Text(Software_Code, QStringLiteral("QX20418"));
    Set_Label_Text(Version, QString::fromLatin1(Own_Version));
    Set_Label_Text(Document_Code, QStringLiteral("QM20418"));
    setFixedSize(Client_Size);
}

bool About_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    // The release triggers the click, whichever mouse button it was, and returning true ends its
    // delivery; other events go on to QDialog.
    if ((watched == Home_Page_Link || watched == Logo) && event->type() == QEvent::MouseButtonRelease) {
        Home_Page_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void About_Dialog::Home_Page_Click()
{
    QDesktopServices::openUrl(QUrl(Maker_Home_Page()));
}
