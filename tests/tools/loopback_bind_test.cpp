// The loopback_bind library (tools/loopback_bind) in the program it is preloaded into: each way to a
// listener on the wildcard address ends up on the loopback address, listening, and the rest is left
// as it was. The probe program makes the socket with the library preloaded and reports on it; only
// the loopback addresses are used.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Case {
    const char* Form;      // what the probe does (see loopback_bind_probe.cpp)
    const char* Expected;  // the probe's line
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.Form; }

const Case Cases[] = {
    // bind() to the wildcard
    {"ipv4_any", "bound=127.0.0.1 listening=1 connect=ok"},
    {"ipv4_any_storage", "bound=127.0.0.1 listening=1 connect=ok"},
    {"ipv4_unspec_any", "bound=127.0.0.1 listening=1 connect=ok"},
    {"ipv6_any_dual", "bound=::ffff:127.0.0.1 listening=1 connect=ok"},
    {"ipv6_any_v6only", "bound=::1 listening=1 connect=ok"},
    {"ipv6_any_storage", "bound=::ffff:127.0.0.1 listening=1 connect=ok"},
    {"ipv6_any_short", "bound=::ffff:127.0.0.1 listening=1 connect=ok"},
    {"ipv6_mapped_any", "bound=::ffff:127.0.0.1 listening=1 connect=ok"},
    // A v6-only socket refuses a mapped address, the wildcard as the loopback one.
    {"ipv6_mapped_any_v6only", "error=EINVAL"},
    // listen() on a socket never bound
    {"ipv4_listen_unbound", "bound=127.0.0.1 listening=1 connect=ok"},
    {"ipv6_listen_unbound_dual", "bound=::ffff:127.0.0.1 listening=1 connect=ok"},
    {"ipv6_listen_unbound_v6only", "bound=::1 listening=1 connect=ok"},
    // left as they are: specific addresses, and datagram sockets
    {"ipv4_loopback", "bound=127.0.0.1 listening=1 connect=ok"},
    {"ipv4_other_loopback", "bound=127.0.0.2 listening=1 connect=ok"},
    {"ipv4_unspec_loopback", "error=EAFNOSUPPORT"},
    {"ipv6_loopback", "bound=::1 listening=1 connect=ok"},
    {"ipv4_datagram_any", "bound=0.0.0.0 listening=0 connect=-"},
};

struct Probe_Run {
    int Status = -1;
    std::string Output;
};

// The probe with the library preloaded. The library carries no sanitizer runtime, so a sanitizer
// build of the probe must not insist on coming first (as in scripts/start.sh).
Probe_Run Probe(const std::string& form)
{
    std::vector<std::string> environment;
    std::string preload = "LD_PRELOAD=" LOOPBACK_BIND_LIBRARY;
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("LD_PRELOAD=", 0) == 0)
            preload += ":" + variable.substr(std::strlen("LD_PRELOAD="));
        else if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
            asan += ":" + variable.substr(std::strlen("ASAN_OPTIONS="));
        else
            environment.push_back(variable);
    }
    environment.push_back(preload);
    environment.push_back(asan);
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = LOOPBACK_BIND_PROBE;
    std::string argument = form;
    char* argv[] = {program.data(), argument.data(), nullptr};

    Probe_Run run;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, pipe[0]);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    char buffer[256];
    for (ssize_t got; spawned == 0 && (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        run.Output.append(buffer, got);
    ::close(pipe[0]);
    if (spawned == 0)
        ::waitpid(pid, &run.Status, 0);
    while (!run.Output.empty() && run.Output.back() == '\n')
        run.Output.pop_back();
    return run;
}

class LoopbackBind : public testing::TestWithParam<Case> {};

TEST_P(LoopbackBind, EndsUpAsExpected)
{
    const Probe_Run run = Probe(GetParam().Form);
    ASSERT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << "status " << run.Status;
    EXPECT_EQ(run.Output, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, LoopbackBind, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Form); });

}  // namespace
