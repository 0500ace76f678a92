// The local tournament lobby in the real renderer: drawn over the game while the service has the
// screen, gone when a match begins.
#include "sdl_fixture.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace {

struct Receiver : tournament::MatchEventReceiver {
  void OnMatchWillBegin(const tournament::MatchInfo&) override {}
  void OnProgressionRoomEntered() override {}
  void OnServiceWillExit() override {}
};

class LobbyRenderTest : public sdltest::SdlTest {
 protected:
  static sdl::WindowOptions Portrait() {
    sdl::WindowOptions o = Small();
    o.width = 270;
    o.height = 480;
    return o;
  }
  void SetUp() override {
    engine::Log::SetEcho(false);
    Start(Portrait());
  }
  /// The mean colour of a widget's screen rectangle.
  engine::Color MeanOver(const sdl::Pixels& pixels, const engine::Component& widget) {
    return pixels.Mean(engine::ui::RectTransformOf(widget.gameObject()).ScreenRect());
  }
};

TEST_F(LobbyRenderTest, TheLobbyCoversTheGameWhileItHasTheScreen) {
  tournament_local::LocalTournamentService service(
      world, {}, {{"Flat", 10, false, 42}, {"Hills", 11, false, 7}, {"Cash", 12, true, 99}});
  // The game's screen: bright red everywhere.
  engine::Transform& canvas = PixelCanvas();
  engine::ui::RectTransformOf(canvas.gameObject()).Stretch();
  engine::GameObject* cover = engine::ui::CreateUIObject(world, "Cover", &canvas);
  engine::ui::RectTransformOf(*cover).Stretch();
  cover->AddComponent<engine::ui::Image>()->color = {1, 0, 0, 1};
  world.Step(1.0 / 60);

  const sdl::Pixels before = Draw();
  EXPECT_GT(before.Fraction({0, 0, 270, 480}, {1, 0, 0, 1}, 0.05f), 0.99f);

  service.Launch(std::make_shared<Receiver>());
  world.Step(1.0 / 60);
  const sdl::Pixels shown = Draw();
  EXPECT_LT(shown.Fraction({0, 0, 270, 480}, {1, 0, 0, 1}, 0.3f), 0.01f) << "nothing of the game shows through";
  // Each card in its level's colour, with text on it.
  const auto& cards = service.lobby()->tournamentButtons();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_TRUE(sdltest::Near(MeanOver(shown, *cards[0]), {0.13f, 0.34f, 0.26f, 1}, 0.08f));
  EXPECT_TRUE(sdltest::Near(MeanOver(shown, *cards[2]), {0.40f, 0.18f, 0.30f, 1}, 0.08f));
  const engine::Rect card = engine::ui::RectTransformOf(cards[0]->gameObject()).ScreenRect();
  EXPECT_GT(shown.Fraction(card, {0.13f, 0.34f, 0.26f, 1}, 0.03f), 0.5f);
  EXPECT_LT(shown.Fraction(card, {0.13f, 0.34f, 0.26f, 1}, 0.03f), 0.97f) << "the card's texts are drawn";

  service.EnterTournament(1);
  world.Step(1.0 / 60);
  EXPECT_GT(Draw().Fraction({0, 0, 270, 480}, {1, 0, 0, 1}, 0.05f), 0.99f);
}

}  // namespace
