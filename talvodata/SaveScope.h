#pragma once

#include "platform/com/Stream.h"

#include <cstdint>

namespace talvodata {

/// The limits a load puts on the records of one stream (LoadScope), kept by the save that writes them, so a save
/// never writes what a load refuses: records nested deeper than LoadScope::kMaxDepth (a value holding what holds
/// it would nest without end), and more trace samples than the bytes written let a load claim.
/// Thread rule: per thread; every record's Save enters one on the thread that saves.
class SaveScope {
public:
    /// The outermost scope of a thread notes where its record begins in `stream`.
    explicit SaveScope(IStream* stream);
    ~SaveScope();
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

    /// S_OK, or E_INVALIDARG (the detail logged) when this record lies deeper than a load reads.
    HRESULT checkDepth() const;
    /// Counts samples a record writes, as a load of it will claim them.
    static void claimSamples(std::uint64_t samples);
    /// For the outermost scope, once its record is written: S_OK, or E_INVALIDARG (the detail logged) when its
    /// records claim more samples than a load of the bytes written allows. S_OK for an inner scope.
    HRESULT checkSamples(IStream* stream) const;
};

} // namespace talvodata
