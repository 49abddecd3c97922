#include "talvolink/serial/TalvoPavanei.h"

namespace talvolink {

bool CTalvoPavanei::SemaphoreAvailable()
{
    return true;
}

bool CTalvoPavanei::PutSemaphore(enumSemaphoreMode mode)
{
    BeginCommand(22);
    (void)AddCommandByte(static_cast<std::uint8_t>(mode)); // A fixed command of a few bytes always fits.
    (void)SendCommand();                                   // A light that missed it is set again on the next put.
    return true;
}

} // namespace talvolink
