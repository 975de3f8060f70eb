// A phase's file is refused before anything is sent when it is missing, no regular file, empty, or
// longer than its area; only its size is looked at.

#include "engine/transfer_worker.h"
#include "sequences/phase_file_check.h"
#include "sequences/status_lines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file of `size` bytes that takes no room on the disk.
void Make_File(const QString& path, int64_t size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

struct RefusalCase {
    const char* name;
    int64_t size;  // -1: no file; -2: a folder
    int64_t area;
    std::optional<int> code;
};

TEST(PhaseFileCheck, RefusesWhatCannotBeSentWhole)
{
    constexpr int64_t TwoGigabytes = int64_t(2) << 30;
    const RefusalCase cases[] = {
        {"missing", -1, Project_Area_Bytes, PhaseCode::FileNotFound},
        {"folder", -2, Project_Area_Bytes, PhaseCode::Error},
        {"empty firmware", 0, Firmware_Area_Bytes, PhaseCode::FileEmpty},
        {"empty image", 0, Project_Area_Bytes, PhaseCode::FileEmpty},
        {"one byte", 1, Project_Area_Bytes, std::nullopt},
        {"the configuration image", 300, Project_Area_Bytes, std::nullopt},
        {"the whole project area", Project_Area_Bytes, Project_Area_Bytes, std::nullopt},
        {"one byte past the project area", Project_Area_Bytes + 1, Project_Area_Bytes, PhaseCode::FileTooLarge},
        {"the whole program area", Firmware_Area_Bytes, Firmware_Area_Bytes, std::nullopt},
        {"one byte past the program area", Firmware_Area_Bytes + 1, Firmware_Area_Bytes, PhaseCode::FileTooLarge},
        {"2 GB", TwoGigabytes, Firmware_Area_Bytes, PhaseCode::FileTooLarge},
    };
    QTemporaryDir folder;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        if (c.size == -2)
            ASSERT_TRUE(QDir().mkpath(path));
        else if (c.size >= 0)
            Make_File(path, c.size);
        EXPECT_EQ(Refused_File_Code(path, c.area), c.code);
    }
}

TEST(PhaseFileCheck, DevicesAndLinksAreJudgedByWhatTheyLeadTo)
{
    QTemporaryDir folder;
    Make_File(folder.filePath("image.bin"), 300);
    ASSERT_TRUE(QFile::link(folder.filePath("image.bin"), folder.filePath("link.bin")));
    ASSERT_TRUE(QFile::link(folder.filePath("gone.bin"), folder.filePath("dangling.bin")));
    EXPECT_EQ(Refused_File_Code(folder.filePath("link.bin"), Project_Area_Bytes), std::nullopt);
    EXPECT_EQ(Refused_File_Code(folder.filePath("dangling.bin"), Project_Area_Bytes), PhaseCode::FileNotFound);
    // A device gives no length: it would go out as nothing at all.
    EXPECT_EQ(Refused_File_Code("/dev/zero", Project_Area_Bytes), PhaseCode::Error);
}

// The bounds here are the worker's own areas: what passes the check is taken by the worker, and
// the byte more that the worker would refuse is refused here first.
TEST(PhaseFileCheck, AreasAreTheWorkersOwn)
{
    QTemporaryDir folder;
    const struct {
        int area;
        int64_t bytes;
    } areas[] = {{0, Firmware_Area_Bytes}, {1, Project_Area_Bytes}};
    for (const auto& [area, bytes] : areas) {
        SCOPED_TRACE(area);
        Transfer_Worker worker("/nonexistent-port");  // not started: nothing is sent
        worker.FileName = folder.filePath("fits.bin").toStdString();
        Make_File(folder.filePath("fits.bin"), bytes);
        int64_t size = 0;
        ASSERT_EQ(Refused_File_Code(folder.filePath("fits.bin"), bytes), std::nullopt);
        EXPECT_EQ(worker.StartWrite(area, size), Start_Result::Started);
        EXPECT_EQ(size, bytes);
        worker.Abort();

        worker.FileName = folder.filePath("past.bin").toStdString();
        Make_File(folder.filePath("past.bin"), bytes + 1);
        EXPECT_EQ(Refused_File_Code(folder.filePath("past.bin"), bytes), PhaseCode::FileTooLarge);
        EXPECT_EQ(worker.StartWrite(area, size), Start_Result::Refused);
    }
}

}  // namespace
