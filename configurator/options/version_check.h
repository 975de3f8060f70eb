#pragma once

// The configurator's own version, and whether the maker's server offers a newer one.

#include "options/version_request.h"

#include <QString>
#include <QStringView>

// The configurator's own version, which the server's answer is compared with and the About window
// shows.
inline constexpr char Own_Version[] = "2.005";

// The version in a text such as "VER. 2.005" as the integer 2005: the part after the first blank,
// its first, third, fourth and fifth characters. -1 when these do not spell an integer.
int Conv_Version(QStringView text);

// Whether the body of the version answer names a version higher than the own one.
bool Is_Newer_Version(QStringView answer);

// Asks the maker's web server for the newest version. True when it is higher than the own one; a
// failed request counts as an answer without a newer version.
bool Server_Has_Newer_Version(const Request_Limits& limits = {});
