#pragma once
// Top-level windows: the Qt main window of each, their menus, showing, activation
// and full screen; and the native destruction of one by another program.
#include <QAbstractNativeEventFilter>
#include <QMainWindow>
#include <memory>

#include <vantir/platform/windows/WinUser.h>

// A top-level window: the menu bar and the client area.
QMainWindow* NewTopLevelWidget(HWND hwnd, Qt::WindowFlags flags);
std::unique_ptr<QAbstractNativeEventFilter> NewNativeDestroyFilter();
// The area under a top-level window's menu bar, holding its client area.
QWidget* NewStageWidget(HWND hwnd);
