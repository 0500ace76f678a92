// Progression sync: the record, the reads and writes through the client, retries, the receiver's
// notifications and bad input from the service. The scripted client stands in for the service.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "tournament/custom_data.h"
#include "tournament/zobrix_controller.h"
#include "tournament_local/scripted_client.h"

using engine::LogLevel;
using engine::World;
using tournament::ProgressionData;
using tournament_local::ScriptedTournamentClient;
using Lines = std::vector<std::string>;

namespace {

// One Step of this length is one frame, and these tests count in frames because retries and scene
// changes are carried out in World::Step, not in the call that asks for them.
constexpr double kFrame = 1.0 / 60.0;

// The target is the same for every element and doesn't limit the value: a read of "30" is kept as
// 30 although the target is 10.
ProgressionElement Element(std::string name, int32_t value) {
  ProgressionElement e;
  e._name = std::move(name);
  e._targetValue = 10;
  e.CurrentValue = value;
  return e;
}

// Values come in record order with duplicates kept, so two elements of one name give two entries,
// as in {7, 7}.
std::vector<int32_t> Values(const CustomData& record) {
  std::vector<int32_t> out;
  for (const ProgressionElement& e : record.ProgressionElements()) out.push_back(e.CurrentValue);
  return out;
}

// Member order matters: current is declared after client, so it is destroyed first and doesn't
// outlive the client it points to. The world, declared first, goes last.
struct ProgressionSyncTest : ::testing::Test {
  World world;
  ScriptedTournamentClient client;
  tournament::ScopedCurrentClient current{&client};
  // Not owned here: the component belongs to an object in world, so the pointer is good only until
  // that object is destroyed.
  CustomData* record = nullptr;

  void SetUp() override {
    engine::Log::SetEcho(false);
    // The log is shared by the whole process, so lines left by an earlier test would spoil the
    // exact counts below.
    engine::Log::ClearRecords();
    record = world.CreateObject("Progression")->AddComponent<CustomData>();
  }
  // The hook is static state and would outlast this test. TearDown runs before the fixture's
  // members are destroyed, so the hook is gone before the world and its record are.
  void TearDown() override { SaveManager::SetProgressionHook(nullptr); }

  // Replaces the list directly, without going through SaveManager, so the store stays empty.
  // Checks such as HasKey("B") being false depend on that.
  void UseElements(std::vector<ProgressionElement> elements) { record->_progressionElements = std::move(elements); }
};

}  // namespace

TEST_F(ProgressionSyncTest, KeysAndInfoKeepTheFirstOfEachName) {
  // The second A, with value 3, is dropped and doesn't overwrite the first, while C after it still
  // gets its place.
  UseElements({Element("A", 1), Element("B", 2), Element("A", 3), Element("C", 4)});
  EXPECT_EQ(record->Keys(), (Lines{"A", "B", "C"}));
  EXPECT_EQ(record->Info(), (tournament::ProgressionUpdates{{"A", 1}, {"B", 2}, {"C", 4}}));
}

TEST_F(ProgressionSyncTest, ReadAsksForEveryNameAndAppliesWhatComesBack) {
  UseElements({Element("A", 1), Element("B", 2), Element("C", 3)});
  ZobrixController::WriteFromServer();
  ASSERT_EQ(client.calls, (Lines{"ReadProgression PlayerData [A, B, C]"}));

  // Any subset, in the service's order; a key not returned keeps its local value.
  ASSERT_TRUE(client.SucceedRead({{"C", {"30"}}, {"A", {"-10"}}}));
  EXPECT_EQ(Values(*record), (std::vector<int32_t>{-10, 2, 30}));
  EXPECT_EQ(world.store().GetInt("A"), -10);
  EXPECT_EQ(world.store().GetInt("C"), 30);
  // B was asked for but not returned, so its local 2 isn't copied into the store either.
  EXPECT_FALSE(world.store().HasKey("B"));
  EXPECT_EQ(client.calls.size(), 1u);  // applying a read sends nothing back
}

TEST_F(ProgressionSyncTest, AReadKeyWithoutAnElementChangesNothing) {
  UseElements({Element("A", 1)});
  world.store().SetInt("Other", 5);
  ZobrixController::WriteFromServer();
  ASSERT_TRUE(client.SucceedRead({{"Stranger", {"9"}}}));
  EXPECT_EQ(Values(*record), (std::vector<int32_t>{1}));
  // "9" is a valid number, yet without an element of that name it doesn't reach the store. The key
  // saved beforehand stays.
  EXPECT_EQ(world.store().Keys(), (Lines{"Other"}));
}

TEST_F(ProgressionSyncTest, TwoElementsOfOneNameBothTakeAReadAndAWriteSendsTheFirst) {
  UseElements({Element("A", 1), Element("A", 2)});
  ZobrixController::WriteToServer();
  // A write is keyed by name, so the second element's 2 isn't sent.
  EXPECT_EQ(client.calls.back(), "WriteProgression PlayerData {A: 1}");

  ZobrixController::WriteFromServer();
  // A read looks at every element of the name, so the single answer 7 replaces both 1 and 2.
  ASSERT_TRUE(client.SucceedRead({{"A", {"7"}}}));
  EXPECT_EQ(Values(*record), (std::vector<int32_t>{7, 7}));
}

TEST_F(ProgressionSyncTest, SaveWhileTheClientIsPresentReachesTheElementAndTheNextWrite) {
  UseElements({Element("Shoot_Target", 0), Element("Miss_Target", 0)});
  SaveManager::Save("Shoot_Target", 42);
  SaveManager::Save("Unrelated", 3);  // only the store
  // Save found the element by name: 42 lands in the first, and "Unrelated" matches none, so the
  // second keeps 0.
  EXPECT_EQ(Values(*record), (std::vector<int32_t>{42, 0}));
  EXPECT_EQ(SaveManager::Load("Shoot_Target"), 42);
  EXPECT_EQ(SaveManager::Load("Unrelated"), 3);

  ZobrixController::WriteToServer();
  EXPECT_EQ(client.calls.back(), "WriteProgression PlayerData {Shoot_Target: 42, Miss_Target: 0}");
}

TEST_F(ProgressionSyncTest, SaveWithoutAClientOnlyStores) {
  UseElements({Element("Shoot_Target", 0)});
  // Null takes the place of the fixture's client as the current one, so Save leaves the element at
  // 0 while the store gets 8.
  tournament::ScopedCurrentClient none(nullptr);
  SaveManager::Save("Shoot_Target", 8);
  EXPECT_EQ(SaveManager::Load("Shoot_Target"), 8);
  EXPECT_EQ(Values(*record), (std::vector<int32_t>{0}));
}

TEST_F(ProgressionSyncTest, AFailedWriteIsResentAndEachSuccessLogsAllGoodOnce) {
  UseElements({Element("A", 1)});
  ZobrixController::WriteToServer();
  ASSERT_TRUE(client.FailWrite());
  EXPECT_EQ(client.calls.size(), 1u);  // the retry waits for the next frame
  SaveManager::Save("A", 5);           // the retry sends what the record holds when it is made
  world.Step(kFrame);
  EXPECT_EQ(client.calls, (Lines{"WriteProgression PlayerData {A: 1}", "WriteProgression PlayerData {A: 5}"}));
  // The failure and the resend don't log success; the line appears once the service confirms the
  // write.
  EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "All good"), 0u);

  ASSERT_TRUE(client.SucceedWrite());
  EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "All good"), 1u);
  // No request is left waiting, so a success doesn't start another write.
  EXPECT_TRUE(client.writes.empty());

  ZobrixController::WriteToServer();
  ASSERT_TRUE(client.SucceedWrite());
  EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "All good"), 2u);
}

TEST_F(ProgressionSyncTest, AFailedReadIsAskedAgain) {
  UseElements({Element("A", 1)});
  ZobrixController::WriteFromServer();
  ASSERT_TRUE(client.FailRead());
  // The first FailRead used up the waiting request, so there is nothing to answer until Step sends
  // the retry.
  EXPECT_FALSE(client.FailRead());  // asked again only on the next frame
  world.Step(kFrame);
  ASSERT_TRUE(client.FailRead());
  world.Step(kFrame);
  // The first request plus one retry for each of the two failures.
  EXPECT_EQ(client.CallCount("ReadProgression"), 3u);
  ASSERT_TRUE(client.SucceedRead({{"A", {"4"}}}));
  EXPECT_EQ(Values(*record), (std::vector<int32_t>{4}));
  EXPECT_TRUE(client.reads.empty());
}

namespace {

// Answers every progression request inside the call: the first failuresLeft fail, the rest succeed.
// Counts how deeply requests nest; past kGuard levels it stops answering, so a controller that
// retries inside the notification fails the test instead of overflowing the stack.
class AnsweringInsideTheCall final : public tournament::TournamentClient {
 public:
  static constexpr int kGuard = 64;
  int failuresLeft = 0;
  ProgressionData readAnswer;
  size_t requests = 0;
  int maxDepth = 0;
  bool guardTripped = false;

  void Launch(std::shared_ptr<tournament::MatchEventReceiver>) override {}
  void SetLobbyMusic(const std::string&) override {}
  void SetLobbyMusicVolume(float) override {}
  void ReturnToLobby() override {}
  std::optional<tournament::MatchInfo> GetMatchInfo() const override { return std::nullopt; }
  float RandomFloat(float min, float) override { return min; }
  int RandomInt(int min, int) override { return min; }
  void ReportFinalScore(int) override {}
  void SubmitScore(int, tournament::SuccessCallback, tournament::FailureCallback) override {}
  void ReadProgression(const std::string&, const std::vector<std::string>&, tournament::ReadCallback onSuccess,
                       tournament::FailureCallback onFailure) override {
    Answer([&] { onSuccess(readAnswer); }, onFailure);
  }
  void WriteProgression(const std::string&, const tournament::ProgressionUpdates&,
                        tournament::SuccessCallback onSuccess, tournament::FailureCallback onFailure) override {
    Answer([&] { onSuccess(); }, onFailure);
  }

 private:
  // Runs the callback before returning, so a request made from inside that callback enters here
  // again with depth_ already at 1 and raises maxDepth to 2. The count of requests goes up before
  // the guard is checked, so unanswered requests are counted too.
  template <class Succeed>
  void Answer(Succeed succeed, const tournament::FailureCallback& onFailure) {
    ++requests;
    if (depth_ >= kGuard) {
      guardTripped = true;
      return;
    }
    // The depth goes up before the callback and down after it, so it measures nesting and not the
    // number of requests.
    maxDepth = std::max(maxDepth, ++depth_);
    if (failuresLeft > 0) {
      --failuresLeft;
      onFailure("fails at once");
    } else {
      succeed();
    }
    --depth_;
  }
  int depth_ = 0;
};

}  // namespace

TEST_F(ProgressionSyncTest, AClientFailingInsideTheCallIsRetriedOncePerFrameOnAFlatStack) {
  // Far above kGuard, so retries nested inside one another would trip the guard long before the
  // failures ran out.
  constexpr int kFailures = 10000;
  struct Case {
    const char* what;
    void (*request)();
  };
  const Case cases[] = {{"write", &ZobrixController::WriteToServer}, {"read", &ZobrixController::WriteFromServer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log::ClearRecords();
    // Both cases share the fixture's record, so A is put back to 1 before each.
    UseElements({Element("A", 1)});
    AnsweringInsideTheCall failing;
    failing.failuresLeft = kFailures;
    failing.readAnswer = {{"A", {"77"}}};
    // Hides the fixture's member of the same name for this pass. Declared after failing, it is
    // destroyed before the client it points to.
    tournament::ScopedCurrentClient current(&failing);

    c.request();
    ASSERT_EQ(failing.requests, 1u) << "retried inside the failure notification";
    for (int frame = 1; frame <= kFailures; ++frame) {
      world.Step(kFrame);
      // One retry per frame: after frame 1 there are 2 requests, after frame 10000 there are
      // 10001. The first 10000 use up the failures and the last one succeeds.
      ASSERT_EQ(failing.requests, static_cast<size_t>(frame) + 1) << "frame " << frame;
    }
    EXPECT_EQ(failing.failuresLeft, 0);
    EXPECT_EQ(failing.maxDepth, 1);
    EXPECT_FALSE(failing.guardTripped);

    // The last retry succeeded: nothing more is asked.
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(failing.requests, static_cast<size_t>(kFailures) + 1);
    // The two requests show success differently: a write by a single log line despite all the
    // failures, a read by the value reaching both the element and the store.
    if (c.request == &ZobrixController::WriteToServer) {
      EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "All good"), 1u);
    } else {
      EXPECT_EQ(Values(*record), (std::vector<int32_t>{77}));
      EXPECT_EQ(world.store().GetInt("A"), 77);
    }
  }
}

TEST_F(ProgressionSyncTest, WithoutARecordNoRequestIsMade) {
  world.Destroy(&record->gameObject());
  // Lets the removal finish before the requests are made. From here on record must not be used.
  world.Step(kFrame);
  ZobrixController::WriteFromServer();
  ZobrixController::WriteToServer();
  // Data handed straight to the controller, without a request before it, has no record to go to
  // and must not reach the store either.
  ZobrixController::OnReceivedData({{"A", {"1"}}});
  EXPECT_TRUE(client.calls.empty());
  EXPECT_TRUE(world.store().Keys().empty());
}

TEST_F(ProgressionSyncTest, ValuesThatAreNotDecimal32BitIntegersAreSkippedWithAWarning) {
  struct Case {
    const char* text;
    // Empty means the text must be refused. Accepted text has at most one sign, digits only and a
    // value within 32 bits; leading zeros don't make it octal, so "007" is 7.
    std::optional<int32_t> parsed;
  };
  const Case cases[] = {
      {"12", 12},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12x", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5.0", std::nullopt},
      {"0x10", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"+-3", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.text + "\"");
    engine::Log::ClearRecords();
    // A fresh store for each case, as a value accepted earlier would make the later check that "A"
    // is absent fail.
    world.SetStore(std::make_unique<engine::MemoryStore>());
    UseElements({Element("A", 1), Element("B", 2)});
    // Called on the record directly, so no client request is involved.
    record->WriteToClient({{"A", {c.text}}, {"B", {"5"}}});

    EXPECT_EQ(record->_progressionElements[1].CurrentValue, 5);  // the other key is still applied
    EXPECT_EQ(world.store().GetInt("B"), 5);
    if (c.parsed) {
      EXPECT_EQ(record->_progressionElements[0].CurrentValue, *c.parsed);
      // The default of -1 tells a stored 0, as "-0" gives, from a key that was not written.
      EXPECT_EQ(world.store().GetInt("A", -1), *c.parsed);
      EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "\"A\""), 0u);
    } else {
      EXPECT_EQ(record->_progressionElements[0].CurrentValue, 1);
      // Refused text leaves both places alone: the element keeps 1 and the store gets no key.
      EXPECT_FALSE(world.store().HasKey("A"));
      EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "\"A\" is not a decimal 32-bit integer"), 1u);
    }
  }
}

TEST_F(ProgressionSyncTest, TheFirstRecordWinsAndSurvivesSceneLoads) {
  world.RegisterScene("WithRecord", [](World& w) { w.CreateObject("Progression2")->AddComponent<CustomData>(); });
  world.LoadScene("WithRecord");
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(CustomData::Instance().get(), record);
  EXPECT_EQ(world.FindObjectsOfType<CustomData>().size(), 1u);
  // The later record's whole object is gone, not just its component.
  EXPECT_EQ(world.Find("Progression2"), nullptr);
}

TEST_F(ProgressionSyncTest, AMatchWithoutAGameSceneIsLoggedByTheEngineAndIgnored) {
  ZobrixController receiver;
  receiver.OnMatchWillBegin(tournament::MatchInfo{{{"level", "10"}}, std::nullopt});
  world.Step(kFrame);
  // The level is usable, so the missing scene is what stops the match: the request fails during
  // Step and the active scene stays as it was.
  EXPECT_EQ(world.activeScene(), "");
  EXPECT_TRUE(engine::Log::Contains(LogLevel::Error, "no scene named 'Game'"));
}

// ---------------------------------------------------------------- receiver notifications

namespace {

// Adds the two scenes the receiver asks for, each with a single plain object, so a scene change
// can be seen without loading the real content.
struct ReceiverTest : ProgressionSyncTest {
  ZobrixController receiver;
  void SetUp() override {
    // Must come first: it creates the record that UseElements writes into.
    ProgressionSyncTest::SetUp();
    UseElements({Element("A", 1)});
    world.RegisterScene("Game", [](World& w) { w.CreateObject("GameRoot"); });
    world.RegisterScene("AchievesRoom", [](World& w) { w.CreateObject("RoomRoot"); });
  }
};

// No level leaves the key out altogether, which is logged differently from a level that is present
// but empty.
tournament::MatchInfo Info(std::optional<std::string> level) {
  tournament::MatchInfo info;
  if (level) info.gameParameters["level"] = *level;
  return info;
}

}  // namespace

TEST_F(ReceiverTest, AMatchReadsProgressionAndRequestsTheGameScene) {
  receiver.OnMatchWillBegin(Info("11"));
  EXPECT_EQ(client.calls, (Lines{"ReadProgression PlayerData [A]"}));
  world.Step(kFrame);
  // The read has not been answered at this point, so the scene change doesn't wait for the
  // progression values.
  EXPECT_EQ(world.activeScene(), "Game");
  EXPECT_EQ(engine::Log::Count(LogLevel::Error, "level"), 0u);
}

TEST_F(ReceiverTest, MatchInformationWithoutAUsableLevelIsLoggedAndTheMatchStillStarts) {
  struct Case {
    std::optional<std::string> level;
    const char* logged;
  };
  const Case cases[] = {
      {std::nullopt, "no \"level\" parameter"},
      {"eleven", "\"level\" is not a decimal integer: \"eleven\""},
      {"", "\"level\" is not a decimal integer: \"\""},
      {"11.5", "\"level\" is not a decimal integer: \"11.5\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    engine::Log::ClearRecords();
    receiver.OnMatchWillBegin(Info(c.level));
    EXPECT_EQ(engine::Log::Count(LogLevel::Error, c.logged), 1u);
    world.Step(kFrame);
    EXPECT_EQ(world.activeScene(), "Game");
  }
  // One read per case: an unusable level doesn't hold back the progression read.
  EXPECT_EQ(client.CallCount("ReadProgression"), 4u);
}

TEST_F(ReceiverTest, TheProgressionRoomReadsAndRequestsItsScene) {
  receiver.OnProgressionRoomEntered();
  EXPECT_EQ(client.calls, (Lines{"ReadProgression PlayerData [A]"}));
  world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "AchievesRoom");
}

TEST_F(ReceiverTest, TheServiceExitingDoesNothing) {
  receiver.OnServiceWillExit();
  world.Step(kFrame);
  EXPECT_TRUE(client.calls.empty());
  EXPECT_EQ(world.activeScene(), "");
}
