// targetshot-server: the online tournament service's API, and its verifying workers (as processes
// of the same binary, started and stopped with it, or alone with --worker).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/log_routing.h"
#include "server/api.h"
#include "server/worker.h"
#include "targetshot-server/options.h"

// POSIX leaves this declaration to the program; it hands the workers this process's environment.
extern char** environ;

namespace {

// The URL as it may be shown: without a password.
std::string Shown(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t at = url.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return url;
  const size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon) + url.substr(at);
}

// SIGINT and SIGTERM are taken by one thread (sigwait), so no handler runs inside a request.
sigset_t StopSignals() {
  sigset_t set;
  // One set serves main, which blocks it, and the threads that wait for it: sigwait needs its
  // signals blocked beforehand.
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Starts this same binary again with --worker and returns its process id, or -1. The child
// inherits the blocked signals, which its own sigwait relies on.
pid_t StartWorker(const std::string& database) {
  std::vector<std::string> args = {"targetshot-server", "--worker", "--database", database};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change or go away before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Runs the verifying loop in this process; the signal thread ends it through the shared stop flag.
int RunWorkerProcess(const targetshot_server::Options& options) {
  std::atomic<bool> stop{false};
  const sigset_t signals = StopSignals();
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    stop = true;
  });
  waiter.detach();
  server::WorkerOptions w;
  w.database = options.database;
  server::RunWorker(w, stop);
  return 0;
}

// Opens the database and the port before starting any worker, so a failed start leaves no child
// processes behind.
int RunServer(const targetshot_server::Options& options) {
  server::ApiOptions a;
  a.database = options.database;
  a.threads = options.threads;
  a.addressRate = options.addressRate;
  a.tokenRate = options.tokenRate;
  // Minutes to milliseconds: 15 becomes 900000.
  a.ticketTtlMs = int64_t{options.ticketMinutes} * 60'000;
  a.lineUp = options.lineUp;
  std::unique_ptr<server::Api> api;
  try {
    api = std::make_unique<server::Api>(a);
  } catch (const std::exception& e) {
    std::cerr << "targetshot-server: cannot start on the database " << Shown(options.database) << ": " << e.what()
              << "\n";
    return 1;
  }
  const int port = api->Bind(options.listenHost, options.listenPort);
  if (port < 0) {
    std::cerr << "targetshot-server: cannot listen on " << options.listenHost << ":" << options.listenPort
              << " (in use, or not an address of this machine)\n";
    return 1;
  }
  // An explicit 0 is kept and means no workers here. hardware_concurrency may return 0 when it
  // cannot tell, which max turns into 1.
  const int workers = options.workers.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  std::vector<pid_t> children;
  // Failed starts are left out, so the count printed below is of workers really started.
  for (int i = 0; i < workers; ++i)
    if (const pid_t pid = StartWorker(options.database); pid > 0) children.push_back(pid);
  std::cout << "targetshot-server: serving http://" << options.listenHost << ":" << port << " with " << children.size()
            << " verifying worker(s); database " << Shown(options.database) << std::endl;

  std::atomic<bool> stopping{false};
  const sigset_t signals = StopSignals();
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    // Raised before Stop, so the keeper already sees it when Run comes back.
    stopping = true;
    api->Stop();
  });
  waiter.detach();
  // A worker that dies (killed, out of memory) is started again; its leased job goes to another.
  std::thread keeper([&] {
    while (!stopping) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (pid_t& pid : children) {
        int status = 0;
        // WNOHANG gives 0 while the worker runs and its id once it has ended. The pid > 0 test
        // matters because waitpid takes -1, a failed start, to mean any child.
        if (pid > 0 && !stopping && waitpid(pid, &status, WNOHANG) == pid) {
          std::cerr << "targetshot-server: a verifying worker stopped; starting another\n";
          // Replaced in place, so the shutdown below signals the new process and not the old id.
          pid = StartWorker(options.database);
        }
      }
    }
  });
  const bool served = api->Run();
  // Run can also return without a signal; without this the keeper would never end and the join
  // would hang.
  stopping = true;
  // Joined before the workers are signalled, or the keeper could take their exit for a crash. From
  // here on only this thread touches children, so it needs no lock.
  keeper.join();
  // All are signalled before any is waited for, so they shut down side by side.
  for (const pid_t pid : children)
    if (pid > 0) kill(pid, SIGTERM);
  for (const pid_t pid : children) {
    if (pid <= 0) continue;
    int status = 0;
    // The ten seconds count anew for each worker, from when its turn to be waited for comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught or blocked, so this wait without WNOHANG just collects the
        // ended child.
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::cout << "targetshot-server: stopped" << std::endl;
  return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args = command_line::Arguments(argc, argv);
  const targetshot_server::ParseResult parsed = targetshot_server::ParseCommandLine(args);
  if (!parsed.options) {
    std::cerr << parsed.error << "\n";
    return 2;
  }
  const targetshot_server::Options& options = *parsed.options;
  if (options.help) {
    std::cout << targetshot_server::UsageText();
    return 0;
  }
  if (const std::string error = command_line::RouteLogForCommandLine("targetshot-server"); !error.empty()) {
    std::cerr << error << "\n";
    return 2;
  }
  // Blocked before any thread starts, so every thread (and every worker started) leaves them to
  // the one that waits for them.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  return options.worker ? RunWorkerProcess(options) : RunServer(options);
}
