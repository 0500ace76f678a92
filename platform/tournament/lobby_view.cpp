#include "tournament_local/lobby_view.h"

#include <cmath>
#include <string>

#include "engine/resources.h"
#include "engine/world.h"
#include "tournament_local/local_service.h"

namespace tournament_local {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::Text;
using engine::ui::TextAnchor;

// Palette and sizes, canvas units on the 1080 x 1920 reference.
constexpr Color kBackdrop{0.05f, 0.08f, 0.12f, 0.97f};
constexpr Color kTitle{0.96f, 0.97f, 1.0f, 1};
constexpr Color kMuted{0.62f, 0.68f, 0.76f, 1};
constexpr Color kCash{1.0f, 0.78f, 0.22f, 1};
constexpr Color kButton{0.16f, 0.22f, 0.30f, 1};
constexpr Color kLeave{0.42f, 0.14f, 0.14f, 1};
constexpr float kCardWidth = 960;
constexpr float kCardHeight = 190;
constexpr float kCardGap = 26;
constexpr float kFirstCardTop = 300;
constexpr int kSortingOrder = 1000;  // above every game canvas

// Card colour by difficulty: greener is easier.
Color LevelColor(int level) {
  switch (level) {
    case 10:
      return {0.13f, 0.34f, 0.26f, 1};
    case 11:
      return {0.18f, 0.27f, 0.44f, 1};
    case 12:
      return {0.40f, 0.18f, 0.30f, 1};
    default:
      return kButton;
  }
}

GameObject* Panel(engine::World& world, const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 position,
                  Vec2 size) {
  GameObject* go = engine::ui::CreateUIObject(world, name, &parent);
  engine::ui::RectTransformOf(*go).Place(anchor, position, size);
  return go;
}

Text* Label(engine::World& world, const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 position,
            Vec2 size, int fontSize, TextAnchor alignment, Color color, std::string text = {}) {
  Text* label = Panel(world, name, parent, anchor, position, size)->AddComponent<Text>();
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  label->raycastTarget = false;  // the button under it takes the press
  label->text = std::move(text);
  return label;
}

Button* MakeButton(engine::World& world, const std::string& name, engine::Transform& parent, Vec2 position, Vec2 size,
                   Color color) {
  GameObject* go = Panel(world, name, parent, {0.5f, 1}, position, size);
  Image* face = go->AddComponent<Image>();
  face->color = color;
  Button* button = go->AddComponent<Button>();
  button->targetGraphic = face;
  return button;
}

}  // namespace

void LobbyView::Build(engine::Transform& parent) {
  engine::World& w = world();
  GameObject* root = engine::ui::CreateUIObject(w, "Lobby", &parent);
  root_ = root;
  root->AddComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;
  root->AddComponent<engine::ui::GraphicRaycaster>();
  engine::Transform& top = root->transform();

  // A full-screen backdrop: it also swallows every press meant for the game underneath.
  GameObject* backdrop = engine::ui::CreateUIObject(w, "Backdrop", &top);
  engine::ui::RectTransformOf(*backdrop).Stretch();
  backdrop->AddComponent<Image>()->color = kBackdrop;

  Label(w, "Title", top, {0.5f, 1}, {0, -70}, {kCardWidth, 110}, 84, TextAnchor::MiddleCenter, kTitle,
        "<b>TOURNAMENTS</b>");
  Label(w, "Subtitle", top, {0.5f, 1}, {0, -175}, {kCardWidth, 60}, 34, TextAnchor::MiddleCenter, kMuted,
        "Everyone in a tournament faces the same targets and winds.");
  music_ = Label(w, "Music", top, {0.5f, 1}, {0, -230}, {kCardWidth, 44}, 28, TextAnchor::MiddleCenter, kMuted);

  const std::vector<TournamentDef>& list = service->tournaments();
  for (size_t i = 0; i < list.size(); ++i) {
    const TournamentDef& t = list[i];
    const float cardTop = -(kFirstCardTop + static_cast<float>(i) * (kCardHeight + kCardGap));
    Button* card =
        MakeButton(w, "Tournament " + t.name, top, {0, cardTop}, {kCardWidth, kCardHeight}, LevelColor(t.level));
    const size_t index = i;
    card->onClick.Subscribe([view = engine::Ref<LobbyView>(this), index] {
      if (view && view->service) view->service->EnterTournament(index);
    });
    engine::Transform& face = card->transform();
    Label(w, "Name", face, {0, 1}, {36, -24}, {620, 80}, 54, TextAnchor::MiddleLeft, kTitle, "<b>" + t.name + "</b>");
    details_.push_back(Label(w, "Details", face, {0, 0}, {36, 24}, {620, 60}, 32, TextAnchor::MiddleLeft, kMuted,
                             "Level " + std::to_string(t.level) + " \xc2\xb7 Seed " + std::to_string(t.seed)));
    bests_.push_back(Label(w, "Best", face, {1, 0}, {-36, 24}, {300, 60}, 36, TextAnchor::MiddleRight, kTitle));
    cash_.push_back(t.cash ? Label(w, "Cash", face, {1, 1}, {-36, -24}, {220, 64}, 40, TextAnchor::MiddleRight, kCash,
                                   "<b>CASH</b>")
                           : nullptr);
    cards_.push_back(card);
  }

  const float afterCards = kFirstCardTop + static_cast<float>(list.size()) * (kCardHeight + kCardGap);
  Button* room = MakeButton(w, "Progression room", top, {0, -afterCards}, {kCardWidth, 130}, kButton);
  room->onClick.Subscribe([view = engine::Ref<LobbyView>(this)] {
    if (view && view->service) view->service->EnterProgressionRoom();
  });
  Label(w, "Label", room->transform(), {0.5f, 0.5f}, {0, 0}, {kCardWidth, 130}, 46, TextAnchor::MiddleCenter, kTitle,
        "Progression room");
  progression_ = room;

  Label(w, "Results title", top, {0.5f, 1}, {0, -(afterCards + 170)}, {kCardWidth, 60}, 40, TextAnchor::MiddleLeft,
        kTitle, "<b>Recent results</b>");
  results_ = Label(w, "Results", top, {0.5f, 1}, {0, -(afterCards + 240)}, {kCardWidth, 260}, 34, TextAnchor::UpperLeft,
                   kMuted);

  Button* leave = MakeButton(w, "Leave", top, {0, -1780}, {420, 100}, kLeave);
  leave->onClick.Subscribe([view = engine::Ref<LobbyView>(this)] {
    if (view && view->service) view->service->Leave();
  });
  Label(w, "Label", leave->transform(), {0.5f, 0.5f}, {0, 0}, {420, 100}, 40, TextAnchor::MiddleCenter, kTitle,
        "Leave");
  leave_ = leave;

  engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source_ = source;

  Refresh();
}

void LobbyView::Refresh() {
  if (!service || !root_) return;
  const std::vector<TournamentDef>& list = service->tournaments();
  for (size_t i = 0; i < list.size() && i < bests_.size(); ++i) {
    if (!bests_[i]) continue;
    const std::optional<int32_t> best = service->BestScore(list[i].name);
    bests_[i]->text = best ? "Best " + std::to_string(*best) : "No score yet";
  }
  if (results_) {
    std::string lines;
    for (const MatchResult& r : service->RecentResults(5))
      lines += r.tournament + " (level " + std::to_string(r.level) + ")  " + std::to_string(r.score) + "\n";
    results_->text = lines.empty() ? "No matches played yet" : lines.substr(0, lines.size() - 1);
  }
  if (music_) {
    const int percent = static_cast<int>(std::lround(service->lobbyMusicVolume() * 100));
    music_->text =
        service->lobbyMusic().empty() ? "" : "Music: " + service->lobbyMusic() + " (" + std::to_string(percent) + "%)";
  }
  if (root_->activeSelf() != service->screenTaken()) root_->SetActive(service->screenTaken());
  RefreshMusic();
}

void LobbyView::RefreshMusic() {
  engine::AudioSource* source = source_.get();
  if (!source || !source->isActiveAndEnabled()) return;
  std::shared_ptr<engine::AudioClip> clip;
  if (service->screenTaken() && !service->lobbyMusic().empty())
    clip = world().resources().Load<engine::AudioClip>("Music/" + service->lobbyMusic());
  source->SetVolume(service->lobbyMusicVolume());
  if (!clip) {
    if (source->isPlaying()) source->Stop();
    return;
  }
  if (source->clip != clip || !source->isPlaying()) {
    source->clip = clip;
    source->Play();
  }
}

}  // namespace tournament_local
