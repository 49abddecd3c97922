#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace platform::ui {

/// Tells of a switch of the language the user chose for the product ("Locale" under the settings root, else the
/// thread locale), which another program of the product may make while this one runs: it watches the folder of the
/// settings file, which every change replaces whole. A folder not made yet is waited for at its nearest existing
/// parent. Owner (GUI) thread only; `switched` runs there.
class LanguageWatch : public QObject {
public:
    using Switched = std::function<void(std::uint32_t lcid)>;

    explicit LanguageWatch(Switched switched, QObject* parent = nullptr);

    /// The locale chosen when the watch last looked.
    std::uint32_t locale() const { return m_locale; }

private:
    void settingsChanged();
    void watchNearestFolder();

    Switched m_switched;
    std::uint32_t m_locale;
    std::filesystem::path m_folder;
    QFileSystemWatcher m_watcher;
};

} // namespace platform::ui
