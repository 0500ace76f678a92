/*
 * Lists the stored paths that begin with a prefix; an empty prefix returns them all.
 */
#include "engine/resources.h"

namespace engine {

std::vector<std::string> Resources::Paths(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& [path, entry] : entries_)
    if (path.compare(0, prefix.size(), prefix) == 0) out.push_back(path);
  return out;
}

}  // namespace engine
