/*
 * Checks Sha256_Hex against known digests, then uses it as the yardstick for Sha256_Of_File, which
 * must give the same text for a file holding the same bytes. The file tests run in a temporary
 * folder made before each test and removed after it. A failure must carry the expected errno value
 * and leave the digest empty.
 */
#include "system_helpers/sha256.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test vectors of the standard (FIPS 180-2, appendix B), and a length across a block.
TEST(Sha256, OfBytesIsTheStandardsDigest)
{
    struct Case {
        std::string bytes;
        const char* digest;
    } const cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(Sha256_Hex(c.bytes.data(), c.bytes.size()), c.digest);
    }
}

struct Sha256_Folder : ::testing::Test {
    // mkdtemp replaces the X's in folder in place, so Path gives usable names only once this has
    // run.
    void SetUp() override { ASSERT_TRUE(::mkdtemp(folder)); }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + std::string(folder)).c_str()), 0); }
    std::string Path(const char* name) const { return std::string(folder) + "/" + name; }
    char folder[32] = "/tmp/sha256-XXXXXX";
};

// A file larger than one piece read, and through a link, hashes as its bytes do.
TEST_F(Sha256_Folder, OfAFileIsThatOfItsBytes)
{
    std::string bytes;
    // The low byte of i * 7 runs through all 256 values before repeating (0, 7, 14, ...), so
    // neighbouring bytes differ and a dropped one changes the digest.
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is hashed.
    std::ofstream(Path("firmware.hex"), std::ios::binary) << bytes;
    ASSERT_EQ(::symlink(Path("firmware.hex").c_str(), Path("link").c_str()), 0);
    for (const char* name : {"firmware.hex", "link"}) {
        SCOPED_TRACE(name);
        const System_Value<std::string> hashed = Sha256_Of_File(Path(name));
        ASSERT_TRUE(hashed.Ok()) << hashed.Result.Text();
        EXPECT_EQ(hashed.Value, Sha256_Hex(bytes.data(), bytes.size()));
    }
}

// What is no readable regular file has no digest: missing, unreadable, a folder, a pipe (which
// must not be waited on).
TEST_F(Sha256_Folder, WhatIsNoReadableFileIsAFailure)
{
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    std::ofstream(Path("locked")) << "secret";
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0), 0);
    // Root passes the permission check whatever the mode, so the locked file is expected to hash
    // there; 0 in the table stands for success.
    const bool root = ::geteuid() == 0;
    struct Case {
        std::string path;
        int error;
    } const cases[] = {
        {Path("missing"), ENOENT},
        {folder, EISDIR},
        {Path("pipe"), EINVAL},
        {Path("locked"), root ? 0 : EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const System_Value<std::string> hashed = Sha256_Of_File(c.path);
        if (c.error == 0) {
            EXPECT_TRUE(hashed.Ok()) << "root reads any file";
            continue;
        }
        EXPECT_FALSE(hashed.Ok());
        EXPECT_EQ(hashed.Result.Error_Number(), c.error);
        EXPECT_EQ(hashed.Value, "");
    }
}

}  // namespace
