#pragma once
// One DirectInput object for the whole program, shared by every input component and
// released when its last holder lets go. User-interface thread only.
#include <vantir/platform/DirectX.h>
#include <vantir/platform/dinput/DInput.h>

// The object (made on first use from "DInput.dll"), or nullptr when DirectInput is
// missing or fails: silently. A non-null result is one more holder.
IDirectInputA* ObtainSharedDirectInput();
// Drops the caller's reference (nothing when it holds none) and sets it to nullptr.
void ReleaseSharedDirectInput(IDirectInputA*& reference);
int SharedDirectInputHolders();
