#pragma once

#include "catalogcache/CatalogLocation.h"
#include "catalogcache/CatalogTexts.h"

#include <string>

namespace catalogcache {

/// The watcher's exit status when it cannot start, so that a program that started it can say why.
enum class WatcherExit : int {
    Stopped = 0,
    Failed = 1,
    RuntimeFolderFull = 3, ///< No room for the generation page.
    CacheFolderFull = 4,   ///< No room for the cache file.
};

/// What the user reads of a watcher that could not start: which folder is full, or, for another failure, the
/// error's detail; empty for another failure without one.
std::u16string watcherFailureText(const CatalogTexts& texts, WatcherExit exit, const CatalogLocation& location,
                                  const std::string& detail = {});

} // namespace catalogcache
