/*
 * Opens, creates and serializes compound files, on disk or in memory, each as a root IStorage.
 * Every entry point builds a root Element, either an empty storage or the tree that
 * readCompoundFile parsed from the bytes. rootStorage then wraps it in a Document, which owns the
 * tree together with its path and write mode, and in an ElementStorage of Root kind. Trees that
 * were read get read-only access, and new ones get read-write. compoundFileBytes reaches back
 * through that ElementStorage to serialize whatever tree a root holds.
 */
#include "platform/storage/CompoundFile.h"

#include "platform/storage/internal/CompoundFileReader.h"
#include "platform/storage/internal/ElementStorage.h"
#include "platform/storage/internal/Format.h"
#include "platform/storage/internal/StoredStream.h"

#include "platform/fs/ReadFile.h"

#include <string>

namespace platform::storage {
namespace {

// Chooses whether the root storage accepts changes; rootStorage turns it into the second flag of
// AccessMode.
enum class DocumentAccess { Read, ReadWrite };

/// The tables of a compound file grow with it and are read whole: a hostile file of gigabytes is refused before it
/// is read. Practices of 10,000 shots stay far below it.
constexpr std::size_t kLargestFile = std::size_t{512} << 20;

using internal::AccessMode;
using internal::Document;
using internal::Element;
using internal::ElementStorage;

// A root with no children and a default class, the start of every newly created file.
std::shared_ptr<Element> emptyRoot()
{
    auto root = std::make_shared<Element>();
    root->type = internal::ElementType::Storage;
    return root;
}

// The Document takes ownership of `root`, while the returned storage keeps its own pointer to the
// same Element. A file that was only read gets no write mode, and an in-memory file gets an empty
// path.
com::ComPtr<IStorage> rootStorage(std::shared_ptr<Element> root, DocumentAccess access, std::filesystem::path path,
                                  std::optional<fs::WriteMode> writeMode)
{
    // Copied before `root` is moved into the Document, so the storage can still name the root
    // element.
    std::shared_ptr<Element> element = root;
    auto document = std::make_shared<Document>(std::move(root), std::move(path), writeMode);
    const AccessMode mode{true, access == DocumentAccess::ReadWrite};
    return com::makeComObject<ElementStorage>(std::move(document), std::move(element), mode,
                                              ElementStorage::Kind::Root);
}

} // namespace

// Checks that the path can be written before anything exists in memory, so a bad path fails here
// and not at the first Commit.
Result<com::ComPtr<IStorage>> createCompoundFile(const std::filesystem::path& path, CreateMode mode)
{
    const fs::WriteMode writeMode = mode == CreateMode::CreateOnly ? fs::WriteMode::CreateOnly : fs::WriteMode::Replace;
    if (Status writable = fs::checkWritable(path, writeMode); !writable) {
        return writable.error();
    }
    return rootStorage(emptyRoot(), DocumentAccess::ReadWrite, path, writeMode);
}

// The size is checked before any byte is parsed: with kLargestFile at 512 << 20, a file of
// 536,870,913 bytes is refused.
Result<com::ComPtr<IStorage>> openCompoundFile(const std::filesystem::path& path)
{
    auto file = fs::RandomAccessFile::open(path);
    if (!file) {
        return file.error();
    }
    if (file->size() > kLargestFile) {
        return Error{STG_E_INSUFFICIENTMEMORY, path.string() + " is " + std::to_string(file->size()) +
                                                   " bytes, more than the " + std::to_string(kLargestFile) +
                                                   " bytes it may have"};
    }
    // The file is handed over by move, so the FileBytes keeps it open for the large streams that
    // are read later.
    auto root = internal::readCompoundFile(internal::FileBytes::of(std::move(*file)));
    if (!root) {
        // The parser's detail is prefixed with the path, so the message names the file that
        // failed.
        return Error{root.error().code, path.string() + ": " + root.error().detail};
    }
    return rootStorage(std::move(*root), DocumentAccess::Read, path, std::nullopt);
}

// Reads only as many bytes as the signature has; a shorter file gives false, not an error, because
// hasCompoundFileSignature checks the length first.
Result<bool> isCompoundFile(const std::filesystem::path& path)
{
    auto bytes = fs::readFileStart(path, internal::kSignature.size());
    if (!bytes) {
        return bytes.error();
    }
    return internal::hasCompoundFileSignature(*bytes);
}

com::ComPtr<IStorage> createCompoundFileInMemory()
{
    return rootStorage(emptyRoot(), DocumentAccess::ReadWrite, {}, std::nullopt);
}

Result<com::ComPtr<IStorage>> openCompoundFileInMemory(std::span<const std::uint8_t> bytes)
{
    auto root = internal::readCompoundFile(internal::FileBytes::of(bytes));
    if (!root) {
        return root.error();
    }
    // Unlike openCompoundFile, there is no size limit here, and errors carry no path prefix.
    return rootStorage(std::move(*root), DocumentAccess::Read, {}, std::nullopt);
}

Result<std::vector<std::uint8_t>> compoundFileBytes(IStorage& root)
{
    // Only storages made by this module are ElementStorage objects; any other IStorage
    // implementation fails the cast.
    auto* storage = dynamic_cast<ElementStorage*>(&root);
    if (!storage) {
        return Error{E_INVALIDARG, "not a storage of a compound file"};
    }
    return storage->fileBytes();
}

} // namespace platform::storage
