#pragma once
// Unit DXClass: named collections, library loading, window hooks and the main
// window's base class.
#include "components/ControlSubClass.h"
#include "components/DXForm.h"
#include "components/HashCollection.h"
#include "components/LibraryLoading.h"
