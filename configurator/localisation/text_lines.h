#pragma once

// Reading a text file line by line in bounded memory, whatever its encoding.

#include <QIODevice>
#include <QStringView>
#include <functional>

// Reads a text file line by line in bounded memory. A UTF-8, UTF-16 LE or UTF-16 BE byte-order
// mark selects that encoding; without one the bytes are Windows-1252, the 8-bit code page that
// language files written on Western European systems use. Lines end with CR LF, LF or CR.
// Returns false when the device cannot be read to its end; lines passed on before that stand.
bool Read_Text_Lines(QIODevice& device, const std::function<void(QStringView line)>& on_line,
                     qint64 chunk_size = 64 * 1024);
