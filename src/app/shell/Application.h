#pragma once

#include <string>

#include "core/session/Session.h"

namespace kestrune {

class MainWindow;

// The state the whole program shares: the main window (set while it is loaded) and the
// "Save on Exit" choice, which session windows read when they close.
struct ApplicationState {
    MainWindow* mainWindow = nullptr;
    bool saveOnExit = true;
};
ApplicationState& application();

// The process's recent-sessions list as the session model's Save sees it.
RecentSessionsSink& recentSessionsSink();

}  // namespace kestrune
