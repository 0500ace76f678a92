#include "engine/store.h"

#include <cstdlib>
#include <ctime>

#include "engine/log.h"

namespace engine {

// ---- MemoryStore ----

bool MemoryStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

int32_t MemoryStore::GetInt(std::string_view key, int32_t fallback) const {
  const auto it = entries_.find(key);
  return it != entries_.end() && it->second.is_int ? it->second.int_value : fallback;
}

void MemoryStore::SetInt(std::string_view key, int32_t value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), Entry{}).first;
    order_.emplace_back(key);
  }
  it->second = Entry{true, value, {}};
}

std::string MemoryStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = entries_.find(key);
  return it != entries_.end() && !it->second.is_int ? it->second.text_value : std::string(fallback);
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), Entry{}).first;
    order_.emplace_back(key);
  }
  it->second = Entry{false, 0, std::string(value)};
}

std::vector<std::string> MemoryStore::Keys() const { return order_; }

// ---- Where the store lives ----

namespace {

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::filesystem::path DefaultStorePath(int argc, const char* const* argv) {
  constexpr std::string_view kFlag = "--store";
  std::string_view flag;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) continue;
    const std::string_view arg = argv[i];
    if (arg == kFlag) {
      if (i + 1 < argc && argv[i + 1]) flag = argv[++i];
      else Log::Warning("--store needs a path; ignoring it");
    } else if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size() + 1) == "--store=") {
      flag = arg.substr(kFlag.size() + 1);
    }
  }
  if (!flag.empty()) return std::filesystem::path(flag);
  if (const std::string_view env = Env("TARGETSHOT_STORE"); !env.empty()) return std::filesystem::path(env);
  const std::filesystem::path file = std::filesystem::path("targetshot") / "store.sqlite";
  // Relative values are to be ignored, so the store never moves with the working folder.
  if (const std::filesystem::path xdg(Env("XDG_DATA_HOME")); xdg.is_absolute()) return xdg / file;
  if (const std::string_view home = Env("HOME"); !home.empty())
    return std::filesystem::path(home) / ".local" / "share" / file;
  return file;
}

// ---- Opening with recovery ----

namespace {

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// "<name>.corrupt-<stamp>", with a counter if that is taken (two failures within a second).
std::filesystem::path AsideName(const std::filesystem::path& path) {
  const std::string base = path.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path aside = base;
  for (int n = 2; n < 1000; ++n) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(aside, ec);
    // Only a name known to be taken is skipped; any other trouble shows up when renaming.
    if (status.type() == std::filesystem::file_type::not_found || ec) break;
    aside = base + "-" + std::to_string(n);
  }
  return aside;
}

std::unique_ptr<KeyValueStore> InMemory(const std::filesystem::path& path) {
  Log::Error("store " + path.string() + ": using a temporary in-memory store; progress will not be saved");
  return std::make_unique<MemoryStore>();
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenStore(const std::filesystem::path& path) {
  if (path.empty()) {
    Log::Error("store: no path given");
    return InMemory(path);
  }
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      Log::Error("store " + path.string() + ": cannot create its folder: " + ec.message());
      return InMemory(path);
    }
  }

  std::string error;
  auto failure = SqliteStore::OpenFailure::None;
  if (auto store = SqliteStore::TryOpen(path, &error, &failure)) return store;
  if (failure != SqliteStore::OpenFailure::Damaged) {
    // Busy in another process, disk full and the like: the file may be fine, so leave it be.
    Log::Error("store unavailable: " + error);
    return InMemory(path);
  }

  const std::filesystem::path aside = AsideName(path);
  Log::Error("damaged store: " + error + "; moving it to " + aside.string() + " and starting a fresh store");
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    Log::Error("store " + path.string() + ": cannot move it to " + aside.string() + ": " + ec.message());
    return InMemory(path);
  }
  // A log or journal left next to the old file belongs to it; replayed into a fresh file it would
  // bring the old pages back. Keep it with the moved file, where SQLite would look for it.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::filesystem::path companion = path.string() + suffix;
    if (std::filesystem::symlink_status(companion, ec).type() == std::filesystem::file_type::not_found) continue;
    std::filesystem::rename(companion, aside.string() + suffix, ec);
    if (ec) {
      Log::Error("store " + path.string() + ": cannot move " + companion.string() + " aside: " + ec.message());
      return InMemory(path);
    }
  }

  if (auto store = SqliteStore::TryOpen(path, &error, &failure)) return store;
  Log::Error("store " + path.string() + ": a fresh store cannot be opened either: " + error);
  return InMemory(path);
}

}  // namespace engine
