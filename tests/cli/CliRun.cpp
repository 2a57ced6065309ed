/*
 * Runs the console program named by QUENLAR_CLI as a child process for tests. startCli builds the
 * argument list, points standard input at /dev/null and standard output and error at the given
 * files, and spawns without waiting. waitForCli reaps the child and turns its status into one
 * number. runCli joins the two, using capture files in a temporary folder that it reads only after
 * the child has ended.
 */
#include "CliRun.h"

#include "support/TestEnvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    // Drops trailing empty entries, so output ending in a newline gets no extra blank line.
    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}
} // namespace

juce::StringArray CliRun::outLines() const
{
    return linesOf (out);
}
juce::StringArray CliRun::errLines() const
{
    return linesOf (err);
}

juce::File cliProgram()
{
    // When the variable is unset, the path names no existing file, so no other program is started
    // in its place.
    return juce::File (juce::SystemStats::getEnvironmentVariable ("QUENLAR_CLI", "/nonexistent/quenlar"));
}

pid_t startCli (const juce::StringArray& arguments, const juce::File& outFile, const juce::File& errFile,
                const juce::File& workingFolder)
{
    std::vector<std::string> texts{cliProgram().getFullPathName().toStdString()};

    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());

    // The pointers in argv point into the strings in texts, which stay unchanged from here on, so
    // the pointers stay valid through posix_spawn.
    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // A default-constructed File leaves the child in the test's own working folder.
    if (workingFolder != juce::File())
        posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

    pid_t child = 0;
    // argv[0] is a full path, and posix_spawn, unlike posix_spawnp, does not search PATH for it.
    const auto started = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    // 0 marks a failed start, because no child can have 0 as its id.
    return started ? child : 0;
}

int waitForCli (pid_t child)
{
    int status = 0;

    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    // A child ended by a signal gives 128 plus the signal number, as shells report it: SIGKILL, 9,
    // gives 137.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

CliRun runCli (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    CliRun run;
    const TemporaryFolder captures;
    const auto outFile = captures.file ("stdout");
    const auto errFile = captures.file ("stderr");
    const auto child = startCli (arguments, outFile, errFile, workingFolder);

    // When the start fails, the run keeps exitStatus -1 and empty output.
    if (child == 0)
        return run;

    run.exitStatus = waitForCli (child);
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    return run;
}
