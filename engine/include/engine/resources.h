#pragma once
// Resources by path ("Localization", "Sound/Shot", "Moulds/Tutorial"): registered by content, loaded by the game.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

/// A text resource.
struct TextAsset {
  std::string text;
};

class Resources {
 public:
  template <class T>
  void Add(std::string path, std::shared_ptr<T> resource) {
    entries_.insert_or_assign(std::move(path), Entry{typeid(T), std::move(resource), {}});
  }
  /// Built on first Load and kept.
  template <class T>
  void AddLoader(std::string path, std::function<std::shared_ptr<T>()> loader) {
    entries_.insert_or_assign(std::move(path), Entry{typeid(T), nullptr, [loader = std::move(loader)] {
                                                       return std::shared_ptr<void>(loader());
                                                     }});
  }
  /// The resource at path, or nullptr when there is none of this type.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    auto it = entries_.find(std::string(path));
    if (it == entries_.end() || it->second.type != typeid(T)) return nullptr;
    Entry& e = it->second;
    if (!e.value && e.loader) e.value = e.loader();
    return std::static_pointer_cast<T>(e.value);
  }
  bool Has(std::string_view path) const { return entries_.count(std::string(path)) > 0; }
  /// Paths starting with prefix, sorted.
  std::vector<std::string> Paths(std::string_view prefix = {}) const;
  void Remove(std::string_view path) { entries_.erase(std::string(path)); }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> value;
    std::function<std::shared_ptr<void>()> loader;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace engine
