/*
 * Runs TIniFile and IniFileStore against real files in a temporary folder and compares what is
 * left on the disk. Settings go through a TIniFile that owns its store, the store reaches the disk
 * through an IDurableDisk, and ReadWholeFile checks the outcome past the store. PosixDisk serves
 * where the real disk is enough; RecordingDisk takes its place where a test needs a refused step
 * or the order of steps. Tests that depend on permissions set them after writing the file and give
 * back what they need before looking at the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "IniFileStore.h"
#include "PosixDisk.h"
#include "Settings.h"

namespace kippwerk {
namespace {

namespace fs = std::filesystem;

// The disk as the file replacement uses it: each step recorded, any step refused.
class RecordingDisk : public IDurableDisk {
  public:
    // The path given must be the file being saved, because its contents at the time of the folder
    // sync become part of the recorded step.
    explicit RecordingDisk(fs::path watched) : Watched(std::move(watched)) {}
    std::error_code WriteNewFile(const fs::path& file, std::string_view contents) override {
        // Recorded before the refusal is looked at, so a refused attempt counts as a step too.
        Steps.push_back("write " + std::to_string(contents.size()));
        if (RefuseWrite) {
            // A refusal still leaves the first half of the bytes, as a disk that fills up does: of
            // 38 bytes, 19 are written. The store thus has a partial file to clear away. The
            // unnamed stream closes at the end of the statement, before the error is returned.
            std::ofstream(file, std::ios::binary) << contents.substr(0, contents.size() / 2);
            return std::make_error_code(std::errc::no_space_on_device);
        }
        return Real.WriteNewFile(file, contents);
    }
    bool SyncFolder(const fs::path& folder) override {
        // Only after the rename: the file already holds what was written.
        Steps.push_back("sync folder " + folder.filename().string() + " holding " +
                        ReadWholeFile(Watched).value_or("<missing>"));
        // With RefuseSync set the real sync is not called at all, and the failure comes when the
        // new contents are already in place.
        return !RefuseSync && Real.SyncFolder(folder);
    }
    // Carries out the steps that are not refused, so that the tests find real files afterwards.
    PosixDisk Real;
    fs::path Watched;
    bool RefuseWrite = false;
    bool RefuseSync = false;
    // In the order of the calls, one entry for each: "write 38" or "sync folder <name> holding
    // <contents>".
    std::vector<std::string> Steps;
};

class IniFileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep test programs running side by side apart. A parameterised
        // test has a slash in its name, as in NamesWhatRefused/FileReadOnly, so the path may be
        // two new levels deep.
        dir = fs::temp_directory_path() /
              ("kippwerk-store-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left files here, which would upset the
        // tests that count entries.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "Kippwerk.ini";
    }
    void TearDown() override {
        std::error_code ignored;
        // Some tests take the write right from the folder; without it the entries inside could not
        // be removed. The error_code forms keep a failed clean-up from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    // Binary, so that \r\n and UTF-16 bytes arrive unchanged. The stream is gone at the end of the
    // statement, so the text is in the file before the next line of a test runs.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // The marker keeps a file that gives no contents apart from an empty one.
    std::string Read() { return ReadWholeFile(file).value_or("<missing>"); }
    // Counts hidden names as well, so a forgotten temporary file shows up. The {} becomes a
    // default iterator, which is the end of the folder.
    std::size_t EntriesInDir() {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
    fs::path file;
    // A member of the fixture, so it outlives the stores that the test bodies create on it.
    PosixDisk disk;
};

// Two programs saving one file at once: the temporary file of a writer that
// still runs is about to be renamed into place and must stay; a left-over of a
// writer that is gone (or of an unknown one) goes.
TEST_F(IniFileStoreTest, LeftTemporariesGoOnlyWhenTheirWriterIsGone) {
    // The test's own process plays the writer that still runs. 999999999 lies above the highest
    // process id Linux gives out, 4194304, so nobody can have it. The third name has no process id
    // followed by a dash.
    const std::string self = std::to_string(::getpid());
    const fs::path running = dir / (".Kippwerk.ini.tmp-" + self + "-1a2b");
    const fs::path gone = dir / ".Kippwerk.ini.tmp-999999999-1a2b";
    const fs::path unnamed = dir / ".Kippwerk.ini.tmp-1a2b3c";
    for (const auto& path : {running, gone, unnamed}) std::ofstream(path) << "partial";
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    ASSERT_EQ(SaveSettings(ini, {}), WriteResult::Written);
    EXPECT_TRUE(fs::exists(running));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(unnamed));
    EXPECT_EQ(EntriesInDir(), 2u);  // the file and the running writer's
}

// A file deleted while it is followed reads as missing, not as one emptied;
// one written again is read.
TEST_F(IniFileStoreTest, DeletedFileReadsAsMissingUntilWrittenAgain) {
    Write("[General]\nAktiv=0\n");
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    // Read once while the file exists, so that the store has seen it before it goes.
    EXPECT_EQ(ini.ReadString("General", "Aktiv"), "0");
    EXPECT_FALSE(ini.Missing());
    fs::remove(file);
    // An absent key gives the same empty string, so only Missing() tells that the file itself is
    // gone.
    EXPECT_EQ(ini.ReadString("General", "Aktiv"), "");
    EXPECT_TRUE(ini.Missing());
    EXPECT_FALSE(ini.Unreadable());
    Write("[General]\nAktiv=1\n");
    EXPECT_EQ(ini.ReadString("General", "Aktiv"), "1");
    EXPECT_FALSE(ini.Missing());
}

// A file that exists but cannot be read: reads give nothing, the store says
// so, and a save is refused rather than replace what the file holds.
TEST_F(IniFileStoreTest, UnreadableFileIsToldAndNeverReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    Write("[General]\nSound=0\nOther=kept\n");
    // Writing stays allowed and only reading is taken away, so a refused save cannot be put down
    // to a missing write right.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::replace);
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    // The file says Sound=0, yet the defaults come back: nothing of it was read. The settings
    // alone would look like those of a missing file, hence the question to Unreadable().
    EXPECT_EQ(LoadSettings(ini), TSettings{});
    EXPECT_TRUE(ini.Unreadable());
    EXPECT_EQ(SaveSettings(ini, {false, false, 1}), WriteResult::Unreadable);
    // Without the read right the check itself could not see the contents.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    EXPECT_EQ(Read(), "[General]\nSound=0\nOther=kept\n");
}

// One reason for a refused save: the rights put on the file and its folder, and the result they
// must lead to. Name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct CauseCase {
    const char* Name;
    fs::perms File;
    fs::perms Folder;
    WriteResult Result;
};

class SaveCauseTest : public IniFileStoreTest, public ::testing::WithParamInterface<CauseCase> {};

// A refused save says why: the folder, or the file itself.
TEST_P(SaveCauseTest, NamesWhatRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    // The file must exist before the rights go, since the first case forbids creating anything in
    // the folder.
    Write("[General]\nSound=1\n");
    fs::permissions(file, GetParam().File, fs::perm_options::replace);
    fs::permissions(dir, GetParam().Folder, fs::perm_options::replace);
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    EXPECT_EQ(SaveSettings(ini, {false, false, 1}), GetParam().Result);
}

// In the first case the file may be written, but a replacement needs a new file in the folder, and
// the folder lacks the write right; its search right stays so that the file can be reached. In the
// second the folder allows everything, and a rename would succeed over a read-only file, so the
// refusal has to rest on the file's own mode.
INSTANTIATE_TEST_SUITE_P(
    Causes, SaveCauseTest,
    ::testing::Values(CauseCase{"FolderNotWritable", fs::perms::owner_read | fs::perms::owner_write,
                                fs::perms::owner_read | fs::perms::owner_exec,
                                WriteResult::NoRights},
                      CauseCase{"FileReadOnly", fs::perms::owner_read, fs::perms::owner_all,
                                WriteResult::ReadOnlyFile}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(IniFileStoreTest, ReadingNeverCreatesTheFile) {
    IniFileStore store(file, disk);
    EXPECT_EQ(store.ReadString("General", "Sound"), "");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(IniFileStoreTest, SaveIntoNoFileWritesTheExampleFile) {
    // The folder "new" does not exist either; the save has to create it along with the file.
    TIniFile ini(std::make_unique<IniFileStore>(dir / "new" / "Kippwerk.ini", disk));
    ASSERT_EQ(SaveSettings(ini, {}), WriteResult::Written);
    EXPECT_EQ(ReadWholeFile(dir / "new" / "Kippwerk.ini"),
              "[General]\nSound=1\nAktiv=1\nAutostart=0\n");
}

TEST_F(IniFileStoreTest, RoundTripKeepsOtherSectionsCommentsAndCrlf) {
    Write("; mine\r\n[Window]\r\nLeft=10\r\n\r\n[General]\r\nSound=1\r\nExtra=x\r\n");
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    ASSERT_EQ(SaveSettings(ini, {false, true, 1}), WriteResult::Written);
    // Sound changes where it stands, while the two absent keys go to the end of [General], after
    // Extra, with the \r\n the file uses.
    EXPECT_EQ(Read(),
              "; mine\r\n[Window]\r\nLeft=10\r\n\r\n[General]\r\nSound=0\r\nExtra=x\r\n"
              "Aktiv=1\r\nAutostart=1\r\n");
    // The outer parentheses are needed: the macro would take the commas inside the braces for
    // further arguments.
    EXPECT_EQ(LoadSettings(ini), (TSettings{false, true, 1}));
    EXPECT_EQ(EntriesInDir(), 1u);  // no temporary file left behind
}

TEST_F(IniFileStoreTest, TemporariesLeftByAKilledWriteAreClearedAway) {
    Write("[General]\nSound=1\n");
    std::ofstream(dir / ".Kippwerk.ini.tmp-1234abcd") << "[General]\nSou";
    // Begins with another file's name, so clearing up for Kippwerk.ini must not touch it.
    std::ofstream(dir / ".Other.ini.tmp-1") << "not ours";
    ASSERT_TRUE(IniFileStore(file, disk).WriteString("General", "Sound", "0"));
    EXPECT_FALSE(fs::exists(dir / ".Kippwerk.ini.tmp-1234abcd"));
    EXPECT_TRUE(fs::exists(dir / ".Other.ini.tmp-1"));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, ReplacingKeepsTheFileMode) {
    Write("[General]\nSound=1\n");
    // Mode 0640 is neither the 0600 nor the 0644 that new files commonly get, so it has to be
    // carried over from the old file to the replacement.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    ASSERT_TRUE(IniFileStore(file, disk).WriteString("General", "Sound", "0"));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniFileStoreTest, WritesThroughASymbolicLinkKeepingTheLink) {
    Write("[General]\nSound=1\n");
    const fs::path link = dir / "link.ini";
    fs::create_symlink(file, link);
    // A rename onto the link's own path would put a plain file in its place and leave the target
    // with the old text, so the link has to be resolved first.
    ASSERT_TRUE(IniFileStore(link, disk).WriteString("General", "Sound", "0"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, DanglingLinkGetsItsFile) {
    const fs::path link = dir / "link.ini";
    // The target is relative and counts from the link's folder, not from the working directory of
    // the test.
    fs::create_symlink("target.ini", link);
    ASSERT_TRUE(IniFileStore(link, disk).WriteString("General", "Sound", "0"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(dir / "target.ini"), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, LinkLoopIsRefused) {
    // Each link names the other, so following them never reaches a file; the write must give up
    // and return false.
    fs::create_symlink("b.ini", dir / "a.ini");
    fs::create_symlink("a.ini", dir / "b.ini");
    EXPECT_FALSE(IniFileStore(dir / "a.ini", disk).WriteString("General", "Sound", "0"));
}

// "[General]\r\nSound=0\r\n; Größe 😀\r\n" as Windows writes it in UTF-16.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    // The byte order mark comes first: FE FF when the high byte leads, FF FE when the low byte
    // does.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // ö is 0x00F6, giving 00 F6 in big endian and F6 00 in little endian. The emoji takes two
        // units, a surrogate pair; the bytes are swapped within each unit, the units keep their
        // order.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(IniFileStoreTest, Utf16FilesAreReadAndKeepTheirEncoding) {
    for (const bool bigEndian : {false, true}) {
        Write(Utf16(u"[General]\r\nSound=0\r\n; Größe 😀\r\n", bigEndian));
        TIniFile ini(std::make_unique<IniFileStore>(file, disk));
        // The file holds only Sound; Aktiv and Autostart come from the defaults, true and 0.
        EXPECT_EQ(LoadSettings(ini), (TSettings{false, true, 0}));
        ASSERT_EQ(SaveSettings(ini, {true, false, 2}), WriteResult::Written);
        EXPECT_EQ(Read(), Utf16(u"[General]\r\nSound=1\r\n; Größe 😀\r\nAktiv=0\r\nAutostart=2\r\n",
                                bigEndian));
    }
}

TEST_F(IniFileStoreTest, MalformedUtf16IsReadAsEmptyAndNeverReplaced) {
    // A mark of 2 bytes, 20 units of 2 bytes and one byte over make 43, so the last unit is only
    // half there.
    const std::string broken = Utf16(u"[General]\r\nSound=0\r\n", false) + "x";  // odd length
    Write(broken);
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    // Sound=0 stands in the intact part, yet the default comes back: one bad unit makes the whole
    // file count as empty.
    EXPECT_EQ(LoadSettings(ini), TSettings{});
    EXPECT_NE(SaveSettings(ini, {}), WriteResult::Written);
    EXPECT_EQ(Read(), broken);
}

TEST_F(IniFileStoreTest, DirectoryInPlaceOfTheFileIsRefused) {
    fs::create_directory(file);
    IniFileStore store(file, disk);
    EXPECT_EQ(store.ReadString("General", "Sound"), "");
    EXPECT_FALSE(store.WriteString("General", "Sound", "0"));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(IniFileStoreTest, ReadOnlyFileIsLeftAloneAndTheSaveStops) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    Write("[General]\nSound=0\n");
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    // The folder is writable here, so a temporary file could be made; the count below shows that
    // none stays.
    EXPECT_NE(SaveSettings(ini, {true, true, 2}), WriteResult::Written);
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniFileStoreTest, ReadOnlyDirectoryRefusesTheWrite) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    Write("[General]\nSound=0\n");
    // The file can still be reached, read and even written in place. That the write fails all the
    // same shows that the store does not fall back to overwriting the old file.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_FALSE(IniFileStore(file, disk).WriteString("General", "Sound", "1"));
    EXPECT_EQ(Read(), "[General]\nSound=0\n");
}

TEST_F(IniFileStoreTest, SaveIsOneReplacementOfTheWholeFileOnTheDiskBeforeTheFolderSync) {
    Write("[General]\nSound=1\n");
    RecordingDisk recorder(file);
    TIniFile ini(std::make_unique<IniFileStore>(file, recorder));
    ASSERT_EQ(SaveSettings(ini, {false, false, 1}), WriteResult::Written);
    const std::string saved = "[General]\nSound=0\nAktiv=0\nAutostart=1\n";
    // ElementsAre allows no further steps and no other order. Three keys make one write of 38
    // bytes, and the sync finding the new text shows that the rename came before it.
    EXPECT_THAT(recorder.Steps, ::testing::ElementsAre("write " + std::to_string(saved.size()),
                                                       "sync folder " + dir.filename().string() +
                                                           " holding " + saved));
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniFileStoreTest, RefusedNewFileLeavesTheOldFileAndNoTemporary) {
    Write("[General]\nSound=1\nAktiv=1\n");
    RecordingDisk recorder(file);
    recorder.RefuseWrite = true;
    TIniFile ini(std::make_unique<IniFileStore>(file, recorder));
    EXPECT_EQ(SaveSettings(ini, {false, false, 2}), WriteResult::NoSpace);
    EXPECT_EQ(Read(), "[General]\nSound=1\nAktiv=1\n");
    EXPECT_EQ(EntriesInDir(), 1u);
    // Sound=1 and Aktiv=1 in the file equal the defaults; the refused values false, false and 2
    // must not linger in memory.
    EXPECT_EQ(LoadSettings(ini), TSettings{});  // what is read is what the file holds
}

TEST_F(IniFileStoreTest, FailedFolderSyncFailsTheSave) {
    RecordingDisk recorder(file);
    recorder.RefuseSync = true;
    // False does not mean that the old state is still there: the new contents are in place by
    // then, only their lasting is not assured.
    EXPECT_FALSE(IniFileStore(file, recorder).WriteString("General", "Sound", "0"));
}

TEST_F(IniFileStoreTest, ReadsFollowTheFileAndLinesChangedByHandSurviveASave) {
    Write("[General]\nSound=0\n[Mine]\nA=1\n");
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    // The fallback is true, so false can only have come from the file.
    EXPECT_FALSE(ini.ReadBool("General", "Sound", true));
    // Changed while the program runs: later reads see it...
    Write("[General]\nSound=0\nAktiv=0\n[Mine]\nA=2\n");
    EXPECT_FALSE(ini.ReadBool("General", "Aktiv", true));
    EXPECT_EQ(ini.ReadString("Mine", "A"), "2");
    // ...and a save edits the file as it is then, keeping the hand's other lines.
    ASSERT_EQ(SaveSettings(ini, {true, true, 0}), WriteResult::Written);
    EXPECT_EQ(Read(), "[General]\nSound=1\nAktiv=1\nAutostart=0\n[Mine]\nA=2\n");
    EXPECT_EQ(ini.ReadString("Mine", "A"), "2");
}

TEST_F(IniFileStoreTest, ChangeByHandOfTheSameSizeBetweenSavesIsKept) {
    Write("[General]\nSound=1\n[Mine]\nA=1\n");
    TIniFile ini(std::make_unique<IniFileStore>(file, disk));
    EXPECT_EQ(LoadSettings(ini), TSettings{});
    ASSERT_EQ(SaveSettings(ini, {false, true, 0}), WriteResult::Written);
    const std::string saved = Read();
    std::string byHand = saved;
    // Three characters for three: the size stays the same and cannot give the change away.
    byHand.replace(byHand.find("A=1"), 3, "A=2");
    Write(byHand);
    // Within the clock's step of the save: only the time tells the change.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
    // A save built on the text remembered from the first one would bring A=1 back.
    ASSERT_EQ(SaveSettings(ini, {false, false, 0}), WriteResult::Written);
    EXPECT_EQ(Read(), "[General]\nSound=0\nAktiv=0\nAutostart=0\n[Mine]\nA=2\n");
    ASSERT_EQ(SaveSettings(ini, {true, false, 1}),
              WriteResult::Written);  // unchanged since: from what was written
    EXPECT_EQ(Read(), "[General]\nSound=1\nAktiv=0\nAutostart=1\n[Mine]\nA=2\n");
}

TEST_F(IniFileStoreTest, AllKeysOrNoneWhenTheFileMayNotBeWritten) {
    Write("[General]\nSound=1\n");
    RecordingDisk recorder(file);
    recorder.RefuseWrite = true;
    // Both keys travel in one call, so that a refusal cannot leave Sound changed and Aktiv not.
    const ProfileWrite writes[] = {{"General", "Sound", "0"}, {"General", "Aktiv", "0"}};
    EXPECT_FALSE(IniFileStore(file, recorder).WriteStrings(writes));
    EXPECT_EQ(Read(), "[General]\nSound=1\n");
    EXPECT_EQ(recorder.Steps.size(), 1u);  // one attempt for both keys
}

}  // namespace
}  // namespace kippwerk
