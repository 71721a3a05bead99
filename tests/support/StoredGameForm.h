#pragma once
// The game's main window as it is stored: a 320 x 480 client area filled by the
// display, with the game's display options. Tests read it under their own form class.
#include <string>

inline std::string StoredGameForm(const std::string& name, const std::string& className,
                                  int left, int top) {
  return "object " + name + ": " + className + "\n" +
         "  Left = " + std::to_string(left) + "\n" +
         "  Top = " + std::to_string(top) + "\n" +
         R"(  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Vantir'
  ClientHeight = 480
  ClientWidth = 320
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 12
  object DXDraw: TDXDraw
    Left = 0
    Top = 0
    Width = 320
    Height = 480
    AutoInitialize = True
    AutoSize = False
    Color = clBlack
    Display.FixedBitCount = True
    Display.FixedRatio = True
    Display.FixedSize = False
    Options = [doAllowReboot, doWaitVBlank, doCenter, doFlip]
    SurfaceWidth = 320
    OnFinalize = DXDrawFinalize
    Align = alClient
    TabOrder = 0
  end
end
)";
}
