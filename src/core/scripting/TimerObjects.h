#pragma once
// Session.CmdHandler.Timers and its items as scripts see them.

#include <memory>

#include "vbscript/Dispatch.h"

namespace kestrune::scripting {

struct SessionLink;

vbscript::Ref<vbscript::Dispatch> MakeTimersObject(std::shared_ptr<SessionLink> link);

}  // namespace kestrune::scripting
