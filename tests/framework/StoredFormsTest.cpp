/*
 * Tests for reading and writing component forms as text: a few component classes publish their
 * properties, fields and methods through VANTIR_DEFINE_CLASS, and the tests read the sample form
 * kForm and malformed variants of it into them. The widget's setters and the Loaded overrides
 * append to the shared journal, so a test clears it before reading and then compares the exact
 * order of property sets, reference resolution and Loaded calls. Other tests write a read form
 * back to text and read it again, check what a failed read frees, and compare CheckFormProperties
 * with a real read. The last tests read a form from embedded resource texts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Classes.h>
#include <vantir/framework/Resources.h>
#include <vantir/framework/StoredForms.h>

namespace {

// Shared log that setters and Loaded append to. It lives across tests, so each test that inspects
// it clears it first.
std::vector<std::string> journal;

enum TTestStyle { tsFlat, tsRaised, tsSunken };
enum TTestOption { toAlpha, toBeta, toGamma };
using TTestOptions = TSet<TTestOption>;

}  // namespace

// The names are listed in the enumerators' declared order, so an identifier such as tsSunken in a
// form's text reads as that value and is written back under the same name.
VANTIR_ENUM_NAMES(TTestStyle, "tsFlat", "tsRaised", "tsSunken")
VANTIR_ENUM_NAMES(TTestOption, "toAlpha", "toBeta", "toGamma")

namespace {

// A sub-object reached from text through dotted paths such as Font.Name, not through an object
// block of its own.
class TTestFont : public TPersistent {
  VANTIR_CLASS(TTestFont)
 public:
  std::string Name = "Default";
  int32_t Height = -12;
};

// One entry of a collection; Target is a component reference that may name a component read later
// in the form, as kForm's first item names Button before Button appears.
class TTestItem : public TCollectionItem {
  VANTIR_CLASS(TTestItem)
 public:
  explicit TTestItem(TCollection* c) : TCollectionItem(c) {}
  std::string Label;
  TComponent* Target = nullptr;
};

// A widget: every published kind, a sub-object, a collection, a reference, an
// event, raw data of its own, and a parent like a control in a container.
class TTestWidget : public TComponent {
  VANTIR_CLASS(TTestWidget)
 public:
  // The collection is built for TTestItem entries, with this widget passed as its owner, so the
  // reader can add items of that class.
  explicit TTestWidget(TComponent* owner)
      : TComponent(owner), items_(TTestItem::StaticClass(), this) {}
  // Unlinks both ways, so neither the parent's child list nor a child's parent_ keeps a pointer to
  // this freed widget.
  ~TTestWidget() override {
    if (parent_) parent_->RemoveChild(this);
    for (TTestWidget* c : children_) c->parent_ = nullptr;
  }

  int32_t Left() const { return left_; }
  void SetLeft(int32_t v) {
    // The " loading" suffix records that the setter ran while the component was still loading,
    // which the ordering test expects.
    journal.push_back(Name() + ".Left=" + std::to_string(v) + (IsLoading() ? " loading" : ""));
    left_ = v;
  }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t v) {
    journal.push_back(Name() + ".Width=" + std::to_string(v));
    width_ = v;
  }
  TTestWidget* Buddy() const { return buddy_; }
  // The journal line shows when the reader resolves the reference. FreeNotification then makes a
  // freed buddy call Notification here, so buddy_ is cleared instead of left dangling.
  void SetBuddy(TTestWidget* v) {
    journal.push_back(Name() + ".Buddy=" + (v ? v->Name() : "nil"));
    buddy_ = v;
    if (v) v->FreeNotification(this);
  }
  // The getters are const but hand out writable pointers into the members marked mutable, so the
  // reader can fill Font and Items in place.
  TTestFont* Font() const { return &font_; }
  TCollection* Items() const { return &items_; }

  bool Enabled = true;
  std::string Caption;
  double Ratio = 0;
  TColor Color = clBtnFace;
  TTestStyle Style = tsFlat;
  TTestOptions Options;
  std::function<void(TObject*)> OnClick;
  TBytes Blob;
  std::vector<std::string> Lines;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  // The reader calls this to nest a child. The child leaves its old parent first, so it is never
  // listed twice, and a parent that is not a TTestWidget leaves it with no parent.
  void SetParentComponent(TComponent* parent) override {
    if (parent_) parent_->RemoveChild(this);
    parent_ = dynamic_cast<TTestWidget*>(parent);
    if (parent_) parent_->children_.push_back(this);
  }
  // Only children owned by root are reported. This is how writing puts Button inside Panel's
  // block, and why reading the text back nests them again.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    for (TTestWidget* c : children_)
      if (c->Owner() == root) proc(c);
  }
  // Runs after every reference is resolved, so the buddy name it logs shows that reference already
  // in place.
  void Loaded() override {
    TComponent::Loaded();
    journal.push_back("Loaded " + Name() + (buddy_ ? " buddy " + buddy_->Name() : ""));
  }

 protected:
  // Data the widget reads and writes itself. Blob goes through a stream and Lines through a list
  // value, and each is stored only when non-empty.
  void DefineProperties(TFiler& filer) override {
    filer.DefineBinaryProperty(
        "Blob",
        [this](TStream& s) {
          // The stream's size decides the buffer: kForm's Blob has 64 hex digits on its first line
          // (32 bytes) plus FF, so 33 bytes.
          Blob.resize(static_cast<size_t>(s.Size()));
          s.ReadBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
        },
        [this](TStream& s) { s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); },
        !Blob.empty());
    filer.DefineProperty(
        "Lines",
        [this](const TPropValue& v) {
          const auto* list = std::get_if<TListValue>(&v);
          // A value that is not a list, such as Lines = 'x', throws EReadError with SReadError,
          // and HandlerErrorsPassUnchanged expects that message unchanged.
          if (!list) throw EReadError(SReadError);
          Lines = list->Strings;
        },
        [this] { return TPropValue(TListValue{Lines}); }, !Lines.empty());
  }
  // Pairs with FreeNotification in SetBuddy: removing the buddy clears buddy_, as
  // ManyPlainSiblingsLeaveTheReactingOnesTold checks after deleting Last.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == buddy_) buddy_ = nullptr;
  }

 private:
  void RemoveChild(TTestWidget* c) { std::erase(children_, c); }
  int32_t left_ = 0;
  int32_t width_ = 0;
  TTestWidget* buddy_ = nullptr;
  mutable TTestFont font_;
  mutable TCollection items_;
  TTestWidget* parent_ = nullptr;
  std::vector<TTestWidget*> children_;
};

class TTestOther : public TComponent {
  VANTIR_CLASS(TTestOther)
 public:
  explicit TTestOther(TComponent* owner) : TComponent(owner) {}
};

// A root that publishes nothing: its components are found by name, not in fields.
class TTestBareForm : public TComponent {
  VANTIR_CLASS(TTestBareForm)
 public:
  explicit TTestBareForm(TComponent* owner = nullptr) : TComponent(owner) {}
};

// The root form. Fields registered with c.Field are set by the reader when a component of that
// name is read, and ButtonClick is the published method that OnClick = ButtonClick binds to.
class TTestForm : public TComponent {
  VANTIR_CLASS(TTestForm)
 public:
  explicit TTestForm(TComponent* owner = nullptr) : TComponent(owner) {}
  // Assumes the sender is a component, as it is when the test calls b.OnClick(&b).
  void ButtonClick(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
  void Loaded() override {
    TComponent::Loaded();
    journal.push_back("Loaded " + Name());
  }
  TTestWidget* Panel = nullptr;
  TTestWidget* Button = nullptr;
  std::vector<std::string> clicks;
};

}  // namespace

VANTIR_DEFINE_CLASS(TTestFont, TPersistent, [](auto& c) {
  c.Property("Name", &TTestFont::Name);
  c.Property("Height", &TTestFont::Height);
})
VANTIR_DEFINE_CLASS(TTestItem, TCollectionItem, [](auto& c) {
  c.Property("Label", &TTestItem::Label);
  c.Property("Target", &TTestItem::Target);
})
VANTIR_DEFINE_CLASS(TTestWidget, TComponent, [](auto& c) {
  c.Property("Left", &TTestWidget::Left, &TTestWidget::SetLeft);
  c.Property("Width", &TTestWidget::Width, &TTestWidget::SetWidth);
  c.Property("Enabled", &TTestWidget::Enabled).Default = 1;
  c.Property("Caption", &TTestWidget::Caption);
  c.Property("Ratio", &TTestWidget::Ratio);
  c.Color("Color", &TTestWidget::Color);
  c.Property("Style", &TTestWidget::Style);
  c.Property("Options", &TTestWidget::Options);
  c.Property("Font", &TTestWidget::Font);
  c.Property("Items", &TTestWidget::Items);
  c.Property("Buddy", &TTestWidget::Buddy, &TTestWidget::SetBuddy);
  c.Property("OnClick", &TTestWidget::OnClick);
})
VANTIR_DEFINE_CLASS(TTestOther, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TTestBareForm, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TTestForm, TComponent, [](auto& c) {
  c.Method("ButtonClick", &TTestForm::ButtonClick);
  c.Field("Panel", &TTestForm::Panel);
  c.Field("Button", &TTestForm::Button);
})

namespace {

// Exercises each value syntax: strings joined with +, a doubled quote, #13#10 character codes, an
// exponent, $ hex, a set, dotted sub-object paths, a collection, binary data, a list, a nested
// child, and references by plain name and by Owner.Name.
const char* const kForm = R"(object TestForm: TTestForm
  Tag = 7
  object Panel: TTestWidget
    Width = 300
    Left = -4
    Caption = 'it''s ' +
      '日本語'#13#10'end'
    Ratio = 1.5E2
    Color = clWhite
    Style = tsSunken
    Options = [toAlpha, toGamma]
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Height = $10
    Buddy = Button
    Items = <
      item
        Label = 'first'
        Target = Button
      end
      item
        Label = 'second'
      end>
    Blob = {
      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
      FF}
    Lines = (
      'one'
      '')
    object Button: TTestWidget
      Enabled = False
      Color = 16711808
      Buddy = TestForm.Panel
      OnClick = ButtonClick
    end
  end
end
)";

TEST(StoredForms, ReadsEveryKindOfValue) {
  journal.clear();
  TTestForm form;
  ReadComponentText(&form, kForm);
  EXPECT_EQ(form.Name(), "TestForm");
  EXPECT_EQ(form.Tag, 7);
  ASSERT_NE(form.Panel, nullptr);
  ASSERT_NE(form.Button, nullptr);
  TTestWidget& p = *form.Panel;
  EXPECT_EQ(p.Owner(), &form);
  EXPECT_EQ(p.Left(), -4);
  EXPECT_EQ(p.Caption, "it's 日本語\r\nend");
  EXPECT_DOUBLE_EQ(p.Ratio, 150.0);
  EXPECT_EQ(p.Color, clWhite);
  EXPECT_EQ(p.Style, tsSunken);
  EXPECT_EQ(p.Options, (TTestOptions{toAlpha, toGamma}));
  EXPECT_EQ(p.Font()->Name, "ＭＳ Ｐゴシック");
  EXPECT_EQ(p.Font()->Height, 16);
  ASSERT_EQ(p.Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(p.Items()->Items(0))->Target, form.Button);
  EXPECT_EQ(static_cast<TTestItem*>(p.Items()->Items(1))->Label, "second");
  // 32 bytes from the first line of hex plus the FF on the second.
  ASSERT_EQ(p.Blob.size(), 33u);
  EXPECT_EQ(p.Blob[31], 0x1F);
  EXPECT_EQ(p.Blob[32], 0xFF);
  EXPECT_EQ(p.Lines, (std::vector<std::string>{"one", ""}));
  EXPECT_EQ(p.Buddy(), form.Button);

  TTestWidget& b = *form.Button;
  EXPECT_FALSE(b.Enabled);
  EXPECT_EQ(b.Color, 16711808);
  EXPECT_EQ(b.Buddy(), form.Panel) << "Owner.Name references resolve too";
  EXPECT_EQ(b.GetParentComponent(), form.Panel);
  ASSERT_TRUE(b.OnClick);
  b.OnClick(&b);
  EXPECT_EQ(form.clicks, (std::vector<std::string>{"Button"}));
  EXPECT_FALSE(p.IsLoading());
  EXPECT_FALSE(form.IsLoading());
}

TEST(StoredForms, AppliesInStoredOrderThenResolvesReferencesThenLoaded) {
  journal.clear();
  TTestForm form;
  ReadComponentText(&form, kForm);
  // Width before Left as stored; the loading state is on while properties are set;
  // references are set after the whole form is read (Button is read after Panel
  // refers to it); Loaded runs root first, then in the order read, and sees the
  // references in place.
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "Panel.Width=300", "Panel.Left=-4 loading", "Panel.Buddy=Button",
                         "Button.Buddy=Panel", "Loaded TestForm", "Loaded Panel buddy Button",
                         "Loaded Button buddy Panel"}));
}

// Writing, reading the written text and writing again must give identical text, so whatever is
// written reads back to the same state.
TEST(StoredForms, RoundTripsThroughText) {
  TTestForm first;
  ReadComponentText(&first, kForm);
  const std::string written = WriteComponentText(&first);
  SCOPED_TRACE(written);
  TTestForm second;
  ReadComponentText(&second, written, "written");
  EXPECT_EQ(WriteComponentText(&second), written);
  EXPECT_EQ(second.Panel->Caption, first.Panel->Caption);
  EXPECT_EQ(second.Panel->Blob, first.Panel->Blob);
  EXPECT_EQ(second.Panel->Lines, first.Panel->Lines);
  EXPECT_EQ(second.Button->GetParentComponent(), second.Panel) << "children nest again";
  EXPECT_EQ(static_cast<TTestItem*>(second.Panel->Items()->Items(0))->Target, second.Button);
  EXPECT_NE(written.find("Color = clWhite"), std::string::npos);
  EXPECT_NE(written.find("OnClick = ButtonClick"), std::string::npos);
  EXPECT_EQ(written.find("Enabled = True"), std::string::npos) << "defaults are not written";
}

// A component the root already owns under the stored name is reused and filled in, so the root
// still owns exactly one component and the Panel field points to it.
TEST(StoredForms, ReadsIntoComponentsTheRootAlreadyOwns) {
  TTestForm form;
  auto* panel = new TTestWidget(&form);
  panel->SetName("Panel");
  ReadComponentText(&form, "object F: TTestForm\n object Panel: TTestWidget\n  Width = 5\n end\nend\n");
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(panel->Width(), 5);
  EXPECT_EQ(form.Panel, panel);
}

// Counts the notices it is told; it declares no class information of its own.
class TNoticeCounter : public TComponent {
 public:
  using TComponent::TComponent;
  int inserts = 0;
  int removes = 0;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    ++(op == opInsert ? inserts : removes);
  }
};

// Hundreds of plain siblings among a few that react: those still hear every insert
// and every free, and references between them still clear when one is freed.
TEST(StoredForms, ManyPlainSiblingsLeaveTheReactingOnesTold) {
  // The reading order is First, 300 TTestOther siblings, then Last, with First and Last naming
  // each other.
  std::string text = "object F: TTestBareForm\n object First: TTestWidget\n  Buddy = Last\n end\n";
  for (int i = 0; i < 300; ++i) text += " object O" + std::to_string(i) + ": TTestOther\n end\n";
  text += " object Last: TTestWidget\n  Buddy = First\n end\nend\n";
  TTestBareForm form;
  auto* counter = new TNoticeCounter(&form);
  ReadComponentText(&form, text);
  // 302 inserts are First, Last and the 300 others. The counter is the 303rd component but is not
  // told of its own insert.
  EXPECT_EQ(counter->inserts, 302);
  EXPECT_EQ(form.ComponentCount(), 303);

  auto* first = dynamic_cast<TTestWidget*>(form.FindComponent("First"));
  ASSERT_NE(first, nullptr);
  // Two frees give two remove notices; freeing Last must also clear First's buddy.
  delete form.FindComponent("O150");
  delete form.FindComponent("Last");
  EXPECT_EQ(first->Buddy(), nullptr);
  EXPECT_EQ(counter->removes, 2);
  // Counter is at 0, First at 1 and O0..O149 at 2..151. Once O150 is freed, O151 moves from 153 to
  // 152.
  EXPECT_EQ(form.FindComponent("O151")->ComponentIndex(), 152);  // after the counter and First
}

// One bad form: its text, the line the error must name and the message that follows the line
// prefix.
struct TMalformed {
  const char* text;
  int line;
  const char* message;
};

TEST(StoredForms, MalformedFormsFailNamingTheLine) {
  const TMalformed cases[] = {
      {"object F: TTestForm\n  Tag = 1\n", 3, "'end' が必要です (フォームが途中で終わっています)"},
      {"object F: TTestForm\n  object Panel: TTestWidget\n  end\n", 4, "'end' が必要です (フォームが途中で終わっています)"},
      {"object F: TTestForm\n  Tag = 'x'\nend\n", 2, "プロパティ Tag の値が不正です"},
      {"object F: TTestForm\n  Tag = 99999999999\nend\n", 2, "プロパティ Tag の値が不正です"},
      {"object F: TTestForm\n  Tag = 12abc\nend\n", 2, "数値 12abc が不正です"},
      {"object F: TTestForm\n  Tga = 1\nend\n", 2, "プロパティ Tga は存在しません"},
      {"object F: TTestForm\n\n  object P: TNoSuchClass\n  end\nend\n", 3, "クラス TNoSuchClass が見つかりません"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Blob = {0A0\n }\n end\nend\n", 3, "16 進数のデータが不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Blob = {0AZZ}\n end\nend\n", 3, "16 進数のデータが不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Blob = {0A0B\n", 3, "16 進数のデータが不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Caption = 'abc\n end\nend\n", 3, "文字列が閉じられていません"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Caption = #55296\n end\nend\n", 3, "文字コード #55296 が不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Style = tsBogus\n end\nend\n", 3, "プロパティ Style の値が不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Options = [toAlpha toBeta]\n end\nend\n", 3, "',' が必要です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Buddy = Nobody\n end\nend\n", 3, "コンポーネント Nobody が見つかりません"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  OnClick = NoMethod\n end\nend\n", 3, "メソッド 'NoMethod' が見つかりません"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Font = 3\n end\nend\n", 3, "プロパティ Font の値が不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Items = <item Label = 1 end>\n end\nend\n", 3, "プロパティ Label の値が不正です"},
      {"object F: TTestForm\n object Panel: TTestWidget\n  Font.Bogus = 1\n end\nend\n", 3, "プロパティ Font.Bogus は存在しません"},
      {"object F: TTestForm\n object Panel: TTestWidget\n end\n object Panel: TTestWidget\n end\nend\n", 4, "コンポーネント Panel が二度現れます"},
      {"object F: TTestWidget\nend\n", 1, "フォームのクラス TTestWidget は TTestForm に合いません"},
      {"object F: TTestForm\nend\nend\n", 3, "フォームの終わりの後に余分なテキストがあります"},
      {"object F: TTestForm\n  Tag = ;\nend\n", 2, "不正な文字 (#59) があります"},
      {"object F: TTestForm\n  Tag 1\nend\n", 2, "'=' が必要です"},
      {"object F: TTestForm\n object Button: TTestFont\n end\nend\n", 2, "クラス TTestFont はコンポーネントではありません"},
      {"object F: TTestForm\n\n object Button: TTestOther\n end\nend\n", 3, "フィールド Button に TTestOther は設定できません"},
      // The class publishes fields for its components but not for this one.
      {"object F: TTestForm\n object Panel: TTestWidget\n end\n object Label: TTestWidget\n end\nend\n", 4,
       "クラス TTestForm にフィールド Label が登録されていません"},
      {"", 1, "'object' が必要です (フォームが途中で終わっています)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TTestForm form;
    try {
      ReadComponentText(&form, c.text, "TTestForm");
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      // The prefix joins the name passed as the third argument to ReadComponentText with the line
      // number.
      const std::string expected = "TTestForm (" + std::to_string(c.line) + " 行目): " + c.message;
      EXPECT_EQ(e.Message, expected);
    }
    // After any failure, the root must own nothing, its fields must not point into freed
    // components and its loading state must be off.
    EXPECT_EQ(form.ComponentCount(), 0) << "what the failed read made is freed";
    EXPECT_EQ(form.Panel, nullptr);
    EXPECT_FALSE(form.IsLoading());
  }
}

TEST(StoredForms, UnknownClassIsAClassNotFoundError) {
  TTestForm form;
  EXPECT_THROW(ReadComponentText(&form, "object F: TTestForm\n object X: TNope\n end\nend\n"), EClassNotFound);
}

TEST(StoredForms, HandlerErrorsPassUnchanged) {
  TTestForm form;
  try {
    ReadComponentText(&form, "object F: TTestForm\n object Panel: TTestWidget\n  Lines = 'x'\n end\nend\n");
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "ストリームからの読み込みエラー");
  }
  EXPECT_EQ(form.ComponentCount(), 0);
}

// Checking a form's properties (as vantir-embed does when a program is built) finds
// a property a class does not have with the message reading would give, at the
// form itself, a component, a sub-object or a collection item, and reads nothing;
// what a class reads itself is known, and a class of the program's own is passed over.
TEST(StoredForms, CheckingPropertiesFindsWhatReadingWould) {
  // Each text misspells one property, at the root, in a component, in a sub-object path, in a
  // collection item, and in data a class reads itself.
  const std::string misspelt[] = {
      "object F: TTestForm\n  Tga = 1\nend\n",
      "object F: TTestForm\n object Panel: TTestWidget\n  Left = 1\n  Captoin = 'x'\n end\nend\n",
      "object F: TTestForm\n object Panel: TTestWidget\n  Font.Nmae = 'x'\n end\nend\n",
      "object F: TTestForm\n object Panel: TTestWidget\n  Items = <\n item\n Lable = 'a'\n end>\n end\nend\n",
      "object F: TTestForm\n object Panel: TTestWidget\n  Bolb = {0A}\n end\nend\n",
  };
  for (const std::string& text : misspelt) {
    SCOPED_TRACE(text);
    std::string reading, checking;
    try {
      TTestForm form;
      ReadComponentText(&form, text, "sample.form");
    } catch (const EReadError& e) {
      reading = e.Message;
    }
    journal.clear();
    try {
      CheckFormProperties(text, "sample.form", "TTestForm");
    } catch (const EReadError& e) {
      checking = e.Message;
    }
    EXPECT_FALSE(checking.empty());
    EXPECT_EQ(checking, reading);
    // An empty journal shows that checking ran no setter and no Loaded.
    EXPECT_TRUE(journal.empty()) << "nothing is read: " << journal.front();
  }
  // Known names at each level pass, and a class not registered here (TProgramsOwnClass) is skipped
  // whatever properties it lists.
  EXPECT_NO_THROW(CheckFormProperties(
      "object F: TTestForm\n Tag = 3\n object Panel: TTestWidget\n  Font.Name = 'x'\n  Blob = {0A0B}\n"
      "  Items = <\n item\n Label = 'a'\n end>\n  object Inner: TTestWidget\n   Caption = 'y'\n  end\n end\n"
      " object Mine: TProgramsOwnClass\n  Anything = 1\n end\nend\n",
      "sample.form", "TTestForm"));
  // A base class name that is not registered is an EClassNotFound, not a property error.
  EXPECT_THROW(CheckFormProperties("object F: TTestForm\nend\n", "sample.form", "TNoSuchBase"), EClassNotFound);
}

TEST(StoredForms, EveryTruncationOrMutationFailsCleanly) {
  // Cut the form at every length, and flip bytes here and there: each either reads
  // or raises the read error; nothing crashes, hangs or leaks.
  const std::string text = kForm;
  // Lengths 0 to size-2. Only the full text and the text without its final newline are left out,
  // since both still read.
  for (size_t n = 0; n + 1 < text.size(); ++n) {
    TTestForm form;
    EXPECT_THROW(ReadComponentText(&form, std::string_view(text).substr(0, n)), EReadError) << n;
  }
  uint32_t seed = 1;
  for (int round = 0; round < 400; ++round) {
    std::string mutated = text;
    for (int k = 0; k < 3; ++k) {
      // A fixed linear congruential step makes the three overwritten bytes per round the same on
      // every run. The top byte of the seed is the new character.
      seed = seed * 134775813u + 1;
      mutated[seed % mutated.size()] = static_cast<char>(seed >> 24);
    }
    TTestForm form;
    try {
      // Any framework Exception is accepted; the test fails only by crashing, hanging or leaking.
      ReadComponentText(&form, mutated);
    } catch (const Exception&) {
    }
  }
}

TEST(Resources, FindsEmbeddedTextsByName) {
  // The lower-case name here and the mixed-case name passed to ReadComponentResource below both
  // find the embedded text.
  const auto text = FindResourceText("ttestembedded");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("Embedded"), std::string_view::npos);
  EXPECT_FALSE(FindResourceText("TNothing").has_value());

  TTestForm form;
  ReadComponentResource(&form, "TTestEmbedded");
  EXPECT_EQ(form.Name(), "Embedded");
  ASSERT_NE(form.Panel, nullptr);
  EXPECT_EQ(form.Panel->Caption, "日本語");
  TTestForm other;
  // A name with no embedded text raises EResNotFound rather than reading nothing.
  EXPECT_THROW(ReadComponentResource(&other, "TNothing"), EResNotFound);
}

}  // namespace
