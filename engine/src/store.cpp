#include "engine/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/statfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

StoreLocation DefaultStorePath(int argc, const char* const* argv) {
  constexpr std::string_view kFlag = "--store";
  std::string_view flag;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) continue;
    const std::string_view arg = argv[i];
    if (arg == kFlag) {
      if (i + 1 < argc && argv[i + 1])
        flag = argv[++i];
      else
        Log::Warning("--store needs a path; ignoring it");
    } else if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size() + 1) == "--store=") {
      flag = arg.substr(kFlag.size() + 1);
    }
  }
  if (!flag.empty()) return {std::filesystem::path(flag), StoreOrigin::Named};
  if (const std::string_view env = Env("TARGETSHOT_STORE"); !env.empty())
    return {std::filesystem::path(env), StoreOrigin::Named};
  const std::filesystem::path file = std::filesystem::path("targetshot") / "store.sqlite";
  // Relative values are to be ignored, so the store never moves with the working folder.
  if (const std::filesystem::path xdg(Env("XDG_DATA_HOME")); xdg.is_absolute()) return xdg / file;
  if (const std::string_view home = Env("HOME"); !home.empty())
    return std::filesystem::path(home) / ".local" / "share" / file;
  return file;
}

// ---- Opening with recovery ----

namespace {

namespace fs = std::filesystem;

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// "<name>.corrupt-<stamp>", with a counter if that is taken (two failures within a second).
fs::path AsideName(const fs::path& path) {
  const std::string base = path.string() + ".corrupt-" + UtcStamp();
  fs::path aside = base;
  for (int n = 2; n < 1000; ++n) {
    std::error_code ec;
    const auto status = fs::symlink_status(aside, ec);
    // Only a name known to be taken is skipped; any other trouble shows up when renaming.
    if (status.type() == fs::file_type::not_found || ec) break;
    aside = base + "-" + std::to_string(n);
  }
  return aside;
}

const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::block: return "a block device";
    case fs::file_type::character: return "a character device";
    case fs::file_type::fifo: return "a pipe";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

std::string Problem(std::string_view what, const fs::path& path, const std::string& why) {
  return std::string(what) + " " + path.string() + ": " + why + "; refusing to use it (nothing was changed)";
}

[[noreturn]] void Refuse(const SqliteLayout& layout, const fs::path& path, const std::string& why) {
  throw StoreRefused(Problem(layout.what, path, why));
}

// The kernel's own file systems show the system's state and keep no files of anyone's. Asked of
// the nearest folder that exists: a default location's folders may still be to make.
const char* KernelFileSystem(fs::path folder) {
#if defined(__linux__)
  std::error_code ec;
  while (!folder.empty() && !fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
    folder = folder.parent_path();
  if (folder.empty() || !fs::exists(folder, ec)) folder = ".";
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return nullptr;
  switch (static_cast<uint32_t>(info.f_type)) {
    case PROC_SUPER_MAGIC: return "proc";
    case SYSFS_MAGIC: return "sysfs";
    case CGROUP_SUPER_MAGIC: return "cgroup";
    case CGROUP2_SUPER_MAGIC: return "cgroup2";
    case DEBUGFS_MAGIC: return "debugfs";
    case TRACEFS_MAGIC: return "tracefs";
    case SECURITYFS_MAGIC: return "securityfs";
    case SELINUX_MAGIC: return "selinuxfs";
    case DEVPTS_SUPER_MAGIC: return "devpts";
    case BPF_FS_MAGIC: return "bpf";
    case PSTOREFS_MAGIC: return "pstore";
    case EFIVARFS_MAGIC: return "efivarfs";
    case BINFMTFS_MAGIC: return "binfmt_misc";
    case NSFS_MAGIC: return "nsfs";
    default: return nullptr;
  }
#else
  (void)folder;  // the browser's file system has none
  return nullptr;
#endif
}

bool Inside(const fs::path& file, const fs::path& folder) {
  const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  (void)unused;
  return end == folder.end();
}

// The regular file (or free name) the store will use: the path itself, or where a link inside its
// folder leads. Anything else is refused (*why set) before anything is opened or moved.
fs::path FileToUse(const StoreLocation& location, const fs::path& folder, std::string* why) {
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(location, ec);
  if (ec && own.type() != fs::file_type::not_found) return *why = "cannot be examined: " + ec.message(), fs::path();
  fs::path file = location;
  if (own.type() == fs::file_type::symlink) {
    const fs::path real_folder = fs::canonical(folder, ec);
    // Followed by hand: the last link of a chain may lead to a name that does not exist yet, which
    // canonical() cannot resolve.
    for (int hops = 0; !ec && fs::symlink_status(file, ec).type() == fs::file_type::symlink; ++hops) {
      if (hops == 40) return *why = "is a symbolic link that leads round in circles", fs::path();
      const fs::path target = fs::read_symlink(file, ec);
      file = target.is_absolute() ? target : file.parent_path() / target;
    }
    if (!ec || ec == std::errc::no_such_file_or_directory) file = fs::weakly_canonical(file, ec);
    if (ec) return *why = "is a symbolic link that cannot be followed: " + ec.message(), fs::path();
    if (!Inside(file, real_folder))
      return *why = "is a symbolic link to " + file.string() + ", outside its folder", fs::path();
  }
  const fs::file_status status = fs::status(file, ec);
  if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular)
    return *why = std::string("is ") + KindOf(status.type()) + ", not a database file", fs::path();
  return file;
}

// What refuses a location before its folder is looked at for a file: a kernel file system, a named
// location's missing folder or a folder that is not one. Empty when none does.
std::string FolderProblem(const StoreLocation& location, const fs::path& folder) {
  if (const char* kernel = KernelFileSystem(folder))
    return "it lies on " + std::string(kernel) + ", a kernel file system that keeps no files";
  if (!location.named()) return {};
  std::error_code ec;
  const fs::file_type type = fs::status(folder, ec).type();
  if (type == fs::file_type::not_found)
    return "its folder " + folder.string() + " does not exist (only the default location is created)";
  if (type != fs::file_type::directory) return folder.string() + " is not a folder";
  return {};
}

struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {true, info.st_dev, info.st_ino};
}

enum class Move { Moved, Gone, Failed };

// Renames the damaged file and what belongs to it, unless the path no longer holds the file that was
// judged (another process moved it first). The exclusive lock on the folder makes two movers take
// turns, so the second one sees the change instead of moving the first one's fresh file, and it waits
// for every opening in progress there (OpenSqliteFile holds the shared lock): nobody is between two
// steps of judging the path, or holds a connection to the damaged file, while it changes.
Move MoveAside(const fs::path& path, const Identity& judged, fs::path* aside, std::string* why) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot open its folder " + folder.string() + " to move it aside: " + std::strerror(errno);
    return Move::Failed;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }  // also drops the lock
  } closer{fd};
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      *why = "cannot lock its folder " + folder.string() + " to move it aside: " + std::strerror(errno);
      return Move::Failed;
    }
  }
  if (IdentityOf(path) != judged) return Move::Gone;

  *aside = AsideName(path);
  // The log and journal first: while the damaged file still sits at the path nobody starts a fresh
  // store there whose own -wal could be taken for the old one. Replayed into a fresh file, the old
  // log would bring the old pages back; kept beside the moved file, SQLite finds it there.
  std::vector<std::pair<fs::path, fs::path>> moved;
  auto undo = [&] {
    std::error_code ignored;
    for (const auto& [from, to] : moved) fs::rename(to, from, ignored);
  };
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path companion = path.string() + suffix;
    if (fs::symlink_status(companion, ec).type() == fs::file_type::not_found) continue;
    const fs::path to = aside->string() + suffix;
    fs::rename(companion, to, ec);
    if (ec) {
      *why = "cannot move " + companion.string() + " to " + to.string() + ": " + ec.message();
      undo();
      return Move::Failed;
    }
    moved.emplace_back(companion, to);
  }
  fs::rename(path, *aside, ec);
  if (ec) {
    *why = "cannot move it to " + aside->string() + ": " + ec.message();
    undo();
    return Move::Failed;
  }
  return Move::Moved;
}

SqliteOpening Unavailable(std::string why) {
  SqliteOpening opening;
  opening.failure = SqliteOpening::Failure::Unavailable;
  opening.reason = std::move(why);
  return opening;
}

std::unique_ptr<KeyValueStore> InMemory(const fs::path& path) {
  Log::Error("store " + path.string() + ": using a temporary in-memory store; progress will not be saved");
  return std::make_unique<MemoryStore>();
}

}  // namespace

std::string StorePathProblem(const StoreLocation& location, std::string_view what) {
  if (location.empty()) return {};
  const fs::path folder = location.has_parent_path() ? location.parent_path() : fs::path(".");
  if (std::string why = FolderProblem(location, folder); !why.empty()) return Problem(what, location, why);
  std::error_code ec;
  if (fs::status(folder, ec).type() != fs::file_type::directory) return {};  // a default location still to make
  std::string why;
  FileToUse(location, folder, &why);
  return why.empty() ? std::string() : Problem(what, location, why);
}

SqliteOpening OpenSqliteFileRecovering(const StoreLocation& location, const SqliteLayout& layout) {
  if (location.empty()) return Unavailable(std::string(layout.what) + ": no path given");
  const fs::path folder = location.has_parent_path() ? location.parent_path() : fs::path(".");
  if (const std::string why = FolderProblem(location, folder); !why.empty()) Refuse(layout, location, why);
  std::error_code ec;
  const fs::file_status folder_status = fs::status(folder, ec);
  if (folder_status.type() == fs::file_type::not_found) {
    fs::create_directories(folder, ec);
    if (ec)
      return Unavailable(std::string(layout.what) + " " + location.string() +
                         ": cannot create its folder: " + ec.message());
  } else if (folder_status.type() != fs::file_type::directory) {
    return Unavailable(std::string(layout.what) + " " + location.string() + ": " + folder.string() +
                       " is not a folder");
  }
  std::string refused;
  const fs::path file = FileToUse(location, folder, &refused);
  if (!refused.empty()) Refuse(layout, location, refused);

  std::string damage;
  fs::path moved_to;
  // A few rounds: each either opens, fails for good, or finds the damaged file gone (moved by this
  // round or by another process) and looks at what is there now.
  for (int round = 0; round < 4; ++round) {
    const Identity judged = IdentityOf(file);
    SqliteOpening opening = OpenSqliteFile(file, layout);
    if (opening.failure != SqliteOpening::Failure::Damaged) {
      opening.moved_to = moved_to;
      opening.damage = damage;
      return opening;
    }
    if (!judged.exists || IdentityOf(file) != judged) continue;  // replaced while being looked at
    fs::path aside;
    std::string why;
    switch (MoveAside(file, judged, &aside, &why)) {
      case Move::Moved:
        if (moved_to.empty()) {
          moved_to = aside;
          damage = opening.reason;
        }
        break;
      case Move::Gone: break;
      case Move::Failed: {
        SqliteOpening failed = Unavailable("damaged " + std::string(layout.what) + ": " + opening.reason + "; " + why);
        failed.moved_to = moved_to;
        failed.damage = damage;
        return failed;
      }
    }
  }
  SqliteOpening failed =
      Unavailable(std::string(layout.what) + " " + file.string() + ": still damaged after moving it aside");
  failed.moved_to = moved_to;
  failed.damage = damage;
  return failed;
}

std::unique_ptr<KeyValueStore> OpenStore(const StoreLocation& location) {
  SqliteOpening opening = OpenSqliteFileRecovering(location, SqliteStore::Layout());
  if (!opening.moved_to.empty())
    Log::Error("damaged store: " + opening.damage + "; moved it to " + opening.moved_to.string() +
               " and started a fresh store");
  if (!opening.db) {
    Log::Error("store unavailable: " + opening.reason);
    return InMemory(location);
  }
  std::string error;
  if (auto store = SqliteStore::Adopt(std::move(opening), location, &error)) return store;
  Log::Error("store unavailable: " + error);
  return InMemory(location);
}

}  // namespace engine
