/*
 * Calls the given function with the new user locale whenever that locale changes. It watches the
 * folder that holds the current user's settings hive and rereads lang::userLocale on every change
 * there. The folder is watched rather than the file. If the folder is missing, an existing
 * ancestor is watched instead, and each change moves the watch back down as far as the folders
 * exist.
 */
#include "platform/ui/LanguageWatch.h"

#include "platform/lang/LanguageChoice.h"
#include "platform/registry/Key.h"

#include <system_error>

namespace platform::ui {

LanguageWatch::LanguageWatch(Switched switched, QObject* parent)
    : QObject(parent), m_switched(std::move(switched)), m_locale(lang::userLocale())
{
    const auto hive = registry::hiveFile(registry::Hive::CurrentUser);
    if (!hive) {
        return; // No settings anywhere: nothing can switch.
    }
    std::error_code error;
    // A linked settings file is replaced beside the file it leads to.
    const std::filesystem::path file = std::filesystem::weakly_canonical(*hive, error);
    m_folder = (error ? *hive : file).parent_path();
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LanguageWatch::settingsChanged);
    watchNearestFolder();
}

void LanguageWatch::settingsChanged()
{
    watchNearestFolder();
    const std::uint32_t locale = lang::userLocale();
    if (locale != m_locale) {
        m_locale = locale;
        m_switched(locale);
    }
}

void LanguageWatch::watchNearestFolder()
{
    std::filesystem::path folder = m_folder;
    std::error_code error;
    // Climbs until a folder exists or the root is reached, so a settings folder created later is
    // still noticed.
    while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    const QString path = QString::fromStdString(folder.string());
    const QStringList watched = m_watcher.directories();
    if (watched == QStringList{path}) {
        return;
    }
    if (!watched.isEmpty()) {
        m_watcher.removePaths(watched);
    }
    m_watcher.addPath(path);
}

} // namespace platform::ui
