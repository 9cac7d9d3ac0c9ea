#include "core/scripting/TimerObjects.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/commands/TimerCollection.h"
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

// The engine's member-table object with the core's failures turned into script errors.
template <class Self>
class TableObject : public vbs::TableObject<Self> {
public:
    template <class F>
    static Variant guard(F&& body) {
        return Guarded(std::forward<F>(body));
    }
};

TimerCollection& LiveTimers(const SessionLink& link) {
    if (!link.session)
        vbs::raiseError(vbs::errors::kObjectRequired,
                        u"The session of this object has been closed");
    return link.session->CmdHandler().Timers();
}

template <class Get, class Set>
Variant Property(InvokeKind kind, const Args& a, Get get, Set set) {
    if (vbs::assigning(kind)) {
        set(a.assigned());
        return {};
    }
    return get();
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

    Timer& timer() {
        TimerCollection& timers = LiveTimers(*link_);
        // While the weak handle lives no other timer can take this one's memory, so the
        // address names the same timer as long as the collection still holds it.
        if (!alive_.expired()) {
            for (std::int32_t i = 0; i < timers.Count(); ++i)
                if (&timers.Item(i) == timer_)
                    return *timer_;
        }
        vbs::raiseError(vbs::errors::kObjectRequired, u"The timer of this object has been removed");
    }

private:
    std::shared_ptr<SessionLink> link_;
    Timer* timer_;
    std::weak_ptr<Timer> alive_;
};

template <auto Getter, auto Setter>
Variant FlagProperty(TimerObject& t, InvokeKind k, Args& a) {
    return Property(
        k, a, [&] { return Variant((t.timer().*Getter)()); },
        [&](const Variant& v) { (t.timer().*Setter)(vbs::toBool(v)); });
}

template <auto Getter, auto Setter>
Variant TextProperty(TimerObject& t, InvokeKind k, Args& a) {
    return Property(
        k, a, [&] { return TextValue((t.timer().*Getter)()); },
        [&](const Variant& v) { (t.timer().*Setter)(TextOf(v)); });
}

using TimerRow = Member<TimerObject>;
const TimerRow kTimerMembers[] = {
    {u"Name", Access::ReadWrite, 0, 0, TextProperty<&Timer::Name, &Timer::SetName>},
    {u"Interval", Access::ReadWrite, 0, 0,
     [](TimerObject& t, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(t.timer().Interval()); },
             [&](const Variant& v) { t.timer().SetInterval(vbs::toDouble(v)); });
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

class TimersObject : public TableObject<TimersObject> {
public:
    explicit TimersObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<TimersObject>> Members();
    static constexpr std::u16string_view kDefault = u"Item";
    static constexpr std::u16string_view kTypeName = u"TimerCollection";

    TimerCollection& timers() { return LiveTimers(*link_); }
    Variant itemObject(const CollectionIndex& index) {
        return Variant(Ref<vbs::Dispatch>(vbs::makeRef<TimerObject>(link_, timers().Item(index))));
    }
    std::vector<Variant> enumerate() override {
        return Guarded([&] {
            std::vector<Variant> items;
            for (std::int32_t i = 0; i < timers().Count(); ++i)
                items.push_back(itemObject(i));
            return items;
        });
    }

private:
    std::shared_ptr<SessionLink> link_;
};

using TimersRow = Member<TimersObject>;
const TimersRow kTimersMembers[] = {
    // Repeat may be left out: a timer repeats unless told otherwise.
    {u"Add", Access::Method, 3, 4,
     [](TimersObject& c, InvokeKind, Args& a) {
         c.timers().Add(TextOf(a[0]), vbs::toDouble(a[1]), TextOf(a[2]),
                        a.has(3) ? vbs::toBool(a[3]) : true);
         return Variant();
     }},
    {u"Remove", Access::Method, 1, 1,
     [](TimersObject& c, InvokeKind, Args& a) {
         c.timers().Remove(ToCollectionIndex(a[0]));
         return Variant();
     }},
    {u"Item", Access::ReadOnly, 1, 1,
     [](TimersObject& c, InvokeKind, Args& a) { return c.itemObject(ToCollectionIndex(a[0])); }},
    {u"GetIndex", Access::Method, 1, 1,
     [](TimersObject& c, InvokeKind, Args& a) {
         return Variant(c.timers().GetIndex(ToCollectionIndex(a[0])));
     }},
    {u"Count", Access::ReadOnly, 0, 0,
     [](TimersObject& c, InvokeKind, Args&) { return Variant(c.timers().Count()); }},
    {u"Swap", Access::Method, 2, 2,
     [](TimersObject& c, InvokeKind, Args& a) {
         c.timers().Swap(ToCollectionIndex(a[0]), ToCollectionIndex(a[1]));
         return Variant();
     }},
};
std::span<const TimersRow> TimersObject::Members() {
    return kTimersMembers;
}

}  // namespace

Ref<vbs::Dispatch> MakeTimersObject(std::shared_ptr<SessionLink> link) {
    return vbs::makeRef<TimersObject>(std::move(link));
}

}  // namespace kestrune::scripting
