/*
 * Reports no AVX2 build, for targets where none is compiled.
 */
#include "talvodata/internal/RangeLoops.h"

namespace talvodata {

const RangeLoops* avx2RangeLoops()
{
    return nullptr;
}

} // namespace talvodata
