#pragma once

// One row of a comma-separated file: written with the usual double-quote rules, and read back.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>

// One row of a comma-separated file with the usual double-quote rules, UTF-8, ended by CR LF: a
// field holding a comma, a double quote, a CR or a LF is enclosed in double quotes, and a double
// quote inside one is doubled.
QByteArray Csv_Line(const QStringList& values);

// The fields of one physical line of such a file (its line end already cut off). A line that
// breaks the quote rules (a quote left open, a quote inside an unquoted field, anything after a
// closing quote but a comma) has none: it cannot be read.
std::optional<QStringList> Parse_Csv_Line(QByteArrayView line);
