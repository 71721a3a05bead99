#pragma once
// Unit DXInput: input states, the keyboard, the joystick, the mouse and the input
// component that merges them.
#include <vantir/input/CustomDXInput.h>
#include <vantir/input/CustomInput.h>
#include <vantir/input/Joystick.h>
#include <vantir/input/Keyboard.h>
#include <vantir/input/Mouse.h>
#include <vantir/input/SharedDirectInput.h>
