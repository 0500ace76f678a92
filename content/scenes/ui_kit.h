#pragma once
// Small builders for the interface of every screen: canvases, panels, texts, buttons, switches,
// popping windows (the settings window among them) and the line-art pictures (reticles, targets,
// arrows) drawn from rectangles, discs and rings.
#include <functional>
#include <string>

#include "audio/settings_switch.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui.h"
#include "engine/world.h"

class myPanelTween;

namespace content::ui_kit {

// palette
inline constexpr engine::Color kNight{0.06f, 0.11f, 0.17f, 1};
inline constexpr engine::Color kDusk{0.11f, 0.21f, 0.27f, 1};
inline constexpr engine::Color kPanel{0.10f, 0.15f, 0.21f, 1};
inline constexpr engine::Color kAccent{0.97f, 0.56f, 0.16f, 1};
inline constexpr engine::Color kBlue{0.21f, 0.49f, 0.82f, 1};
inline constexpr engine::Color kSlate{0.29f, 0.35f, 0.42f, 1};
inline constexpr engine::Color kText{0.95f, 0.96f, 0.97f, 1};
inline constexpr engine::Color kMuted{0.66f, 0.73f, 0.80f, 1};
inline constexpr engine::Color kGreen{0.30f, 0.76f, 0.42f, 1};
inline constexpr engine::Color kRed{0.86f, 0.24f, 0.22f, 1};

/// A root object holding a canvas and its raycaster.
engine::GameObject* Canvas(engine::World& world, const std::string& name, int sortingOrder = 0);
/// A child rectangle placed at position from the anchor point (also its pivot), given size.
engine::GameObject* Rect(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                         engine::Vec2 position, engine::Vec2 size);
/// A child stretched over the whole parent.
engine::GameObject* Fill(engine::GameObject& parent, const std::string& name);
/// An image on a new child rectangle (centre-anchored unless anchor says otherwise).
engine::ui::Image* Box(engine::GameObject& parent, const std::string& name, engine::Vec2 position, engine::Vec2 size,
                       engine::Color color, engine::Vec2 anchor = {0.5f, 0.5f});
/// A full-screen (full-parent) image.
engine::ui::Image* Backdrop(engine::GameObject& parent, const std::string& name, engine::Color color);
/// Stretches a placed rectangle across its parent's width, inset by margin on both sides (parent
/// units); its height and vertical place stay. Screens narrow from 1080 units at 9:16 to about 940
/// at 9:21, so anything wide follows the width rather than a fixed size.
void SpanWidth(engine::GameObject& go, float margin);

/// The smallest text size on any screen (canvas units per em).
inline constexpr int kMinTextSize = 32;
/// Plain, centred text on a new child rectangle, shrunk (down to kMinTextSize) when a language's
/// words would not fit the box at fontSize. translateLater: the text translates itself when made
/// (for objects built after the sound manager's pass, such as templates).
engine::ui::Text* Label(engine::GameObject& parent, const std::string& name, const std::string& text, int fontSize,
                        engine::Vec2 position, engine::Vec2 size, engine::Color color = kText,
                        bool translateLater = false);
/// A press-animated button with a label kept clear of its edges; onClick runs on every click.
engine::ui::Button* Button(engine::GameObject& parent, const std::string& name, const std::string& label,
                           engine::Vec2 position, engine::Vec2 size, engine::Color color, std::function<void()> onClick,
                           bool translateLater = false, int fontSize = 56);
/// An on/off settings switch: a track with a knob that slides between its ends, inside a touch
/// area of at least kTouchTarget units.
SettingsSwitch* Switch(engine::GameObject& parent, const std::string& name, SettingsSwitch::Action type,
                       engine::Vec2 position);

/// The smallest touch target, canvas units on each side.
inline constexpr float kTouchTarget = 132;

/// A rounded backing plate (texts over the 3D scene keep their contrast on it).
engine::ui::Image* Plate(engine::GameObject& parent, const std::string& name, engine::Vec2 position, engine::Vec2 size,
                         engine::Color color, engine::Vec2 anchor = {0.5f, 0.5f});

// windows
/// A popping window: its root is shown and hidden as a whole, the contents go on its panel, and
/// the panel's tween's OnClose closes it (the root hides once the panel has shrunk away).
struct Window {
  engine::GameObject* root = nullptr;
  engine::GameObject* panel = nullptr;
  myPanelTween* tween = nullptr;
};
/// A window over the whole parent: a dimmed backdrop that covers the screen from the first frame
/// and fades in, and a centred panel of height spanning the width less margin that pops. Built shown.
Window PopWindow(engine::GameObject& parent, const std::string& name, float margin, float height);
/// A button that closes the window (its tween's OnClose) and then runs then.
engine::ui::Button* CloseButton(engine::GameObject& body, const std::string& name, const std::string& label, float y,
                                myPanelTween* tween, std::function<void()> then = {}, bool translateLater = false,
                                engine::Color color = kAccent);
/// The settings window: music, sound and haptics switches and a Close button (which closes the
/// window, then runs onClose). Built hidden; show its root to open it.
engine::GameObject* SettingsWindow(engine::GameObject& canvas, std::function<void()> onClose = {});

// line art
/// A sight reticle: two rings, a cross with a gap, a centre dot.
engine::GameObject* Reticle(engine::GameObject& parent, const std::string& name, engine::Vec2 position, float size,
                            engine::Color color);
/// A ring target: concentric discs in alternating colours.
engine::GameObject* Target(engine::GameObject& parent, const std::string& name, engine::Vec2 position, float size);
/// An arrow pointing along angleDegrees (0 = right, counter-clockwise).
engine::GameObject* Arrow(engine::GameObject& parent, const std::string& name, engine::Vec2 position, float length,
                          float angleDegrees, engine::Color color);
/// A square outline of the given thickness.
engine::GameObject* Frame(engine::GameObject& parent, const std::string& name, engine::Vec2 position, float size,
                          float thickness, engine::Color color);

}  // namespace content::ui_kit
