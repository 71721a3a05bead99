#pragma once
// Unit DXInput: input states, the keyboard, the joystick, the mouse and the input
// component that merges them.
#include "input/CustomDXInput.h"
#include "input/CustomInput.h"
#include "input/Joystick.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/SharedDirectInput.h"
