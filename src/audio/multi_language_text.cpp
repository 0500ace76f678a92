/*
 * Replaces the widget's text once, at creation, and returns early without a widget or table.
 */
#include "audio/multi_language_text.h"

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "engine/game_object.h"
#include "engine/ui/graphics.h"

void MultiLanguageText::Awake() {
  engine::ui::Text* text = gameObject().GetComponent<engine::ui::Text>();
  if (!text) return;
  const auto entries = LoadLocalization(world());
  if (!entries) return;
  const SoundManager* manager = SoundManager::Instance.get();
  // The stored number is not range-checked here; outside 0 to 3, TranslateText returns the text
  // unchanged.
  const LanguageInfo language = manager ? manager->Language : static_cast<LanguageInfo>(SaveManager::Load("Language"));
  text->text = TranslateText(*entries, language, text->text);
}
