#pragma once

#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/TalvoOptionsTree.h"

#include "platform/ui/QtText.h"

#include <QString>

#include <cstdint>

namespace talvodesk {

/// A string-table text in the module's language, as the widgets take it.
inline QString ResText(const CTalvoAppModule& module, std::uint32_t id)
{
    return platform::ui::qtext(module.LoadString(id));
}

/// The module's texts for whoever looks them up by number; the module outlives the lookup.
inline TextLookup ModuleTexts(const CTalvoAppModule& module)
{
    return [&module](std::uint32_t id) { return module.LoadString(id); };
}

} // namespace talvodesk
