#pragma once
// Programs started as a user starts them: the whole process timed, its peak memory taken.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Outcome {
  double seconds = 0;
  double maxRssMb = 0;
  bool ok = false;  // ended by itself with status 0
};

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Starts argv with standard output on `outFd` (or /dev/null when -1) and standard error on
// `errPath`, and optionally one more descriptor as `extraTo`. Pipes are made close-on-exec, so
// only what is handed over here reaches the child and a pipe ends when the child does.
inline pid_t Spawn(const std::vector<std::string>& args, int outFd, int extraFd = -1,
                   int extraTo = -1, const char* errPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraTo);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs argv to its end: the whole process's time and its peak resident memory.
inline Outcome RunToEnd(const std::vector<std::string>& args) {
  Outcome outcome;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = Spawn(args, -1);
  if (pid < 0) return outcome;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  outcome.maxRssMb = double(usage.ru_maxrss) / 1024;
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace bench
