// The read-back files: their names, their making, their comparison.

#include "sequences/readback_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The numbers are joined without leading zeros: 2024, 3, 5, 14, 7, 9 and 45 ms give 202435147945.
const QDateTime FiveMarch(QDate(2024, 3, 5), QTime(14, 7, 9, 45));

TEST(ReadBackNames, FirmwareNameInTheFirmwareFolder)
{
    EXPECT_EQ(Firmware_ReadBack_Name("/ws/MASTER/fw_rpm.sim", FiveMarch), "/ws/MASTER/USB202435147945.b79");
}

TEST(ReadBackNames, ProjectNameFollowsTheWholeFileName)
{
    EXPECT_EQ(Project_ReadBack_Name("/ws/PROJECTS/a/bin/bank_A.bin", FiveMarch),
              "/ws/PROJECTS/a/bin/bank_A.binParGen_202435147945.b79");
}

TEST(ReadBackNames, TwoDigitNumbersStayWhole)
{
    const QDateTime late(QDate(2031, 12, 31), QTime(23, 59, 58, 999));
    EXPECT_EQ(Firmware_ReadBack_Name("/f/x.sim", late), "/f/USB20311231235958999.b79");
}

QByteArray Pattern(int length)
{
    QByteArray bytes(length, '\0');
    // Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17 and so on. The values repeat only after 256
    // bytes, so neighbours always differ.
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

QByteArray Changed_At(QByteArray bytes, int position)
{
    // Flipping one bit makes sure the byte differs from before. The array came by value, so the
    // caller's copy stays as it was; the position must lie inside it.
    bytes[position] = char(bytes[position] ^ 0x40);
    return bytes;
}

bool Write_File(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct CompareCase {
    const char* name;
    QByteArray written;
    QByteArray readBack;
    bool same;
    int64_t difference;  // the first byte that differs or is missing; the length when none does
};

class Comparison : public testing::TestWithParam<CompareCase> {};

TEST_P(Comparison, ComparesAndDeletesTheReadBack)
{
    const CompareCase& c = GetParam();
    QTemporaryDir folder;
    const QString readBack = folder.filePath("bank_A.binParGen_1.b79");
    ASSERT_TRUE(Write_File(readBack, c.readBack));
    int64_t difference = -1;
    EXPECT_EQ(CompareFiles(std::vector<uint8_t>(c.written.begin(), c.written.end()), readBack, &difference), c.same);
    EXPECT_EQ(difference, c.difference);
    EXPECT_FALSE(QFile::exists(readBack));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison,
    testing::Values(CompareCase{"equal", Pattern(300), Pattern(300), true, 300},
                    // a read stores whole blocks: 384 bytes for a 300-byte image
                    CompareCase{"longer", Pattern(300), Pattern(384), true, 300},
                    CompareCase{"shorter", Pattern(300), Pattern(299), false, 299},
                    CompareCase{"first", Pattern(300), Changed_At(Pattern(300), 0), false, 0},
                    CompareCase{"second_piece", Pattern(401), Changed_At(Pattern(401), 250), false, 250},
                    CompareCase{"last", Pattern(401), Changed_At(Pattern(401), 400), false, 400},
                    CompareCase{"beyond", Pattern(300), Changed_At(Pattern(384), 350), true, 300},
                    CompareCase{"empty_written", QByteArray(), Pattern(128), true, 0},
                    CompareCase{"empty_read_back", Pattern(10), QByteArray(), false, 0}),
    [](const testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

TEST(Comparison, AMissingReadBackIsAMismatch)
{
    QTemporaryDir folder;
    EXPECT_FALSE(CompareFiles({}, folder.filePath("missing.b79")));
    EXPECT_FALSE(CompareFiles({1, 2, 3}, folder.filePath("missing.b79")));
}

// Runs at once with the same folder may pick the same name: each run's file is its own, and a
// name already taken (another run's file) is never opened, let alone emptied or deleted.
TEST(ReadBackCreation, ATakenNameGetsASuffixAndTheOtherFileStaysAsItWas)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("USB202435147945.b79");
    ASSERT_TRUE(Write_File(name, Pattern(128)));
    // The plain name is taken, so the first call creates -2; that file then exists, and the second
    // call moves on to -3. The suffix goes before the extension.
    const QString second = Create_ReadBack_File(name);
    const QString third = Create_ReadBack_File(name);
    EXPECT_EQ(second, folder.filePath("USB202435147945-2.b79"));
    EXPECT_EQ(third, folder.filePath("USB202435147945-3.b79"));
    EXPECT_EQ(QFileInfo(second).size(), 0);
    QFile other(name);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), Pattern(128));

    const QString free = folder.filePath("bank_A.binParGen_202435147945.b79");
    EXPECT_EQ(Create_ReadBack_File(free), free);
    EXPECT_TRUE(QFileInfo(free).isFile());
    // A failure for another reason than a taken name must end the search with an empty name, as no
    // suffix would help.
    EXPECT_EQ(Create_ReadBack_File(folder.filePath("missing/USB1.b79")), QString()) << "a folder that is not there";
}

}  // namespace
