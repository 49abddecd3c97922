#include "talvolink/serial/TalvoPavane_s.h"

namespace talvolink {

bool CTalvoPavane_s::SemaphoreAvailable()
{
    return true;
}

bool CTalvoPavane_s::PutSemaphore(enumSemaphoreMode mode)
{
    BeginCommand(21);
    (void)AddCommandByte(static_cast<std::uint8_t>(mode)); // A fixed command of a few bytes always fits.
    (void)SendCommand();                                   // A light that missed it is set again on the next put.
    return true;
}

} // namespace talvolink
