/*
 * Checks three behaviours of TDXForm. While any TDXForm exists, as counted by LiveDXForms, the
 * application window carries WS_EX_TOOLWINDOW. Each form has its own WS_EX_APPWINDOW taskbar
 * entry. Only the exact SC_MINIMIZE value minimises the form itself, without raising the
 * application's OnMinimize.
 */
#include <gtest/gtest.h>

#include <vantir/components/DXForm.h>

namespace {

bool AppIsToolWindow() {
  return (GetWindowLongA(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

TEST(DXForm, ApplicationWindowIsAToolWindowWhileAnyDXFormLives) {
  // Two forms show that deleting one keeps the tool-window style while the other still lives.
  auto* first = new TDXForm(nullptr);
  auto* second = new TDXForm(nullptr);
  EXPECT_EQ(LiveDXForms, 2);
  EXPECT_TRUE(AppIsToolWindow());
  delete first;
  EXPECT_TRUE(AppIsToolWindow());
  delete second;
  EXPECT_EQ(LiveDXForms, 0);
  EXPECT_FALSE(AppIsToolWindow());
}

TEST(DXForm, HasItsOwnTaskbarEntry) {
  TDXForm form(nullptr);
  EXPECT_NE(GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

// 0xF020 minimises the form itself; 0xF021 is not treated as minimise and goes to
// the base handling, where the main form's minimise minimises the application.
TEST(DXForm, OnlyExactScMinimizeMinimisesTheFormItself) {
  TDXForm* form = nullptr;
  // CreateForm makes this form the main form; once it is deleted, MainForm must be null again.
  Application->CreateForm(form);
  form->Show();
  int appMinimised = 0;
  Application->OnMinimize = [&](TObject*) { ++appMinimised; };

  form->Perform(WM_SYSCOMMAND, 0xF020, 0);
  EXPECT_TRUE(IsIconic(form->Handle()));
  EXPECT_EQ(form->WindowState(), wsMinimized);
  EXPECT_EQ(appMinimised, 0);

  // Restored first, so the next command starts from a normal window.
  form->SetWindowState(wsNormal);
  EXPECT_FALSE(IsIconic(form->Handle()));
  form->Perform(WM_SYSCOMMAND, 0xF021, 0);
  EXPECT_EQ(appMinimised, 1);

  Application->OnMinimize = nullptr;
  delete form;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
