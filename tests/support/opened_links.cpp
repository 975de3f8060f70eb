/*
 * Registers itself with QDesktopServices for http and https, so that opened links land in its list
 * until the destructor removes both registrations.
 */
#include "opened_links.h"

#include <QDesktopServices>

namespace {
const char* const Schemes[] = {"http", "https"};
}

Opened_Links::Opened_Links()
{
    for (const char* scheme : Schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

Opened_Links::~Opened_Links()
{
    for (const char* scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void Opened_Links::Open(const QUrl& link)
{
    Links.append(link);
}
