#include "options/maker_web_server.h"

#include <QRegularExpression>

namespace {

bool Is_Host_And_Port(const QString& value)
{
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:(6553[0-5]|655[0-2][0-9]|65[0-4][0-9]{2}"
                       "|6[0-4][0-9]{3}|[1-5][0-9]{4}|[1-9][0-9]{0,3}))?$"));
    return form.match(value).hasMatch();
}

}  // namespace

QString Maker_Web_Server()
{
    const QString setting = qEnvironmentVariable("MAKER_WEB_SERVER");
    return Is_Host_And_Port(setting) ? setting : QStringLiteral(MAKER_WEB_SERVER);
}

QString Maker_Page(const QString& target)
{
    return QStringLiteral("http://") + Maker_Web_Server() + target;
}

QString Maker_Home_Page()
{
    return Maker_Page(QStringLiteral("/HOME/default.asp?frompg=QX20418"));
}

QString Download_Link(const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(Maker_Page(QStringLiteral("/Home/download/download.asp#QH20418")).toHtmlEscaped(), text.toHtmlEscaped());
}
