// The tables live here, compiled into the game, so no install layout or working folder can lose them.
#include "progression/progression_tables.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "art/badge_art.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "progression/achievements_manager.h"
#include "tournament/custom_data.h"

namespace content {
namespace {

// Ladders climb in list order: each goal counts what is left after the one before it.
constexpr std::string_view kAchievements = R"JSON({"achievements": [
  {"id": "Shoot_5_Achievement",     "counter": "Shoot_Target",    "goal": 5,   "icon": "shot",  "tier": 1, "description": "Fire 5 shots at x1.4"},
  {"id": "Shoot_25_Achievement",    "counter": "Shoot_Target",    "goal": 25,  "icon": "shot",  "tier": 2, "description": "Fire 25 shots at x1.4"},
  {"id": "Shoot_100_Achievement",   "counter": "Shoot_Target",    "goal": 100, "icon": "shot",  "tier": 3, "description": "Fire 100 shots at x1.4"},
  {"id": "Score_4_Achievement",     "counter": "Point_Target",    "goal": 4,   "icon": "ten",   "tier": 1, "description": "Hit the 10 ring 4 times"},
  {"id": "Score_20_Achievement",    "counter": "Point_Target",    "goal": 20,  "icon": "ten",   "tier": 2, "description": "Hit the 10 ring 20 times"},
  {"id": "Score_50_Achievement",    "counter": "Point_Target",    "goal": 50,  "icon": "ten",   "tier": 3, "description": "Hit the 10 ring 50 times"},
  {"id": "Headshot_1_Achievement",  "counter": "Headshot_Target", "goal": 1,   "icon": "bull",  "tier": 1, "description": "Hit the bullseye"},
  {"id": "Headshot_10_Achievement", "counter": "Headshot_Target", "goal": 10,  "icon": "bull",  "tier": 3, "description": "Hit the bullseye 10 times"},
  {"id": "BonusHit_1_Achievement",  "counter": "BonusHit_Target", "goal": 1,   "icon": "bonus", "tier": 1, "description": "Hit the 10 ring with +20% active"},
  {"id": "BonusHit_10_Achievement", "counter": "BonusHit_Target", "goal": 10,  "icon": "bonus", "tier": 3, "description": "Hit the 10 ring 10 times with +20% active"},
  {"id": "Wind_5_Achievement",      "counter": "Wind_Target",     "goal": 5,   "icon": "wind",  "tier": 1, "description": "Fire 5 shots with No wind"},
  {"id": "Wind_25_Achievement",     "counter": "Wind_Target",     "goal": 25,  "icon": "wind",  "tier": 3, "description": "Fire 25 shots with No wind"},
  {"id": "Cash_5_Achievement",      "counter": "Cash_Target",     "goal": 5,   "icon": "cash",  "tier": 1, "description": "Play 5 cash tournaments"},
  {"id": "Cash_25_Achievement",     "counter": "Cash_Target",     "goal": 25,  "icon": "cash",  "tier": 3, "description": "Play 25 cash tournaments"},
  {"id": "Miss_1_Achievement",      "counter": "Miss_Target",     "goal": 1,   "icon": "miss",  "tier": 1, "description": "Miss a shot"},
  {"id": "Miss_10_Achievement",     "counter": "Miss_Target",     "goal": 10,  "icon": "miss",  "tier": 2, "description": "Miss 10 shots"},
  {"id": "Max_5_Achievement",       "counter": "Max_Target",      "goal": 5,   "icon": "zoom",  "tier": 1, "description": "Win Max zoom 5 times"},
  {"id": "Max_25_Achievement",      "counter": "Max_Target",      "goal": 25,  "icon": "zoom",  "tier": 3, "description": "Win Max zoom 25 times"},
  {"id": "Score_5k_Achievement",    "counter": "Score_5k_Target", "goal": 1,   "icon": "score", "tier": 1, "description": "Score 5000 points in a match"},
  {"id": "Score_6k_Achievement",    "counter": "Score_6k_Target", "goal": 1,   "icon": "score", "tier": 1, "description": "Score 6000 points in a match"},
  {"id": "Score_7k_Achievement",    "counter": "Score_7k_Target", "goal": 1,   "icon": "score", "tier": 2, "description": "Score 7000 points in a match"},
  {"id": "Score_8k_Achievement",    "counter": "Score_8k_Target", "goal": 1,   "icon": "score", "tier": 2, "description": "Score 8000 points in a match"},
  {"id": "Score_9k_Achievement",    "counter": "Score_9k_Target", "goal": 1,   "icon": "score", "tier": 3, "description": "Score 9000 points in a match"}
]})JSON";

// One badge per milestone worth showing the tournament, from the first steps to the hardest goals.
constexpr std::string_view kElements = R"JSON({"elements": [
  {"name": "Shoot_5_Achievement",   "target": 1, "customTarget": true, "title": ["Steady", "Hand"],      "icon": "shot",  "tier": 1},
  {"name": "Score_4_Achievement",   "target": 1, "customTarget": true, "title": ["Ten Ring", "Hunter"],  "icon": "ten",   "tier": 1},
  {"name": "Wind_5_Achievement",    "target": 1, "customTarget": true, "title": ["Wind", "Breaker"],     "icon": "wind",  "tier": 1},
  {"name": "Max_5_Achievement",     "target": 1, "customTarget": true, "title": ["Eagle", "Eye"],        "icon": "zoom",  "tier": 1},
  {"name": "Score_5k_Achievement",  "target": 1, "customTarget": true, "title": ["High", "Scorer"],     "icon": "score", "tier": 1},
  {"name": "Headshot_1_Achievement","target": 1, "customTarget": true, "title": ["Dead", "Centre"],     "icon": "bull",  "tier": 2},
  {"name": "Cash_5_Achievement",    "target": 1, "customTarget": true, "title": ["Cash", "Contender"],   "icon": "cash",  "tier": 2},
  {"name": "Shoot_100_Achievement", "target": 1, "customTarget": true, "title": ["Master", "Marksman"], "icon": "shot",  "tier": 3},
  {"name": "Score_9k_Achievement",  "target": 1, "customTarget": true, "title": ["Range", "Legend"],    "icon": "score", "tier": 3}
]})JSON";

using nlohmann::json;

/// Collects the problems of one table, each logged as an error.
class Problems {
 public:
  // The sink is borrowed, not owned: it may be null, and otherwise has to outlive this object.
  // Both parsers create their Problems as a local, so the caller's list easily lasts long enough.
  Problems(std::string table, std::vector<std::string>* sink) : table_(std::move(table)), sink_(sink) {}
  // Builds the line once so that the log and the sink carry the same words, for example:
  // Achievements: entry 3 ("Shoot_100_Achievement"): "goal" must be a whole number of at least 1;
  // skipped.
  void Add(const std::string& what) {
    const std::string line = table_ + ": " + what;
    engine::Log::Error(line);
    if (sink_) sink_->push_back(line);
  }
  /// "entry 3 (\"Shoot_5_Achievement\")", or "entry 3" before the key is known.
  static std::string Entry(size_t index, const std::string& key) {
    // The index counts from 0 and the message from 1, so index 2 reads as "entry 3", the third in
    // the array.
    return "entry " + std::to_string(index + 1) + (key.empty() ? "" : " (\"" + key + "\")");
  }

 private:
  std::string table_;
  // Null when the caller wants the problems logged and nothing more.
  std::vector<std::string>* sink_;
};

/// The array under key of a parsed table, or null with the problem added.
const json* ListOf(const json& root, const char* key, Problems& problems) {
  // The order matters: [] on a const json with a missing key is undefined, so contains has to be
  // asked first. An empty array passes and gives an empty list without a problem.
  if (!root.is_object() || !root.contains(key) || !root[key].is_array()) {
    problems.Add(std::string("expected an object with the array \"") + key + "\"; no entries read");
    return nullptr;
  }
  // Points into root, so it is valid only while root lives; the parsers keep root as a local until
  // they return.
  return &root[key];
}

// A missing key and a value of another type both come back as "", so the callers' single test for
// empty covers both: "id": 5 is refused just like no id at all.
std::string TextField(const json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// A whole number in 32 bits at least minimum, or nothing.
std::optional<int32_t> WholeField(const json& entry, const char* key, int32_t minimum) {
  const auto it = entry.find(key);
  // A number written with a fraction is stored as floating point, so 5.0 is refused although its
  // value is whole.
  if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
  // An unsigned value beyond the signed 64-bit range turns negative here and then fails the
  // minimum, which is 1 in all calls in this file.
  const int64_t value = it->get<int64_t>();
  // Checked in 64 bits before narrowing. Cast first, 4294967301 would become 5 and pass as a valid
  // goal.
  if (value < minimum || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

/// The icon's glyph and tier, or a problem ("" returned).
std::string IconOf(const json& entry, int* tier, std::string* problem) {
  // Failure is reported through problem, which is written only then, so it must arrive empty; the
  // callers test it rather than the returned glyph. The tier is set only after the glyph is known
  // to be good.
  const std::string glyph = TextField(entry, "icon");
  if (!art::IsIconGlyph(glyph)) {
    *problem = "\"icon\" must name a known glyph (shot, ten, bull, wind, cash, miss, zoom, bonus, score)";
    return "";
  }
  *tier = 1;
  // A missing tier means 1, but one that is present and malformed is an error: "tier": "2" is
  // refused, not quietly read as 1.
  if (entry.contains("tier")) {
    const std::optional<int32_t> t = WholeField(entry, "tier", 1);
    // WholeField has already refused 0 and below, leaving the upper limit to check here. Testing t
    // first keeps an empty optional from being read.
    if (!t || *t > 3) {
      *problem = "\"tier\" must be 1, 2 or 3";
      return "";
    }
    *tier = *t;
  }
  return glyph;
}

std::optional<json> ParseJson(std::string_view text, Problems& problems) {
  // The false turns exceptions off: broken text, including an empty one, gives a discarded value
  // to test instead of a throw. The nullptr means no parser callback.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    problems.Add("not valid JSON; no entries read");
    return std::nullopt;
  }
  // A text holding just null is valid JSON and gets through here; ListOf then refuses it for not
  // being an object.
  return root;
}

// A registered asset wins over the shipped text, even when its text is empty; that then fails as
// invalid JSON and yields no entries. The shipped table is used only when the load finds nothing.
std::string TextOf(engine::World& world, const char* path, std::string_view shipped) {
  if (auto asset = world.resources().Load<engine::TextAsset>(path)) return asset->text;
  return std::string(shipped);
}

}  // namespace

// Gives the compiled-in text even if the "Achievements" resource holds another, so it can differ
// from what LoadAchievements parses. The view stays valid for the whole run.
std::string_view AchievementsTable() { return kAchievements; }
std::string_view ProgressionElementsTable() { return kElements; }

// The names must match those passed to TextOf by the two loaders. If they differ, the loaders
// still work, but from the shipped constants, and a text placed in the resources has no effect.
void RegisterProgressionTables(engine::World& world) {
  world.resources().Add<engine::TextAsset>("Achievements", std::make_shared<engine::TextAsset>(
                                                               engine::TextAsset{std::string(kAchievements)}));
  world.resources().Add<engine::TextAsset>("ProgressionElements", std::make_shared<engine::TextAsset>(
                                                                      engine::TextAsset{std::string(kElements)}));
}

// A fault in the table as a whole returns an empty list, while a fault in one entry drops just
// that entry. The ones kept stay in table order, which the ladders rely on.
std::vector<AchievementInfo> ParseAchievements(std::string_view text, std::vector<std::string>* errors) {
  Problems problems("Achievements", errors);
  std::vector<AchievementInfo> list;
  const std::optional<json> root = ParseJson(text, problems);
  if (!root) return list;
  const json* entries = ListOf(*root, "achievements", problems);
  if (!entries) return list;
  // Holds the ids of accepted entries only. If the first use of an id is skipped for a bad goal, a
  // later entry with the same id can still be taken.
  std::set<std::string> ids;
  for (size_t i = 0; i < entries->size(); ++i) {
    const json& entry = (*entries)[i];
    if (!entry.is_object()) {
      problems.Add(Problems::Entry(i, "") + ": not an object; skipped");
      continue;
    }
    AchievementInfo info;
    info.ID = TextField(entry, "id");
    info.TargetID = TextField(entry, "counter");
    info.Description = TextField(entry, "description");
    // Made before any check so each message can name the entry; with no usable id it falls back to
    // the number alone.
    const std::string who = Problems::Entry(i, info.ID);
    std::string problem;
    int tier = 1;
    const std::optional<int32_t> goal = WholeField(entry, "goal", 1);
    // The chain stops at the first fault, so an entry yields one message however many fields are
    // wrong. Once past it, goal is known to hold a value.
    if (info.ID.empty())
      problem = "\"id\" must be a non-empty text";
    else if (ids.count(info.ID))
      problem = "the id is already used by an earlier entry";
    else if (info.TargetID.empty())
      problem = "\"counter\" must be a non-empty text";
    else if (!goal)
      problem = "\"goal\" must be a whole number of at least 1";
    else if (info.Description.empty())
      problem = "\"description\" must be a non-empty text";
    // Asked only when the chain found nothing, so an icon fault can't overwrite an earlier one.
    // IconOf may set problem itself, which is why it is tested again below.
    const std::string glyph = problem.empty() ? IconOf(entry, &tier, &problem) : "";
    if (!problem.empty()) {
      problems.Add(who + ": " + problem + "; skipped");
      continue;
    }
    info.TargetValue = *goal;
    info.Image = art::AchievementIconSprite(glyph, tier);
    // Must come before the move below, which leaves info.ID unspecified.
    ids.insert(info.ID);
    list.push_back(std::move(info));
  }
  return list;
}

// Follows the same path as ParseAchievements, with a title and an optional customTarget in place
// of counter, goal and description.
std::vector<ProgressionElement> ParseProgressionElements(std::string_view text, std::vector<std::string>* errors) {
  Problems problems("ProgressionElements", errors);
  std::vector<ProgressionElement> list;
  const std::optional<json> root = ParseJson(text, problems);
  if (!root) return list;
  const json* entries = ListOf(*root, "elements", problems);
  if (!entries) return list;
  for (size_t i = 0; i < entries->size(); ++i) {
    const json& entry = (*entries)[i];
    if (!entry.is_object()) {
      problems.Add(Problems::Entry(i, "") + ": not an object; skipped");
      continue;
    }
    ProgressionElement element;
    element._name = TextField(entry, "name");
    const std::string who = Problems::Entry(i, element._name);
    std::string problem;
    int tier = 1;
    const std::optional<int32_t> target = WholeField(entry, "target", 1);
    const auto title = entry.find("title");
    // The tests run left to right, each guarding the next: the size is known before the parts are
    // read, and their type before get. The second part may be empty, so ["Marksman", ""] passes
    // and ["", "Hand"] doesn't.
    const bool titleOk = title != entry.end() && title->is_array() && title->size() == 2 && (*title)[0].is_string() &&
                         (*title)[1].is_string() && !(*title)[0].get<std::string>().empty();
    // Kept as an iterator so that a missing flag, which is allowed, can be told from one of the
    // wrong type, such as 1 or "true", which drops the entry.
    const auto custom = entry.find("customTarget");
    if (element._name.empty())
      problem = "\"name\" must be a non-empty text";
    else if (!target)
      problem = "\"target\" must be a whole number of at least 1";
    else if (!titleOk)
      problem = "\"title\" must be two texts, the first not empty";
    else if (custom != entry.end() && !custom->is_boolean())
      problem = "\"customTarget\" must be true or false";
    const std::string glyph = problem.empty() ? IconOf(entry, &tier, &problem) : "";
    if (!problem.empty()) {
      problems.Add(who + ": " + problem + "; skipped");
      continue;
    }
    element._targetValue = *target;
    element._firstTitle = (*title)[0].get<std::string>();
    element._secondTitle = (*title)[1].get<std::string>();
    // A missing flag counts as false. The chain above has made sure that a present one is a
    // boolean, so get can't throw.
    element.CustomTarget = custom != entry.end() && custom->get<bool>();
    // The tier comes from this table, not from the achievement of the same name:
    // Headshot_1_Achievement is tier 1 there and tier 2 here.
    element._badge = art::BadgeSprite(glyph, tier);
    list.push_back(std::move(element));
  }
  return list;
}

// TextOf returns a temporary string that lives until the parse has finished, and the results own
// their texts, so no view is left pointing at it. Problems reach the caller only through the log.
std::vector<AchievementInfo> LoadAchievements(engine::World& world) {
  return ParseAchievements(TextOf(world, "Achievements", kAchievements));
}

std::vector<ProgressionElement> LoadProgressionElements(engine::World& world) {
  return ParseProgressionElements(TextOf(world, "ProgressionElements", kElements));
}

AchievementsManager* AddAchievementsManager(engine::World& world) {
  auto* manager = world.CreateObject("AchievementsManager")->AddComponent<AchievementsManager>();
  // Set after AddComponent has returned, so code that runs while the component is being added
  // can't see this list yet. Each call creates another object with its own manager.
  manager->Achievements = LoadAchievements(world);
  return manager;
}

// The stored values are filled in before the object exists, so the record receives its elements
// complete, in one assignment. A name without a stored value starts at 0.
CustomData* AddProgressionRecord(engine::World& world) {
  std::vector<ProgressionElement> elements = LoadProgressionElements(world);
  // What this device last saw; a read from the service replaces it.
  for (ProgressionElement& element : elements) element.CurrentValue = world.store().GetInt(element.Name(), 0);
  engine::GameObject* object = world.CreateObject("CustomData");
  auto* record = object->AddComponent<CustomData>();
  // Moved, not copied, so elements must not be used after this.
  record->_progressionElements = std::move(elements);
  return record;
}

}  // namespace content
