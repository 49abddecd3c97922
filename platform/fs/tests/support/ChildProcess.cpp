/*
 * Starts a program through posix_spawn with three things built first: an environment in which the
 * given settings come before the inherited ones, an argument vector headed by the program's path,
 * and file actions that set up the child's descriptors. Returns the child's pid, or -1 when
 * spawning fails.
 */
#include "platform/fs/tests/support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace platform::fs::testing {

pid_t startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& settings, const std::vector<ChildDescriptor>& descriptors)
{
    // Copied so that data() yields the writable char* that posix_spawn takes; the pointers point
    // into these strings, which must stay unchanged until the spawn.
    std::vector<std::string> strings = settings;
    std::vector<char*> environment;
    for (std::string& setting : strings) {
        environment.push_back(setting.data());
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.push_back(*variable); // The first of two settings of one name wins.
    }
    environment.push_back(nullptr);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const ChildDescriptor& descriptor : descriptors) {
        if (descriptor.file.empty()) {
            // With an empty file, descriptor `number` becomes a copy of `from`.
            posix_spawn_file_actions_adddup2(&actions, descriptor.from, descriptor.number);
        } else {
            // Opened write-only, created with mode 0600 or truncated to empty.
            posix_spawn_file_actions_addopen(&actions, descriptor.number, descriptor.file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
    }
    pid_t pid = -1;
    // argv[0] is used as a path as given, without a search of PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; any nonzero result gives -1.
    return spawned == 0 ? pid : -1;
}

} // namespace platform::fs::testing
