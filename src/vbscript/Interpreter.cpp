/*
 * Walks parsed VBScript trees and executes them. Host calls such as addCode, evaluate and run pass
 * through guarded, which turns exceptions into a reported error; code is parsed, compiled,
 * declared as globals and then run by execBlock, exec and eval. Names are bound on first use and
 * the binding is kept in the tree node. Procedure calls take their locals from one fixed slot
 * stack, with current_, depth_ and sp_ restored by destructors on the way out. Plain arithmetic
 * runs on fast paths that give up without side effects, so the general path can start over.
 */
#include "vbscript/Interpreter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <typeinfo>

#include "vbscript/Errors.h"
#include "vbscript/Lexer.h"
#include "vbscript/Operators.h"
#include "vbscript/Parser.h"

namespace kestrune::vbscript {

namespace {

// bindName stores one of these in a node's slot when it binds the node as Special, and callSpecial
// switches on it. In such a node slot is therefore not a local variable's index.
enum SpecialId {
    kSpecialErr,
    kSpecialEval,
    kSpecialExecute,
    kSpecialExecuteGlobal,
    kSpecialGetRef
};

// The name has to be spelled in lower case here, because bindName compares it with the lowered
// name of the node and does no folding of its own.
struct SpecialName {
    const char16_t* lower;
    SpecialId id;
};
// bindName searches this table after the globals and before the built-in functions, so a script
// procedure or variable called eval hides the entry.
constexpr SpecialName kSpecials[] = {
    {u"err", kSpecialErr},         {u"eval", kSpecialEval},
    {u"execute", kSpecialExecute}, {u"executeglobal", kSpecialExecuteGlobal},
    {u"getref", kSpecialGetRef},
};

// Declared early because hasPlainArgs, further up than the definition, needs it. The definition
// sits in a later unnamed namespace block, which is the same namespace within this source.
int plainKind(Expr& e);

// Integer, Long and Double: the operands of the evaluator's arithmetic fast paths.
bool isPlainNumber(VarType t) {
    return t == VarType::Integer || t == VarType::Long || t == VarType::Double;
}

// The caller has to know that the value is an Integer, Long or Double: the default branch reads it
// as a Double without checking. execFor asks isPlainNumber first, and numericFast has tested both
// types.
double plainNumber(const Variant& v) {
    switch (v.type()) {
        case VarType::Integer:
            return v.asInteger();
        case VarType::Long:
            return v.asLong();
        default:
            return v.asDouble();
    }
}

// Adds an integral step to an Integer or Long loop counter with the engine's promotion.
[[gnu::always_inline]] inline bool addIntegral(const Variant& v, const Variant& step,
                                               Variant& out) {
    // On false, out is untouched and the caller falls back to binaryOperation, which also deals
    // with Double steps and with counters that the loop body turned into something else.
    if ((v.type() != VarType::Integer && v.type() != VarType::Long) ||
        (step.type() != VarType::Integer && step.type() != VarType::Long)) {
        return false;
    }
    // Widening to 64 bits first keeps the sum exact: 2147483647 + 1 gives 2147483648 here, and
    // integralResult then chooses a type that can hold it.
    const std::int64_t x = v.type() == VarType::Integer ? v.asInteger() : v.asLong();
    const std::int64_t y = step.type() == VarType::Integer ? step.asInteger() : step.asLong();
    const bool integers = v.type() == VarType::Integer && step.type() == VarType::Integer;
    // The flag tells integralResult whether a Long took part. Integer 32767 plus Integer 1 passes
    // 32768 with false, while the same sum with a Long operand passes true.
    out = integralResult(x + y, !integers);
    return true;
}

// Null counts as false and is settled before toBool is asked, so an If on a Null condition goes on
// to its Else. The value is dereferenced first, since a ByRef parameter's slot holds a reference.
bool isTrue(const Variant& v) {
    const Variant& d = v.deref();
    if (d.isNull())
        return false;
    if (d.type() == VarType::Boolean)
        return d.asBool();
    return toBool(d);
}

// The Err object: its state lives in the interpreter so that errors caught by
// On Error Resume Next land there.
class ErrObject : public TableObject<ErrObject> {
public:
    static constexpr std::u16string_view kTypeName = u"ErrObject";
    static constexpr std::u16string_view kDefault = u"Number";
    static std::span<const Member<ErrObject>> Members();
    explicit ErrObject(Interpreter& interp) : interp_(interp) {}

private:
    // A property of the error state: reads as the field, a Let assigns it converted.
    template <auto Field, auto Convert>
    static Variant field(ErrObject& err, InvokeKind kind, Args& args) {
        // Field is a member pointer fixed at compile time, so one template serves the five data
        // properties of Err. The state is fetched through the interpreter on each access and
        // nothing is cached in the object.
        auto& value = err.interp_.errState().*Field;
        if (kind != InvokeKind::Let)
            return Variant(value);
        value = Convert(args.assigned());
        return {};
    }

    // Converts the arguments and throws, so it does not return. The error then travels like one
    // raised by the engine: execBlock either records it with setErr under On Error Resume Next or
    // passes it on.
    [[noreturn]] void raise(Args& args) {
        // The member table asks for at least one argument, so args[0] is there. By the test that
        // follows, 1 and 65535 pass, 0 and 65536 raise kInvalidCall, and a negative code such as
        // -2147221504 passes.
        const std::int32_t number = toLong(args[0]);
        // Numbers are 16 bits wide, or negative (codes such as vbObjectError + n).
        if (number == 0 || number > 0xFFFF)
            raiseError(errors::kInvalidCall);
        // What the script set in Err before raising and does not pass again is kept.
        auto& e = interp_.errState();
        std::u16string source = args.has(1) ? toString(args[1]) : e.source;
        std::u16string description = args.has(2) ? toString(args[2]) : e.description;
        // source and description are copies even when they came from the Err state, so moving them
        // into the exception leaves that state as the script set it.
        ScriptError err(number, std::move(description), std::move(source));
        if (args.has(3))
            e.helpFile = toString(args[3]);
        if (args.has(4))
            e.helpContext = toLong(args[4]);
        // Tells setErr to leave helpFile and helpContext alone. They were written straight into
        // the Err state above, and setErr would otherwise clear them when it records this error.
        err.keepsHelp = true;
        throw err;
    }

    static const Member<ErrObject> kMembers[];
    Interpreter& interp_;
};

using ErrState = Interpreter::ErrState;

// The conversion that field applies to the numeric properties, Number and HelpContext. It runs
// before the assignment, so a value that fails to convert leaves the old one in place.
std::int32_t longOf(const Variant& v) {
    return toLong(v);
}

std::u16string textOf(const Variant& v) {
    return toString(v);
}

// The two numbers in an entry bound its argument count. Raise has 1 and 5, which matches raise
// reading args[0] without a check and args[4] as its last one, so a change there has to be made
// here too.
const Member<ErrObject> ErrObject::kMembers[] = {
    {u"Number", Access::ReadWrite, 0, 0, field<&ErrState::number, longOf>},
    {u"Description", Access::ReadWrite, 0, 0, field<&ErrState::description, textOf>},
    {u"Source", Access::ReadWrite, 0, 0, field<&ErrState::source, textOf>},
    {u"HelpFile", Access::ReadWrite, 0, 0, field<&ErrState::helpFile, textOf>},
    {u"HelpContext", Access::ReadWrite, 0, 0, field<&ErrState::helpContext, longOf>},
    {u"Raise", Access::Method, 1, 5,
     [](ErrObject& err, InvokeKind, Args& a) -> Variant { err.raise(a); }},
    {u"Clear", Access::Method, 0, 0,
     [](ErrObject& err, InvokeKind, Args&) {
         // Replaces the whole state at once, help fields included, so a member added to ErrState
         // is cleared without a change here.
         err.interp_.errState() = {};
         return Variant();
     }},
};

std::span<const Member<ErrObject>> ErrObject::Members() {
    return kMembers;
}

// What GetRef returns: calling its default member calls the procedure.
class ProcedureRef : public Dispatch {
public:
    // Holds plain references to the interpreter and the procedure, neither of which it keeps
    // alive. The shared flag makes up for that: reset and the destructor of the interpreter set it
    // to false.
    ProcedureRef(Interpreter& interp, Procedure& proc, std::shared_ptr<bool> alive)
        : interp_(interp), proc_(proc), alive_(std::move(alive)) {}

    DispId memberId(std::u16string_view) override { return kUnknownMember; }
    Variant invoke(DispId id, InvokeKind kind, Args& args) override {
        // The flag is read before proc_ is touched, because after a reset the module that owned
        // the procedure may be gone. A reference that outlived it fails with kNoSuchMember.
        if (id != kDefaultMember || kind == InvokeKind::Let || kind == InvokeKind::Set ||
            !*alive_) {
            raiseError(errors::kNoSuchMember);
        }
        // There is no Me, since GetRef finds procedures among the globals. The arguments are
        // handed on as they came, so a reference among them still lets a ByRef parameter write to
        // the caller's variable.
        return interp_.callProcedure(proc_, nullptr, args.data(), args.size());
    }
    std::u16string typeName() const override { return u"Object"; }

private:
    Interpreter& interp_;
    Procedure& proc_;
    std::shared_ptr<bool> alive_;
};

// The bounds of a Dim or ReDim: upper bounds -> element counts.
Ref<ArrayData> makeArray(const std::vector<std::int32_t>& uppers, bool fixed) {
    // Turns upper bounds into element counts and multiplies them. Dim a(2, 3) gives counts 3 and 4
    // and so 12 items, while an upper bound of -1 gives a dimension with count 0 and an array
    // without items.
    auto a = makeRef<ArrayData>();
    // "Dim a()" has no dimensions and no elements yet.
    std::size_t total = uppers.empty() ? 0 : 1;
    for (std::int32_t ub : uppers) {
        if (ub < -1)
            raiseError(errors::kSubscriptOutOfRange);
        const auto count = static_cast<std::size_t>(ub + 1);
        // Dividing the limit before multiplying keeps total from wrapping round. A count of 0
        // skips the test because it would be the divisor.
        if (count != 0 && total > kMaxArrayElements / count)
            raiseError(errors::kOutOfMemory);
        total *= count;
        a->bounds.push_back({0, ub + 1});
    }
    if (total > kMaxArrayElements)
        raiseError(errors::kOutOfMemory);
    a->items.resize(total);
    // Records whether the array came from a Dim with bounds. execReDim refuses to resize a fixed
    // array, and execErase empties its items instead of dropping its dimensions.
    a->fixed = fixed;
    return a;
}

// Used where Set demands an object. Nothing passes, because it is an object value whose pointer is
// null. The result is made from the dereferenced value, so it is not a reference to the variable
// it was read from.
Variant requireObject(Variant v) {
    if (!v.deref().isObject())
        raiseError(errors::kObjectRequired);
    return Variant(v.deref());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Script objects

ScriptObject::ScriptObject(Interpreter& interp, ClassDef& cls, std::shared_ptr<bool> alive)
    : interp_(interp), cls_(cls), name_(cls.name), alive_(std::move(alive)) {
    // Sized here once so that a member's field index can be used without a check in
    // invokeClassMember. The fields start Empty, and evalNew then stores arrays in those declared
    // with bounds.
    fields.resize(cls.fields.size());
}

ScriptObject::~ScriptObject() = default;

// Ids are the member's index plus one, and invoke subtracts the one again. A private member is
// reported as unknown, so a caller that goes through ids cannot tell it from a missing one.
DispId ScriptObject::memberId(std::u16string_view name) {
    if (!*alive_)
        return kUnknownMember;
    const int idx = cls_.findMember(lowerName(name));
    if (idx < 0 || !cls_.members[static_cast<std::size_t>(idx)].isPublic)
        return kUnknownMember;
    return idx + 1;
}

Variant ScriptObject::invoke(DispId id, InvokeKind kind, Args& args) {
    if (!*alive_)
        raiseError(errors::kNoSuchMember);
    // A class without a default member has a negative defaultMember, which the range test below
    // rejects together with ids that memberId did not hand out.
    const int member = id == kDefaultMember ? cls_.defaultMember : id - 1;
    if (member < 0 || member >= static_cast<int>(cls_.members.size())) {
        raiseError(errors::kNoSuchMember);
    }
    return interp_.invokeClassMember(*this, member, kind, args);
}

// Runs when the last reference has gone. The terminator is skipped once the flag is false, since
// cls_ and the interpreter may no longer exist, but the object itself is still deleted.
void ScriptObject::lastReleased() noexcept {
    if (*alive_ && cls_.terminate) {
        // Keep the object alive while Class_Terminate runs: it may pass Me around.
        refs_ = 1;
        try {
            interp_.callProcedure(*cls_.terminate, this, nullptr, 0);
        } catch (...) {
            // Errors in Class_Terminate are not reported: there is no caller to receive them.
        }
        // Gives back the reference taken above. If the terminator stored Me somewhere, the count
        // is still above zero and the object has to stay. Otherwise it is deleted, and nothing may
        // touch a member after that.
        if (--refs_ > 0)
            return;
    }
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Construction and host entry points

Interpreter::Interpreter(Engine& engine)
    : engine_(engine),
      alive_(std::make_shared<bool>(true)),
      stack_(std::make_unique<Variant[]>(kStackSlots)) {
    // Built-in functions and classes receive this context from callBuiltin and evalNew, so the
    // engine pointer has to be set before script code runs.
    context_.engine = &engine_;
    errObject_ = makeRef<ErrObject>(*this);
}

Interpreter::~Interpreter() {
    // reset runs Class_Terminate code while the interpreter is still whole. It also switches to a
    // new flag, which the next line sets to false, so objects the host still holds refuse calls
    // instead of reaching into a destroyed interpreter.
    reset();
    *alive_ = false;
}

// Fills error_, the record for the host, which is separate from err_, the state a script sees as
// Err. The handler runs after the record is complete and while guarded still counts the current
// call, so a host call made from it is a nested one.
void Interpreter::report(const ScriptError& e) {
    error_.number = e.number;
    error_.description = e.description;
    error_.source = e.source;
    error_.line = e.line;
    error_.column = e.column;
    error_.sourceLine = e.sourceLine;
    if (onError_)
        onError_(error_);
}

// Wraps the work of a host entry point. True means the body finished, and false means an error has
// already been passed to report. State is put back by a destructor, so it is restored on every way
// out.
template <class F>
bool Interpreter::guarded(F&& body) {
    // The outermost call sets the deadline and nested ones share it, so a host object that calls
    // back into the engine does not win extra time. A timeout of zero leaves the deadline unarmed.
    const bool outer = hostDepth_ == 0;
    if (outer) {
        deadlineArmed_ = timeout_.count() > 0;
        deadline_ = std::chrono::steady_clock::now() + timeout_;
    }
    ++hostDepth_;
    Frame* savedFrame = current_;
    struct Restore {
        Interpreter& self;
        Frame* frame;
        ~Restore() {
            self.current_ = frame;
            if (--self.hostDepth_ == 0) {
                // Code that a reset retired while it ran has finished now.
                self.retiredModules_.clear();
                self.retiredGlobals_.clear();
            }
        }
    } restore{*this, savedFrame};
    try {
        // A host object that calls back into the engine from script code nests native frames
        // the call depth does not see.
        if (hostDepth_ > kMaxHostDepth)
            raiseError(errors::kOutOfStack);
        body();
        return true;
    } catch (const ScriptError& e) {
        report(e);
    } catch (const TimeoutAbort&) {
        report(ScriptError(errors::kTimedOut));
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one, or it would be reported as an automation error.
        report(ScriptError(errors::kOutOfMemory));
    } catch (const ScriptQuit&) {
        // A quit is not an error: it goes on to the host's caller unreported, and Restore still
        // resets the frame and the depth on the way.
        throw;
    } catch (const std::exception& e) {
        // A host object failed with an exception of its own: report it, do not crash.
        std::u16string text;
        // Each byte becomes one UTF-16 unit. Going through unsigned char matters for bytes above
        // 127: where char is signed, 0xE9 would otherwise be sign-extended to 0xFFE9 instead of
        // 0x00E9.
        for (const char* c = e.what(); *c; ++c) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
        report(ScriptError(errors::kAutomationError, text));
    }
    return false;
}

// Expects a name that is already in lower case, since the map's keys are lowered names. Returns
// null when there is no such global and does not create one.
Global* Interpreter::findGlobal(std::u16string_view lower) {
    auto it = globals_.find(std::u16string(lower));
    return it == globals_.end() ? nullptr : it->second.get();
}

// Returns the existing entry with its kind, value and first spelling when the name is known. Each
// Global is allocated on its own, so its address survives growth of the map. Bound nodes and
// mergedObjects_ keep raw pointers to it and depend on that.
Global& Interpreter::defineGlobal(const std::u16string& name, const std::u16string& lower) {
    auto& slot = globals_[lower];
    if (!slot) {
        slot = std::make_unique<Global>();
        slot->name = name;
    }
    return *slot;
}

void Interpreter::addObject(std::u16string_view name, Ref<Dispatch> object, bool addMembers) {
    Global& g = defineGlobal(std::u16string(name), lowerName(name));
    g.kind = Global::Kind::Object;
    g.value = Variant(std::move(object));
    // With members merged, bindName offers names it cannot find elsewhere to this object, so a
    // script can use them without a qualifier. Objects are asked in the order in which they were
    // added here.
    g.mergeMembers = addMembers;
    if (addMembers)
        mergedObjects_.push_back(&g);
}

// Drops the script's state and leaves the interpreter ready for new code. The values go first,
// inside guarded because terminators are script code, and the globals and modules they refer to go
// last.
void Interpreter::reset() {
    guarded([&] {
        // Drop the values first, while every global still exists, so Class_Terminate code
        // finds the names it uses; a terminator may store new objects, hence two passes.
        for (int pass = 0; pass < 2; ++pass) {
            for (auto& [name, g] : globals_) {
                // The value is moved out and the slot set to Empty before the old value is
                // destroyed at the end of this pass of the loop. A terminator that reads the
                // variable therefore finds it Empty and not half destroyed.
                Variant dropped = std::move(g->value);
                g->value = Variant();
            }
        }
    });
    *alive_ = false;
    // Objects and procedure references made so far share the old flag, now false. Those made from
    // here on share a new one, so they work although older ones stay dead.
    alive_ = std::make_shared<bool>(true);
    mergedObjects_.clear();
    procedureOrder_.clear();
    // The guarded call above has ended by now, so a depth above zero means that reset itself was
    // called from inside a running host call.
    if (hostDepth_ > 0) {
        // A script reset the engine it runs in (through a host object): the code still
        // running and the globals its nodes point at live until the outermost call returns.
        for (auto& [name, g] : globals_)
            retiredGlobals_.push_back(std::move(g));
        for (auto& m : modules_)
            retiredModules_.push_back(std::move(m));
    }
    globals_.clear();
    modules_.clear();
    err_ = {};
}

// Makes a module's classes and procedures global before its body runs, so the text may call a
// procedure written further down. A name declared again reuses its Global, and call sites already
// bound to it reach the new procedure. Procedures come second, so one that shares a class's name
// wins.
void Interpreter::declareModule(Module& m, bool globalScope) {
    for (auto& c : m.classes) {
        Global& g = defineGlobal(c->name, c->lower);
        g.kind = Global::Kind::Class;
        g.classDef = c.get();
    }
    for (auto& p : m.procedures) {
        Global& g = defineGlobal(p->name, p->lower);
        g.kind = Global::Kind::Procedure;
        g.procedure = p.get();
        // The name may have been a variable until now, and its old value is dropped.
        g.value = Variant();
        // Removes an earlier procedure of this name, so the list has one entry for a name and a
        // redefinition moves to the end. procedures and hasProcedure answer from this list.
        std::erase_if(procedureOrder_, [&](Procedure* q) { return q->lower == p->lower; });
        procedureOrder_.push_back(p.get());
    }
    // Global Dims are declarations: they exist before the module's first statement runs,
    // wherever in the module's blocks they are written. Code that Execute runs inside a
    // procedure declares into the procedure instead.
    if (globalScope)
        declareDims(m.body);
}

// Goes down into nested blocks, Case bodies and Else parts. A Dim leaves a global that already
// exists as it is, so adding code that declares the same name again does not lose the value.
void Interpreter::declareDims(Block& block) {
    for (auto& s : block) {
        if (s->kind == StmtKind::Dim) {
            for (auto& d : s->dims) {
                if (!findGlobal(d.target->lower))
                    defineGlobal(d.target->name, d.target->lower);
            }
        }
        // A Const's value is a literal, so it holds from the module's start, even where its
        // statement never runs (inside If False).
        if (s->kind == StmtKind::Const) {
            Frame none;
            for (auto& d : s->dims) {
                if (d.bounds.empty())
                    continue;
                // The parser leaves a Const's value in the first bounds entry, and execConst reads
                // it from there as well. The empty frame is enough because a literal uses neither
                // locals nor Me.
                Variant value = eval(*d.bounds[0], none);
                Global& g = defineGlobal(d.target->name, d.target->lower);
                g.kind = Global::Kind::Constant;
                g.value = std::move(value);
            }
        }
        for (auto& inner : s->blocks)
            declareDims(inner);
        for (auto& c : s->cases)
            declareDims(c.body);
        declareDims(s->elseBlock);
    }
}

// Runs module-level code in a frame without procedure, locals or Me. The frame names the module
// because bindName takes Option Explicit from it, and current_ has to follow because invokeObject
// decides on private access with it.
void Interpreter::runModuleBody(Module& m) {
    Frame f;
    f.module = &m;
    Frame* saved = current_;
    current_ = &f;
    struct Restore {
        Interpreter& self;
        Frame* saved;
        ~Restore() { self.current_ = saved; }
    } restore{*this, saved};
    execBlock(m.body, f);
}

// The order matters: names are declared before the body runs, and the module is moved into
// modules_ first because its tree has to outlive the run, even if that code resets the engine. The
// reference taken before the move stays good, as only the owning pointer moves.
bool Interpreter::addCode(std::u16string_view code) {
    return guarded([&] {
        auto m = parseModule(code);
        compile(*m, nullptr, nullptr);
        declareModule(*m);
        Module& ref = *m;
        // Globals hold pointers to a module's procedures and classes, so a module with either has
        // to stay. One with statements alone is of no use after it has run.
        const bool keep = !m->procedures.empty() || !m->classes.empty();
        modules_.push_back(std::move(m));
        runModuleBody(ref);
        // The body may have added modules or reset the engine, so the last entry is compared by
        // address before it is removed.
        if (!keep && !modules_.empty() && modules_.back().get() == &ref)
            modules_.pop_back();
    });
}

bool Interpreter::executeStatement(std::u16string_view statement) {
    return addCode(statement);
}

// The parsed expression lives until the lambda returns, while result is declared outside and
// survives it. No value means that an error was reported, which the caller can tell from an
// expression that evaluates to Empty.
std::optional<Variant> Interpreter::evaluate(std::u16string_view expression) {
    Variant result;
    const bool ok = guarded([&] {
        auto m = parseExpression(expression);
        compile(*m, nullptr, nullptr);
        Frame f;
        f.module = m.get();
        Frame* saved = current_;
        current_ = &f;
        struct Restore {
            Interpreter& self;
            Frame* saved;
            ~Restore() { self.current_ = saved; }
        } restore{*this, saved};
        result = eval(*m->expression, f);
    });
    if (!ok)
        return std::nullopt;
    return result;
}

// Looks the name up without regard to case and calls it if it is a procedure. A variable or a
// class of that name counts as not defined. The arguments are the function's own vector, so they
// live as long as the call.
std::optional<Variant> Interpreter::run(std::u16string_view name, std::vector<Variant> args) {
    Variant result;
    const bool ok = guarded([&] {
        Global* g = findGlobal(lowerName(name));
        if (!g || g->kind != Global::Kind::Procedure)
            raiseError(errors::kSubNotDefined);
        result = callProcedure(*g->procedure, nullptr, args.data(), args.size());
    });
    if (!ok)
        return std::nullopt;
    return result;
}

std::vector<ProcedureInfo> Interpreter::procedures() const {
    std::vector<ProcedureInfo> out;
    for (const Procedure* p : procedureOrder_) {
        out.push_back({p->name, static_cast<int>(p->params.size()), p->kind == ProcKind::Function});
    }
    return out;
}

bool Interpreter::hasProcedure(std::u16string_view name) const {
    const std::u16string lower = lowerName(name);
    for (const Procedure* p : procedureOrder_) {
        if (p->lower == lower)
            return true;
    }
    return false;
}

// Copies a caught error into the state that the script reads as Err. execBlock and resumeInHeader
// call it after they have decided to resume, so an error that is passed on does not change Err at
// that level.
void Interpreter::setErr(const ScriptError& e) {
    err_.number = e.number;
    err_.description = e.description;
    err_.source = e.source;
    if (!e.keepsHelp) {
        err_.helpFile.clear();
        err_.helpContext = 0;
    }
    // Err.Description is the plain text; the name the message adds ("Variable is undefined:
    // 'x'") is for the error report only.
    const std::u16string plain = errorDescription(e.number);
    // Cuts only where the standard text is followed directly by a colon, a space and a quote. A
    // description that a script passed to Err.Raise and that goes on differently after the same
    // words is kept whole.
    if (err_.description.size() > plain.size() && err_.description.starts_with(plain) &&
        err_.description.compare(plain.size(), 3, u": '") == 0) {
        err_.description = plain;
    }
}

// TimeoutAbort is a type apart from ScriptError, so the handlers for On Error Resume Next do not
// catch it and a script cannot resume past its deadline. guarded reports it as kTimedOut.
void Interpreter::checkDeadline() {
    if (deadlineArmed_ && std::chrono::steady_clock::now() > deadline_)
        throw TimeoutAbort{};
}

bool Interpreter::truth(const Variant& v) {
    return isTrue(v);
}

// ---------------------------------------------------------------------------------------------
// Procedures

Variant Interpreter::callProcedure(Procedure& proc, ScriptObject* me, Variant* args,
                                   std::size_t count) {
    // Moves arguments into the callee's slots. Indexing params by the argument number is sound
    // because enterProcedure compares the counts before it calls this lambda.
    return enterProcedure(proc, me, count, [&](Variant* locals) {
        // Slots are Empty on entry (each call clears its own on the way out); an omitted
        // argument leaves its slot so.
        for (std::size_t i = 0; i < count; ++i) {
            Variant& arg = args[i];
            if (proc.params[i].byVal || !arg.isRef()) {
                const Variant& v = arg.deref();
                if (!v.isMissing())
                    locals[i] = v;
            } else {
                // A ByRef parameter given a variable stores the reference itself. Code that later
                // uses the slot dereferences it, so an assignment to the parameter lands in the
                // caller's variable.
                locals[i] = arg;
            }
        }
    });
}

// The common part of both call paths: it checks the count and the limits, reserves slots, sets up
// the frame, lets fillArgs store the arguments and runs the body. Its checks come before a change
// of state, so raising there leaves nothing to undo.
template <class FillArgs>
Variant Interpreter::enterProcedure(Procedure& proc, ScriptObject* me, std::size_t count,
                                    FillArgs&& fillArgs) {
    if (count != proc.params.size())
        raiseError(errors::kWrongArguments);
    tick();
    const auto slots = static_cast<std::size_t>(proc.slotCount);
    if (depth_ >= kMaxCallDepth || sp_ + slots > kStackSlots)
        raiseError(errors::kOutOfStack);
    // Slots are a contiguous piece of one array allocated in the constructor. It does not grow or
    // move, which is what lets references to variables in outer calls stay valid during deeper
    // ones.
    Variant* locals = stack_.get() + sp_;
    sp_ += slots;
    ++depth_;
    Frame f;
    f.proc = &proc;
    f.locals = locals;
    f.me = me;
    Frame* saved = current_;
    current_ = &f;
    // Made before the arguments are filled in, so an error there is cleaned up too. The slots are
    // cleared before sp_ is lowered: clearing one may release an object whose Class_Terminate
    // calls a procedure, and that call has to take slots above these.
    struct Cleanup {
        Interpreter& self;
        Variant* locals;
        std::size_t slots;
        Frame* saved;
        ~Cleanup() {
            for (std::size_t i = slots; i-- > 0;)
                locals[i].clear();
            self.sp_ -= slots;
            --self.depth_;
            self.current_ = saved;
        }
    } cleanup{*this, locals, slots, saved};
    fillArgs(locals);
    // An error the procedure resumed past stays in Err for its caller to see.
    execBlock(proc.body, f);
    // The result is moved into the return value before Cleanup clears the slots. A negative
    // resultSlot means there is no result, and the caller gets Empty. What execBlock returned is
    // dropped, which is where an Exit Sub or Exit Function ends.
    if (proc.resultSlot >= 0)
        return std::move(locals[proc.resultSlot]);
    return Variant();
}

// Fib(n - 1): arguments that are plain arithmetic or literals go by value and run no code,
// so they are computed straight into the callee's slots. Empty when one of them is not
// plain at run time; nothing has happened then and the caller takes the general path.
std::optional<Variant> Interpreter::callWithPlainArgs(Procedure& proc, Expr& call, Frame& f) {
    // Works in two steps: it computes the values from the caller's locals, then enters the
    // procedure. For Fib(n - 1) with n = 5, values[0] is Integer 4 and goes into slot 0.
    // hasPlainArgs has made sure that the arguments fit the fixed buffer.
    const std::size_t argc = call.args.size();
    PlainNumber values[kSmallArgs];
    for (std::size_t i = 0; i < argc; ++i) {
        values[i] = plainEval(*call.args[i], f.locals);
        if (values[i].type == VarType::Empty)
            return std::nullopt;
    }
    return enterProcedure(proc, nullptr, argc, [&](Variant* locals) {
        for (std::size_t i = 0; i < argc; ++i)
            locals[i] = plainVariant(values[i]);
    });
}

// Answers from call.plainArgs, where 1 is yes, 0 is no and a negative value means undecided. While
// an argument contains an unbound name the answer is false but is not stored, so a later run of
// the same call asks again.
bool Interpreter::hasPlainArgs(Expr& call) {
    if (call.plainArgs < 0) {
        bool plain = call.args.size() <= kSmallArgs;
        bool known = true;
        for (auto& a : call.args) {
            // A bare variable or element goes by reference: not a value to compute.
            if (!a || a->kind == ExprKind::Name || a->kind == ExprKind::Call) {
                plain = false;
                break;
            }
            const int kind = plainKind(*a);
            if (kind == 0) {
                plain = false;
                break;
            }
            // The loop goes on after an undecided argument, because a later one may settle the
            // matter as not plain, and that answer can be stored.
            if (kind < 0)
                known = false;
        }
        if (!plain)
            call.plainArgs = 0;
        else if (known)
            call.plainArgs = 1;
        else
            return false;
    }
    return call.plainArgs > 0;
}

// obj.P(0) where P holds no array or object: the member takes no arguments (438).
Variant Interpreter::indexMemberValue(const Variant& value, Args& args) {
    const Variant& v = value.deref();
    if (!v.isArray() && !v.isObject())
        raiseError(errors::kNoSuchMember);
    // invokeObject wants a node in which to cache a member lookup. An empty node will do here,
    // since index passes an empty name and the default member is not cached.
    Expr site;
    return index(v, args.data(), args.size(), site);
}

// A variable written as a statement: an object's default member is called, any other value
// is a type mismatch.
Variant Interpreter::valueAsStatement(const Variant& value, Expr& site) {
    if (!value.deref().isObject())
        raiseError(errors::kTypeMismatch);
    return invokeObject(value, site, u"", InvokeKind::Call, nullptr, 0, false);
}

Variant Interpreter::invokeClassMember(ScriptObject& obj, int idx, InvokeKind kind, Args& args) {
    // Script code in the member may drop the last outside reference to the object, and this one
    // keeps it alive until the call returns.
    Ref<Dispatch> keep(&obj);
    ClassMember& m = obj.classDef().members[static_cast<std::size_t>(idx)];
    // A member is either a field, with an index of zero or more, or a set of procedures. Fields
    // are read and written here directly, without a frame.
    if (m.field >= 0) {
        Variant& field = obj.fields[static_cast<std::size_t>(m.field)];
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
            Variant value =
                kind == InvokeKind::Set ? requireObject(args.assigned()) : toValue(args.assigned());
            // size() leaves out the assigned value. obj.F = 1 replaces the field, obj.F(2) = 1
            // stores into an element when the field holds an array, and the second form on another
            // kind of value is a type mismatch.
            if (args.size() == 0) {
                field = std::move(value);
            } else if (field.isArray()) {
                *elementStorage(field, args.data(), args.size()) = std::move(value);
            } else {
                raiseError(errors::kTypeMismatch);
            }
            return {};
        }
        if (args.size() == 0)
            return field;
        return indexMemberValue(field, args);
    }
    Procedure* proc = nullptr;
    switch (kind) {
        case InvokeKind::Get:
        case InvokeKind::Call:
            proc = m.get ? m.get : m.method;
            break;
        case InvokeKind::Let:
            proc = m.let;
            break;
        case InvokeKind::Set:
            proc = m.set ? m.set : nullptr;
            break;
    }
    if (!proc)
        raiseError(errors::kNoSuchMember);
    // The assigned value follows the index arguments and becomes the last parameter of a Property
    // Let or Set. obj.P(1) = 5 has one index and one assigned value, so the procedure is called
    // with two arguments, 1 and 5.
    const std::size_t total = args.size() + (args.hasAssigned() ? 1 : 0);
    if ((kind == InvokeKind::Get || kind == InvokeKind::Call) && proc->params.empty() &&
        args.size() > 0) {
        // A property or function without parameters whose result is indexed: obj.List(2).
        return indexMemberValue(callProcedure(*proc, &obj, nullptr, 0), args);
    }
    return callProcedure(*proc, &obj, args.data(), total);
}

// ---------------------------------------------------------------------------------------------
// Statements

Flow Interpreter::execBlock(Block& block, Frame& f) {
    for (auto& sp : block) {
        Stmt& s = *sp;
        // The handler is inside the loop, so after a resumed error the loop simply goes on to the
        // next statement of this block. A flow other than Normal leaves the block at once, for the
        // enclosing loop or procedure to use.
        try {
            // Assignments are most statements: they skip the dispatcher.
            if (s.kind == StmtKind::Assign) {
                execAssign(s, f);
                continue;
            }
            const Flow flow = exec(s, f);
            if (flow != Flow::Normal)
                return flow;
        } catch (ScriptError& e) {
            // The innermost block that the error passes stamps its own statement on it. Outer
            // blocks and callers find positioned set and leave the place alone, so the report
            // names the statement that failed, not the call that led to it.
            if (!e.positioned) {
                e.positioned = true;
                e.line = s.line;
                e.column = s.column;
            }
            // The setting belongs to the frame. A procedure that has not turned resuming on lets
            // the error out, and a caller that has resumes after its own call statement.
            if (!f.resumeNext)
                throw;
            setErr(e);
        }
    }
    return Flow::Normal;
}

// On Error Resume Next goes on with the statement after the one that failed. For an error in
// the header of a block statement that statement is the first one inside the block: the
// header's code runs before the block's as one sequence. Rethrows when errors are not resumed.
void Interpreter::resumeInHeader(ScriptError& e, const Expr& header, Frame& f) {
    // The bare throw passes on the exception being handled, so this must be called from inside a
    // catch block. The position is not set in that case, which leaves execBlock to stamp the whole
    // statement.
    if (!f.resumeNext)
        throw;
    if (!e.positioned) {
        e.positioned = true;
        e.line = header.line;
        e.column = header.column;
    }
    setErr(e);
}

Flow Interpreter::exec(Stmt& s, Frame& f) {
    switch (s.kind) {
        case StmtKind::Assign:
            execAssign(s, f);
            return Flow::Normal;
        case StmtKind::Call:
            evalCall(*s.target, f, InvokeKind::Call);
            return Flow::Normal;
        case StmtKind::If:
            for (std::size_t i = 0; i < s.conds.size(); ++i) {
                bool taken;
                try {
                    taken = condition(*s.conds[i], f);
                } catch (ScriptError& e) {
                    resumeInHeader(e, *s.conds[i], f);
                    // A condition that failed counts as met, so its own block runs and the
                    // remaining ElseIf conditions are not evaluated.
                    taken = true;
                }
                if (taken)
                    return execBlock(s.blocks[i], f);
            }
            // Block i belongs to condition i. One block more than there are conditions means an
            // Else, stored last.
            if (s.blocks.size() > s.conds.size())
                return execBlock(s.blocks.back(), f);
            return Flow::Normal;
        case StmtKind::Select:
            return execSelect(s, f);
        case StmtKind::For:
            return execFor(s, f);
        case StmtKind::ForEach:
            return execForEach(s, f);
        case StmtKind::Do:
        case StmtKind::While:
            return execDo(s, f);
        // Exit becomes a return value that travels up through execBlock. For loops consume
        // ExitFor, Do loops consume ExitDo, and ExitProc runs through both until the procedure's
        // body ends. Exit Sub in module-level code has nothing to leave and raises kInvalidCall.
        case StmtKind::Exit:
            switch (s.exit) {
                case ExitKind::Do:
                    return Flow::ExitDo;
                case ExitKind::For:
                    return Flow::ExitFor;
                default:
                    if (!f.proc)
                        raiseError(errors::kInvalidCall);
                    return Flow::ExitProc;
            }
        case StmtKind::Dim:
            execDim(s, f);
            return Flow::Normal;
        case StmtKind::ReDim:
            execReDim(s, f);
            return Flow::Normal;
        case StmtKind::Erase:
            execErase(s, f);
            return Flow::Normal;
        case StmtKind::Const:
            execConst(s, f);
            return Flow::Normal;
        case StmtKind::OnErrorResumeNext:
            // Set on the running frame, so it ends with the procedure and does not reach into the
            // ones it calls. Both forms of On Error also clear Err.
            f.resumeNext = true;
            err_ = {};
            return Flow::Normal;
        case StmtKind::OnErrorGoto0:
            f.resumeNext = false;
            err_ = {};
            return Flow::Normal;
        case StmtKind::With:
            return execWith(s, f);
        case StmtKind::Randomize:
            execRandomize(s, f);
            return Flow::Normal;
        case StmtKind::Nop:
            return Flow::Normal;
    }
    return Flow::Normal;
}

Flow Interpreter::execWith(Stmt& s, Frame& f) {
    Variant subject;
    // When the header fails and errors are resumed, subject is pushed as it stands, Empty or a
    // value that is no object. The pop stays balanced that way, and a leading-dot name in the
    // block finds this entry, not an outer With's object.
    try {
        subject = eval(*s.value, f);
        if (!subject.deref().isObject())
            raiseError(errors::kObjectRequired);
    } catch (ScriptError& e) {
        resumeInHeader(e, *s.value, f);
    }
    f.with.push_back(std::move(subject));
    struct Pop {
        Frame& f;
        ~Pop() { f.with.pop_back(); }
    } pop{f};
    return execBlock(s.blocks[0], f);
}

// An error in the subject is not caught here, so under On Error Resume Next the whole statement is
// skipped. Case values are evaluated one at a time in written order, and those after the first
// match do not run.
Flow Interpreter::execSelect(Stmt& s, Frame& f) {
    // The subject is a value by the time the cases compare with it, even when written as a
    // literal: Select Case 3 with Case "test" is no type mismatch.
    const Variant subject = eval(*s.value, f);
    for (auto& c : s.cases) {
        for (auto& v : c.values) {
            Variant candidate;
            try {
                candidate = eval(*v, f);
            } catch (ScriptError& e) {
                // The failed Case is the one that runs.
                resumeInHeader(e, *v, f);
                return execBlock(c.body, f);
            }
            const Variant same =
                compareWithLiteral(Op::Eq, subject, candidate, false, v->kind == ExprKind::Literal);
            // A comparison that does not give a Boolean, such as one with Null, counts as no
            // match. Testing the type first keeps asBool from reading some other kind of value.
            if (same.type() == VarType::Boolean && same.asBool())
                return execBlock(c.body, f);
        }
    }
    if (s.hasElse)
        return execBlock(s.elseBlock, f);
    return Flow::Normal;
}

// A header that failed under On Error Resume Next: the body runs once from where the header
// left off, then the loop's end finds it never started.
Flow Interpreter::runBodyOfFailedLoop(Stmt& s, Frame& f, std::int32_t endError) {
    // Exit For in the body leaves without the error. When the body runs to its end, endError is
    // raised, and execBlock records it in Err and continues after the loop.
    const Flow flow = execBlock(s.blocks[0], f);
    if (flow == Flow::ExitFor)
        return Flow::Normal;
    if (flow != Flow::Normal)
        return flow;
    raiseError(endError);
}

// The bounds of a For loop; false when they failed under On Error Resume Next. Kept out of
// execFor so that the loop's own code has no handler to work around.
bool Interpreter::forBounds(Stmt& s, Frame& f, Variant& start, Variant& limit, Variant& step) {
    // The three values are evaluated in the order start, limit, step before the counter is
    // assigned. If one of them fails, execFor runs the body without having touched the counter.
    try {
        start = toValue(eval(*s.value, f));
        // The counter counts: a start given as text is the number it spells.
        if (start.isString())
            start = Variant(toDouble(start));
        limit = toValue(eval(*s.limit, f));
        // Without a Step clause the step is an Integer 1, which does not widen the type of an
        // Integer counter.
        step = s.step ? toValue(eval(*s.step, f)) : Variant(std::int16_t{1});
        if (start.isNull() || limit.isNull() || step.isNull())
            raiseError(errors::kInvalidUseOfNull);
    } catch (ScriptError& e) {
        resumeInHeader(e, *s.value, f);
        return false;
    }
    return true;
}

// The limits are evaluated once, so changing them in the body has no effect on the loop. Integer
// and Long loops start on a path with 64-bit arithmetic. The general loop below takes the rest,
// and takes over when the counter changes type midway.
Flow Interpreter::execFor(Stmt& s, Frame& f) {
    Variant start;
    Variant limit;
    Variant step;
    if (!forBounds(s, f, start, limit, step))
        return runBodyOfFailedLoop(s, f, errors::kForLoopNotInitialized);
    const double limitD = toDouble(limit);
    const double stepD = toDouble(step);
    // The counter gets its start value before the first test, so For i = 5 To 1 runs no pass and
    // leaves i at 5.
    assignTo(*s.target, start, false, f);
    // The counter's storage does not move while the loop runs (a frame slot or a global), so
    // it is found once; a counter that is not a plain variable is read and written by name.
    Variant* var = storage(*s.target, f, false);
    Variant next;
    const bool integral = (limit.type() == VarType::Integer || limit.type() == VarType::Long) &&
                          (step.type() == VarType::Integer || step.type() == VarType::Long);
    if (var && integral) {
        // A 32-bit limit is exact in a double, so this conversion loses nothing.
        const auto limitI = static_cast<std::int64_t>(limitD);
        const std::int64_t stepI =
            step.type() == VarType::Integer ? step.asInteger() : step.asLong();
        // A step of 0 counts as upward: the loop then goes on until the body changes the counter
        // or leaves.
        const bool up = stepD >= 0;
        for (;;) {
            const Variant& c = *var;
            std::int64_t v;
            if (c.type() == VarType::Integer) {
                v = c.asInteger();
            } else if (c.type() == VarType::Long) {
                v = c.asLong();
            } else {
                break;  // the body stored something else: finish on the general path
            }
            // The test comes before the pass. For i = 1 To 3 runs the body with 1, 2 and 3, then
            // the step makes 4, the test 4 > 3 ends the loop, and i keeps the value 4.
            if (up ? v > limitI : v < limitI)
                return Flow::Normal;
            tick();
            const Flow flow = execBlock(s.blocks[0], f);
            if (flow == Flow::ExitFor)
                return Flow::Normal;
            if (flow != Flow::Normal)
                return flow;
            // The type is read again because the body may have assigned to the counter.
            // Overwriting a Long in place saves building a new value. At 2147483647 + 1 the result
            // type is no longer Long, and the lines below handle the change.
            if (var->type() == VarType::Long) {
                // A Long counter plus an Integer or Long step stays a Long until it overflows.
                const std::int64_t r = std::int64_t{var->asLong()} + stepI;
                if (integralResultType(r, true) == VarType::Long) {
                    var->overwriteLong(static_cast<std::int32_t>(r));
                    continue;
                }
            }
            // The body left a counter that is neither Integer nor Long. The step is added by the
            // general rules and the loop moves to the general path, which begins with the test, so
            // the step is not added twice.
            if (!addIntegral(*var, step, next)) {
                *var = binaryOperation(Op::Add, *var, step);
                break;
            }
            *var = std::move(next);
        }
    }
    // The general loop, which compares as doubles. For i = 1 To 2 Step 0.5 goes 1, 1.5, 2 and ends
    // at 2.5. A counter without storage of its own is evaluated anew on each round, and again
    // before the step is added, since the body may have changed it.
    for (;;) {
        if (!var)
            next = eval(*s.target, f);
        const Variant& current = var ? *var : next;
        const double v = isPlainNumber(current.type()) ? plainNumber(current) : toDouble(current);
        if (stepD >= 0 ? v > limitD : v < limitD)
            break;
        tick();
        const Flow flow = execBlock(s.blocks[0], f);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        if (var) {
            if (!addIntegral(*var, step, next))
                next = binaryOperation(Op::Add, *var, step);
            *var = std::move(next);
        } else {
            assignTo(*s.target, binaryOperation(Op::Add, eval(*s.target, f), step), false, f);
        }
    }
    return Flow::Normal;
}

// Takes a copy of the elements before the first pass, so the body may resize the array or change
// the collection without disturbing the loop. An empty group runs no pass and leaves the loop
// variable as it was.
Flow Interpreter::execForEach(Stmt& s, Frame& f) {
    std::vector<Variant> items;
    try {
        const Variant group = eval(*s.value, f);
        const Variant& g = group.deref();
        if (g.isArray()) {
            items = g.asArray().items;
        } else if (g.isObject()) {
            // Nothing is an object value with a null pointer, so the type test alone would let it
            // through to enumerate.
            if (!g.asObject())
                raiseError(errors::kObjectVariableNotSet);
            items = g.asObject()->enumerate();
        } else {
            raiseError(errors::kNotACollection);
        }
    } catch (ScriptError& e) {
        resumeInHeader(e, *s.value, f);
        return runBodyOfFailedLoop(s, f, errors::kNotACollection);
    }
    for (Variant& item : items) {
        tick();
        // Elements that are objects are assigned as by Set. A plain assignment would store the
        // value of their default member instead.
        assignTo(*s.target, item, item.isObject(), f);
        const Flow flow = execBlock(s.blocks[0], f);
        if (flow == Flow::ExitFor)
            return Flow::Normal;  // the variable keeps the element it stopped at
        if (flow != Flow::Normal)
            return flow;
    }
    // A loop that ran out of elements leaves its variable Empty.
    if (!items.empty())
        assignTo(*s.target, Variant(), false, f);
    return Flow::Normal;
}

// Serves Do and While in their forms with a test at the top, at the bottom or none. Without a
// condition the loop ends through Exit, an error or the deadline.
Flow Interpreter::execDo(Stmt& s, Frame& f) {
    for (;;) {
        tick();
        if (s.value && !s.testAtEnd) {
            // A failed test at the top goes on into the body, one at the bottom out of it.
            bool t;
            try {
                t = condition(*s.value, f);
            } catch (ScriptError& e) {
                resumeInHeader(e, *s.value, f);
                // Chosen so that the comparison below does not end the loop. For Do While, until
                // is false, so t becomes true, the two differ and the body runs.
                t = !s.until;
            }
            // While ends on a false condition and Until on a true one, which is in both cases when
            // the result equals the until flag.
            if (t == s.until)
                break;
        }
        const Flow flow = execBlock(s.blocks[0], f);
        // Exit Do inside While...Wend leaves the enclosing Do.
        if (flow == Flow::ExitDo && s.kind == StmtKind::Do)
            break;
        if (flow != Flow::Normal)
            return flow;
        if (s.value && s.testAtEnd) {
            bool t;
            try {
                t = condition(*s.value, f);
            } catch (ScriptError& e) {
                resumeInHeader(e, *s.value, f);
                break;
            }
            if (t == s.until)
                break;
        }
    }
    return Flow::Normal;
}

void Interpreter::execDim(Stmt& s, Frame& f) {
    for (auto& d : s.dims) {
        // Asking for storage also binds the name, so a Dim without bounds has nothing more to do.
        // Null means that the name stands for something other than a variable, and the Dim leaves
        // it alone.
        Variant* var = storage(*d.target, f, true);
        if (!var || !d.hasBounds)
            continue;
        if (var->isArray())
            continue;  // Dim is a declaration: running it again keeps the array
        // Dim a(2, 3) collects 2 and 3 and makes a fixed array. Dim a() collects nothing and makes
        // one without dimensions that is not fixed, so a later ReDim may size it.
        std::vector<std::int32_t> uppers;
        for (auto& b : d.bounds)
            uppers.push_back(toLong(eval(*b, f)));
        *var = Variant(makeArray(uppers, !d.bounds.empty()));
    }
}

// Evaluates the new bounds and builds the new array before it replaces the old one, so a bound
// that fails leaves the variable as it was.
void Interpreter::execReDim(Stmt& s, Frame& f) {
    for (auto& d : s.dims) {
        // ReDim declares a name that is not declared yet, even under Option Explicit.
        if (d.target->bind == BindKind::Unbound)
            bindName(*d.target, f, true, true);
        Variant* var = storage(*d.target, f, true);
        if (!var)
            raiseError(errors::kIllegalAssignment);
        // Without Preserve a fixed array is error 10 whatever the new bounds are; with it
        // the bounds are read first.
        if (const Variant& v = var->deref();
            !s.preserve && v.isArray() && (v.asArray().fixed || v.asArray().locked)) {
            raiseError(errors::kArrayFixed);
        }
        std::vector<std::int32_t> uppers;
        for (auto& b : d.bounds)
            uppers.push_back(toLong(eval(*b, f)));
        // The bounds may have run code that replaced the variable's value.
        var = storage(*d.target, f, true);
        Variant& target = var->deref();
        // This second test covers Preserve, which skipped the first, and the case where evaluating
        // the bounds put a different array into the variable. A locked array has an element passed
        // by reference in a call still running.
        if (target.isArray() && (target.asArray().fixed || target.asArray().locked)) {
            raiseError(errors::kArrayFixed);
        }
        Ref<ArrayData> fresh = makeArray(uppers, false);
        // Preserve on an array that has no dimensions yet has nothing to copy, and so the number
        // of dimensions is not compared.
        if (s.preserve && target.isArray() && !target.asArray().bounds.empty()) {
            const ArrayData& old = target.asArray();
            if (old.bounds.size() != fresh->bounds.size())
                raiseError(errors::kSubscriptOutOfRange);
            // Dimensions before the last have to keep their size. From a(2, 3) to a(2, 5) is
            // allowed, with counts 3, 4 becoming 3, 6, while a(3, 3) raises kSubscriptOutOfRange.
            for (std::size_t i = 0; i + 1 < old.bounds.size(); ++i) {
                if (old.bounds[i].count != fresh->bounds[i].count) {
                    raiseError(errors::kSubscriptOutOfRange);
                }
            }
            // The last dimension varies slowest, so the kept elements are a prefix.
            const std::size_t keep = std::min(old.items.size(), fresh->items.size());
            for (std::size_t i = 0; i < keep; ++i)
                fresh->items[i] = old.items[i];
        }
        target = Variant(fresh);
    }
}

// A fixed array keeps its dimensions and gets Empty in its items. A dynamic one is replaced by an
// array without dimensions, which has to be sized with ReDim before it can be indexed. An array
// locked by elementReference is refused in both cases.
void Interpreter::execErase(Stmt& s, Frame& f) {
    for (auto& d : s.dims) {
        Variant* var = storage(*d.target, f, true);
        if (!var || !var->deref().isArray())
            raiseError(errors::kTypeMismatch);
        Variant& target = var->deref();
        if (target.asArray().locked)
            raiseError(errors::kArrayFixed);
        if (target.asArray().fixed) {
            ArrayData& a = target.mutableArray();
            for (Variant& item : a.items)
                item = Variant();
        } else {
            target = Variant(makeRef<ArrayData>());
        }
    }
}

void Interpreter::execConst(Stmt& s, Frame& f) {
    for (auto& d : s.dims) {
        Variant value = eval(*d.bounds[0], f);
        // Inside a procedure the constant lives in its own slot and ends with the call. Otherwise
        // it becomes a global of kind Constant, for which storage returns null, and so an
        // assignment to it is refused.
        if (f.proc && d.target->bind == BindKind::Local) {
            f.locals[d.target->slot] = std::move(value);
            continue;
        }
        Global& g = defineGlobal(d.target->name, d.target->lower);
        g.kind = Global::Kind::Constant;
        g.value = std::move(value);
    }
}

void Interpreter::execRandomize(Stmt& s, Frame& f) {
    double seed;
    if (s.value) {
        seed = toDouble(eval(*s.value, f));
    } else {
        std::timespec ts{};
        std::timespec_get(&ts, TIME_UTC);
        std::tm local{};
        localtime_r(&ts.tv_sec, &local);
        // Seconds since local midnight with their fraction: half a second past 01:00:30 gives
        // 3630.5. The value is rounded to single precision before its bits are used.
        seed = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec +
                                  static_cast<double>(ts.tv_nsec) / 1e9);
    }
    // The engine mixes the high word of the number's bits into the middle of the seed.
    std::uint64_t bits;
    // Copying the bytes is the way to look at a double's bits that the language allows; reading it
    // through an integer pointer is undefined.
    std::memcpy(&bits, &seed, sizeof bits);
    const auto hi = static_cast<std::uint32_t>(bits >> 32);
    const std::uint32_t mixed = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
    std::uint32_t& state = context_.random.seed;
    // Replaces the two middle bytes and keeps the outer two, so the result depends on the earlier
    // state as well. With seed 1 the high word is 0x3FF00000, its halves combine to 0x3FF0, and
    // shifted left by 8 that puts 0x3FF000 in the middle.
    state = (state & 0xFF0000FFu) | (mixed & 0x00FFFF00u);
}

// The commonest statement, local = plain arithmetic, in a function small enough to need no
// registers saved; everything else goes on in assignGeneral.
void Interpreter::execAssign(Stmt& s, Frame& f) {
    Expr& target = *s.target;
    Expr& value = *s.value;
    if (!s.isSet && target.kind == ExprKind::Name && target.bind == BindKind::Local &&
        isPlain(value)) {
        // An Empty result means that the fast path gave up, for example on a string operand, an
        // overflow or a division by zero. Nothing has been changed by then, and assignGeneral
        // evaluates again by the full rules and raises the error if there is one.
        const PlainNumber n = plainEval(value, f.locals);
        if (n.type != VarType::Empty) {
            // The slot of a ByRef parameter holds a reference, and following it writes to the
            // caller's variable instead of replacing the reference.
            f.locals[target.slot].deref() = plainVariant(n);
            return;
        }
    }
    assignGeneral(s, f);
}

// Tries the special shapes first: appending to a string, storing into a local array element, and
// assigning to a local. What fits none of them goes to assignTo on the last line.
void Interpreter::assignGeneral(Stmt& s, Frame& f) {
    Expr& target = *s.target;
    Expr& value = *s.value;
    // s = s & x appends in place when s holds the only reference to its text, so building a
    // string in a loop is linear, not quadratic.
    if (!s.isSet && target.kind == ExprKind::Name && value.kind == ExprKind::Binary &&
        value.op == Op::Concat && value.left->kind == ExprKind::Name &&
        value.left->lower == target.lower && !value.left->parenthesized) {
        Variant* var = storage(target, f, true);
        if (var && var->deref().isString()) {
            const Variant tail = eval(*value.right, f);
            const Variant& t = tail.deref();
            if (!t.isNull()) {
                Variant& dest = var->deref();
                if (dest.oddByte() >= 0 || t.oddByte() >= 0) [[unlikely]] {
                    Variant joined = concatBytes(dest, tail);
                    if (joined.asString().size() > kMaxStringLength) {
                        raiseError(errors::kOutOfStringSpace);
                    }
                    dest = std::move(joined);
                    return;
                }
                const std::u16string text = toStringOrEmpty(t);
                // Checked before the append, so the variable still has its old text when the error
                // is raised.
                if (dest.asString().size() + text.size() > kMaxStringLength) {
                    raiseError(errors::kOutOfStringSpace);
                }
                dest.appendString(text);
                return;
            }
        }
    }
    // a(i) = value on a one-dimensional local array with an index that runs no code.
    if (!s.isSet && target.kind == ExprKind::Call && target.args.size() == 1 && target.args[0] &&
        target.left->kind == ExprKind::Name && target.left->bind == BindKind::Local &&
        isPlain(*target.args[0])) {
        // The value comes first because its code may change the index variable or replace the
        // array. Both are therefore read after it. If the quick store does not apply, the value
        // already computed goes to assignTo and is not evaluated twice.
        Variant v = evalFast(value, f);
        if (!v.isObject() && !v.isRef()) {
            const PlainNumber i = plainEval(*target.args[0], f.locals);
            Variant& array = f.locals[target.left->slot].deref();
            if ((i.type == VarType::Integer || i.type == VarType::Long) && array.isArray() &&
                array.asArray().bounds.size() == 1) {
                const ArrayData::Bound bound = array.asArray().bounds[0];
                // After Dim a(4) the count is 5. Index 2 gives 2 and is stored directly, while
                // index 5 fails the test and goes on to assignTo, which raises the subscript
                // error.
                const std::int64_t rel = i.bits - bound.lower;
                if (rel >= 0 && rel < bound.count) {
                    array.mutableArray().items[static_cast<std::size_t>(rel)] = std::move(v);
                    return;
                }
            }
        }
        assignTo(target, std::move(v), false, f);
        return;
    }
    if (!s.isSet && target.kind == ExprKind::Name && target.bind == BindKind::Local) {
        Variant v = evalFast(value, f);
        // An object needs more than a store, because a plain assignment takes the value of its
        // default member. assignTo does that conversion.
        if (!v.isObject() && !v.isRef()) {
            f.locals[target.slot].deref() = std::move(v);
            return;
        }
        assignTo(target, std::move(v), false, f);
        return;
    }
    assignTo(target, eval(value, f), s.isSet, f);
}

// ---------------------------------------------------------------------------------------------
// Names and storage

void Interpreter::bindName(Expr& e, Frame& f, bool forWrite, bool declaring) {
    // Decides once what a name means and records it in the node. Script globals come first, then
    // the special names, built-ins, members of merged objects, and last a local or a new global.
    // The order is what lets a script's own definition hide a built-in.
    if (Global* g = findGlobal(e.lower)) {
        e.bind = BindKind::Global;
        e.global = g;
        return;
    }
    for (const SpecialName& sp : kSpecials) {
        if (e.lower == sp.lower) {
            e.bind = BindKind::Special;
            e.slot = sp.id;
            return;
        }
    }
    // A name being assigned to is not taken for a built-in constant or function, so a script can
    // have a variable of that name.
    if (!forWrite) {
        if (const BuiltinConstant* c = findBuiltinConstant(e.lower)) {
            e.bind = BindKind::Constant;
            e.value = c->value.toVariant();
            return;
        }
        if (const BuiltinFunction* fn = findBuiltinFunction(e.lower)) {
            e.bind = BindKind::Builtin;
            e.builtin = fn;
            return;
        }
    }
    // An object that is Nothing is passed over. The id found is stored in the node, so later uses
    // call the member without asking for its name again.
    for (Global* obj : mergedObjects_) {
        Dispatch* d = obj->value.asObject();
        if (!d)
            continue;
        const DispId id = d->memberId(e.name);
        if (id != kUnknownMember) {
            e.bind = BindKind::ObjectMember;
            e.global = obj;
            e.cachedId = id;
            return;
        }
    }
    const bool explicitOnly =
        f.proc ? f.proc->optionExplicit : (f.module && f.module->optionExplicit);
    // Randomize is a statement: read as a value it is a type mismatch, declared or not.
    if (explicitOnly && !declaring && e.lower == u"randomize")
        raiseError(errors::kTypeMismatch);
    // A name that the running procedure declares with ReDim is exempt, so it can be read elsewhere
    // in that procedure. The quoted name is added for the report, and setErr takes it off again
    // for Err.Description.
    if (explicitOnly && !declaring &&
        !(f.proc && e.slot >= 0 && std::ranges::count(f.proc->reDimSlots, e.slot) > 0))
        raiseError(errors::kVariableUndefined,
                   errorDescription(errors::kVariableUndefined) + u": '" + e.name + u"'");
    // A slot number without a binding marks a name that the procedure has room for but did not
    // declare. It becomes a local here, after the outer meanings have been ruled out.
    if (f.proc && e.slot >= 0) {
        e.bind = BindKind::Local;
        return;
    }
    // An undeclared name in module-level code becomes a global on first use, even when it is only
    // read, and starts as Empty.
    Global& g = defineGlobal(e.name, e.lower);
    e.bind = BindKind::Global;
    e.global = &g;
}

// Finds where a variable lives, binding the name if needed. Null is not an error: it tells the
// caller that the expression is no plain variable and has to be evaluated or assigned in another
// way. With a local, the reference a ByRef parameter holds is followed.
Variant* Interpreter::storage(Expr& e, Frame& f, bool forWrite) {
    if (e.kind != ExprKind::Name)
        return nullptr;
    if (e.bind == BindKind::Unbound)
        bindName(e, f, forWrite);
    switch (e.bind) {
        case BindKind::Local:
            return &f.locals[e.slot].deref();
        case BindKind::Field:
            return &f.me->fields[static_cast<std::size_t>(e.slot)];
        case BindKind::Global:
            // Constants, procedures, classes and host objects are globals too, but they have no
            // storage that a script may write to.
            if (e.global->kind == Global::Kind::Variable)
                return &e.global->value;
            return nullptr;
        default:
            return nullptr;
    }
}

// The caller must have checked that the value is an array. The pointer goes into the array's
// items, so it is good until the array is resized or replaced. Too many subscripts are refused
// before they could overrun the fixed buffer.
Variant* Interpreter::elementStorage(Variant& array, Variant* argv, std::size_t argc) {
    ArrayData& a = array.deref().mutableArray();
    std::int32_t idx[60];
    if (argc == 0 || argc > 60)
        raiseError(errors::kSubscriptOutOfRange);
    for (std::size_t i = 0; i < argc; ++i)
        idx[i] = toLong(argv[i]);
    const std::ptrdiff_t off = a.offset(idx, argc);
    if (off < 0)
        raiseError(errors::kSubscriptOutOfRange);
    return &a.items[static_cast<std::size_t>(off)];
}

// The reading counterpart of elementStorage: it returns the element by value and does not ask for
// a writable array. On an object the arguments go to the default member, and a value such as a
// number cannot be indexed.
Variant Interpreter::index(const Variant& value, Variant* argv, std::size_t argc, Expr& site) {
    const Variant& v = value.deref();
    if (v.isArray()) {
        std::int32_t idx[60];
        if (argc == 0 || argc > 60)
            raiseError(errors::kSubscriptOutOfRange);
        for (std::size_t i = 0; i < argc; ++i)
            idx[i] = toLong(argv[i]);
        const std::ptrdiff_t off = v.asArray().offset(idx, argc);
        if (off < 0)
            raiseError(errors::kSubscriptOutOfRange);
        return v.asArray().items[static_cast<std::size_t>(off)];
    }
    if (v.isObject())
        return invokeObject(v, site, u"", InvokeKind::Get, argv, argc, false);
    raiseError(errors::kTypeMismatch);
}

// Stores a value in whatever the target names: a variable, an array element, or a member of an
// object or class. The value has been computed by the time it gets here, so index expressions and
// the target object are evaluated after it.
void Interpreter::assignTo(Expr& target, Variant value, bool isSet, Frame& f) {
    // A Let of an object into a member hands the object to it (a Property Let receives the
    // object itself); a variable or an element takes the object's value.
    const bool toMember = target.kind == ExprKind::Member || target.kind == ExprKind::WithDot ||
                          (target.kind == ExprKind::Name && target.bind == BindKind::ClassMember);
    // Settles the form of the value before it is stored. Set insists on an object, a plain
    // assignment takes an object's default value unless a member receives it, and a reference is
    // replaced by the value it points at, so two variables do not become linked.
    if (isSet) {
        value = requireObject(std::move(value));
    } else if (value.deref().isObject() && !toMember) {
        value = toValue(value);
    } else if (value.isRef()) {
        value = Variant(value.deref());
    }
    switch (target.kind) {
        case ExprKind::Name: {
            // This call also binds the name, and the tests on target.bind further down depend on
            // that.
            if (Variant* var = storage(target, f, true)) {
                *var = std::move(value);
                return;
            }
            // A one-element list whose last entry is marked as the assigned value. Args then
            // reports a size of 0, so the member sees an assignment without index arguments.
            Variant assigned[1] = {std::move(value)};
            const InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
            if (target.bind == BindKind::ClassMember) {
                Args args(assigned, 1, true);
                invokeClassMember(*f.me, target.slot, kind, args);
                return;
            }
            if (target.bind == BindKind::ObjectMember) {
                Args args(assigned, 1, true);
                target.global->value.asObject()->invoke(target.cachedId, kind, args);
                return;
            }
            raiseError(errors::kIllegalAssignment,
                       errorDescription(errors::kIllegalAssignment) + u": '" + target.name + u"'");
        }
        case ExprKind::Member:
        case ExprKind::WithDot: {
            const Variant object =
                target.kind == ExprKind::Member ? eval(*target.left, f) : withObject(f);
            Variant assigned[1] = {std::move(value)};
            invokeObject(object, target, target.name, isSet ? InvokeKind::Set : InvokeKind::Let,
                         assigned, 0, true);
            return;
        }
        case ExprKind::Call: {
            if (target.left->kind == ExprKind::Name && target.args.size() <= kSmallArgs) {
                Variant* var = storage(*target.left, f, true);
                if (var && var->isArray()) {
                    Variant idx[kSmallArgs];
                    for (std::size_t i = 0; i < target.args.size(); ++i) {
                        if (!target.args[i])
                            raiseError(errors::kSubscriptOutOfRange);
                        idx[i] = evalFast(*target.args[i], f);
                    }
                    *elementStorage(*var, idx, target.args.size()) = std::move(value);
                    return;
                }
            }
            std::vector<Variant> argv;
            prepareArgs(target.args, f, argv);
            // prepareArgs passes bare variables as references. In an assignment they are
            // subscripts or property arguments, and taking their values keeps the callee from
            // changing the caller's variables.
            for (Variant& a : argv)
                a = Variant(a.deref());
            Expr& callee = *target.left;
            const InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
            if (callee.kind == ExprKind::Name) {
                Variant* var = storage(callee, f, true);
                // A variable that is still Empty cannot be indexed, which is a type mismatch. The
                // value is appended to the list only after this point, because elementStorage must
                // be given the subscripts alone.
                if (var && (var->isArray() || var->isEmpty())) {
                    if (!var->isArray())
                        raiseError(errors::kTypeMismatch);
                    *elementStorage(*var, argv.data(), argv.size()) = std::move(value);
                    return;
                }
                // The assigned value now stands last. Calls that take a count get size() - 1, the
                // number of index arguments, while Args gets the full size and a flag that marks
                // the last entry.
                argv.push_back(std::move(value));
                if (var && var->isObject()) {
                    invokeObject(*var, target, u"", kind, argv.data(), argv.size() - 1, true);
                    return;
                }
                if (callee.bind == BindKind::ClassMember) {
                    Args args(argv.data(), argv.size(), true);
                    invokeClassMember(*f.me, callee.slot, kind, args);
                    return;
                }
                if (callee.bind == BindKind::ObjectMember) {
                    Args args(argv.data(), argv.size(), true);
                    callee.global->value.asObject()->invoke(callee.cachedId, kind, args);
                    return;
                }
                if (var)
                    raiseError(errors::kTypeMismatch);
                raiseError(
                    errors::kIllegalAssignment,
                    errorDescription(errors::kIllegalAssignment) + u": '" + callee.name + u"'");
            }
            argv.push_back(std::move(value));
            if (callee.kind == ExprKind::Member || callee.kind == ExprKind::WithDot) {
                const Variant object =
                    callee.kind == ExprKind::Member ? eval(*callee.left, f) : withObject(f);
                invokeObject(object, callee, callee.name, kind, argv.data(), argv.size() - 1, true);
                return;
            }
            if (Variant* inner = nestedElement(callee, f)) {
                // x(0)(1) = v: an element of an array held in an array element.
                Variant assigned = std::move(argv.back());
                argv.pop_back();
                *elementStorage(*inner, argv.data(), argv.size()) = std::move(assigned);
                return;
            }
            // The target is the result of something else, as in f(1)(2) = v. It is evaluated, and
            // the value goes to the default member of the object it gives.
            const Variant object = eval(callee, f);
            invokeObject(object, target, u"", kind, argv.data(), argv.size() - 1, true);
            return;
        }
        default:
            raiseError(errors::kIllegalAssignment);
    }
}

// The storage of a(i)(j)... when every step is an array element, nullptr otherwise.
Variant* Interpreter::nestedElement(Expr& e, Frame& f) {
    if (e.kind != ExprKind::Call || !e.hasParens)
        return nullptr;
    // Recurses from the outside in. For x(0)(1) = v the caller passes x(0): the variable x is the
    // base, subscript 0 is applied here, and the element is returned if it holds an array, for the
    // caller to index with 1.
    Variant* base =
        e.left->kind == ExprKind::Name ? storage(*e.left, f, true) : nestedElement(*e.left, f);
    if (!base || !base->isArray())
        return nullptr;
    std::vector<Variant> idx;
    prepareArgs(e.args, f, idx);
    for (Variant& a : idx)
        a = Variant(a.deref());
    Variant* element = elementStorage(*base, idx.data(), idx.size());
    return element->isArray() ? element : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Expressions

Variant Interpreter::withObject(Frame& f) {
    // The last entry belongs to the innermost With block. A name with a leading dot outside such a
    // block raises kInvalidReference.
    if (f.with.empty())
        raiseError(errors::kInvalidReference);
    return f.with.back();
}

// Evaluates one expression node by its kind. Calls and members are evaluated as reads here, while
// exec calls evalCall itself with InvokeKind::Call, which treats a bare value as an error.
Variant Interpreter::eval(Expr& e, Frame& f) {
    switch (e.kind) {
        case ExprKind::Literal:
            return e.value;
        case ExprKind::Name:
            return evalName(e, f);
        case ExprKind::Binary:
            return evalBinary(e, f);
        case ExprKind::Unary:
            return unaryOperation(e.op, eval(*e.left, f));
        case ExprKind::Call:
            return evalCall(e, f, InvokeKind::Get);
        case ExprKind::Member:
        case ExprKind::WithDot:
            return evalMember(e, f, InvokeKind::Get, nullptr);
        case ExprKind::Me:
            if (!f.me)
                raiseError(errors::kObjectRequired);
            return Variant(Ref<Dispatch>(f.me));
        case ExprKind::New:
            return evalNew(e, f);
    }
    return Variant();
}

// Gives the value of a name without an argument list. A procedure is called with no arguments, so
// x = Foo runs Foo, and a class name is no value and raises a type mismatch.
Variant Interpreter::evalName(Expr& e, Frame& f) {
    if (e.bind == BindKind::Unbound)
        bindName(e, f, false);
    switch (e.bind) {
        case BindKind::Local:
            return f.locals[e.slot].deref();
        case BindKind::Field:
            return f.me->fields[static_cast<std::size_t>(e.slot)];
        case BindKind::ClassMember: {
            Args none;
            return invokeClassMember(*f.me, e.slot, InvokeKind::Get, none);
        }
        case BindKind::Global:
            switch (e.global->kind) {
                case Global::Kind::Procedure:
                    return callProcedure(*e.global->procedure, nullptr, nullptr, 0);
                case Global::Kind::Class:
                    raiseError(errors::kTypeMismatch);
                default:
                    return e.global->value;
            }
        case BindKind::Builtin:
            return callBuiltin(*e.builtin, nullptr, 0);
        case BindKind::Constant:
            return e.value;
        case BindKind::Special:
            return callSpecial(e.slot, nullptr, 0, f);
        case BindKind::ObjectMember: {
            Args none;
            // The member may run code that assigns a new value to the global, so the object is
            // held until the call returns.
            Ref<Dispatch> keep = e.global->value.objectRef();
            return keep->invoke(e.cachedId, InvokeKind::Get, none);
        }
        case BindKind::Unbound:
            break;
    }
    return Variant();
}

namespace {

// Kept out of line so that the code for raising does not swell the arithmetic that is inlined
// around it.
[[noreturn]] [[gnu::noinline]] void raiseOverflow() {
    raiseError(errors::kOverflow);
}

[[noreturn]] [[gnu::noinline]] void raiseDivisionByZero() {
    raiseError(errors::kDivisionByZero);
}

// The six comparisons on two numbers of one kind; nullopt for any other operator.
template <class T>
inline std::optional<bool> compareNumbers(Op op, T x, T y) {
    switch (op) {
        case Op::Lt:
            return x < y;
        case Op::Gt:
            return x > y;
        case Op::Le:
            return x <= y;
        case Op::Ge:
            return x >= y;
        case Op::Eq:
            return x == y;
        case Op::Ne:
            return x != y;
        default:
            return std::nullopt;
    }
}

// Integer, Long and Double operands of + - * and the comparisons, with binaryOperation's
// results; false when the operands or the operator need the general rules.
inline bool numericFast(Op op, const Variant& a, const Variant& b, Variant& out) {
    const VarType ta = a.type();
    const VarType tb = b.type();
    const bool ia = ta == VarType::Integer || ta == VarType::Long;
    const bool ib = tb == VarType::Integer || tb == VarType::Long;
    if (ia && ib) {
        // 64 bits hold the result of each operation on two 32-bit operands. 50000 * 50000 is
        // 2500000000, and -2147483648 divided by -1 is 2147483648. Both are exact here though
        // neither fits a Long.
        const std::int64_t x = ta == VarType::Integer ? a.asInteger() : a.asLong();
        const std::int64_t y = tb == VarType::Integer ? b.asInteger() : b.asLong();
        std::int64_t r;
        switch (op) {
            case Op::Add:
                r = x + y;
                break;
            case Op::Sub:
                r = x - y;
                break;
            case Op::Mul:
                r = x * y;
                break;
            case Op::IntDiv:
                if (y == 0)
                    raiseDivisionByZero();
                // Integer division in C++ drops the fraction towards zero, and the remainder takes
                // the sign of the left operand: -7 divided by 2 gives -3, and -7 Mod 2 gives -1.
                r = x / y;
                break;
            case Op::Mod:
                if (y == 0)
                    raiseDivisionByZero();
                r = x % y;
                break;
            default:
                if (const auto c = compareNumbers(op, x, y)) {
                    out = Variant(*c);
                    return true;
                }
                return false;
        }
        const bool wide = ta == VarType::Long || tb == VarType::Long;
        out = integralResult(r, wide);
        return true;
    }
    if ((ia || ta == VarType::Double) && (ib || tb == VarType::Double)) {
        const double x = plainNumber(a);
        const double y = plainNumber(b);
        double r;
        // Integer division and Mod are missing on purpose from this list: with a Double operand
        // they reach the default branch, which returns false and leaves them to binaryOperation.
        switch (op) {
            case Op::Add:
                r = x + y;
                break;
            case Op::Sub:
                r = x - y;
                break;
            case Op::Mul:
                r = x * y;
                break;
            default:
                if (const auto c = compareNumbers(op, x, y)) {
                    out = Variant(*c);
                    return true;
                }
                return false;
        }
        // Infinity is not a value a script gets to see from these operations: 1E308 * 10 raises an
        // overflow here.
        if (!std::isfinite(r))
            raiseOverflow();
        out = Variant(r);
        return true;
    }
    return false;
}

}  // namespace

namespace {

// Integers are the commonest numbers in scripts (small literals, counters, arguments): they
// are tested first, so they take a single comparison.
[[gnu::always_inline]] inline PlainNumber plainOf(const Variant& v) {
    // Expects a dereferenced value. A Double travels as its bit pattern in the integer member, so
    // readers have to look at the type before using the bits. Other types, Boolean included, come
    // back as Empty, which means not plain.
    const VarType t = v.type();
    if (t == VarType::Integer) [[likely]]
        return {v.asInteger(), VarType::Integer};
    if (t == VarType::Long)
        return {v.asLong(), VarType::Long};
    if (t == VarType::Double)
        return {std::bit_cast<std::int64_t>(v.asDouble()), VarType::Double};
    return {};
}

[[gnu::always_inline]] inline bool plainLeaf(const Expr& e) {
    return e.kind == ExprKind::Literal || e.kind == ExprKind::Name;
}

// Treats a name as a local without asking, so it may be used only on nodes that plainKind has
// accepted.
[[gnu::always_inline]] inline PlainNumber plainLeafValue(const Expr& e, const Variant* locals) {
    return e.kind == ExprKind::Literal ? plainOf(e.value) : plainOf(locals[e.slot].deref());
}

// numericFast's rules on PlainNumbers; Empty where numericFast would raise or decline.
[[gnu::always_inline]] inline PlainNumber plainArithmetic(Op op, PlainNumber a, PlainNumber b) {
    // Boolean marks the result of a nested comparison, as in (a < b) + 1. Its arithmetic follows
    // other rules and is left to the general path.
    if (a.type == VarType::Boolean || b.type == VarType::Boolean)
        return {};
    if (a.type != VarType::Double && b.type != VarType::Double) {
        const std::int64_t x = a.bits;
        const std::int64_t y = b.bits;
        std::int64_t r;
        switch (op) {
            case Op::Add:
                r = x + y;
                break;
            case Op::Sub:
                r = x - y;
                break;
            case Op::Mul:
                r = x * y;
                break;
            case Op::IntDiv:
                if (y == 0)
                    return {};
                r = x / y;
                break;
            case Op::Mod:
                if (y == 0)
                    return {};
                r = x % y;
                break;
            default:
                if (const auto c = compareNumbers(op, x, y))
                    return {*c, VarType::Boolean};
                return {};
        }
        const bool wide = a.type == VarType::Long || b.type == VarType::Long;
        const VarType type = integralResultType(r, wide);
        if (type != VarType::Double) [[likely]]
            return {r, type};
        // Reached when the result fits neither integral type. The bits must then be those of a
        // double, because whoever reads a PlainNumber of type Double casts them back as such.
        return {std::bit_cast<std::int64_t>(static_cast<double>(r)), VarType::Double};
    }
    const double x =
        a.type == VarType::Double ? std::bit_cast<double>(a.bits) : static_cast<double>(a.bits);
    const double y =
        b.type == VarType::Double ? std::bit_cast<double>(b.bits) : static_cast<double>(b.bits);
    double r;
    switch (op) {
        case Op::Add:
            r = x + y;
            break;
        case Op::Sub:
            r = x - y;
            break;
        case Op::Mul:
            r = x * y;
            break;
        default:
            if (const auto c = compareNumbers(op, x, y))
                return {*c, VarType::Boolean};
            return {};
    }
    // Giving up is enough here: the general path computes the same operation again and raises the
    // overflow.
    if (!std::isfinite(r))
        return {};
    return {std::bit_cast<std::int64_t>(r), VarType::Double};
}

// This list has to agree with the operators that plainArithmetic computes. One listed here but
// missing there would make the fast path fail on each evaluation before the general one runs.
bool plainOperator(Op op) {
    switch (op) {
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::IntDiv:
        case Op::Mod:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
        case Op::Eq:
        case Op::Ne:
            return true;
        default:
            return false;
    }
}

// 1 plain, 0 not, -1 not known yet (an unbound name may still turn out to be a local).
int plainKind(Expr& e) {
    // Classifies an expression once and stores the answer in the node. An undecided answer is
    // returned but not stored, because binding the name later can still settle it.
    if (e.plain >= 0)
        return e.plain;
    int kind = 0;
    switch (e.kind) {
        case ExprKind::Literal:
            kind = plainOf(e.value).type != VarType::Empty ? 1 : 0;
            break;
        case ExprKind::Name:
            kind = e.bind == BindKind::Local ? 1 : e.bind == BindKind::Unbound ? -1 : 0;
            break;
        case ExprKind::Call:
            // a(i): reading an element of a local array runs no code.
            if (e.left->kind == ExprKind::Name && e.args.size() == 1 && e.args[0]) {
                const int array = e.left->bind == BindKind::Local     ? 1
                                  : e.left->bind == BindKind::Unbound ? -1
                                                                      : 0;
                const int index = plainKind(*e.args[0]);
                // The minimum combines the answers: an undecided part makes the whole undecided,
                // and otherwise a part that is not plain makes the whole not plain. The 1 caps an
                // index that is itself an operation on two leaves, a mark that must not spread to
                // this node.
                kind = std::min({array, index, 1});
            }
            break;
        case ExprKind::Binary:
            if (plainOperator(e.op)) {
                kind = std::min({plainKind(*e.left), plainKind(*e.right), 1});
                // Marks an operation on two literals or locals, so that plainEval can go straight
                // to plainOnLeaves without looking at the kinds of the nodes.
                if (kind == 1 && plainLeaf(*e.left) && plainLeaf(*e.right))
                    kind = kPlainLeaves;
            }
            break;
        default:
            break;
    }
    if (kind >= 0)
        e.plain = static_cast<std::int8_t>(kind);
    return kind;
}

}  // namespace

bool Interpreter::classifyPlain(Expr& e) {
    return plainKind(e) > 0;
}

namespace {

// Element i of a one-dimensional local array; Empty when anything else is there.
[[gnu::always_inline]] inline PlainNumber plainElement(const Expr& call, PlainNumber i,
                                                       const Variant* locals) {
    // A fractional index, a value that is not an array, a second dimension and a subscript out of
    // range all give Empty. The general path then evaluates the access again and converts the
    // index or raises the right error.
    if (i.type != VarType::Integer && i.type != VarType::Long)
        return {};
    const Variant& array = locals[call.left->slot].deref();
    if (!array.isArray())
        return {};
    const ArrayData& data = array.asArray();
    if (data.bounds.size() != 1)
        return {};
    const std::int64_t rel = i.bits - data.bounds[0].lower;
    if (rel < 0 || rel >= data.bounds[0].count)
        return {};
    return plainOf(data.items[static_cast<std::size_t>(rel)]);
}

}  // namespace

namespace {

// Valid only for nodes marked kPlainLeaves, since both operands are read as literal or local
// without a check.
[[gnu::always_inline]] inline PlainNumber plainOnLeaves(const Expr& e, const Variant* locals) {
    const PlainNumber a = plainLeafValue(*e.left, locals);
    const PlainNumber b = plainLeafValue(*e.right, locals);
    if (a.type == VarType::Empty || b.type == VarType::Empty)
        return {};
    return plainArithmetic(e.op, a, b);
}

}  // namespace

// The commonest case, an operation on two leaves, needs no registers saved for the nested
// cases: those go on in plainNested.
PlainNumber Interpreter::plainEval(const Expr& e, const Variant* locals) {
    if (e.plain == kPlainLeaves)
        return plainOnLeaves(e, locals);
    return plainNested(e, locals);
}

// Leaves are read in line; only nested operations and elements recurse.
PlainNumber Interpreter::plainNested(const Expr& e, const Variant* locals) {
    // Evaluating reads literals, locals and elements and changes nothing, so it can be given up at
    // each point. For (n - 1) * 2 with n = 5 the left side gives 4, the right one 2, and
    // plainArithmetic returns Integer 8.
    switch (e.kind) {
        case ExprKind::Literal:
        case ExprKind::Name:
            return plainLeafValue(e, locals);
        case ExprKind::Call: {
            const Expr& i = *e.args[0];
            return plainElement(e, plainLeaf(i) ? plainLeafValue(i, locals) : plainEval(i, locals),
                                locals);
        }
        case ExprKind::Binary: {
            const Expr& l = *e.left;
            // a(i) < pivot: an element indexed by a leaf is read in line too.
            const PlainNumber a = plainLeaf(l) ? plainLeafValue(l, locals)
                                  : l.kind == ExprKind::Call && plainLeaf(*l.args[0])
                                      ? plainElement(l, plainLeafValue(*l.args[0], locals), locals)
                                      : plainEval(l, locals);
            if (a.type == VarType::Empty)
                return {};
            const Expr& r = *e.right;
            const PlainNumber b = plainLeaf(r)              ? plainLeafValue(r, locals)
                                  : r.plain == kPlainLeaves ? plainOnLeaves(r, locals)
                                                            : plainNested(r, locals);
            if (b.type == VarType::Empty)
                return {};
            return plainArithmetic(e.op, a, b);
        }
        default:
            return {};
    }
}

namespace {

// A literal or a local variable: reading it runs no code, so it can be read where it lies.
[[gnu::always_inline]] inline bool readsInPlace(const Expr& e) {
    // Globals and fields are left out and are evaluated into copies. inPlace relies on this test,
    // because it takes everything but a literal for a local.
    return e.kind == ExprKind::Literal || (e.kind == ExprKind::Name && e.bind == BindKind::Local);
}

[[gnu::always_inline]] inline const Variant& inPlace(Expr& e, Frame& f) {
    return e.kind == ExprKind::Literal ? e.value : f.locals[e.slot].deref();
}

}  // namespace

Variant Interpreter::evalBinary(Expr& e, Frame& f) {
    // Is compares identity and not values, so its operands must not go through the numeric or
    // default-value rules below.
    if (e.op == Op::Is)
        return evalIs(e, f);
    Expr& l = *e.left;
    Expr& r = *e.right;
    // Operands are read without copying where that cannot change the result: the left one
    // only when the right one runs no code that could assign to it in between.
    const bool rightInPlace = readsInPlace(r);
    Variant left;
    Variant right;
    const Variant* a;
    if (rightInPlace && readsInPlace(l)) {
        a = &inPlace(l, f);
    } else {
        left = evalFast(l, f);
        a = &left;
    }
    const Variant* b;
    if (rightInPlace) {
        b = &inPlace(r, f);
    } else {
        right = evalFast(r, f);
        b = &right;
    }
    Variant out;
    if (numericFast(e.op, *a, *b, out))
        return out;
    // An object's default member is script code that may assign to a variable read in place:
    // the general rules work on copies.
    if (a->isObject() || b->isObject())
        return evalBinarySlow(e, Variant(*a), Variant(*b));
    return evalBinarySlow(e, *a, *b);
}

Variant Interpreter::evalIs(Expr& e, Frame& f) {
    const Variant a = eval(*e.left, f);
    const Variant b = eval(*e.right, f);
    if (!a.deref().isObject() || !b.deref().isObject())
        raiseError(errors::kObjectRequired);
    // Compares the pointers. Nothing is a null pointer, so x Is Nothing is true exactly when x
    // holds no object.
    return Variant(a.deref().asObject() == b.deref().asObject());
}

Variant Interpreter::evalBinarySlow(Expr& e, const Variant& a, const Variant& b) {
    switch (e.op) {
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
            // The two flags say which side was written as a literal, because a comparison treats a
            // literal differently from a value in a variable. A literal Null is not counted as
            // one.
            return compareWithLiteral(
                e.op, a, b, e.left->kind == ExprKind::Literal && !e.left->value.isNull(),
                e.right->kind == ExprKind::Literal && !e.right->value.isNull());
        case Op::Concat: {
            Variant r = binaryOperation(e.op, a, b);
            if (r.isString() && r.asString().size() > kMaxStringLength) {
                raiseError(errors::kOutOfStringSpace);
            }
            return r;
        }
        default:
            return binaryOperation(e.op, a, b);
    }
}

// Creates a built-in or script object. For a script class the fields with bounds get their arrays
// first and Class_Initialize runs last, so that code finds its arrays ready.
Variant Interpreter::evalNew(Expr& e, Frame& f) {
    // New RegExp is the engine's own class even where a script defines one of that name.
    if (const BuiltinClass* c = findBuiltinClass(e.name, ClassUse::New))
        return Variant(c->create(context_));
    if (Global* g = findGlobal(e.lower); g && g->kind == Global::Kind::Class) {
        ClassDef& cls = *g->classDef;
        // The object shares the interpreter's current flag, which is how it learns of a reset. The
        // Ref keeps it alive while Class_Initialize runs, and lets it go if that raises an error.
        Ref<ScriptObject> obj(new ScriptObject(*this, cls, alive_));
        for (std::size_t i = 0; i < cls.fields.size(); ++i) {
            const Field& field = cls.fields[i];
            if (!field.hasBounds)
                continue;
            std::vector<std::int32_t> uppers;
            for (auto& b : field.bounds)
                uppers.push_back(toLong(eval(*b, f)));
            obj->fields[i] = Variant(makeArray(uppers, !field.bounds.empty()));
        }
        if (cls.initialize)
            callProcedure(*cls.initialize, obj.get(), nullptr, 0);
        return Variant(Ref<Dispatch>(obj));
    }
    raiseError(errors::kClassNotDefined,
               errorDescription(errors::kClassNotDefined) + u": '" + e.name + u"'");
}

// Fills a heap list, used for assignments and for calls with more than kSmallArgs arguments. An
// omitted argument becomes a marker, so positions are kept, and callProcedure leaves the matching
// slot Empty.
void Interpreter::prepareArgs(std::vector<ExprPtr>& args, Frame& f, std::vector<Variant>& out) {
    out.clear();
    out.reserve(args.size());
    for (auto& a : args) {
        if (!a) {
            out.push_back(Variant::missing());
            continue;
        }
        // A bare variable goes by reference; anything else (parenthesized included) by value.
        if (a->kind == ExprKind::Name && !a->parenthesized) {
            if (Variant* var = storage(*a, f, false)) {
                // The reference is what lets a ByRef parameter change the caller's variable. A
                // name without storage, such as a constant or a function, is evaluated below and
                // passed by value.
                out.push_back(Variant::reference(var));
                continue;
            }
        }
        Variant v = eval(*a, f);
        out.push_back(v.isRef() ? Variant(v.deref()) : std::move(v));
    }
}

namespace {

// Windows raises 458 when a statement throws away the result of one of the numeric and date
// conversions (Call CInt(1)); the conversion runs first, so its own 13, 6 or 94 wins.
bool discardRaises(const BuiltinFunction& fn) {
    static constexpr std::u16string_view kConversions[] = {u"CByte", u"CCur", u"CDate", u"CDbl",
                                                           u"CInt",  u"CLng", u"CSng"};
    const std::u16string name(fn.name.begin(), fn.name.end());
    return std::any_of(std::begin(kConversions), std::end(kConversions),
                       [&](std::u16string_view c) { return namesEqual(c, name); });
}

}  // namespace

// The count is checked here for calls with and without an argument list, so the function itself
// can rely on its declared minimum and maximum.
Variant Interpreter::callBuiltin(const BuiltinFunction& fn, Variant* argv, std::size_t argc) {
    if (argc < fn.minArgs || argc > fn.maxArgs)
        raiseError(errors::kWrongArguments);
    tick();
    Args args(argv, argc);
    return fn.fn(context_, args);
}

// Calls a member of an object, or its default member when name is empty. argc counts the index
// arguments, and with hasAssigned the value being assigned stands right after them in argv[argc].
Variant Interpreter::invokeObject(const Variant& object, Expr& site, std::u16string_view name,
                                  InvokeKind kind, Variant* argv, std::size_t argc,
                                  bool hasAssigned) {
    const Variant& v = object.deref();
    if (!v.isObject())
        raiseError(errors::kObjectRequired);
    Dispatch* d = v.asObject();
    if (!d)
        raiseError(errors::kObjectRequired);  // a member of Nothing
    // Holds the object during the call, which may clear the variable it was read from.
    Ref<Dispatch> keep(d);
    const std::size_t total = argc + (hasAssigned ? 1 : 0);
    // ScriptObject is final, so comparing the exact type is enough, and it costs the same
    // however deep the other objects' class hierarchies are (a dynamic_cast walks them).
    if (typeid(*d) == typeid(ScriptObject)) {
        auto* so = static_cast<ScriptObject*>(d);
        if (!so->alive())
            raiseError(errors::kNoSuchMember);
        ClassDef& cls = so->classDef();
        int idx = cls.defaultMember;
        if (!name.empty()) {
            // The node remembers the member's index for the class it saw last, so a loop over
            // objects of one class looks the name up once. The class address serves as a tag to
            // compare and is not used as a Dispatch.
            idx = site.cachedObject == reinterpret_cast<Dispatch*>(&cls)
                      ? site.cachedId
                      : cls.findMember(site.lower.empty() ? lowerName(name) : site.lower);
            site.cachedObject = reinterpret_cast<Dispatch*>(&cls);
            site.cachedId = idx;
        }
        if (idx < 0)
            raiseError(errors::kNoSuchMember);
        // A private member is open to code whose Me is this very object. Another object of the
        // same class does not count as inside.
        const bool inside = current_ && current_->me == so;
        if (!cls.members[static_cast<std::size_t>(idx)].isPublic && !inside) {
            raiseError(errors::kNoSuchMember);
        }
        Args args(argv, total, hasAssigned);
        return invokeClassMember(*so, idx, kind, args);
    }
    DispId id = kDefaultMember;
    if (!name.empty()) {
        // Other objects are asked for the id on each call, as nothing is known about how long
        // their answer holds.
        id = d->memberId(name);
        if (id == kUnknownMember)
            raiseError(errors::kNoSuchMember);
    }
    // Host objects take a Let's object as its value.
    if (hasAssigned && kind == InvokeKind::Let && argv[argc].deref().isObject())
        argv[argc] = toValue(argv[argc]);
    Args args(argv, total, hasAssigned);
    return d->invoke(id, kind, args);
}

// The object is evaluated before the arguments. Up to kSmallArgs arguments stay in the local
// array, and longer lists go to the heap. pins must live until invokeObject has returned, because
// it holds the arrays whose elements were passed by reference.
Variant Interpreter::evalMember(Expr& e, Frame& f, InvokeKind kind, std::vector<ExprPtr>* args) {
    const Variant object = e.kind == ExprKind::Member ? eval(*e.left, f) : withObject(f);
    ArgPins pins;
    Variant local[kSmallArgs];
    std::vector<Variant> heap;
    Variant* argv = local;
    const std::size_t argc = args ? args->size() : 0;
    if (argc > kSmallArgs) {
        prepareArgs(*args, f, heap);
        argv = heap.data();
    } else if (args) {
        prepareSmallArgs(*args, f, local, pins);
    }
    return invokeObject(object, e, e.name, kind, argv, argc, false);
}

// Writes into a buffer that has room for kSmallArgs values. Variables and array elements are
// passed as references, and other expressions as values without a link to a variable.
void Interpreter::prepareSmallArgs(std::vector<ExprPtr>& args, Frame& f, Variant* out,
                                   ArgPins& pins) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        Expr* a = args[i].get();
        if (!a) {
            out[i] = Variant::missing();
        } else if (a->kind == ExprKind::Name && !a->parenthesized) {
            if (Variant* var = storage(*a, f, false)) {
                out[i] = Variant::reference(var);
            } else {
                out[i] = eval(*a, f);
            }
        } else if (Variant* element =
                       a->kind == ExprKind::Call ? elementReference(*a, f, pins) : nullptr) {
            out[i] = Variant::reference(element);
        } else {
            Variant v = evalFast(*a, f);
            out[i] = v.isRef() ? Variant(v.deref()) : std::move(v);
        }
    }
}

// An array element written as an argument (Swap a(i), a(j)) goes by reference, as in the
// engine. The array is locked against ReDim and Erase and kept alive until the call returns,
// so the reference cannot dangle whatever the callee does to the variable.
Variant* Interpreter::elementReference(Expr& a, Frame& f, ArgPins& pins) {
    // Null means that the argument is passed by value. That is so for an element in parentheses,
    // which is how a script asks for a copy, and when the list of pinned arrays is full.
    if (a.parenthesized || a.kind != ExprKind::Call || a.left->kind != ExprKind::Name ||
        a.args.empty() || a.args.size() > kSmallArgs || pins.count == kSmallArgs) {
        return nullptr;
    }
    Variant* var = storage(*a.left, f, false);
    if (!var || !var->isArray())
        return nullptr;
    Variant idx[kSmallArgs];
    for (std::size_t i = 0; i < a.args.size(); ++i) {
        if (!a.args[i])
            raiseError(errors::kSubscriptOutOfRange);
        idx[i] = evalFast(*a.args[i], f);
    }
    var = storage(*a.left, f, false);  // the index expressions may have replaced the array
    if (!var || !var->isArray())
        return nullptr;
    // The element is found before the array is locked, so a bad subscript raises its error with no
    // lock left behind.
    Variant* element = elementStorage(*var, idx, a.args.size());
    ArrayData& data = var->mutableArray();
    // locked is a counter and not a flag: Swap a(1), a(2) locks the same array twice, and it is
    // free again after both have been undone.
    ++data.locked;
    data.addRef();
    pins.arrays[pins.count++] = &data;
    return element;
}

void Interpreter::ArgPins::unpin() noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        // The lock has to be taken off first, because release may free the array.
        --arrays[i]->locked;
        arrays[i]->release();
    }
}

// A call of a script procedure whose arguments run no code, Fib(n - 1), is most calls: it is
// tried first, in a function small enough to need no registers saved and no argument buffers
// set up; everything else goes on in evalCallGeneral.
Variant Interpreter::evalCall(Expr& e, Frame& f, InvokeKind kind) {
    // The fast path needs a callee that is already bound. The first run of a call site therefore
    // goes through evalCallGeneral, which binds it.
    Expr& callee = *e.left;
    if (callee.kind == ExprKind::Name && callee.bind == BindKind::Global &&
        callee.global->kind == Global::Kind::Procedure &&
        (e.plainArgs > 0 || (e.plainArgs < 0 && hasPlainArgs(e)))) {
        // No result means that an argument was not plain this time. The procedure has not been
        // entered, so the general path can evaluate the arguments from the start.
        if (auto result = callWithPlainArgs(*callee.global->procedure, e, f))
            return std::move(*result);
    }
    return evalCallGeneral(e, f, kind);
}

Variant Interpreter::evalCallGeneral(Expr& e, Frame& f, InvokeKind kind) {
    Expr& callee = *e.left;
    if (callee.kind == ExprKind::Member || callee.kind == ExprKind::WithDot) {
        return evalMember(callee, f, kind, &e.args);
    }
    // a(i) on a one-dimensional array in a local: the index is evaluated first, since it may
    // call code that replaces the array.
    if (callee.kind == ExprKind::Name && callee.bind == BindKind::Local && e.args.size() == 1 &&
        e.args[0]) {
        // Other index types, such as a fractional number or text, are converted by toLong below.
        // If the local turns out not to be a one-dimensional array, this value is handed to index,
        // so the expression is not evaluated a second time.
        const Variant index0 = evalFast(*e.args[0], f);
        const Variant& arr = f.locals[callee.slot].deref();
        if (arr.isArray() && arr.asArray().bounds.size() == 1) {
            const ArrayData& data = arr.asArray();
            const std::int64_t i = index0.type() == VarType::Integer ? index0.asInteger()
                                   : index0.type() == VarType::Long  ? index0.asLong()
                                                                     : toLong(index0);
            const std::int64_t rel = i - data.bounds[0].lower;
            if (rel < 0 || rel >= data.bounds[0].count)
                raiseError(errors::kSubscriptOutOfRange);
            return data.items[static_cast<std::size_t>(rel)];
        }
        Variant argv1[1] = {index0};
        return index(arr, argv1, 1, e);
    }
    // Small argument lists live on the native stack: calls in loops allocate nothing.
    ArgPins pins;
    Variant local[kSmallArgs];
    std::vector<Variant> heap;
    Variant* argv = local;
    const std::size_t argc = e.args.size();
    if (argc > kSmallArgs) {
        prepareArgs(e.args, f, heap);
        argv = heap.data();
    } else {
        prepareSmallArgs(e.args, f, local, pins);
    }
    if (callee.kind == ExprKind::Name) {
        if (callee.bind == BindKind::Unbound)
            bindName(callee, f, false);
        switch (callee.bind) {
            case BindKind::Global:
                if (callee.global->kind == Global::Kind::Procedure) {
                    return callProcedure(*callee.global->procedure, nullptr, argv, argc);
                }
                if (callee.global->kind == Global::Kind::Class)
                    raiseError(errors::kTypeMismatch);
                // A bare name gives the value itself, while x() with empty parentheses goes on to
                // index: on an array that raises a subscript error, and on an object it calls the
                // default member. As a statement, a bare value other than an object is an error.
                if (argc == 0 && !e.hasParens) {
                    if (kind == InvokeKind::Call)
                        return valueAsStatement(callee.global->value, e);
                    return callee.global->value;
                }
                return index(callee.global->value, argv, argc, e);
            case BindKind::Local:
                if (argc == 0 && !e.hasParens) {
                    if (kind == InvokeKind::Call)
                        return valueAsStatement(f.locals[callee.slot], e);
                    return f.locals[callee.slot].deref();
                }
                return index(f.locals[callee.slot].deref(), argv, argc, e);
            case BindKind::Field: {
                Variant& fv = f.me->fields[static_cast<std::size_t>(callee.slot)];
                if (argc == 0 && !e.hasParens) {
                    if (kind == InvokeKind::Call)
                        return valueAsStatement(fv, e);
                    return fv;
                }
                return index(fv, argv, argc, e);
            }
            case BindKind::ClassMember: {
                Args args(argv, argc);
                return invokeClassMember(*f.me, callee.slot, kind, args);
            }
            case BindKind::Builtin: {
                Variant result = callBuiltin(*callee.builtin, argv, argc);
                if (kind == InvokeKind::Call && discardRaises(*callee.builtin))
                    raiseError(errors::kVariableUsesUnsupportedType);
                return result;
            }
            case BindKind::Constant:
                if (argc == 0)
                    return callee.value;
                raiseError(errors::kTypeMismatch);
            case BindKind::Special:
                return callSpecial(callee.slot, argv, argc, f);
            case BindKind::ObjectMember: {
                // Keeps the object for the length of the call even if the member's code replaces
                // the global that holds it.
                Ref<Dispatch> keep = callee.global->value.objectRef();
                Args args(argv, argc);
                return keep->invoke(callee.cachedId, kind, args);
            }
            case BindKind::Unbound:
                break;
        }
        return Variant();
    }
    // The callee is itself an expression, as in f(1)(2). Its value is computed after the
    // arguments, and then either its default member is called or it is indexed as an array.
    const Variant target = eval(callee, f);
    if (argc == 0 && !e.hasParens && !target.deref().isObject())
        return target;
    if (target.deref().isObject()) {
        return invokeObject(target, e, u"", kind, argv, argc, false);
    }
    return index(target, argv, argc, e);
}

// Code that Eval and Execute compile reports any syntax error as 1002, "Syntax error".
std::unique_ptr<Module> Interpreter::parseSnippet(std::u16string_view code, bool expression) {
    try {
        return expression ? parseExpression(code) : parseModule(code);
    } catch (const ScriptError& e) {
        // Only errors from compiling are turned into the plain syntax error. Others pass through
        // with their number and text unchanged.
        if (e.source != kCompileErrorSource)
            throw;
        raiseError(errors::kSyntaxError, {}, std::u16string(kCompileErrorSource));
    }
}

Variant Interpreter::callSpecial(int id, Variant* argv, std::size_t argc, Frame& f) {
    // Eval and Execute recurse through the evaluator like calls do.
    if (depth_ >= kMaxCallDepth)
        raiseError(errors::kOutOfStack);
    // Raised after the test and lowered by the guard below, so the count is right again when the
    // evaluated code throws.
    ++depth_;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depthGuard{depth_};
    auto text = [&](std::size_t i) { return toString(argv[i].deref()); };
    switch (id) {
        case kSpecialErr:
            if (argc != 0)
                raiseError(errors::kWrongArguments);
            return Variant(errObject_);
        case kSpecialEval: {
            if (argc != 1)
                raiseError(errors::kWrongArguments);
            // Like Execute, Eval takes only text: Null, Empty or a number is 13.
            if (!argv[0].deref().isString())
                raiseError(errors::kTypeMismatch);
            auto m = parseSnippet(text(0), true);
            // Compiling against the running procedure and its Me is what lets the evaluated text
            // see the caller's locals and fields. The tree lives until this block ends, and the
            // result is returned by value.
            compile(*m, f.proc, f.me);
            return eval(*m->expression, f);
        }
        case kSpecialExecute:
        case kSpecialExecuteGlobal: {
            if (argc != 1)
                raiseError(errors::kWrongArguments);
            if (!argv[0].deref().isString())
                raiseError(errors::kTypeMismatch);
            auto m = parseSnippet(text(0), false);
            // Execute at module level has no procedure to run in and behaves like ExecuteGlobal.
            // Otherwise the text runs in the caller's frame, and its variables belong to that
            // procedure, though procedures and classes it defines become global in both cases.
            const bool global = id == kSpecialExecuteGlobal || !f.proc;
            compile(*m, global ? nullptr : f.proc, global ? nullptr : f.me);
            declareModule(*m, global);
            Module& ref = *m;
            const bool keep = !m->procedures.empty() || !m->classes.empty();
            modules_.push_back(std::move(m));
            // Removes the module on a normal end and on an error. It searches by address instead
            // of taking the last entry, because the executed text may itself have added modules.
            // After a reset there is nothing to find, which does no harm.
            struct Drop {
                Interpreter& self;
                Module* module;
                bool keep;
                ~Drop() {
                    if (keep)
                        return;
                    std::erase_if(self.modules_, [&](const std::unique_ptr<Module>& p) {
                        return p.get() == module;
                    });
                }
            } drop{*this, &ref, keep};
            if (global) {
                runModuleBody(ref);
            } else {
                execBlock(ref.body, f);
            }
            return Variant();
        }
        case kSpecialGetRef: {
            if (argc != 1)
                raiseError(errors::kWrongArguments);
            Global* g = findGlobal(lowerName(text(0)));
            if (!g || g->kind != Global::Kind::Procedure)
                raiseError(errors::kInvalidCall);
            // The reference shares the flag that a reset turns off, so calling it after that
            // raises an error instead of using a procedure that is gone.
            return Variant(Ref<Dispatch>(new ProcedureRef(*this, *g->procedure, alive_)));
        }
        default:
            raiseError(errors::kSubNotDefined);
    }
}

}  // namespace kestrune::vbscript
