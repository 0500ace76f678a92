#pragma once
// Runs the built targetshot executable as a child process in a scratch folder of its own: HOME,
// XDG_DATA_HOME and both stores point into the folder, the offscreen video and dummy audio drivers
// are chosen and every TARGETSHOT_* variable of the calling shell is dropped, so a test never
// touches the user's files and never depends on the caller's settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace cli_test {

namespace fs = std::filesystem;

/// The executable under test: the build's own, or TARGETSHOT_EXE for a build without it compiled in.
inline std::string TargetshotExe() {
  if (const char* exe = std::getenv("TARGETSHOT_EXE"); exe && *exe) return exe;
#ifdef TS_TARGETSHOT_EXE
  return TS_TARGETSHOT_EXE;
#else
  return {};
#endif
}

/// The simulator executable, for the tests that need a recorded match or its own command line: the
/// build's own, or TARGETSHOT_SIM_EXE.
inline std::string TargetshotSimExe() {
  if (const char* exe = std::getenv("TARGETSHOT_SIM_EXE"); exe && *exe) return exe;
#ifdef TS_TARGETSHOT_SIM_EXE
  return TS_TARGETSHOT_SIM_EXE;
#else
  return {};
#endif
}

struct Outcome {
  int status = -1;  // exit status; 128 + signal when killed by one
  std::string out;
  std::string err;

  /// The stderr lines (without their newlines).
  std::vector<std::string> errLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "targetshot-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    home = dir / "home";
    fs::create_directories(home);
    ASSERT_FALSE(TargetshotExe().empty()) << "set TARGETSHOT_EXE to the targetshot executable";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path store() const { return dir / "store.sqlite"; }
  fs::path tournamentStore() const { return dir / "tournament.sqlite"; }
  /// --store and --tournament-store in the scratch folder, for runs that do not test them.
  std::vector<std::string> Stores() const {
    return {"--store", store().string(), "--tournament-store", tournamentStore().string()};
  }

  /// The program Run starts (targetshot unless a test sets another).
  std::string program = TargetshotExe();
  /// When not empty: once the child's stdout holds this, it is sent SIGTERM (as a window manager
  /// or a user's Ctrl-C would), once.
  std::string terminateWhenOut;

  /// Runs the program with args, extra environment on top of the scratch one; waits up to timeout.
  Outcome Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv = {},
              std::chrono::seconds timeout = std::chrono::seconds(120)) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const size_t eq = entry.find('=');
      if (eq == std::string::npos || entry.rfind("TARGETSHOT_", 0) == 0) continue;
      env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["HOME"] = home.string();
    env["XDG_DATA_HOME"] = (home / "data").string();
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    for (const auto& [key, value] : extraEnv) env[key] = value;
    std::vector<std::string> envText;
    for (const auto& [key, value] : env) envText.push_back(key + "=" + value);

    const std::string exe = program;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path outFile = dir / "child.out", errFile = dir / "child.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);  // a relative path in a test's arguments lands in the scratch folder
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << exe;
      return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    bool terminated = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << exe << " did not finish within " << timeout.count() << " s";
        break;
      }
      if (!terminateWhenOut.empty() && !terminated && ReadAll(outFile).find(terminateWhenOut) != std::string::npos) {
        kill(pid, SIGTERM);
        terminated = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadAll(outFile);
    outcome.err = ReadAll(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
  }

  /// Every entry of the scratch folder but the fake home, which is left empty by a refused run.
  std::vector<std::string> Created() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.path() != home) names.push_back(fs::relative(entry.path(), dir).string());
    return names;
  }

  fs::path dir;
  fs::path home;
};

}  // namespace cli_test
