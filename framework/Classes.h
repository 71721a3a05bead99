#pragma once
// The framework's object model in one include: objects and class information,
// persistent objects, components, lists, collections and streams.
#include "framework/Collections.h"
#include "framework/Component.h"
#include "framework/Files.h"
#include "framework/Lists.h"
#include "framework/Objects.h"
#include "framework/Persistent.h"
#include "framework/Sets.h"
#include "framework/Streams.h"
#include "framework/SysUtils.h"
#include "framework/TypInfo.h"
