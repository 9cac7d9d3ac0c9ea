#include "core/scripting/TimerObjects.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/commands/TimerCollection.h"
#include "core/scripting/CollectionObjects.h"
#include "core/scripting/ObjectModel.h"
#include "core/scripting/ScriptValues.h"
#include "core/session/Session.h"

namespace kestrune::scripting {

namespace vbs = kestrune::vbscript;
using vbs::Access;
using vbs::Args;
using vbs::InvokeKind;
using vbs::Member;
using vbs::Ref;
using vbs::Variant;

namespace {

TimerCollection& LiveTimers(const SessionLink& link) {
    return LiveSession(link).CmdHandler().Timers();
}

// One timer. Like a rule's object it holds the timer's identity, not its position, and fails
// once its timer has been removed.
class TimerObject : public TableObject<TimerObject> {
public:
    TimerObject(std::shared_ptr<SessionLink> link, Timer& timer)
        : link_(std::move(link)), timer_(&timer), alive_(timer.weak_from_this()) {}
    static std::span<const Member<TimerObject>> Members();
    static constexpr std::u16string_view kDefault = u"Name";
    static constexpr std::u16string_view kTypeName = u"Timer";

    Timer& item() {
        return LiveItem(LiveTimers(*link_), timer_, !alive_.expired(),
                        u"The timer of this object has been removed");
    }

private:
    std::shared_ptr<SessionLink> link_;
    Timer* timer_;
    std::weak_ptr<Timer> alive_;
};

template <auto Getter, auto Setter>
constexpr auto FlagProperty = FlagItemProperty<TimerObject, Getter, Setter>;
template <auto Getter, auto Setter>
constexpr auto TextProperty = TextItemProperty<TimerObject, Getter, Setter>;

using TimerRow = Member<TimerObject>;
const TimerRow kTimerMembers[] = {
    {u"Name", Access::ReadWrite, 0, 0, TextProperty<&Timer::Name, &Timer::SetName>},
    {u"Interval", Access::ReadWrite, 0, 0,
     [](TimerObject& t, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(t.item().Interval()); },
             [&](const Variant& v) { t.item().SetInterval(vbs::toDouble(v)); });
     }},
    {u"Command", Access::ReadWrite, 0, 0, TextProperty<&Timer::Command, &Timer::SetCommand>},
    {u"Repeat", Access::ReadWrite, 0, 0, FlagProperty<&Timer::Repeat, &Timer::SetRepeat>},
    {u"Enabled", Access::ReadWrite, 0, 0, FlagProperty<&Timer::Enabled, &Timer::SetEnabled>},
    {u"RunOffline", Access::ReadWrite, 0, 0,
     FlagProperty<&Timer::RunOffline, &Timer::SetRunOffline>},
};
std::span<const TimerRow> TimerObject::Members() {
    return kTimerMembers;
}

class TimersObject : public CollectionObject<TimersObject> {
public:
    explicit TimersObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<TimersObject>> Members();
    static constexpr std::u16string_view kTypeName = u"TimerCollection";

    TimerCollection& items() { return LiveTimers(*link_); }
    Variant itemObject(const CollectionIndex& index) {
        return Variant(Ref<vbs::Dispatch>(vbs::makeRef<TimerObject>(link_, items().Item(index))));
    }

private:
    std::shared_ptr<SessionLink> link_;
};

const auto kTimersMembers = CollectionMembers<TimersObject>(
    // Repeat may be left out: a timer repeats unless told otherwise.
    {u"Add", Access::Method, 3, 4, [](TimersObject& c, InvokeKind, Args& a) {
         c.items().Add(TextOf(a[0]), vbs::toDouble(a[1]), TextOf(a[2]),
                       a.has(3) ? vbs::toBool(a[3]) : true);
         return Variant();
     }});
std::span<const Member<TimersObject>> TimersObject::Members() {
    return kTimersMembers;
}

}  // namespace

Ref<vbs::Dispatch> MakeTimersObject(std::shared_ptr<SessionLink> link) {
    return vbs::makeRef<TimersObject>(std::move(link));
}

}  // namespace kestrune::scripting
