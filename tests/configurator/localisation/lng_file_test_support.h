#pragma once

// What the tests of the language files share.

#include "common/program_values.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

// Failures show texts as text, not as code units.
void PrintTo(const QString& text, std::ostream* out);

// Writes `bytes` to `path`; fails the test when it cannot.
void Write_Bytes(const QString& path, const QByteArray& bytes);

// `text` as UTF-16 code units in little- or big-endian order, after the matching byte-order mark.
QByteArray Utf16_With_Mark(const QString& text, bool big_endian);

// `text` as UTF-8 after a byte-order mark.
QByteArray Utf8_With_Mark(const QString& text);

// A language folder in a temporary directory and a table that holds the built-in texts.
class Lng_File_Test : public testing::Test {
protected:
    void SetUp() override;

    // Writes `bytes` as a language file and applies it to the table.
    void Apply(const QByteArray& bytes);

    // Every entry holds its built-in text except those named in `changed`, which hold theirs.
    void Expect_Table(const std::map<int, QString>& changed) const;

    QTemporaryDir dir;
    ProgramValues values;
};
