// Runs the station program as a sequencer would: a child process with its own environment, its
// standard output and standard error captured apart, and its exit status.
#ifndef QUENTAR_TESTS_RUN_TOOL_H
#define QUENTAR_TESTS_RUN_TOOL_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A folder of its own for the files of one test program.
inline const std::string &ScratchFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/quentar-station-XXXXXX";
        const char *made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

inline std::string WriteScratch(const std::string &name, const std::string &text)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// In a child: NAME=VALUE entries set on top of a virtual clock, no scenario and no station log.
inline void SetChildEnvironment(const std::vector<std::string> &environment)
{
    unsetenv("QUENTAR_SIM_SCENARIO");
    unsetenv("QUENTAR_LOG");
    setenv("QUENTAR_SIM_CLOCK", "virtual", 1);
    for (const std::string &entry : environment) {
        const std::size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

// In a child: becomes the program with these arguments.
[[noreturn]] inline void ExecTool(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv{const_cast<char *>(QUENTAR_TOOL)};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execv(QUENTAR_TOOL, argv.data());
    _exit(127);
}

inline ToolRun RunTool(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {})
{
    const std::string out = ScratchFolder() + "/stdout", err = ScratchFolder() + "/stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        SetChildEnvironment(environment);
        ExecTool(arguments);
    }
    ToolRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    return run;
}

inline std::string Example(const std::string &name)
{
    return std::string(QUENTAR_EXAMPLES) + "/" + name + ".json";
}

#endif
