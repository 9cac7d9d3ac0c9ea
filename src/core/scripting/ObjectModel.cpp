#include "core/scripting/ObjectModel.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/commands/RuleItems.h"
#include "core/media/MediaHandler.h"
#include "core/scripting/ApplicationPort.h"
#include "core/scripting/CollectionObjects.h"
#include "core/scripting/JsonValues.h"
#include "core/scripting/ScriptHandler.h"
#include "core/scripting/ScriptValues.h"
#include "core/scripting/TimerObjects.h"
#include "core/session/OpenSessionList.h"
#include "core/session/RulesOfKind.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune::scripting {

namespace vbs = kestrune::vbscript;
using vbs::Args;
using vbs::DispId;
using vbs::InvokeKind;
using vbs::Ref;
using vbs::Variant;

namespace {

// ---- The member tables -----------------------------------------------------------------------

using vbs::Access;
using vbs::Member;

ScriptHandler& LiveHost(const SessionLink& link) {
    if (!link.host || !link.session)
        RaiseGone(u"The session of this object has been closed");
    return *link.host;
}

ApplicationPort& LiveApplication(const SessionLink& link) {
    LiveSession(link);
    if (!link.application)
        RaiseGone(u"Application is not available in this program");
    return *link.application;
}

// Argument readers: VBScript's conversion rules, errors as VBScript raises them.
std::string Text(const Args& a, std::size_t i) {
    return TextOf(a[i]);
}
bool Flag(const Args& a, std::size_t i) {
    return vbs::toBool(a[i]);
}
std::int32_t Long(const Args& a, std::size_t i) {
    return vbs::toLong(a[i]);
}
std::int16_t Short(const Args& a, std::size_t i) {
    return vbs::toInteger(a[i]);
}

template <class T>
Variant Cached(Ref<vbs::Dispatch>& slot, std::shared_ptr<SessionLink> link) {
    if (!slot)
        slot = vbs::makeRef<T>(std::move(link));
    return Variant(slot);
}

// ---- Terminal ------------------------------------------------------------------------------

class TerminalObject : public TableObject<TerminalObject> {
public:
    explicit TerminalObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<TerminalObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"VT100";
    // The session may replace its terminal (a new size), so it is looked up on every call.
    Terminal& terminal() { return LiveSession(*link_).Terminal(); }

private:
    std::shared_ptr<SessionLink> link_;
};

std::int32_t PaletteIndex(const Args& a) {
    const std::int32_t index = Long(a, 0);
    if (index < 0 || index > 15)
        vbs::raiseError(vbs::errors::kSubscriptOutOfRange);
    return index;
}

using TerminalRow = Member<TerminalObject>;
const TerminalRow kTerminalMembers[] = {
    {u"AddToAnsiBuffer", Access::Method, 1, 1,
     [](TerminalObject& t, InvokeKind, Args& a) {
         return TextValue(t.terminal().AddToAnsiBuffer(Text(a, 0)));
     }},
    {u"DefaultColor", Access::ReadWrite, 0, 0,
     [](TerminalObject& t, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(t.terminal().DefaultColor); },
             [&](const Variant& v) { t.terminal().DefaultColor = vbs::toByte(v); });
     }},
    {u"TabWidth", Access::ReadWrite, 0, 0,
     [](TerminalObject& t, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(t.terminal().TabWidth); },
             [&](const Variant& v) { t.terminal().TabWidth = vbs::toLong(v); });
     }},
    {u"Color", Access::ReadWrite, 1, 1,
     [](TerminalObject& t, InvokeKind k, Args& a) {
         const std::int32_t index = PaletteIndex(a);
         return Property(
             k, a, [&] { return Variant(static_cast<std::int32_t>(t.terminal().Color(index))); },
             [&](const Variant& v) {
                 t.terminal().SetColor(index, static_cast<std::uint32_t>(vbs::toLong(v)));
             });
     }},
    {u"ResetColors", Access::Method, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) {
         t.terminal().ResetColors();
         return Variant();
     }},
    {u"LocalEcho", Access::ReadOnly, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) { return Variant(t.terminal().LocalEcho()); }},
    {u"SetFont", Access::Method, 3, 3,
     [](TerminalObject& t, InvokeKind, Args& a) {
         t.terminal().SetFont(Text(a, 0), Short(a, 1), Flag(a, 2));
         return Variant();
     }},
    {u"FontName", Access::ReadOnly, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) { return TextValue(t.terminal().FontName()); }},
    {u"FontSize", Access::ReadOnly, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) { return Variant(t.terminal().FontSize()); }},
    {u"FontBold", Access::ReadOnly, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) { return Variant(t.terminal().FontBold()); }},
    {u"GotoBottom", Access::Method, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) {
         t.terminal().GotoBottom();
         return Variant();
     }},
    {u"Copy", Access::Method, 0, 0,
     [](TerminalObject& t, InvokeKind, Args&) {
         t.terminal().Copy();
         return Variant();
     }},
};
std::span<const TerminalRow> TerminalObject::Members() {
    return kTerminalMembers;
}

// ---- Rule collections and their items ------------------------------------------------------

// One rule, as ICollectionItem. It holds the rule's identity, not its position, so it keeps
// naming the same rule while others are added, removed or swapped; once its own rule is
// removed, every call fails.
class RuleItemObject : public TableObject<RuleItemObject> {
public:
    RuleItemObject(std::shared_ptr<SessionLink> link, RuleKind kind, ICollectionItem& item)
        : link_(std::move(link)), kind_(kind), item_(&item) {
        if (auto* rule = dynamic_cast<RuleItem*>(&item))
            alive_ = rule->weak_from_this();
    }
    static std::span<const Member<RuleItemObject>> Members();
    static constexpr std::u16string_view kDefault = u"Name";
    static constexpr std::u16string_view kTypeName = u"ICollectionItem";

    ICollectionItem& item() {
        return LiveItem(RulesOfKind(LiveSession(*link_), kind_), item_, !alive_.expired(),
                        u"The rule of this object has been removed");
    }

private:
    std::shared_ptr<SessionLink> link_;
    RuleKind kind_;
    const ICollectionItem* item_;
    std::weak_ptr<RuleItem> alive_;
};

template <auto Getter, auto Setter>
constexpr auto TextRuleProperty = TextItemProperty<RuleItemObject, Getter, Setter>;
template <auto Getter, auto Setter>
constexpr auto FlagRuleProperty = FlagItemProperty<RuleItemObject, Getter, Setter>;

using RuleItemRow = Member<RuleItemObject>;
const RuleItemRow kRuleItemMembers[] = {
    {u"Name", Access::ReadWrite, 0, 0,
     TextRuleProperty<&ICollectionItem::Name, &ICollectionItem::SetName>},
    {u"Pattern", Access::ReadWrite, 0, 0,
     TextRuleProperty<&ICollectionItem::Pattern, &ICollectionItem::SetPattern>},
    {u"Command", Access::ReadWrite, 0, 0,
     TextRuleProperty<&ICollectionItem::Command, &ICollectionItem::SetCommand>},
    {u"Enabled", Access::ReadWrite, 0, 0,
     FlagRuleProperty<&ICollectionItem::Enabled, &ICollectionItem::SetEnabled>},
    {u"CaseSensitive", Access::ReadWrite, 0, 0,
     FlagRuleProperty<&ICollectionItem::CaseSensitive, &ICollectionItem::SetCaseSensitive>},
    {u"Simple", Access::ReadWrite, 0, 0,
     FlagRuleProperty<&ICollectionItem::Simple, &ICollectionItem::SetSimple>},
};
std::span<const RuleItemRow> RuleItemObject::Members() {
    return kRuleItemMembers;
}

class RuleCollectionObject : public CollectionObject<RuleCollectionObject> {
public:
    RuleCollectionObject(std::shared_ptr<SessionLink> link, RuleKind kind)
        : link_(std::move(link)), kind_(kind) {}
    static std::span<const Member<RuleCollectionObject>> Members();
    static constexpr std::u16string_view kTypeName = u"ICollection";

    ICollection& items() { return RulesOfKind(LiveSession(*link_), kind_); }
    Variant itemObject(const CollectionIndex& index) {
        return Variant(
            Ref<vbs::Dispatch>(vbs::makeRef<RuleItemObject>(link_, kind_, items().Item(index))));
    }

private:
    std::shared_ptr<SessionLink> link_;
    RuleKind kind_;
};

const auto kRuleCollectionMembers = CollectionMembers<RuleCollectionObject>(
    {u"Add", Access::Method, 6, 6, [](RuleCollectionObject& c, InvokeKind, Args& a) {
         c.items().Add(Text(a, 0), Text(a, 1), Text(a, 2), Flag(a, 3), Flag(a, 4), Flag(a, 5));
         return Variant();
     }});
std::span<const Member<RuleCollectionObject>> RuleCollectionObject::Members() {
    return kRuleCollectionMembers;
}

// ---- Key bindings --------------------------------------------------------------------------

class KeyBindingsObject : public TableObject<KeyBindingsObject> {
public:
    explicit KeyBindingsObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<KeyBindingsObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"KeyBindingCollection";
    KeyBindingCollection& bindings() { return LiveSession(*link_).KeyBindings(); }

private:
    std::shared_ptr<SessionLink> link_;
};

using KeyBindingsRow = Member<KeyBindingsObject>;
const KeyBindingsRow kKeyBindingsMembers[] = {
    {u"Add", Access::Method, 3, 3,
     [](KeyBindingsObject& b, InvokeKind, Args& a) {
         b.bindings().Add(Short(a, 0), Short(a, 1), Text(a, 2));
         return Variant();
     }},
    {u"Remove", Access::Method, 2, 2,
     [](KeyBindingsObject& b, InvokeKind, Args& a) {
         b.bindings().Remove(Short(a, 0), Short(a, 1));
         return Variant();
     }},
    {u"ItemCommand", Access::ReadWrite, 2, 2,
     [](KeyBindingsObject& b, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return TextValue(b.bindings().ItemCommand(Short(a, 0), Short(a, 1))); },
             [&](const Variant& v) {
                 b.bindings().SetItemCommand(Short(a, 0), Short(a, 1), TextOf(v));
             });
     }},
    {u"ItemKeyCode", Access::ReadWrite, 2, 2,
     [](KeyBindingsObject& b, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(b.bindings().ItemKeyCode(Short(a, 0), Short(a, 1))); },
             [&](const Variant& v) {
                 b.bindings().SetItemKeyCode(Short(a, 0), Short(a, 1), vbs::toInteger(v));
             });
     }},
    {u"ItemShift", Access::ReadWrite, 2, 2,
     [](KeyBindingsObject& b, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(b.bindings().ItemShift(Short(a, 0), Short(a, 1))); },
             [&](const Variant& v) {
                 b.bindings().SetItemShift(Short(a, 0), Short(a, 1), vbs::toInteger(v));
             });
     }},
    {u"ItemKeyCombination", Access::ReadOnly, 2, 2,
     [](KeyBindingsObject& b, InvokeKind, Args& a) {
         return TextValue(b.bindings().ItemKeyCombination(Short(a, 0), Short(a, 1)));
     }},
    {u"GetKeyCombination", Access::Method, 2, 2,
     [](KeyBindingsObject&, InvokeKind, Args& a) {
         return TextValue(KeyBindingCollection::GetKeyCombination(Short(a, 0), Short(a, 1)));
     }},
    {u"GetIndex", Access::Method, 2, 2,
     [](KeyBindingsObject& b, InvokeKind, Args& a) {
         return Variant(b.bindings().GetIndex(Short(a, 0), Short(a, 1)));
     }},
    {u"Count", Access::ReadOnly, 0, 0,
     [](KeyBindingsObject& b, InvokeKind, Args&) { return Variant(b.bindings().Count()); }},
    {u"State", Access::ReadWrite, 0, 0,
     [](KeyBindingsObject& b, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return ByteArray(b.bindings().State()); },
             [&](const Variant& v) { b.bindings().SetState(BytesOf(v)); });
     }},
};
std::span<const KeyBindingsRow> KeyBindingsObject::Members() {
    return kKeyBindingsMembers;
}

// ---- The script host and its module list ---------------------------------------------------

class ScriptsObject : public TableObject<ScriptsObject> {
public:
    explicit ScriptsObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<ScriptsObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"ScriptCollection";
    ScriptCollection& scripts() { return LiveHost(*link_).Scripts(); }

private:
    std::shared_ptr<SessionLink> link_;
};

using ScriptsRow = Member<ScriptsObject>;
const ScriptsRow kScriptsMembers[] = {
    {u"Add", Access::Method, 3, 3,
     [](ScriptsObject& s, InvokeKind, Args& a) {
         s.scripts().Add(Text(a, 0), Text(a, 1), Flag(a, 2));
         return Variant();
     }},
    {u"Remove", Access::Method, 1, 1,
     [](ScriptsObject& s, InvokeKind, Args& a) {
         s.scripts().Remove(a[0]);
         return Variant();
     }},
    {u"ItemName", Access::ReadWrite, 1, 1,
     [](ScriptsObject& s, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return TextValue(s.scripts().ItemName(a[0])); },
             [&](const Variant& v) { s.scripts().SetItemName(a[0], TextOf(v)); });
     }},
    {u"ItemEnabled", Access::ReadWrite, 1, 1,
     [](ScriptsObject& s, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(s.scripts().ItemEnabled(a[0])); },
             [&](const Variant& v) { s.scripts().SetItemEnabled(a[0], vbs::toBool(v)); });
     }},
    {u"ItemFileName", Access::ReadWrite, 1, 1,
     [](ScriptsObject& s, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return TextValue(s.scripts().ItemFileName(a[0])); },
             [&](const Variant& v) { s.scripts().SetItemFileName(a[0], TextOf(v)); });
     }},
    {u"GetIndex", Access::Method, 1, 1,
     [](ScriptsObject& s, InvokeKind, Args& a) { return Variant(s.scripts().GetIndex(a[0])); }},
    {u"LoadScript", Access::Method, 1, 1,
     [](ScriptsObject& s, InvokeKind, Args& a) { return TextValue(s.scripts().LoadScript(a[0])); }},
    {u"Count", Access::ReadOnly, 0, 0,
     [](ScriptsObject& s, InvokeKind, Args&) { return Variant(s.scripts().Count()); }},
    {u"State", Access::ReadWrite, 0, 0,
     [](ScriptsObject& s, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return ByteArray(s.scripts().State()); },
             [&](const Variant& v) { s.scripts().SetState(BytesOf(v)); });
     }},
};
std::span<const ScriptsRow> ScriptsObject::Members() {
    return kScriptsMembers;
}

class ScriptHostObject : public TableObject<ScriptHostObject> {
public:
    explicit ScriptHostObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<ScriptHostObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"ScriptHandler";
    ScriptHandler& host() { return LiveHost(*link_); }
    Ref<vbs::Dispatch> scripts;

    const std::shared_ptr<SessionLink>& link() const { return link_; }

private:
    std::shared_ptr<SessionLink> link_;
};

using ScriptHostRow = Member<ScriptHostObject>;
const ScriptHostRow kScriptHostMembers[] = {
    {u"Scripts", Access::ReadOnly, 0, 0,
     [](ScriptHostObject& h, InvokeKind, Args&) {
         h.host();
         return Cached<ScriptsObject>(h.scripts, h.link());
     }},
    {u"Language", Access::ReadWrite, 0, 0,
     [](ScriptHostObject& h, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return TextValue(h.host().Language); },
             [&](const Variant& v) { h.host().Language = TextOf(v); });
     }},
    {u"SavedState", Access::ReadOnly, 0, 0,
     [](ScriptHostObject& h, InvokeKind, Args&) { return h.host().SavedState(); }},
    {u"ApplyChanges", Access::Method, 0, 0,
     [](ScriptHostObject& h, InvokeKind, Args&) {
         h.host().ApplyChanges();
         return Variant();
     }},
    {u"Evaluate", Access::Method, 1, 2,
     [](ScriptHostObject& h, InvokeKind, Args& a) {
         const std::optional<std::string> r = h.host().Evaluate(Text(a, 0), nullptr);
         return r ? TextValue(*r) : Variant::null();
     }},
    {u"State", Access::ReadWrite, 0, 0,
     [](ScriptHostObject& h, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return ByteArray(h.host().State()); },
             [&](const Variant& v) { h.host().SetState(BytesOf(v)); });
     }},
};
std::span<const ScriptHostRow> ScriptHostObject::Members() {
    return kScriptHostMembers;
}

// ---- Command handler -----------------------------------------------------------------------

class CmdHandlerObject : public TableObject<CmdHandlerObject> {
public:
    explicit CmdHandlerObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<CmdHandlerObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"CommandHandler";
    CommandHandler& handler() { return LiveSession(*link_).CmdHandler(); }
    Variant rules(RuleKind kind) {
        handler();
        Ref<vbs::Dispatch>& slot = rules_[static_cast<std::size_t>(kind)];
        if (!slot)
            slot = vbs::makeRef<RuleCollectionObject>(link_, kind);
        return Variant(slot);
    }
    Variant script() {
        LiveHost(*link_);
        return Cached<ScriptHostObject>(script_, link_);
    }
    Variant timers() {
        handler();
        if (!timers_)
            timers_ = MakeTimersObject(link_);
        return Variant(timers_);
    }

private:
    std::shared_ptr<SessionLink> link_;
    Ref<vbs::Dispatch> rules_[3];
    Ref<vbs::Dispatch> script_;
    Ref<vbs::Dispatch> timers_;
};

using CmdHandlerRow = Member<CmdHandlerObject>;
const CmdHandlerRow kCmdHandlerMembers[] = {
    {u"Aliases", Access::ReadOnly, 0, 0,
     [](CmdHandlerObject& c, InvokeKind, Args&) { return c.rules(RuleKind::Alias); }},
    {u"Actions", Access::ReadOnly, 0, 0,
     [](CmdHandlerObject& c, InvokeKind, Args&) { return c.rules(RuleKind::Action); }},
    {u"Substitutes", Access::ReadOnly, 0, 0,
     [](CmdHandlerObject& c, InvokeKind, Args&) { return c.rules(RuleKind::Substitute); }},
    {u"Timers", Access::ReadOnly, 0, 0,
     [](CmdHandlerObject& c, InvokeKind, Args&) { return c.timers(); }},
    {u"Script", Access::ReadOnly, 0, 0,
     [](CmdHandlerObject& c, InvokeKind, Args&) { return c.script(); }},
    {u"WalkLetters", Access::ReadWrite, 0, 0,
     [](CmdHandlerObject& c, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return TextValue(c.handler().WalkLetters); },
             [&](const Variant& v) { c.handler().WalkLetters = TextOf(v); });
     }},
    {u"WalkLettersEnabled", Access::ReadWrite, 0, 0,
     [](CmdHandlerObject& c, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(c.handler().WalkLettersEnabled); },
             [&](const Variant& v) { c.handler().WalkLettersEnabled = vbs::toBool(v); });
     }},
    {u"EvaluateAlias", Access::Method, 2, 3,
     [](CmdHandlerObject& c, InvokeKind, Args& a) {
         std::optional<MatchCollection> matches;
         if (a.has(2) && a[2].isObject() && !a[2].isNothing())
             matches = MatchesOf(a[2]);
         return TextValue(
             c.handler().EvaluateAlias(Text(a, 0), Flag(a, 1), matches ? &*matches : nullptr));
     }},
};
std::span<const CmdHandlerRow> CmdHandlerObject::Members() {
    return kCmdHandlerMembers;
}

// ---- Session -------------------------------------------------------------------------------

class SessionObject : public TableObject<SessionObject> {
public:
    explicit SessionObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<SessionObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"frmSession";
    Session& session() { return LiveSession(*link_); }
    // The session this object stands for, nullptr once it has closed.
    Session* target() const { return link_->session; }

    template <class T>
    Variant child(Ref<vbs::Dispatch>& slot) {
        session();
        return Cached<T>(slot, link_);
    }
    Ref<vbs::Dispatch> terminal, cmdHandler, keyBindings;

private:
    std::shared_ptr<SessionLink> link_;
};

template <auto Field>
Variant SessionText(SessionObject& s, InvokeKind k, Args& a) {
    return Property(
        k, a, [&] { return TextValue(s.session().*Field); },
        [&](const Variant& v) { s.session().*Field = TextOf(v); });
}

template <auto Field>
Variant SessionFlag(SessionObject& s, InvokeKind k, Args& a) {
    return Property(
        k, a, [&] { return Variant(s.session().*Field); },
        [&](const Variant& v) { s.session().*Field = vbs::toBool(v); });
}

using SessionRow = Member<SessionObject>;
const SessionRow kSessionMembers[] = {
    {u"Host", Access::ReadWrite, 0, 0, SessionText<&Session::Host>},
    {u"Port", Access::ReadWrite, 0, 0,
     [](SessionObject& s, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return Variant(s.session().Port); },
             [&](const Variant& v) { s.session().Port = vbs::toLong(v); });
     }},
    {u"FileName", Access::ReadWrite, 0, 0, SessionText<&Session::FileName>},
    {u"SessionName", Access::ReadWrite, 0, 0,
     [](SessionObject& s, InvokeKind k, Args& a) {
         return Property(
             k, a, [&] { return TextValue(s.session().SessionName()); },
             [&](const Variant& v) { s.session().SetSessionName(TextOf(v)); });
     }},
    {u"JumpOnOutput", Access::ReadWrite, 0, 0, SessionFlag<&Session::JumpOnOutput>},
    {u"JumpOnKeyPressed", Access::ReadWrite, 0, 0, SessionFlag<&Session::JumpOnKeyPressed>},
    {u"CmdHandler", Access::ReadOnly, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) { return s.child<CmdHandlerObject>(s.cmdHandler); }},
    {u"KeyBindings", Access::ReadOnly, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) { return s.child<KeyBindingsObject>(s.keyBindings); }},
    {u"Terminal", Access::ReadOnly, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) { return s.child<TerminalObject>(s.terminal); }},
    {u"Connect", Access::Method, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) {
         s.session().Connect();
         return Variant();
     }},
    {u"Disconnect", Access::Method, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) {
         s.session().Disconnect();
         return Variant();
     }},
    {u"EvaluateCommand", Access::Method, 1, 2,
     [](SessionObject& s, InvokeKind, Args& a) {
         std::optional<MatchCollection> matches;
         if (a.has(1) && a[1].isObject() && !a[1].isNothing())
             matches = MatchesOf(a[1]);
         s.session().EvaluateCommand(Text(a, 0), matches ? &*matches : nullptr);
         return Variant();
     }},
    {u"UpdateLayout", Access::Method, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) {
         s.session().UpdateLayout();
         return Variant();
     }},
    {u"Copy", Access::Method, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) {
         s.session().Copy();
         return Variant();
     }},
    {u"Cut", Access::Method, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) {
         s.session().Cut();
         return Variant();
     }},
    {u"Paste", Access::Method, 0, 0,
     [](SessionObject& s, InvokeKind, Args&) {
         s.session().Paste();
         return Variant();
     }},
    {u"ShowOptions", Access::Method, 1, 1,
     [](SessionObject& s, InvokeKind, Args& a) {
         s.session().ShowOptions(Long(a, 0));
         return Variant();
     }},
    {u"Save", Access::Method, 0, 1,
     [](SessionObject& s, InvokeKind, Args& a) {
         return Variant(s.session().Save(a.has(0) && Flag(a, 0)));
     }},
    {u"ExpandPath", Access::Method, 1, 1,
     [](SessionObject& s, InvokeKind, Args& a) {
         return TextValue(s.session().ExpandPath(Text(a, 0)));
     }},
    {u"CollapsePath", Access::Method, 1, 1,
     [](SessionObject& s, InvokeKind, Args& a) {
         return TextValue(s.session().CollapsePath(Text(a, 0)));
     }},
    {u"SendGMCP", Access::Method, 1, 2,
     [](SessionObject& s, InvokeKind, Args& a) {
         s.session().SendGMCP(Text(a, 0), a.has(1) ? Text(a, 1) : std::string());
         return Variant();
     }},
    {u"SendMSDP", Access::Method, 2, 2,
     [](SessionObject& s, InvokeKind, Args& a) {
         s.session().SendMSDP(Text(a, 0), Text(a, 1));
         return Variant();
     }},
    {u"ServerInfo", Access::Method, 1, 1,
     [](SessionObject& s, InvokeKind, Args& a) {
         return TextValue(s.session().ServerInfo(Text(a, 0)));
     }},
};
std::span<const SessionRow> SessionObject::Members() {
    return kSessionMembers;
}

// ---- Application: sessions and media -------------------------------------------------------

// The object another session's scripts see for this session: the one its own host hands out,
// so that every script compares the same object and all of them lose it when it closes.
Variant SessionValue(Session* session) {
    if (!session)
        return Variant::nothing();
    auto* host = dynamic_cast<ScriptHandler*>(&session->CmdHandler().Script());
    if (!host || !host->SessionObject())
        vbs::raiseError(vbs::errors::kCannotPerform, u"That session has no script host");
    return Variant(host->SessionObject());
}

class SessionsObject : public TableObject<SessionsObject> {
public:
    explicit SessionsObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<SessionsObject>> Members();
    static constexpr std::u16string_view kDefault = u"Item";
    static constexpr std::u16string_view kTypeName = u"SessionCollection";
    OpenSessionList& sessions() { return LiveApplication(*link_).Sessions(); }

    // Integers are positions, texts session names (letter case ignored), a session object its
    // own position; anything else -1.
    std::int32_t index(const Variant& value) {
        const Variant& v = value.deref();
        if (v.isObject() && !v.isNothing()) {
            auto* other = dynamic_cast<SessionObject*>(v.asObject());
            return other && other->target() ? sessions().GetIndex(other->target()) : -1;
        }
        const std::optional<IndexValue> i = ToIndexValue(v, false);
        if (!i)
            return -1;
        return i->position ? *i->position : sessions().GetIndex(std::string_view(i->name));
    }
    std::vector<Variant> enumerate() override {
        return Guarded([&] {
            std::vector<Variant> items;
            for (std::int32_t i = 0; i < sessions().Count(); ++i)
                items.push_back(SessionValue(sessions().Item(i)));
            return items;
        });
    }

private:
    std::shared_ptr<SessionLink> link_;
};

using SessionsRow = Member<SessionsObject>;
const SessionsRow kSessionsMembers[] = {
    {u"Item", Access::ReadOnly, 1, 1,
     [](SessionsObject& s, InvokeKind, Args& a) {
         return SessionValue(s.sessions().Item(s.index(a[0])));
     }},
    {u"Count", Access::ReadOnly, 0, 0,
     [](SessionsObject& s, InvokeKind, Args&) { return Variant(s.sessions().Count()); }},
    {u"GetIndex", Access::Method, 1, 1,
     [](SessionsObject& s, InvokeKind, Args& a) { return Variant(s.index(a[0])); }},
};
std::span<const SessionsRow> SessionsObject::Members() {
    return kSessionsMembers;
}

MediaHandler& LiveMedia(const SessionLink& link) {
    MediaHandler* media = LiveApplication(link).Media();
    if (!media)
        RaiseGone(u"Media is not available in this program");
    return *media;
}

class PlayerObject : public TableObject<PlayerObject> {
public:
    PlayerObject(std::shared_ptr<SessionLink> link, bool music)
        : link_(std::move(link)), music_(music) {}
    static std::span<const Member<PlayerObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"KestruneMediaPlayer";
    KestruneMediaPlayer& player() {
        MediaHandler& media = LiveMedia(*link_);
        return music_ ? media.Music() : media.Sound();
    }

private:
    std::shared_ptr<SessionLink> link_;
    bool music_;
};

using PlayerRow = Member<PlayerObject>;
const PlayerRow kPlayerMembers[] = {
    {u"RequestPlay", Access::Method, 5, 5,
     [](PlayerObject& p, InvokeKind, Args& a) {
         p.player().RequestPlay(Text(a, 0), vbs::toSingle(a[1]), vbs::toSingle(a[2]), Long(a, 3),
                                Flag(a, 4));
         return Variant();
     }},
    {u"Play", Access::Method, 0, 0,
     [](PlayerObject& p, InvokeKind, Args&) {
         p.player().Play();
         return Variant();
     }},
    {u"StopPlaying", Access::Method, 0, 0,
     [](PlayerObject& p, InvokeKind, Args&) {
         p.player().StopPlaying();
         return Variant();
     }},
    {u"ApplyVolume", Access::Method, 0, 0,
     [](PlayerObject& p, InvokeKind, Args&) {
         p.player().ApplyVolume();
         return Variant();
     }},
};
std::span<const PlayerRow> PlayerObject::Members() {
    return kPlayerMembers;
}

class MediaObject : public TableObject<MediaObject> {
public:
    explicit MediaObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<MediaObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"MediaHandler";
    MediaHandler& media() { return LiveMedia(*link_); }
    Variant player(bool music) {
        media();
        Ref<vbs::Dispatch>& slot = music ? music_ : sound_;
        if (!slot)
            slot = vbs::makeRef<PlayerObject>(link_, music);
        return Variant(slot);
    }

private:
    std::shared_ptr<SessionLink> link_;
    Ref<vbs::Dispatch> music_, sound_;
};

using MediaRow = Member<MediaObject>;
const MediaRow kMediaMembers[] = {
    {u"Music", Access::ReadOnly, 0, 0,
     [](MediaObject& m, InvokeKind, Args&) { return m.player(true); }},
    {u"Sound", Access::ReadOnly, 0, 0,
     [](MediaObject& m, InvokeKind, Args&) { return m.player(false); }},
    {u"PlayWAV", Access::Method, 1, 1,
     [](MediaObject& m, InvokeKind, Args& a) {
         m.media().PlayWAV(Text(a, 0));
         return Variant();
     }},
    {u"Beep", Access::Method, 1, 1,
     [](MediaObject& m, InvokeKind, Args& a) {
         m.media().Beep(Long(a, 0));
         return Variant();
     }},
    {u"ShellOpen", Access::Method, 1, 1,
     [](MediaObject& m, InvokeKind, Args& a) {
         m.media().ShellOpen(Text(a, 0));
         return Variant();
     }},
    {u"RunShellCommand", Access::Method, 2, 2,
     [](MediaObject& m, InvokeKind, Args& a) {
         m.media().RunShellCommand(Text(a, 0), Long(a, 1));
         return Variant();
     }},
    {u"FindRandomFile", Access::Method, 1, 1,
     [](MediaObject& m, InvokeKind, Args& a) {
         return TextValue(m.media().FindRandomFile(Text(a, 0)));
     }},
};
std::span<const MediaRow> MediaObject::Members() {
    return kMediaMembers;
}

class ApplicationObject : public TableObject<ApplicationObject> {
public:
    explicit ApplicationObject(std::shared_ptr<SessionLink> link) : link_(std::move(link)) {}
    static std::span<const Member<ApplicationObject>> Members();
    static constexpr std::u16string_view kDefault = u"";
    static constexpr std::u16string_view kTypeName = u"frmMain";
    ApplicationPort& application() { return LiveApplication(*link_); }
    template <class T>
    Variant child(Ref<vbs::Dispatch>& slot) {
        application();
        return Cached<T>(slot, link_);
    }
    Ref<vbs::Dispatch> sessions, media;
    const SessionLink& link() const { return *link_; }

private:
    std::shared_ptr<SessionLink> link_;
};

using ApplicationRow = Member<ApplicationObject>;
const ApplicationRow kApplicationMembers[] = {
    {u"Sessions", Access::ReadOnly, 0, 0,
     [](ApplicationObject& app, InvokeKind, Args&) {
         return app.child<SessionsObject>(app.sessions);
     }},
    {u"Media", Access::ReadOnly, 0, 0,
     [](ApplicationObject& app, InvokeKind, Args&) {
         // Without a media service the script learns it here, not at its first sound.
         LiveMedia(app.link());
         return app.child<MediaObject>(app.media);
     }},
    {u"OpenFile", Access::Method, 1, 1,
     [](ApplicationObject& app, InvokeKind, Args& a) {
         app.application().OpenFile(Text(a, 0));
         return Variant();
     }},
    {u"NewSession", Access::Method, 0, 0,
     [](ApplicationObject& app, InvokeKind, Args&) {
         app.application().NewSession();
         return Variant();
     }},
    // The JSON as text (GMCP's and MSDP's UTF-8, as OnGMCP hands it over and SendGMCP/SendMSDP
    // take it); neither needs a main window.
    {u"JsonParse", Access::Method, 1, 1,
     [](ApplicationObject&, InvokeKind, Args& a) { return JsonParse(Text(a, 0)); }},
    {u"JsonText", Access::Method, 1, 1,
     [](ApplicationObject&, InvokeKind, Args& a) { return TextValue(JsonText(a[0])); }},
};
std::span<const ApplicationRow> ApplicationObject::Members() {
    return kApplicationMembers;
}

}  // namespace

Ref<vbs::Dispatch> MakeSessionObject(std::shared_ptr<SessionLink> link) {
    return vbs::makeRef<SessionObject>(std::move(link));
}

Ref<vbs::Dispatch> MakeApplicationObject(std::shared_ptr<SessionLink> link) {
    return vbs::makeRef<ApplicationObject>(std::move(link));
}

MatchCollection MatchesOf(const Variant& matches) {
    MatchCollection out;
    const std::int32_t count = vbs::toLong(vbs::getMember(matches, u"Count"));
    for (std::int32_t i = 0; i < count; ++i) {
        const Variant m = vbs::getMember(matches, u"Item", {Variant(i)});
        regex::Match match;
        match.FirstIndex = static_cast<std::size_t>(vbs::toLong(vbs::getMember(m, u"FirstIndex")));
        match.Length = static_cast<std::size_t>(vbs::toLong(vbs::getMember(m, u"Length")));
        match.Value = TextOf(vbs::getMember(m, u"Value"));
        const Variant subs = vbs::getMember(m, u"SubMatches");
        const std::int32_t groups = vbs::toLong(vbs::getMember(subs, u"Count"));
        for (std::int32_t g = 0; g < groups; ++g) {
            const Variant value = vbs::getMember(subs, u"Item", {Variant(g)});
            if (value.isEmpty())
                match.SubMatches.emplace_back(std::nullopt);
            else
                match.SubMatches.emplace_back(TextOf(value));
        }
        out.Append(std::move(match));
    }
    return out;
}

}  // namespace kestrune::scripting
