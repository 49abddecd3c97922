#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvoshell {

/// Starts programs from an argument vector, never through a shell, so no argument is ever split or quoted.
/// Thread rule: any thread.
class Launcher {
public:
    virtual ~Launcher() = default;
    /// argv[0] is the program's path; false when it could not be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
};

/// Starts each program as a child process and reaps it when it ends.
class SpawnLauncher : public Launcher {
public:
    bool Start(const std::vector<std::string>& argv) override;
};

/// The end of a program that Spawn started, as the thread that reaps it sees it.
/// Thread rule: any thread.
class ProgramEnd {
public:
    /// The program's exit status once it has ended (-1 when a signal ended it); none while it runs.
    std::optional<int> ExitStatus() const;

private:
    friend std::shared_ptr<const ProgramEnd> Spawn(const std::vector<std::string>& argv);
    static constexpr int kRunning = -2;
    std::atomic<int> m_status{kRunning};
};

/// Starts argv[0] as a child process, never through a shell, and reaps it when it ends; null when it could not be
/// started. The end is shared: the reaping thread fills it in for as long as the caller may look.
std::shared_ptr<const ProgramEnd> Spawn(const std::vector<std::string>& argv);

/// A program installed beside this library's programs: <prefix>/bin/<name> for a library in <prefix>/lib.
std::filesystem::path ProgramPath(std::string_view name);

} // namespace talvoshell
