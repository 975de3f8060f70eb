#include "options/maker_web_server.h"

#include <QRegularExpression>

#include <QMutex>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>

namespace {

const QString Port_Form = QStringLiteral(
    "(:(6553[0-5]|655[0-2][0-9]|65[0-4][0-9]{2}|6[0-4][0-9]{3}|[1-5][0-9]{4}|[1-9][0-9]{0,3}))?");

bool Is_Host_And_Port(const QString& value)
{
    // Anchored on the whole value: "$" alone would let a trailing line end through.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?") + Port_Form));
    return form.match(value).hasMatch();
}

// "[address]" or "[address]:port" for an IPv6 address, as an address is written in a link; a bare
// address is put in brackets. Empty for anything else (a zone such as "%eth0" included, which a
// link would have to escape).
QString Bracketed_IPv6(const QString& value)
{
    static const QRegularExpression bracketed(
        QRegularExpression::anchoredPattern(QStringLiteral("\\[([0-9A-Fa-f:.]+)\\]") + Port_Form));
    const QRegularExpressionMatch match = bracketed.match(value);
    const QByteArray address = (match.hasMatch() ? match.captured(1) : value).toLatin1();
    in6_addr parsed{};
    if (::inet_pton(AF_INET6, address.constData(), &parsed) != 1)
        return {};
    return match.hasMatch() ? value : QLatin1Char('[') + value + QLatin1Char(']');
}

// A refused value is said once on the standard error output, so that a typing error is not
// mistaken for the server being down.
void Say_Ignored(const QString& value)
{
    static QMutex mutex;
    static QString said;
    const QMutexLocker lock(&mutex);
    if (value == said)
        return;
    said = value;
    std::fprintf(stderr,
                 "configurator: MAKER_WEB_SERVER=\"%s\" ignored: not a host name or an IP address with an "
                 "optional port; the maker's server stays %s\n",
                 value.toLocal8Bit().constData(), MAKER_WEB_SERVER);
}

}  // namespace

QString Maker_Web_Server()
{
    const QString setting = qEnvironmentVariable("MAKER_WEB_SERVER");
    if (setting.isEmpty())
        return QStringLiteral(MAKER_WEB_SERVER);
    if (Is_Host_And_Port(setting))
        return setting;
    if (const QString address = Bracketed_IPv6(setting); !address.isEmpty())
        return address;
    Say_Ignored(setting);
    return QStringLiteral(MAKER_WEB_SERVER);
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
