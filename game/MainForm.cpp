// The main window's creation, its menu commands and the end of a game. The frame
// itself is in MainFrame.cpp.
#include "game/MainForm.h"

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/DateTime.h>
#include <vantir/framework/Dialogs.h>
#include <vantir/framework/Random.h>
#include <vantir/framework/SysUtils.h>
#include "game/Ball.h"
#include "game/Block.h"
#include "game/GameState.h"
#include "game/GameTranslations.h"
#include "game/LanguageChoice.h"
#include "game/PlayerSprite.h"
#include "game/rank.h"

VANTIR_DEFINE_CLASS(TMainForm, TDXForm, [](auto& c) {
  c.Field("DXDraw", &TMainForm::DXDraw);
  c.Field("DXTimer", &TMainForm::DXTimer);
  c.Field("DXSpriteEngine", &TMainForm::DXSpriteEngine);
  c.Field("DXInput", &TMainForm::DXInput);
  c.Field("ImageList", &TMainForm::ImageList);
  c.Field("DXWaveList", &TMainForm::DXWaveList);
  c.Field("DXSound", &TMainForm::DXSound);
  c.Field("MainMenu", &TMainForm::MainMenu);
  c.Field("N1", &TMainForm::N1);
  c.Field("N2", &TMainForm::N2);
  c.Field("N6", &TMainForm::N6);
  c.Field("N3", &TMainForm::N3);
  c.Field("Exit1", &TMainForm::Exit1);
  c.Field("N4", &TMainForm::N4);
  c.Field("N7", &TMainForm::N7);
  c.Field("N8", &TMainForm::N8);
  c.Field("N9", &TMainForm::N9);
  c.Field("N10", &TMainForm::N10);
  c.Field("N5", &TMainForm::N5);
  c.Field("N11", &TMainForm::N11);
  c.Field("N12", &TMainForm::N12);
  c.Field("N13", &TMainForm::N13);
  c.Field("N14", &TMainForm::N14);
  c.Field("N15", &TMainForm::N15);
  c.Field("N16", &TMainForm::N16);
  c.Field("N17", &TMainForm::N17);
  c.Method("FormCreate", &TMainForm::FormCreate);
  c.Method("N2Click", &TMainForm::N2Click);
  c.Method("DXTimerTimer", &TMainForm::DXTimerTimer);
  c.Method("DXTimerActivate", &TMainForm::DXTimerActivate);
  c.Method("DXTimerDeactivate", &TMainForm::DXTimerDeactivate);
  c.Method("DXDrawFinalize", &TMainForm::DXDrawFinalize);
  c.Method("N6Click", &TMainForm::N6Click);
  c.Method("N3Click", &TMainForm::N3Click);
  c.Method("Exit1Click", &TMainForm::Exit1Click);
  c.Method("N10Click", &TMainForm::N10Click);
  c.Method("N5Click", &TMainForm::N5Click);
  c.Method("N12Click", &TMainForm::N12Click);
  c.Method("N13Click", &TMainForm::N13Click);
  c.Method("N15Click", &TMainForm::N15Click);
  c.Method("N16Click", &TMainForm::N16Click);
  c.Method("N17Click", &TMainForm::N17Click);
})

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* owner) : TDXForm(owner), LanguageSettingsFile(SettingsFileName()) {
  // The sprites reach the window from the moment its form is read.
  if (!MainForm) MainForm = this;
  AddGameTranslations();
  languageListener_ = AddLanguageListener([this] { ShowLanguage(); });
}

TMainForm::~TMainForm() {
  // The components' last events (the display's OnFinalize) call into this form: they
  // go while it is whole, also when it is deleted directly rather than by its owner.
  BeforeDestruction();
  RemoveLanguageListener(languageListener_);
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate(TObject*) {
  Randomize();
  DXTimer->SetInterval(kFrameInterval);
  // No frames while another program has the keyboard: the input reads nothing then,
  // and the game would play on to an end its player could not prevent.
  DXTimer->SetActiveOnly(true);
  ImageList->Items()->BuildColorTable();
  DXDraw->ColorTable = ImageList->Items()->ColorTable;
  DXDraw->DefaultColorTable = ImageList->Items()->ColorTable;
  DXDraw->ApplyPalette();
  Game.PaddleSpeed = 300;
  // Shown once the program gives the window a world ranking.
  if (N17) N17->SetVisible(false);
  ShowLanguage();
  // The start screen's hint, once the display is up.
  DXDraw->OnInitializeSurface = [this](TObject*) { ShowFieldNotice(); };
  if (Game.RankingFile.empty())
    FillDefaultRanking(Game.Ranking, Date());
  else
    LoadRanking(Game.Ranking, Date(), Game.RankingFile);
}

namespace {

// A sprite of the game under the engine's root, showing a picture at its size.
template <typename T>
T* PlaceSprite(TSprite* root, TPictureCollectionItem* picture, double x, double y) {
  auto* sprite = new T(root);
  sprite->ImageItem = picture;
  sprite->PosX = x;
  sprite->PosY = y;
  sprite->SetDepth(2);
  sprite->BoxWidth = picture->Width();
  sprite->BoxHeight = picture->Height();
  return sprite;
}

}  // namespace

void TMainForm::N2Click(TObject*) {
  TSpriteEngine* root = DXSpriteEngine->SpriteTree();
  root->ClearSprites();
  Game.ResetForNewGame();
  DXTimer->SetInterval(kFrameInterval);
  if (PlayHook) StartPlayHook();
  DXDraw->SetCursor(crNone);
  TPictureCollection* pictures = ImageList->Items();
  PlaceSprite<TPlayerSprite>(root, pictures->FindByName("p1"), 128, 450);
  Tball* ball = PlaceSprite<Tball>(root, pictures->FindByName("ball"), 158, 400);
  ball->VelX = 0;
  ball->VelY = -5;
  gameStarted_ = true;
  DXTimer->SetEnabled(true);
  ShowCaption();
}

void TMainForm::SpawnBlock() {
  TPictureCollectionItem* picture = ImageList->Items()->FindByName("block");
  auto* block = PlaceSprite<Tblock>(DXSpriteEngine->SpriteTree(), picture, Random(256), 0);
  block->HitPoints = 0;
}

void TMainForm::GameOver() {
  if (!Game.Playing) return;
  Game.Playing = false;
  DXTimer->SetEnabled(false);
  DXDraw->SetCursor(crDefault);
  const bool enterHere = !PlayHook || PlayHook->GameEnded(TallyOf(Game));
  // A game that played itself is not the player's result.
  if (enterHere && !AutoPlay) EnterIntoRanking();
  DXTimer->SetEnabled(true);
}

void TMainForm::EnableGamepad() {
  // Enabled already, it is opened anew: the pad it finds may be one just connected.
  TJoystick* joystick = DXInput->Joystick();
  if (joystick->Enabled()) joystick->SetEnabled(false);
  joystick->SetEnabled(true);
}

void TMainForm::DXTimerActivate(TObject*) {
  inactive_ = false;
  ShowCaption();
  ShowFieldNotice();
}

void TMainForm::DXTimerDeactivate(TObject*) {
  inactive_ = true;
  ShowCaption();
  ShowFieldNotice();
}

void TMainForm::SetCaptionNote(const std::string& note) {
  captionNote_ = note;
  ShowCaption();
}

bool TMainForm::GamePaused() const { return Game.Playing && !DXTimer->Enabled(); }

void TMainForm::ShowCaption() {
  // The note as stored, shown in the current language.
  SetCaption(Application->Title() + Translate(captionNote_) + (inactive_ || GamePaused() ? " [Pause]" : ""));
}

void TMainForm::DXDrawFinalize(TObject*) { DXTimer->SetEnabled(false); }

void TMainForm::N6Click(TObject*) {
  if (Game.Playing) DXTimer->SetEnabled(!DXTimer->Enabled());
  DXDraw->SetCursor(DXTimer->Enabled() ? crNone : crDefault);
  ShowCaption();
  ShowFieldNotice();
}

void TMainForm::N3Click(TObject*) {
  DXTimer->SetEnabled(false);
  ShowCaption();
  ShowFieldNotice();
  Application->Minimize();
}

void TMainForm::Exit1Click(TObject*) { Close(); }

void TMainForm::N10Click(TObject* Sender) {
  if (auto* item = dynamic_cast<TComponent*>(Sender)) Game.PaddleSpeed = item->Tag;
}
