/*
 * Exercises compound files stored on disk. It covers when createCompoundFile actually writes the
 * file: on Commit, and again when the last object is released. It checks how CreateOnly, Revert, a
 * full disk and unwritable targets leave an existing file alone, and how openCompoundFile and
 * isCompoundFile classify files. It also checks how a stream read after opening relates to later
 * changes at the path. The fixture's writeDocument and expectDocument write and check a single
 * "Contents" stream filled by pattern, so each test can state a file's content as a size and a
 * seed.
 */
#include "platform/storage/CompoundFile.h"

#include "platform/com/Bstr.h"
#include "platform/fs/ReadFile.h"
#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/storage/tests/support/StorageHelpers.h"
#include "platform/testing/Matchers.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace platform::storage;
using namespace platform::storage::testing;
using platform::com::ComPtr;
using platform::fs::testing::TemporaryFolder;
using platform::fs::testing::writeText;

namespace {

constexpr CLSID kDocumentClass = platform::com::makeGuid("6B1D5A34-8C2E-4F0B-9E27-3D41A5C6B708");

class CompoundFileDiskTest : public ::testing::Test {
protected:
    /// Writes a compound file holding one stream "Contents" with `size` bytes of pattern `seed`.
    void writeDocument(const std::filesystem::path& path, std::size_t size, unsigned seed)
    {
        // CreateOrReplace lets the helper overwrite a file left by an earlier step or loop round,
        // which the large-stream test relies on when it rewrites the same path each round.
        auto created = createCompoundFile(path, CreateMode::CreateOrReplace);
        // An ASSERT inside a helper returning void only leaves the helper; the calling test goes
        // on with the failure recorded.
        ASSERT_THAT(created, IsOk());
        ASSERT_HR(S_OK, writeStream(**created, u"Contents", pattern(size, seed)));
        // The Commit is what puts the bytes on disk here; the storage is released right after, at
        // the end of the helper.
        ASSERT_HR(S_OK, (*created)->Commit(STGC_DEFAULT));
    }

    void expectDocument(const std::filesystem::path& path, std::size_t size, unsigned seed)
    {
        auto opened = openCompoundFile(path);
        ASSERT_THAT(opened, IsOk());
        const auto bytes = readStream(**opened, u"Contents");
        ASSERT_THAT(bytes, IsOk());
        EXPECT_EQ(pattern(size, seed), *bytes);
    }

    // Each test gets a fresh folder, so the fixed names used below never collide between tests,
    // and names() can show that no stray files were left.
    TemporaryFolder m_folder;
};

TEST_F(CompoundFileDiskTest, WritesOnCommitAndAgainWhenTheLastObjectGoes)
{
    const auto path = m_folder / "practice.talvo";
    ComPtr<IStorage> root;
    {
        // The storage is moved into root inside a block so that the Result wrapper is gone and
        // root alone holds the storage, which the release order below depends on.
        auto created = createCompoundFile(path, CreateMode::CreateOrReplace);
        ASSERT_THAT(created, IsOk());
        root = std::move(*created);
    }
    ASSERT_HR(S_OK, root->SetClass(kDocumentClass));
    ComPtr<IStream> stream;
    ASSERT_HR(S_OK, root->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, stream.put()));
    ASSERT_HR(S_OK, stream->Write("first", 5, nullptr));
    // Creating and writing a stream does not touch the disk yet; the file first appears on Commit.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_HR(S_OK, root->Commit(STGC_DEFAULT));
    ASSERT_TRUE(std::filesystem::exists(path));

    // The root goes first; the stream still open keeps the file, which is written when the stream goes.
    ASSERT_HR(S_OK, stream->Write(" second", 7, nullptr));
    // Releasing the root while the stream is still open must neither write yet nor lose the
    // stream's later bytes; the 7 bytes written after the Commit only reach disk when the stream,
    // the last object, goes.
    root.reset();
    stream.reset();

    auto opened = openCompoundFile(path);
    ASSERT_THAT(opened, IsOk());
    STATSTG stat;
    ASSERT_HR(S_OK, (*opened)->Stat(&stat, STATFLAG_DEFAULT));
    EXPECT_EQ(kDocumentClass, stat.clsid);
    // The root's Stat name is the file path converted to UTF-16.
    EXPECT_EQ(platform::com::utf8ToUtf16(path.string()), stat.name);
    const auto bytes = readStream(**opened, u"Contents");
    ASSERT_THAT(bytes, IsOk());
    // The 5 bytes from before the Commit and the 7 after it give "first second", so nothing was
    // lost or written twice.
    EXPECT_EQ(std::string("first second"), std::string(bytes->begin(), bytes->end()));
}

TEST_F(CompoundFileDiskTest, AnEmptyNewFileIsStillWritten)
{
    const auto path = m_folder / "empty.evl";
    // The created storage is a temporary released at the end of this statement without any Commit,
    // and that release alone must write a file with no elements.
    ASSERT_THAT(createCompoundFile(path, CreateMode::CreateOnly), IsOk());
    auto opened = openCompoundFile(path);
    ASSERT_THAT(opened, IsOk());
    std::vector<STATSTG> elements;
    ASSERT_HR(S_OK, (*opened)->ListElements(&elements));
    EXPECT_TRUE(elements.empty());
}

TEST_F(CompoundFileDiskTest, CreateOnlyRefusesAnExistingName)
{
    const auto path = m_folder / "practice.talvo";
    writeDocument(path, 100, 1);
    // The refusal happens at creation, before anything is written, and the existing 100-byte file
    // stays as it was.
    EXPECT_THAT(createCompoundFile(path, CreateMode::CreateOnly), FailsWith(STG_E_FILEALREADYEXISTS));
    expectDocument(path, 100, 1);
}

TEST_F(CompoundFileDiskTest, CreateOnlyNeverReplacesAFileThatAppearsBeforeTheWrite)
{
    const auto path = m_folder / "practice.talvo";
    // Creation succeeds because the path is still free; the collision only arises because another
    // file appears before the write.
    auto created = createCompoundFile(path, CreateMode::CreateOnly);
    ASSERT_THAT(created, IsOk());
    ASSERT_HR(S_OK, writeStream(**created, u"Contents", pattern(10, 2)));
    writeDocument(path, 100, 1);

    // The failure logger is silenced so the expected Commit failure is not reported, and it is
    // restored only after the storage is gone.
    platform::setFailureLogger([](const platform::Error&) {});
    EXPECT_HR(STG_E_FILEALREADYEXISTS, (*created)->Commit(STGC_DEFAULT));
    expectDocument(path, 100, 1);
    // The folder holds only the original name, so the failed commit left no temporary file behind.
    EXPECT_EQ(std::vector<std::string>{"practice.talvo"}, m_folder.names());
    // Assigning an Error releases the storage; that release must not replace the file either, as
    // the second expectDocument shows.
    created = platform::Error{};
    platform::setFailureLogger(nullptr);
    expectDocument(path, 100, 1);
}

TEST_F(CompoundFileDiskTest, AFullDiskKeepsTheOldFile)
{
    const auto path = m_folder / "practice.talvo";
    writeDocument(path, 100, 1);
    auto created = createCompoundFile(path, CreateMode::CreateOrReplace);
    ASSERT_THAT(created, IsOk());
    ASSERT_HR(S_OK, writeStream(**created, u"Contents", pattern(200000, 2)));

    // A file size limit fails the write as a full disk would, even for root.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The previous limit is kept so that both the limit and the signal handler can be put back
    // before any result is checked.
    rlimit previous{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &previous));
    rlimit limited = previous;
    // 50000 bytes is well below the 200000-byte stream, so the commit cannot write the new file in
    // full.
    limited.rlim_cur = 50000;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    platform::setFailureLogger([](const platform::Error&) {});
    const HRESULT hr = (*created)->Commit(STGC_DEFAULT);
    platform::setFailureLogger(nullptr);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &previous));
    std::signal(SIGXFSZ, previousHandler);

    // The commit maps the size-limit failure to STG_E_MEDIUMFULL; the old 100-byte file and the
    // folder's single name show that the partial write replaced nothing.
    EXPECT_HR(STG_E_MEDIUMFULL, hr);
    expectDocument(path, 100, 1);
    EXPECT_EQ(std::vector<std::string>{"practice.talvo"}, m_folder.names());
    // With room again, the release writes what the commit could not.
    created = platform::Error{};
    expectDocument(path, 200000, 2);
}

TEST_F(CompoundFileDiskTest, RevertKeepsTheOldFileAfterAFailedSave)
{
    const auto path = m_folder / "practice.talvo";
    writeDocument(path, 100, 1);
    {
        auto created = createCompoundFile(path, CreateMode::CreateOrReplace);
        ASSERT_THAT(created, IsOk());
        ASSERT_HR(S_OK, writeStream(**created, u"Contents", pattern(7, 2)));
        // Revert drops the 7 uncommitted bytes, and the release at the end of the block then
        // writes nothing, leaving the 100-byte file.
        ASSERT_HR(S_OK, (*created)->Revert());
    }
    expectDocument(path, 100, 1);

    // A change after Revert is written again.
    auto created = createCompoundFile(path, CreateMode::CreateOrReplace);
    ASSERT_THAT(created, IsOk());
    // Revert on a storage with no changes succeeds, and a write after it makes the storage dirty
    // again, so the release writes the 9 bytes with seed 3.
    ASSERT_HR(S_OK, (*created)->Revert());
    ASSERT_HR(S_OK, writeStream(**created, u"Contents", pattern(9, 3)));
    created = platform::Error{};
    expectDocument(path, 9, 3);
}

TEST_F(CompoundFileDiskTest, ReportsUnwritableTargetsAtCreation)
{
    writeDocument(m_folder / "readonly.talvo", 10, 1);
    // Mode 0444 keeps the file readable, so expectDocument can still check it afterwards.
    ASSERT_EQ(0, ::chmod((m_folder / "readonly.talvo").c_str(), 0444));
    // Both a missing parent folder and a read-only target are reported by createCompoundFile
    // itself, not at a later Commit.
    EXPECT_THAT(createCompoundFile(m_folder / "absent" / "x.talvo", CreateMode::CreateOrReplace),
                FailsWith(STG_E_PATHNOTFOUND));
    EXPECT_THAT(createCompoundFile(m_folder / "readonly.talvo", CreateMode::CreateOrReplace),
                FailsWith(STG_E_ACCESSDENIED));
    expectDocument(m_folder / "readonly.talvo", 10, 1);
}

TEST_F(CompoundFileDiskTest, OpeningAndTestingFiles)
{
    writeDocument(m_folder / "document.talvo", 10, 1);
    writeText(m_folder / "flat.prt", "an older flat practice file");
    writeText(m_folder / "short", "");

    EXPECT_THAT(openCompoundFile(m_folder / "absent"), FailsWith(STG_E_FILENOTFOUND));
    EXPECT_THAT(openCompoundFile(m_folder / "flat.prt"), FailsWith(STG_E_INVALIDHEADER));
    // isCompoundFile fails only for a missing file; an existing file that is not a compound file,
    // even an empty one, gives a successful false, while openCompoundFile reports
    // STG_E_INVALIDHEADER for it.
    EXPECT_THAT(isCompoundFile(m_folder / "absent"), FailsWith(STG_E_FILENOTFOUND));
    struct Case {
        const char* name;
        bool expected;
    };
    for (const Case& c : {Case{"document.talvo", true}, Case{"flat.prt", false}, Case{"short", false}}) {
        SCOPED_TRACE(c.name);
        const auto answer = isCompoundFile(m_folder / c.name);
        ASSERT_THAT(answer, IsOk());
        EXPECT_EQ(c.expected, *answer);
    }
}

// A large stream is read from the file when it is read, not when the file is opened.
TEST_F(CompoundFileDiskTest, LargeStreamsReadAfterOpeningKeepTheOpenedFile)
{
    enum class Change { None, ReplacedByRename, CutShort };
    struct Case {
        const char* name;
        Change change;
        HRESULT expected;
    };
    const Case cases[] = {
        {"untouched", Change::None, S_OK},
        {"replaced by a rename, as our saves do", Change::ReplacedByRename, S_OK},
        {"cut short in place", Change::CutShort, STG_E_READFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = m_folder / "practice.talvo";
        // Each round rewrites the same path with 20000 bytes of seed 1, so a round does not depend
        // on the change made in the previous one.
        writeDocument(path, 20000, 1);
        auto opened = openCompoundFile(path);
        ASSERT_THAT(opened, IsOk());
        // A rename puts a new seed-2 file at the path, but the already opened file must still read
        // its own seed-1 bytes.
        if (c.change == Change::ReplacedByRename) {
            writeDocument(m_folder / "other.talvo", 20000, 2);
            std::filesystem::rename(m_folder / "other.talvo", path);
        } else if (c.change == Change::CutShort) {
            // Truncating the opened file itself to 8192 bytes removes sectors the stream still
            // needs, so the deferred read fails with STG_E_READFAULT.
            std::filesystem::resize_file(path, 8192);
        }
        const auto bytes = readStream(**opened, u"Contents");
        if (c.expected == S_OK) {
            ASSERT_THAT(bytes, IsOk());
            EXPECT_EQ(pattern(20000, 1), *bytes);
        } else {
            EXPECT_THAT(bytes, FailsWith(c.expected));
        }
    }
}

} // namespace
