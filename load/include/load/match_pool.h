#pragma once
// Real matches for the load generator's players, played by child processes of its own binary: the
// game's singletons are per process, so a process plays one match at a time, and a pool of them
// plays as many at once as it has processes. Each match is played headless by a bot in a fresh
// simulator from a ticket's terms (its tournament's name and seed, level, cash flag and engine
// seed), exactly as the game would play it, and comes back as its score and recorded replay.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "sim/options.h"

namespace load {

/// What a ticket says the match is.
struct MatchTerms {
  std::string tournament;
  uint64_t seed = 0;
  uint64_t engineSeed = 0;
  int level = 0;
  bool cash = false;
  sim::BotKind bot = sim::BotKind::Steady;
};

struct PlayedMatch {
  /// The bot reached the finish window and the match was recorded.
  bool finished = false;
  int32_t score = 0;
  /// The replay file, standard base64 (what a result's body carries).
  std::string replayBase64;
  /// Why there is no match (the process died, the bot got stuck); empty when finished.
  std::string error;
  /// Milliseconds the process took to play it (the wait for a free process not counted).
  double milliseconds = 0;
};

/// A match's terms as the line the pool sends, and back; false for a line that is not one.
std::string TermsLine(const MatchTerms& terms);
bool ReadTermsLine(const std::string& line, MatchTerms& terms);

class MatchPool {
 public:
  /// Starts processes copies of exe with the argument "--match-process" (which run ServeMatches);
  /// throws std::runtime_error when one cannot be started.
  MatchPool(std::string exe, int processes);
  /// Closes their input; each ends its match and stops.
  ~MatchPool();
  MatchPool(const MatchPool&) = delete;
  MatchPool& operator=(const MatchPool&) = delete;

  /// Plays a match in the first free process (waiting for one); any thread may call it. A process
  /// that dies is started again for the next match.
  PlayedMatch Play(const MatchTerms& terms);
  int size() const { return static_cast<int>(children_.size()); }

 private:
  struct Child {
    pid_t pid = -1;
    int in = -1;
    FILE* out = nullptr;
  };
  Child Start();
  void Stop(Child& child);

  std::string exe_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Child> children_;
  std::vector<size_t> free_;
};

/// The match process: reads terms a line at a time from the descriptor in, plays each, and writes
/// each outcome a line at a time to out, until in ends. Its exit status.
int ServeMatches(int in, int out);

}  // namespace load
