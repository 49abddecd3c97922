/*
 * Picks the text a user reads about a watcher that could not start. For a full runtime folder it
 * names that folder, and for a full cache folder it names the cache file's folder; any other exit
 * gets the detail in the cannot-keep message.
 */
#include "catalogcache/WatcherExit.h"

#include "catalogcache/CatalogEnglish.h"

#include "platform/com/Bstr.h"

namespace catalogcache {

using platform::com::utf8ToUtf16;

std::u16string watcherFailureText(const CatalogTexts& texts, WatcherExit exit, const CatalogLocation& location,
                                  const std::string& detail)
{
    switch (exit) {
    case WatcherExit::RuntimeFolderFull:
        return texts.format(kFolderFullText, {utf8ToUtf16(location.runtimeFolder.string())});
    case WatcherExit::CacheFolderFull:
        return texts.format(kFolderFullText, {utf8ToUtf16(location.cacheFile.parent_path().string())});
    case WatcherExit::Stopped:
    case WatcherExit::Failed:
        break;
    }
    // Stopped and Failed both arrive here, and without a detail they give an empty string, not a
    // message with a blank slot.
    return detail.empty() ? std::u16string() : texts.format(kCannotKeepText, {utf8ToUtf16(detail)});
}

} // namespace catalogcache
