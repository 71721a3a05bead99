#include "game/rank.h"

#include <algorithm>
#include <cstdlib>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/DateTime.h>
#include <vantir/framework/ScopeGuard.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/CodePage.h>
#include <vantir/platform/windows/MMSystem.h>

VANTIR_DEFINE_CLASS(Tscoreform, TForm, [](auto& c) { c.Field("Memo1", &Tscoreform::Memo1); })

Tscoreform* scoreform = nullptr;

namespace {

// What the memo's border and margins take beside its text, both sides together.
constexpr int32_t kMemoChrome = 8;
// How often an open window looks for the world's entries while they are fetched.
constexpr uint32_t kWorldPollMs = 100;

// A world entry as a line, its columns counted in bytes of Shift-JIS as the local ones.
std::string WorldLine(const TWorldEntry& e) {
  const std::string format = Utf8ToCp932(Translate(kWorldRankingLineFormat));
  std::string name = Utf8ToCp932(e.Name);
  // The service keeps names within 20 bytes; one that is not is cut whole characters short.
  if (name.size() > 20) {
    RankingRow row;
    StoreRankingName(row, e.Name);
    name = row.NameSjis();
  }
  return Cp932ToUtf8(Format(format.c_str(), static_cast<int>(e.Place), name, e.Score, e.Blocks, e.MaxChain));
}

}  // namespace

Tscoreform::Tscoreform(TComponent* owner) : TForm(owner) { KeyPreview = true; }

void Tscoreform::ListRanking(TStrings& lines, TRankingTable& table, const TWorldTop* world) {
  lines.Clear();
  lines.Add(RankingHeader());
  for (int i = 1; i <= kRankedRows; ++i) lines.Add(RankingLine(i, table[i], DateToStr(table[i].When)));
  if (!world) return;
  lines.Add("");
  lines.Add(Translate(kWorldRankingTitle));
  switch (world->State) {
    case TWorldTop::TState::NotAsked:
    case TWorldTop::TState::Fetching:
      lines.Add(Translate(kWorldRankingFetching));
      break;
    case TWorldTop::TState::Failed:
      lines.Add(Translate(kWorldRankingFailed));
      lines.Add(world->Failure);
      break;
    case TWorldTop::TState::Fetched:
      if (world->Entries.empty()) lines.Add(Translate(kWorldRankingEmpty));
      for (const TWorldEntry& e : world->Entries) lines.Add(WorldLine(e));
      break;
  }
}

void Tscoreform::FitToLines() {
  // The memo's font is fixed pitch: a character of code page 932 is half as wide as
  // the font is high per byte it takes, so the lines' widths are known from their bytes.
  if (designedWidth_ == 0) {
    designedWidth_ = ClientWidth();
    designedHeight_ = ClientHeight();
  }
  size_t widest = 0;
  const int lineCount = Memo1->Lines()->Count();
  for (int i = 0; i < lineCount; ++i) widest = std::max(widest, Utf8ToCp932(Memo1->Lines()->Get(i)).size());
  const int32_t halfWidth = std::abs(Memo1->Font()->Height()) / 2;
  SetClientWidth(std::max(designedWidth_, static_cast<int32_t>(widest) * halfWidth + kMemoChrome));
  // The designed height holds the header and the ten rows.
  SetClientHeight(std::max(designedHeight_, designedHeight_ * lineCount / (kRankedRows + 1)));
}

void Tscoreform::ShowOverMainWindow() {
  FitToLines();
  // Over the game's window, wherever that is, rather than at the place it was designed at.
  if (TForm* main = Application->MainForm(); main && main != this)
    SetBounds(std::max(0, main->Left() + (main->Width() - Width()) / 2),
              std::max(0, main->Top() + (main->Height() - Height()) / 2), Width(), Height());
  ShowModal();
}

void Tscoreform::ShowRanking(TRankingTable& table) {
  if (World && World->On()) return ShowWithWorld(table);
  ListRanking(*Memo1->Lines(), table);
  ShowOverMainWindow();
}

void Tscoreform::ShowWithWorld(TRankingTable& table) {
  World->FetchTop();
  TWorldTop top = World->Top();
  ListRanking(*Memo1->Lines(), table, &top);
  // The entries come from another thread: the open window looks for them in its idle
  // time and lists them as they change.
  const TIdleEvent before = Application->OnIdle;
  const TScopeExit restore([&] { Application->OnIdle = before; });
  Application->OnIdle = [&](TObject* sender, bool& done) {
    if (before) before(sender, done);
    const TWorldTop now = World->Top();
    if (now.Generation != top.Generation) {
      top = now;
      ListRanking(*Memo1->Lines(), table, &top);
      FitToLines();
    }
    if (top.State == TWorldTop::TState::Fetching) {
      done = false;
      Application->IdleUntil(timeGetTime() + kWorldPollMs);
    }
  };
  ShowOverMainWindow();
}

void Tscoreform::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    Key = 0;
    Close();
    return;
  }
  TForm::KeyDown(Key, Shift);
}
