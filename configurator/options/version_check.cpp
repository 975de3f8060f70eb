/*
 * Compares versions as integers: the server's answer and the own version both pass through
 * Conv_Version, and a failed request or a text without a readable version counts as not newer.
 */
#include "options/version_check.h"

#include "device_config/decimal.h"
#include "localisation/blank_trim.h"
#include "options/maker_web_server.h"

int Conv_Version(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    const QStringView version = Trim_Blanks(blank < 0 ? text : text.sliced(blank + 1));
    if (version.size() < 5)
        return -1;
    // "VER. 2.005" leaves "2.005", and "2" with "005" gives 2005. The second character is skipped
    // whatever it is, and those after the fifth are ignored.
    const QString digits = version.first(1).toString().append(version.sliced(2, 3));
    return Read_Decimal(digits).value_or(-1);
}

bool Is_Newer_Version(QStringView answer)
{
    const QString upper = Trim_Blanks(answer).toString().toUpper();
    if (upper.isEmpty() || upper == u"VER. 0.000")
        return false;
    const int own = Conv_Version(QString::fromLatin1(Own_Version));
    const int offered = Conv_Version(Trim_Blanks(answer));
    return own != -1 && offered != -1 && offered > own;
}

bool Server_Has_Newer_Version(const Request_Limits& limits)
{
    const QString url = Maker_Page(QStringLiteral("/home/download/GetversionSW.asp?nomesw=QX20418"));
    const std::optional<std::string> answer = Request_Version_Text(url.toStdString(), limits);
    return answer && Is_Newer_Version(QString::fromStdString(*answer));
}
