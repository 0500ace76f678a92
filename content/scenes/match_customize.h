#pragma once
// The customisation window of the "Game" scene and the match screen's button that opens it.
//
// The button ("CustomizeButton", under the pause button) opens the window while the match runs and
// the shooter waits for a touch; the referee then pauses the match and shows the room: a camera
// looking at a turntable far below the range, drawing the weapon display into a render texture
// that the window shows in an image, and the window's own canvas above every camera. The display
// turns with a drag anywhere on the screen; arrows browse the rifles (six) with wrap-around; a
// closed rifle shows as a black metallic silhouette with how it unlocks, the padlock, the open
// button once it may be opened, or the follow button for rifle 1; three red-dot buttons choose
// the sight. Closing (Select or Close) pops the panel out, and then the referee re-arms the
// shooter with the saved choice and resumes the match. A marker on the button tells the player
// that something can be opened.
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/world.h"
#include "progression/customize_controller.h"

class Magistrate;

namespace content {

/// The layer of the weapon display: only the room's camera draws it.
inline constexpr int kCustomizeLayer = 10;
/// Pixel size of the render texture the room's camera draws the display into (5:3).
inline constexpr int kDisplayTextureWidth = 1000, kDisplayTextureHeight = 600;

/// Handles to the window for tests and tools.
struct CustomizeHud {
  engine::Ref<engine::GameObject> button;  // "CustomizeButton", on the match canvas
  engine::Ref<engine::GameObject> signal;  // "CustomizeSignal", the novelty marker on the button
  engine::Ref<engine::GameObject> room;    // "CustomizeRoom": the camera, the turntable, the window's canvas
  engine::Ref<engine::GameObject> window;  // "CustomizeWindow", carrying the CustomizeController
  engine::Ref<CustomizeController> controller;
  engine::Ref<engine::Camera> camera;      // the room's camera (on "CustomizeRoom")
  engine::Ref<engine::ui::Image> display;  // "WeaponDisplay": the image showing the camera's picture
};

/// The weapon display: "Model" with one child per rifle (MatchRifles order), each turned side-on
/// and holding "RedDot" with one child per sight style; a turntable; "OpenEffect" sparks; the four
/// slide clips. Everything on kCustomizeLayer.
engine::TemplateRef WeaponChoiceTemplate();

/// Builds the room (hidden) and the window, the button under the match canvas's pause button, and
/// wires the referee's CustomizeWindow and CustomizeRoom. Call after BuildMatchHud.
CustomizeHud BuildCustomize(engine::World& world, engine::GameObject& matchCanvas, Magistrate& referee);

}  // namespace content
