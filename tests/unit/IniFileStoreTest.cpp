#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "IniFileStore.h"
#include "Settings.h"

namespace kippwerk {
namespace {

namespace fs = std::filesystem;

class IniFileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kippwerk-store-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "Kippwerk.ini";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() { return ReadWholeFile(file).value_or("<missing>"); }
    std::size_t EntriesInDir() {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
    fs::path file;
};

TEST_F(IniFileStoreTest, ReadingNeverCreatesTheFile) {
    IniFileStore store(file);
    EXPECT_EQ(store.ReadString("General", "Sound"), "");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(IniFileStoreTest, SaveIntoNoFileWritesTheExampleFile) {
    TIniFile ini(std::make_unique<IniFileStore>(dir / "new" / "Kippwerk.ini"));
    ASSERT_TRUE(SaveSettings(ini, {}));
    EXPECT_EQ(ReadWholeFile(dir / "new" / "Kippwerk.ini"),
              "[General]\nSound=1\nAktiv=1\nAutostart=0\n");
}

TEST_F(IniFileStoreTest, RoundTripKeepsOtherSectionsCommentsAndCrlf) {
    Write("; mine\r\n[Window]\r\nLeft=10\r\n\r\n[General]\r\nSound=1\r\nExtra=x\r\n");
    TIniFile ini(std::make_unique<IniFileStore>(file));
    ASSERT_TRUE(SaveSettings(ini, {false, true, 1}));
    EXPECT_EQ(Read(),
              "; mine\r\n[Window]\r\nLeft=10\r\n\r\n[General]\r\nSound=0\r\nExtra=x\r\n"
              "Aktiv=1\r\nAutostart=1\r\n");
    EXPECT_EQ(LoadSettings(ini), (TSettings{false, true, 1}));
    EXPECT_EQ(EntriesInDir(), 1u);  // no temporary file left behind
}

TEST_F(IniFileStoreTest, TemporariesLeftByAKilledWriteAreClearedAway) {
    Write("[General]\nSound=1\n");
    std::ofstream(dir / ".Kippwerk.ini.tmp-1234abcd") << "[General]\nSou";
    std::ofstream(dir / ".Other.ini.tmp-1") << "not ours";
    ASSERT_TRUE(IniFileStore(file).WriteString("General", "Sound", "0"));
    EXPECT_FALSE(fs::exists(dir / ".Kippwerk.ini.tmp-1234abcd"));
    EXPECT_TRUE(fs::exists(dir / ".Other.ini.tmp-1"));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, ReplacingKeepsTheFileMode) {
    Write("[General]\nSound=1\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    ASSERT_TRUE(IniFileStore(file).WriteString("General", "Sound", "0"));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniFileStoreTest, WritesThroughASymbolicLinkKeepingTheLink) {
    Write("[General]\nSound=1\n");
    const fs::path link = dir / "link.ini";
    fs::create_symlink(file, link);
    ASSERT_TRUE(IniFileStore(link).WriteString("General", "Sound", "0"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, DanglingLinkGetsItsFile) {
    const fs::path link = dir / "link.ini";
    fs::create_symlink("target.ini", link);
    ASSERT_TRUE(IniFileStore(link).WriteString("General", "Sound", "0"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(dir / "target.ini"), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, LinkLoopIsRefused) {
    fs::create_symlink("b.ini", dir / "a.ini");
    fs::create_symlink("a.ini", dir / "b.ini");
    EXPECT_FALSE(IniFileStore(dir / "a.ini").WriteString("General", "Sound", "0"));
}

// "[General]\r\nSound=0\r\n; Größe 😀\r\n" as Windows writes it in UTF-16.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(IniFileStoreTest, Utf16FilesAreReadAndKeepTheirEncoding) {
    for (const bool bigEndian : {false, true}) {
        Write(Utf16(u"[General]\r\nSound=0\r\n; Größe 😀\r\n", bigEndian));
        TIniFile ini(std::make_unique<IniFileStore>(file));
        EXPECT_EQ(LoadSettings(ini), (TSettings{false, true, 0}));
        ASSERT_TRUE(SaveSettings(ini, {true, false, 2}));
        EXPECT_EQ(Read(), Utf16(u"[General]\r\nSound=1\r\n; Größe 😀\r\nAktiv=0\r\nAutostart=2\r\n",
                                bigEndian));
    }
}

TEST_F(IniFileStoreTest, MalformedUtf16IsReadAsEmptyAndNeverReplaced) {
    const std::string broken = Utf16(u"[General]\r\nSound=0\r\n", false) + "x";  // odd length
    Write(broken);
    TIniFile ini(std::make_unique<IniFileStore>(file));
    EXPECT_EQ(LoadSettings(ini), TSettings{});
    EXPECT_FALSE(SaveSettings(ini, {}));
    EXPECT_EQ(Read(), broken);
}

TEST_F(IniFileStoreTest, DirectoryInPlaceOfTheFileIsRefused) {
    fs::create_directory(file);
    IniFileStore store(file);
    EXPECT_EQ(store.ReadString("General", "Sound"), "");
    EXPECT_FALSE(store.WriteString("General", "Sound", "0"));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(IniFileStoreTest, ReadOnlyFileIsLeftAloneAndTheSaveStops) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    Write("[General]\nSound=0\n");
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    TIniFile ini(std::make_unique<IniFileStore>(file));
    EXPECT_FALSE(SaveSettings(ini, {true, true, 2}));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniFileStoreTest, ReadOnlyDirectoryRefusesTheWrite) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    Write("[General]\nSound=0\n");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_FALSE(IniFileStore(file).WriteString("General", "Sound", "1"));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
}

}  // namespace
}  // namespace kippwerk
