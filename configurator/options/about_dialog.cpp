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

    Image2 = new QLabel(this);
    Image2->setGeometry(32, 24, 81, 81);
    Image2->setScaledContents(true);
    Image2->setPixmap(About_Logo(81));

    Label1 = new QLabel(this);
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(13);
    Label1->setFont(nameFont);
    Label1->move(128, 24);
    Set_Label_Text(Label1, QStringLiteral("Software Veldrin "));

    Label2 = Fixed_Label(this, 128, 39, QString());
    Label6 = Fixed_Label(this, 128, 62, QStringLiteral("Software Code : "));
    Label9 = Fixed_Label(this, 240, 62, QString());
    Label3 = Fixed_Label(this, 128, 77, QStringLiteral("Version :"));
    Label10 = Fixed_Label(this, 240, 77, QString());
    Label8 = Fixed_Label(this, 128, 93, QStringLiteral("Document Code :"));
    Label12 = Fixed_Label(this, 240, 93, QString());

    LbButton1 = Make_Dialog_Button(this, 32, 115, 81, 22);
    LbButton1->setText(QStringLiteral("OK"));
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);

    Label4 = Fixed_Label(this, 297, 131, Maker_Web_Server());
    Set_Label_Style(Label4, QStringLiteral("color: blue; text-decoration: underline;"));
    Label4->adjustSize();
    // A longer address than the window was drawn for moves left to stay inside it.
    Label4->move(qMin(297, Client_Size.width() - 8 - Label4->width()), 131);
    for (QLabel* link : {Label4, Image2}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    setFixedSize(Client_Size);
}

void About_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void About_Dialog::FormShow()
{
    Set_Label_Text(Label2, Program_Values().SW_Desc_Text);
    Set_Label_Text(Label9, QStringLiteral("QX20418"));
    Set_Label_Text(Label10, QString::fromLatin1(Own_Version));
    Set_Label_Text(Label12, QStringLiteral("QM20418"));
    setFixedSize(Client_Size);
}

bool About_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Label4 || watched == Image2) && event->type() == QEvent::MouseButtonRelease) {
        Label4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void About_Dialog::Label4Click()
{
    QDesktopServices::openUrl(QUrl(Maker_Home_Page()));
}
