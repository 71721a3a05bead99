#pragma once
// Unit DXClass: named collections, library loading (and, with the window issue,
// window hooks and the main-window base class).
#include "components/HashCollection.h"
#include "components/LibraryLoading.h"
