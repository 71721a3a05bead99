#pragma once
// The framework's object model in one include: objects and class information,
// persistent objects, components, lists, collections and streams.
#include <vantir/framework/Collections.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/Lists.h>
#include <vantir/framework/Objects.h>
#include <vantir/framework/Persistent.h>
#include <vantir/framework/Sets.h>
#include <vantir/framework/Streams.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/TypInfo.h>
