#pragma once
// Registers the platform's own services as loadable modules ("DDraw.dll", ...).
// Called once, the first time the module table is used.
void RegisterBuiltinModules();
