// The table lives here, compiled into the game, so no install layout or working folder can lose it.
#include "localization/localization.h"

#include <memory>
#include <string>

#include "engine/resources.h"

namespace content {
namespace {

// Keeps the game's texts in EN, RU, DE and ES as one constant string and hands it out in two ways.
// LocalizationTable gives a view straight onto the constant, without a world and without a copy.
// RegisterLocalization copies the same characters into a TextAsset held by the world's resources,
// where they are found by name. The two don't depend on each other, so neither has to run first,
// and what later happens to the resource never changes the view. The text is passed on whole:
// splitting it into entries and languages is left to whoever reads it.
constexpr std::string_view kTable = R"TABLE(translators: one entry per text, separated by the hash sign
-- main menu
#
EN="Five shots. One target.";
RU="Пять выстрелов. Одна мишень.";
DE="Fünf Schüsse. Ein Ziel.";
ES="Cinco disparos. Un blanco.";
#
EN="Play";
RU="Играть";
DE="Spielen";
ES="Jugar";
#
EN="Tutorial";
RU="Обучение";
DE="Anleitung";
ES="Tutorial";
#
EN="Settings";
RU="Настройки";
DE="Einstellungen";
ES="Ajustes";
#
EN="Music";
RU="Музыка";
DE="Musik";
ES="Música";
#
EN="Sound";
RU="Звук";
DE="Ton";
ES="Sonido";
#
EN="Haptics";
RU="Вибрация";
DE="Vibration";
ES="Vibración";
#
EN="Close";
RU="Закрыть";
DE="Schließen";
ES="Cerrar";
#
-- boot, loading and the room under the lobby
EN="Loading...";
RU="Загрузка...";
DE="Wird geladen...";
ES="Cargando...";
#
EN="Waiting for the tournament...";
RU="Ожидание турнира...";
DE="Warten auf das Turnier...";
ES="Esperando el torneo...";
#
-- tutorial
EN="How to play";
RU="Как играть";
DE="So wird gespielt";
ES="Cómo jugar";
#
EN="Next";
RU="Далее";
DE="Weiter";
ES="Siguiente";
#
EN="Back";
RU="Назад";
DE="Zurück";
ES="Atrás";
#
EN="Skip";
RU="Пропустить";
DE="Überspringen";
ES="Saltar";
#
EN="Got it!";
RU="Понятно!";
DE="Verstanden!";
ES="¡Entendido!";
#
EN="Touch and hold";
RU="Коснитесь и держите";
DE="Berühren und halten";
ES="Toca y mantén";
#
EN="Touch the screen to raise the rifle and zoom in through the sight.";
RU="Коснитесь экрана, чтобы поднять винтовку и приблизить прицел.";
DE="Berühre den Bildschirm, um das Gewehr anzulegen und durch das Visier zu zoomen.";
ES="Toca la pantalla para levantar el rifle y acercar la mira.";
#
EN="Drag to aim";
RU="Ведите, чтобы целиться";
DE="Ziehen zum Zielen";
ES="Arrastra para apuntar";
#
EN="Keep your finger down and drag to move the sight onto the target.";
RU="Не отпуская палец, ведите его, чтобы навести прицел на мишень.";
DE="Halte den Finger auf dem Bildschirm und ziehe, um das Visier auf das Ziel zu bewegen.";
ES="Mantén el dedo en la pantalla y arrástralo para llevar la mira al blanco.";
#
EN="Hold steady";
RU="Держите ровно";
DE="Ruhig halten";
ES="Mantén el pulso";
#
EN="The longer you hold the sight still, the bigger your bonus.";
RU="Чем дольше вы держите прицел неподвижно, тем больше бонус.";
DE="Je länger du das Visier ruhig hältst, desto größer wird dein Bonus.";
ES="Cuanto más tiempo mantengas la mira quieta, mayor será tu bonificación.";
#
EN="Release to fire";
RU="Отпустите, чтобы выстрелить";
DE="Loslassen zum Schießen";
ES="Suelta para disparar";
#
EN="Lift your finger to shoot. You have five shots per match.";
RU="Уберите палец, чтобы выстрелить. В каждом матче пять выстрелов.";
DE="Nimm den Finger weg, um zu schießen. Du hast fünf Schüsse pro Match.";
ES="Levanta el dedo para disparar. Tienes cinco disparos por partida.";
#
EN="Read the wind";
RU="Учитывайте ветер";
DE="Achte auf den Wind";
ES="Lee el viento";
#
EN="The arrow shows the wind. The bullet drifts with it, so aim a little against the wind.";
RU="Стрелка показывает ветер. Пулю сносит по ветру, поэтому цельтесь немного против него.";
DE="Der Pfeil zeigt den Wind. Die Kugel treibt mit ihm ab, also ziele etwas gegen den Wind.";
ES="La flecha indica el viento. La bala se desvía con él, así que apunta un poco en contra.";
#
EN="Use boosters";
RU="Используйте бустеры";
DE="Nutze Booster";
ES="Usa potenciadores";
#
EN="The slot machine awards boosters before the match. Tap one before a shot to make it stronger.";
RU="Перед матчем игровой автомат выдаёт бустеры. Нажмите на бустер перед выстрелом, чтобы усилить его.";
DE="Vor dem Match verteilt der Spielautomat Booster. Tippe vor einem Schuss auf einen, um ihn zu verstärken.";
ES="La tragaperras reparte potenciadores antes de la partida. Toca uno antes de disparar para reforzar el tiro.";
#
-- rooms still to come: a window with one button back to the lobby
EN="Coming soon";
RU="Скоро";
DE="Demnächst";
ES="Muy pronto";
#
EN="The progression room is coming soon.";
RU="Комната прогресса скоро появится.";
DE="Der Fortschrittsraum kommt bald.";
ES="La sala de progreso llegará pronto.";
#
EN="OK";
RU="ОК";
DE="OK";
ES="Aceptar";
#
-- the tournament lobby; {0}, {1}, {2} stand for numbers and names filled in on screen
EN="TOURNAMENTS";
RU="ТУРНИРЫ";
DE="TURNIERE";
ES="TORNEOS";
#
EN="Everyone in a tournament faces the same targets and winds.";
RU="Все участники турнира стреляют по тем же мишеням при том же ветре.";
DE="Alle in einem Turnier haben dieselben Ziele und denselben Wind.";
ES="En un torneo todos tienen los mismos blancos y el mismo viento.";
#
EN="Level {0} · Seed {1}";
RU="Уровень {0} · Сид {1}";
DE="Stufe {0} · Seed {1}";
ES="Nivel {0} · Semilla {1}";
#
EN="Best {0}";
RU="Рекорд {0}";
DE="Bestwert {0}";
ES="Récord {0}";
#
EN="No score yet";
RU="Пока без очков";
DE="Noch keine Punkte";
ES="Aún sin puntos";
#
EN="CASH";
RU="ПРИЗ";
DE="GELDPREIS";
ES="PREMIO";
#
EN="Progression room";
RU="Комната прогресса";
DE="Fortschrittsraum";
ES="Sala de progreso";
#
EN="Recent results";
RU="Последние результаты";
DE="Letzte Ergebnisse";
ES="Resultados recientes";
#
EN="Show all";
RU="Показать все";
DE="Alle zeigen";
ES="Ver todos";
#
EN="Watch";
RU="Смотреть";
DE="Ansehen";
ES="Ver";
#
EN="Replay not kept";
RU="Повтор не сохранён";
DE="Wiederholung nicht gespeichert";
ES="Repetición no guardada";
#
EN="Seed {0}";
RU="Сид {0}";
DE="Seed {0}";
ES="Semilla {0}";
#
EN="An earlier seed";
RU="Прежний сид";
DE="Früherer Seed";
ES="Semilla anterior";
#
EN="New targets and winds in {0} h {1} min";
RU="Новые мишени и ветер через {0} ч {1} мин";
DE="Neue Ziele und Winde in {0} Std. {1} Min.";
ES="Nuevos blancos y vientos en {0} h {1} min";
#
EN="New targets and winds in {0} min";
RU="Новые мишени и ветер через {0} мин";
DE="Neue Ziele und Winde in {0} Min.";
ES="Nuevos blancos y vientos en {0} min";
#
EN="No matches played yet";
RU="Матчей пока не было";
DE="Noch keine Matches gespielt";
ES="Aún no hay partidas jugadas";
#
EN="{0} (level {1})  {2}";
RU="{0} (уровень {1})  {2}";
DE="{0} (Stufe {1})  {2}";
ES="{0} (nivel {1})  {2}";
#
EN="Leave";
RU="Выйти";
DE="Verlassen";
ES="Salir";
#
-- the match
EN="Nice Game!";
RU="Отличная игра!";
DE="Starkes Spiel!";
ES="¡Buena partida!";
#
EN="Time is up!";
RU="Время вышло!";
DE="Die Zeit ist um!";
ES="¡Se acabó el tiempo!";
#
EN="MISS";
RU="ПРОМАХ";
DE="DANEBEN";
ES="FALLO";
#
EN="HEADSHOT";
RU="В ГОЛОВУ";
DE="KOPFTREFFER";
ES="A LA CABEZA";
#
EN="Total:";
RU="Итого:";
DE="Gesamt:";
ES="Total:";
#
-- the match screen
EN="Let's Start!";
RU="Начинаем!";
DE="Los geht's!";
ES="¡Empezamos!";
#
EN="30 seconds left!";
RU="Осталось 30 секунд!";
DE="Noch 30 Sekunden!";
ES="¡Quedan 30 segundos!";
#
EN="10 seconds left!";
RU="Осталось 10 секунд!";
DE="Noch 10 Sekunden!";
ES="¡Quedan 10 segundos!";
#
EN="Wind: ";
RU="Ветер: ";
DE="Wind: ";
ES="Viento: ";
#
EN="points";
RU="очков";
DE="Punkte";
ES="puntos";
#
EN="TIME";
RU="ВРЕМЯ";
DE="ZEIT";
ES="TIEMPO";
#
EN="SCORE";
RU="ОЧКИ";
DE="PUNKTE";
ES="PUNTOS";
#
EN="Touch and hold to aim, release to fire";
RU="Удерживайте, чтобы целиться, отпустите — выстрел";
DE="Halten zum Zielen, loslassen zum Schießen";
ES="Mantén pulsado para apuntar y suelta para disparar";
#
EN="Results";
RU="Результаты";
DE="Ergebnis";
ES="Resultados";
#
EN="Shot 1";
RU="Выстрел 1";
DE="Schuss 1";
ES="Disparo 1";
#
EN="Shot 2";
RU="Выстрел 2";
DE="Schuss 2";
ES="Disparo 2";
#
EN="Shot 3";
RU="Выстрел 3";
DE="Schuss 3";
ES="Disparo 3";
#
EN="Shot 4";
RU="Выстрел 4";
DE="Schuss 4";
ES="Disparo 4";
#
EN="Shot 5";
RU="Выстрел 5";
DE="Schuss 5";
ES="Disparo 5";
#
EN="Total";
RU="Итого";
DE="Gesamt";
ES="Total";
#
EN="Submit";
RU="Отправить";
DE="Einreichen";
ES="Enviar";
#
EN="Returning to the lobby...";
RU="Возвращаемся в лобби...";
DE="Zurück zur Lobby...";
ES="Volviendo al lobby...";
#
EN="Quit game";
RU="Выйти из игры";
DE="Spiel beenden";
ES="Salir del juego";
#
EN="Quit the game?";
RU="Выйти из игры?";
DE="Spiel beenden?";
ES="¿Salir del juego?";
#
EN="Your score so far is submitted.";
RU="Набранные очки будут отправлены.";
DE="Dein bisheriger Punktestand wird eingereicht.";
ES="Se enviará tu puntuación actual.";
#
EN="Quit";
RU="Выйти";
DE="Beenden";
ES="Salir";
#
EN="Cancel";
RU="Отмена";
DE="Abbrechen";
ES="Cancelar";
#
-- the boost machine and the booster buttons
EN="Boosters";
RU="Бустеры";
DE="Booster";
ES="Potenciadores";
#
EN="Each booster works for one shot";
RU="Каждый бустер — на один выстрел";
DE="Jeder Booster gilt für einen Schuss";
ES="Cada potenciador vale para un disparo";
#
translators: the machine's button, before the reels turn and while they do
EN="Spin";
RU="Крутить";
DE="Drehen";
ES="Girar";
#
EN="Stop";
RU="Стоп";
DE="Stopp";
ES="Parar";
#
translators: booster names, under their icons (short: a button is about 200 units wide)
EN="No wind";
RU="Без ветра";
DE="Kein Wind";
ES="Sin viento";
#
EN="Max zoom";
RU="Макс. зум";
DE="Max. Zoom";
ES="Zoom máx.";
#
EN="+20%";
RU="+20%";
DE="+20 %";
ES="+20 %";
#
translators: a reel that won no booster
EN="Empty";
RU="Пусто";
DE="Leer";
ES="Vacío";
#
-- the preview range
EN="Range";
RU="Стрельбище";
DE="Schießstand";
ES="Campo de tiro";
#
EN="Every target at levels 10, 11 and 12";
RU="Все мишени на уровнях 10, 11 и 12";
DE="Alle Ziele auf den Stufen 10, 11 und 12";
ES="Todos los blancos en los niveles 10, 11 y 12";
#
EN="Level 10: 55 m";
RU="Уровень 10: 55 м";
DE="Stufe 10: 55 m";
ES="Nivel 10: 55 m";
#
EN="Level 11: 75 m";
RU="Уровень 11: 75 м";
DE="Stufe 11: 75 m";
ES="Nivel 11: 75 m";
#
EN="Level 12: 95 m";
RU="Уровень 12: 95 м";
DE="Stufe 12: 95 m";
ES="Nivel 12: 95 m";
#
-- customisation and badges
EN="Unlock";
RU="Открыть";
DE="Freischalten";
ES="Desbloquear";
#
EN="Opened on Start.";
RU="Открыто с начала.";
DE="Von Anfang an offen.";
ES="Abierto desde el inicio.";
#
-- customisation: the window, its lock texts and the rifles' names
EN="Customise";
RU="Снаряжение";
DE="Ausrüstung";
ES="Personalizar";
#
EN="Select";
RU="Выбрать";
DE="Auswählen";
ES="Elegir";
#
EN="Follow us";
RU="Подписаться";
DE="Folge uns";
ES="Síguenos";
#
EN="Red dot";
RU="Прицел";
DE="Rotpunkt";
ES="Punto rojo";
#
EN="Open";
RU="Открыть";
DE="Öffnen";
ES="Abrir";
#
EN="Follow us to unlock";
RU="Подпишитесь, чтобы открыть";
DE="Folge uns zum Freischalten";
ES="Síguenos para desbloquear";
#
EN="Fire 5 shots at x1.4";
RU="Сделайте 5 выстрелов на x1.4";
DE="Gib 5 Schüsse bei x1.4 ab";
ES="Haz 5 disparos con x1.4";
#
EN="Hit the 10 ring 4 times";
RU="Попадите в десятку 4 раза";
DE="Triff 4-mal die Zehn";
ES="Acierta 4 veces en el 10";
#
EN="Fire 5 shots with No wind";
RU="Сделайте 5 выстрелов с «Без ветра»";
DE="Gib 5 Schüsse mit „Kein Wind“ ab";
ES="Haz 5 disparos con «Sin viento»";
#
EN="Play 5 cash tournaments";
RU="Сыграйте 5 денежных турниров";
DE="Spiele 5 Geldturniere";
ES="Juega 5 torneos con premio";
#
EN="Miss a shot";
RU="Промахнитесь один раз";
DE="Schieß einmal daneben";
ES="Falla un disparo";
#
EN="Win Max zoom 5 times";
RU="«Макс. зум» выпадет 5 раз";
DE="Gewinne 5-mal „Max. Zoom“";
ES="Gana «Zoom máx.» 5 veces";
#
EN="Hunter";
RU="Охотник";
DE="Jäger";
ES="Cazador";
#
EN="Sniper";
RU="Снайпер";
DE="Scharfschütze";
ES="Francotirador";
#
EN="Classic";
RU="Классика";
DE="Klassiker";
ES="Clásico";
#
EN="Carbine";
RU="Карабин";
DE="Karabiner";
ES="Carabina";
#
EN="Anti-Materiel";
RU="Крупный калибр";
DE="Anti-Material";
ES="Antimaterial";
#
EN="Pulse";
RU="Импульс";
DE="Puls";
ES="Pulso";
#
-- progression: the achievements window, the badge room and the finish window's strips
EN="Nothing completed yet";
RU="Пока ничего не выполнено";
DE="Noch nichts abgeschlossen";
ES="Nada completado todavía";
#
EN="Achievements";
RU="Достижения";
DE="Erfolge";
ES="Logros";
#
translators: followed by two numbers, collected/all; keep the trailing space
EN="COLLECTED ";
RU="СОБРАНО ";
DE="GESAMMELT ";
ES="CONSEGUIDOS ";
#
EN="In progress";
RU="В процессе";
DE="In Arbeit";
ES="En curso";
#
EN="Completed";
RU="Выполнено";
DE="Abgeschlossen";
ES="Completados";
#
EN="Badges";
RU="Значки";
DE="Abzeichen";
ES="Insignias";
#
EN="Your badges";
RU="Ваши значки";
DE="Deine Abzeichen";
ES="Tus insignias";
#
EN="Collected";
RU="Собрано";
DE="Gesammelt";
ES="Conseguidas";
#
EN="Not collected yet";
RU="Ещё не собрано";
DE="Noch nicht gesammelt";
ES="Aún sin conseguir";
#
EN="All badges";
RU="Все значки";
DE="Alle Abzeichen";
ES="Todas las insignias";
#
translators: achievement goals, one line in a list (about 30 characters fit at full size)
EN="Fire 25 shots at x1.4";
RU="Сделайте 25 выстрелов на x1.4";
DE="Gib 25 Schüsse bei x1.4 ab";
ES="Haz 25 disparos con x1.4";
#
EN="Fire 100 shots at x1.4";
RU="Сделайте 100 выстрелов на x1.4";
DE="Gib 100 Schüsse bei x1.4 ab";
ES="Haz 100 disparos con x1.4";
#
EN="Hit the 10 ring 20 times";
RU="Попадите в десятку 20 раз";
DE="Triff 20-mal die Zehn";
ES="Acierta 20 veces en el 10";
#
EN="Hit the 10 ring 50 times";
RU="Попадите в десятку 50 раз";
DE="Triff 50-mal die Zehn";
ES="Acierta 50 veces en el 10";
#
EN="Hit the bullseye";
RU="Попадите в яблочко";
DE="Triff ins Schwarze";
ES="Da en el centro";
#
EN="Hit the bullseye 10 times";
RU="Попадите в яблочко 10 раз";
DE="Triff 10-mal ins Schwarze";
ES="Da en el centro 10 veces";
#
EN="Hit the 10 ring with +20% active";
RU="Попадите в десятку с бонусом +20%";
DE="Triff die Zehn mit aktivem +20 %";
ES="Acierta en el 10 con +20 % activo";
#
EN="Hit the 10 ring 10 times with +20% active";
RU="Попадите в десятку 10 раз с бонусом +20%";
DE="Triff 10-mal die Zehn mit aktivem +20 %";
ES="Acierta 10 veces en el 10 con +20 % activo";
#
EN="Fire 25 shots with No wind";
RU="Сделайте 25 выстрелов с «Без ветра»";
DE="Gib 25 Schüsse mit „Kein Wind“ ab";
ES="Haz 25 disparos con «Sin viento»";
#
EN="Play 25 cash tournaments";
RU="Сыграйте 25 денежных турниров";
DE="Spiele 25 Geldturniere";
ES="Juega 25 torneos con premio";
#
EN="Miss 10 shots";
RU="Промахнитесь 10 раз";
DE="Schieß 10-mal daneben";
ES="Falla 10 disparos";
#
EN="Win Max zoom 25 times";
RU="Выиграйте «Макс. зум» 25 раз";
DE="Gewinne 25-mal „Max. Zoom“";
ES="Gana «Zoom máx.» 25 veces";
#
EN="Score 5000 points in a match";
RU="Наберите 5000 очков за матч";
DE="Erziele 5000 Punkte in einem Match";
ES="Consigue 5000 puntos en una partida";
#
EN="Score 6000 points in a match";
RU="Наберите 6000 очков за матч";
DE="Erziele 6000 Punkte in einem Match";
ES="Consigue 6000 puntos en una partida";
#
EN="Score 7000 points in a match";
RU="Наберите 7000 очков за матч";
DE="Erziele 7000 Punkte in einem Match";
ES="Consigue 7000 puntos en una partida";
#
EN="Score 8000 points in a match";
RU="Наберите 8000 очков за матч";
DE="Erziele 8000 Punkte in einem Match";
ES="Consigue 8000 puntos en una partida";
#
EN="Score 9000 points in a match";
RU="Наберите 9000 очков за матч";
DE="Erziele 9000 Punkte in einem Match";
ES="Consigue 9000 puntos en una partida";
#
translators: badge names, as a title over the goal
EN="Steady Hand";
RU="Твёрдая рука";
DE="Ruhige Hand";
ES="Pulso firme";
#
EN="Ten Ring Hunter";
RU="Охотник за десяткой";
DE="Zehnerjäger";
ES="Cazador del 10";
#
EN="Wind Breaker";
RU="Покоритель ветра";
DE="Windbrecher";
ES="Rompevientos";
#
EN="Eagle Eye";
RU="Орлиный глаз";
DE="Adlerauge";
ES="Ojo de águila";
#
EN="High Scorer";
RU="Мастер очков";
DE="Punktejäger";
ES="Gran anotador";
#
EN="Dead Centre";
RU="Точно в центр";
DE="Volltreffer";
ES="Justo en el centro";
#
EN="Cash Contender";
RU="Игрок на деньги";
DE="Preisjäger";
ES="Aspirante al premio";
#
EN="Master Marksman";
RU="Мастер-стрелок";
DE="Meisterschütze";
ES="Tirador maestro";
#
EN="Range Legend";
RU="Легенда стрельбища";
DE="Legende des Schießstands";
ES="Leyenda del campo";
)TABLE";

}  // namespace

// Returns a view of the constant, which has static storage, so the result stays valid for the
// whole run and callers needn't keep or free anything. It works before RegisterLocalization and
// without any world. It doesn't look at the resources: if another text is held there under
// "Localization", this still answers with the compiled-in one. Code that should follow the
// resource has to load the TextAsset instead.
std::string_view LocalizationTable() { return kTable; }

// Has to run before anything loads "Localization" from this world, because the name leads to this
// text only once it has been added. Each world is given its own copy, so a second world needs its
// own call. The name is the link between this function and the readers of the resource, and
// nothing checks it at compile time: changing it here alone still builds, but a load by the old
// name no longer reaches this table.
void RegisterLocalization(engine::World& world) {
  // The explicit std::string is needed because a string_view doesn't turn into a string by itself,
  // and it is also where the characters are copied, so the asset owns its text and doesn't point
  // into the constant. The asset is built with braces first and then handed to make_shared as a
  // finished temporary. Shared ownership lets a reader that holds the pointer keep the text alive
  // on its own.
  world.resources().Add<engine::TextAsset>("Localization",
                                           std::make_shared<engine::TextAsset>(engine::TextAsset{std::string(kTable)}));
}

}  // namespace content
