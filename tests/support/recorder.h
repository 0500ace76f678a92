/*
 * Turns engine callbacks into text that a test can compare. The overridden hooks hand their name
 * to one private helper, which appends "tag:hook" to a journal held by shared pointer. Recorders
 * given the same journal interleave their entries in the order their hooks ran, and a free
 * function filters one tag's entries back out without changing that order.
 */
#pragma once
// A component that writes which of its hooks ran, in order, into a shared journal.
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/world.h"

namespace testing_support {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  std::string tag = "r";
  // A default-built recorder gets a journal of its own, so order between components shows only
  // when they are handed the same one.
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();

  Recorder() = default;
  Recorder(std::shared_ptr<Journal> j, std::string t) : tag(std::move(t)), journal(std::move(j)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void OnTransformChildrenChanged() override { Note("ChildrenChanged"); }

 private:
  void Note(const std::string& hook) { journal->push_back(tag + ":" + hook); }
};

/// Journal entries of one tag, without the tag.
inline std::vector<std::string> HooksOf(const Journal& journal, const std::string& tag) {
  std::vector<std::string> out;
  // The colon is part of the prefix, so tag "a" picks "a:Start" (giving "Start") but not
  // "ab:Start".
  for (const std::string& line : journal)
    if (line.rfind(tag + ":", 0) == 0) out.push_back(line.substr(tag.size() + 1));
  return out;
}

}  // namespace testing_support
