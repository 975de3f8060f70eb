#pragma once

// Files and device images shared by the updater's sequence tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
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

// The files a run is given, by size, for the tables of files refused before anything is sent.
struct File_Sizes {
    const char* name;
    const char* operations;
    qint64 firmware;  // -1: no firmware file
    qint64 project;
};

// Lays out the firmware file and the image at their sizes; past 1 MiB the rest is left sparse,
// so that a file of gigabytes takes no room.
inline void Write_Sized_Files(const QString& firmware, const QString& project, const File_Sizes& sizes)
{
    QFile::remove(firmware);
    const struct {
        const QString& path;
        qint64 size;
    } files[] = {{firmware, sizes.firmware}, {project, sizes.project}};
    for (const auto& [path, size] : files) {
        if (size < 0)
            continue;
        Write_Test_File(path, Test_Bytes(static_cast<int>(std::min<qint64>(size, 1 << 20)), static_cast<int>(size % 1000)));
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(size))
            throw std::runtime_error("cannot size " + path.toStdString());
    }
}

// Read-back files that a sequence left in a folder.
inline QStringList Read_Back_Files(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.b79")}, QDir::Files);
}

constexpr uint32_t Program_Area = 0x4000;
constexpr uint32_t Project_Area = 0x24000;
