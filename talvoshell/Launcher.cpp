/*
 * Starts programs as child processes with posix_spawn, without a shell. A detached thread reaps
 * each child and publishes its exit status through a shared ProgramEnd. ProgramPath finds sibling
 * programs beside the installed library.
 */
#include "talvoshell/Launcher.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace talvoshell {

bool SpawnLauncher::Start(const std::vector<std::string>& argv)
{
    return Spawn(argv) != nullptr;
}

std::optional<int> ProgramEnd::ExitStatus() const
{
    const int status = m_status.load();
    // kRunning is -2, which no stored status can take: an exit status lies in 0..255, and a signal
    // stores -1.
    return status == kRunning ? std::nullopt : std::optional(status);
}

std::shared_ptr<const ProgramEnd> Spawn(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return nullptr;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        // The pointers point into argv's strings, which live through the posix_spawn call; the
        // vector ends with the null that the call needs.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is used as a path and is not looked up in PATH.
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        return nullptr;
    }
    auto end = std::make_shared<ProgramEnd>();
    // The thread holds its own share of the end, so it can store the status after the caller has
    // dropped its share.
    std::thread([pid, end] {
        int status = 0;
        const bool exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        end->m_status.store(exited ? WEXITSTATUS(status) : -1);
    }).detach();
    return end;
}

std::filesystem::path ProgramPath(std::string_view name)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ProgramPath), &info) == 0 || !info.dli_fname) {
        return std::filesystem::path("/usr/bin") / name;
    }
    const std::filesystem::path library = std::filesystem::absolute(info.dli_fname);
    // A library found through the program's "../lib" names the folder the user knows.
    return (library.parent_path().parent_path() / "bin" / name).lexically_normal();
}

} // namespace talvoshell
