#include "game/rank.h"

#include <algorithm>
#include <cstdlib>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/DateTime.h>
#include <vantir/platform/base/CodePage.h>

VANTIR_DEFINE_CLASS(Tscoreform, TForm, [](auto& c) { c.Field("Memo1", &Tscoreform::Memo1); })

Tscoreform* scoreform = nullptr;

namespace {

// What the memo's border and margins take beside its text, both sides together.
constexpr int32_t kMemoChrome = 8;

}  // namespace

Tscoreform::Tscoreform(TComponent* owner) : TForm(owner) { KeyPreview = true; }

void Tscoreform::ListRanking(TStrings& lines, TRankingTable& table) {
  lines.Clear();
  lines.Add(RankingHeader());
  for (int i = 1; i <= kRankedRows; ++i) lines.Add(RankingLine(i, table[i], DateToStr(table[i].When)));
}

void Tscoreform::ShowRanking(TRankingTable& table) {
  ListRanking(*Memo1->Lines(), table);
  // The memo's font is fixed pitch: a character of code page 932 is half as wide as
  // the font is high per byte it takes, so the lines' widths are known from their bytes.
  if (designedWidth_ == 0) designedWidth_ = ClientWidth();
  size_t widest = 0;
  for (int i = 0; i < Memo1->Lines()->Count(); ++i)
    widest = std::max(widest, Utf8ToCp932(Memo1->Lines()->Get(i)).size());
  const int32_t halfWidth = std::abs(Memo1->Font()->Height()) / 2;
  SetClientWidth(std::max(designedWidth_, static_cast<int32_t>(widest) * halfWidth + kMemoChrome));
  // Over the game's window, wherever that is, rather than at the place it was designed at.
  if (TForm* main = Application->MainForm(); main && main != this)
    SetBounds(std::max(0, main->Left() + (main->Width() - Width()) / 2),
              std::max(0, main->Top() + (main->Height() - Height()) / 2), Width(), Height());
  ShowModal();
}

void Tscoreform::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    Key = 0;
    Close();
    return;
  }
  TForm::KeyDown(Key, Shift);
}
