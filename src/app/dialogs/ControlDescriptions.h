#pragma once

class QString;
class QWidget;

namespace kestrune {

// A screen reader says a control's description after its name and role: how the control is worked
// from the keyboard. Controls given one of their own keep it; the rest are described by their kind
// (or their tool tip) the first time they are shown, in every window of the program.
void installControlDescriptions();

// The description a control without one of its own is given; empty for one that takes no focus.
QString describedByKind(const QWidget* w);

}  // namespace kestrune
