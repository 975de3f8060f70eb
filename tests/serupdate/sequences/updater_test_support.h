#pragma once

// Files and device images shared by the updater's sequence tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Bytes that differ from block to block and from seed to seed, so that a shifted or mixed-up
// transfer shows.
inline QByteArray Test_Bytes(int length, int seed)
{
    QByteArray bytes(length, '\0');
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
    for (int i = 0; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

inline void Write_Test_File(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

inline QByteArray Read_Test_File(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray To_Bytes(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline std::vector<uint8_t> To_Vector(const QByteArray& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Read-back files that a sequence left in a folder.
inline QStringList Read_Back_Files(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.b79")}, QDir::Files);
}

constexpr uint32_t Program_Area = 0x4000;
constexpr uint32_t Project_Area = 0x24000;
