#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A path is bytes; the toolkit's texts are Unicode. A path that is not valid UTF-8 (a link named
// with byte 0xFF) must still reach the very file it names, so it is carried as text losslessly:
// valid UTF-8 as its characters, each other byte B as the lone surrogate U+DC00 + B (the way
// Python's "surrogateescape" reads such names). Valid UTF-8 never decodes to such a surrogate, so
// Path_Bytes(Path_Text(bytes)) == bytes for any bytes, and the JSON form of the text ("\udcff")
// shows the byte and gives it back to a reader that knows the rule.
QString Path_Text(QByteArrayView bytes);
QByteArray Path_Bytes(const QString& text);

// Whether the text came from bytes that are all valid UTF-8.
bool Is_Utf8_Path(const QString& text);

// The parameters after the program name (argv[1] on) as Path_Text, as the toolkit has left them
// once it has taken its own options: its arguments() would turn bytes that are not UTF-8 into others.
QStringList Parameter_Texts(int argc, const char* const* argv);
