#pragma once

// The maker's web server and the addresses of its pages.

#include <QString>

// The maker's web server, "host" or "host:port" ("[IPv6 address]" with or without a port): the
// environment variable MAKER_WEB_SERVER when it holds such a value, else the build setting of the
// same name. Any other value of the variable is ignored, so that it cannot turn the program's links
// into other addresses, and said on the standard error output.
QString Maker_Web_Server();

// The plain-HTTP address of `target` (path, query and fragment, beginning with "/") on the maker's
// web server.
QString Maker_Page(const QString& target);

// The maker's home page, opened from the main window and the About window.
QString Maker_Home_Page();

// Link markup that leads to the maker's download page, with `text` as its visible text.
QString Download_Link(const QString& text);
