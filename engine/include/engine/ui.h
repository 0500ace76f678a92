#pragma once
// Interface widgets: canvases, rectangles, images, text, buttons, sliders, toggles, canvas
// groups, scroll views, rectangular masks, layout groups and the pointer event system. Data and behaviour only;
// drawing belongs to the renderer. Every widget lives in engine::ui.
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
