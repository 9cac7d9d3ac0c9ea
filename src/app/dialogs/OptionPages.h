#pragma once

class QWidget;

namespace kestrune {

class Session;

// Opens the option page `page` of a session (1 aliases, 2 actions, 3 substitutes, 4 script
// manager, 5 key bindings, 6 options, 7 timers) modally over `parent`. Returns true when the page
// changed something the session window must apply again (layout, colours, font).
bool showOptionPage(QWidget* parent, Session& session, int page);

}  // namespace kestrune
