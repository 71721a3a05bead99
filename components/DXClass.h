#pragma once
// Unit DXClass: named collections, library loading, window hooks and the main
// window's base class.
#include <vantir/components/ControlSubClass.h>
#include <vantir/components/DXForm.h>
#include <vantir/components/HashCollection.h>
#include <vantir/components/LibraryLoading.h>
