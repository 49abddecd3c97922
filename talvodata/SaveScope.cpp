/*
 * Keeps, per thread, how deeply record saves nest and how many trace samples the outermost record
 * claims, so a save refuses what a load of the same stream would refuse. All scopes of a thread
 * share one thread_local state, and only the outermost resets it.
 */
#include "talvodata/SaveScope.h"

#include "talvodata/LoadScope.h"

#include "platform/com/Result.h"

#include <string>

namespace talvodata {
namespace {

struct SaveState {
    int depth = 0;
    ULONGLONG start = 0;
    std::uint64_t samples = 0;
};

thread_local SaveState t_save;

ULONGLONG positionOf(IStream* stream)
{
    ULONGLONG position = 0;
    // A stream that cannot report its position counts as at 0.
    return SUCCEEDED(stream->Seek(0, STREAM_SEEK_CUR, &position)) ? position : 0;
}

} // namespace

SaveScope::SaveScope(IStream* stream)
{
    // Inner scopes only deepen; the outermost marks where its record starts and clears the sample
    // count.
    if (t_save.depth++ == 0) {
        t_save.start = positionOf(stream);
        t_save.samples = 0;
    }
}

SaveScope::~SaveScope()
{
    --t_save.depth;
}

HRESULT SaveScope::checkDepth() const
{
    // Depth includes this scope, so kMaxDepth nested records pass and one more fails.
    if (t_save.depth <= LoadScope::kMaxDepth) {
        return S_OK;
    }
    return platform::reportFailure(
        {E_INVALIDARG, "records nest deeper than " + std::to_string(LoadScope::kMaxDepth) +
                           " cannot be stored: a value holds what holds it, or objects nest too deep"});
}

void SaveScope::claimSamples(std::uint64_t samples)
{
    t_save.samples += samples;
}

HRESULT SaveScope::checkSamples(IStream* stream) const
{
    const ULONGLONG end = positionOf(stream);
    const std::uint64_t budget = LoadScope::sampleBudget(end > t_save.start ? end - t_save.start : 0);
    // Inner scopes pass, so the budget check runs once, over every sample claimed under the
    // outermost record.
    if (t_save.depth != 1 || t_save.samples <= budget) {
        return S_OK;
    }
    return platform::reportFailure({E_INVALIDARG, "traces of " + std::to_string(t_save.samples) +
                                                      " samples cannot be stored in a record of " +
                                                      std::to_string(end - t_save.start) + " bytes"});
}

} // namespace talvodata
