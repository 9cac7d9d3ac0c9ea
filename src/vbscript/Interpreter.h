#pragma once
// The engine's implementation behind Engine (Engine.h is the API to use): globals, frames,
// script-class instances and the tree-walking evaluator over the compiled tree of Ast.h.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vbscript/Ast.h"
#include "vbscript/Builtins.h"
#include "vbscript/Engine.h"

namespace kestrune::vbscript {

class Interpreter;

struct Global {
    enum class Kind : std::uint8_t { Variable, Constant, Procedure, Class, Object };
    Kind kind = Kind::Variable;
    std::u16string name;
    Variant value;
    Procedure* procedure = nullptr;
    ClassDef* classDef = nullptr;
    bool mergeMembers = false;  // named object whose members are global names
};

// An instance of a script class. Its fields live here; its procedures run with Me = this.
class ScriptObject final : public Dispatch {
public:
    ScriptObject(Interpreter& interp, ClassDef& cls, std::shared_ptr<bool> alive);
    ~ScriptObject() override;

    DispId memberId(std::u16string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, Args& args) override;
    std::u16string typeName() const override { return name_; }

    // False once the engine was reset: the class's code is gone, its members unreachable.
    bool alive() const { return *alive_; }
    ClassDef& classDef() { return cls_; }
    std::vector<Variant> fields;

protected:
    void lastReleased() noexcept override;

private:
    Interpreter& interp_;
    ClassDef& cls_;
    std::u16string name_;
    std::shared_ptr<bool> alive_;
};

// A number as the evaluator's plain arithmetic carries it, in registers rather than in a
// Variant: Integer and Long values widened to 64 bits, a Double's bits, or a Boolean's 0 or 1.
// Type Empty means "not plain here": the caller evaluates the expression the general way.
// Expr::plain of an operation whose operands are both literals or locals.
inline constexpr std::int8_t kPlainLeaves = 2;

struct PlainNumber {
    std::int64_t bits = 0;
    VarType type = VarType::Empty;
};

// Raised for the run time-out: not a ScriptError, so On Error Resume Next cannot swallow it.
struct TimeoutAbort {};

enum class Flow : std::uint8_t { Normal, ExitDo, ExitFor, ExitProc };

struct Frame {
    Procedure* proc = nullptr;  // nullptr for global code
    Variant* locals = nullptr;
    ScriptObject* me = nullptr;
    Module* module = nullptr;
    std::vector<Variant> with;
    bool resumeNext = false;
};

class Interpreter {
public:
    explicit Interpreter(Engine& engine);
    ~Interpreter();

    Context& context() { return context_; }
    void setTimeout(std::chrono::milliseconds t) { timeout_ = t; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    void addObject(std::u16string_view name, Ref<Dispatch> object, bool addMembers);
    void reset();
    bool addCode(std::u16string_view code);
    bool executeStatement(std::u16string_view statement);
    std::optional<Variant> evaluate(std::u16string_view expression);
    std::optional<Variant> run(std::u16string_view procedure, std::vector<Variant> args);
    std::vector<ProcedureInfo> procedures() const;
    bool hasProcedure(std::u16string_view name) const;

    const ErrorInfo& error() const { return error_; }
    void clearError() { error_ = {}; }
    void setErrorCallback(std::function<void(const ErrorInfo&)> cb) { onError_ = std::move(cb); }

    // Used by script objects and the Err object.
    Variant callProcedure(Procedure& proc, ScriptObject* me, Variant* args, std::size_t count);
    Variant invokeClassMember(ScriptObject& obj, int member, InvokeKind kind, Args& args);
    [[gnu::noinline]] Variant indexMemberValue(const Variant& value, Args& args);
    [[gnu::noinline]] Variant valueAsStatement(const Variant& value, Expr& site);
    struct ErrState {
        std::int32_t number = 0;
        std::u16string description;
        std::u16string source;
        std::u16string helpFile;
        std::int32_t helpContext = 0;
    };
    ErrState& errState() { return err_; }
    void setErr(const ScriptError& e);

private:
    friend class ScriptObject;

    // Host entry points share this: arm the time-out, run, turn failures into error().
    template <class F>
    bool guarded(F&& body);
    void report(const ScriptError& e);
    void compile(Module& m, Procedure* scope, ScriptObject* me);
    void declareModule(Module& m, bool globalScope = true);
    std::unique_ptr<Module> parseSnippet(std::u16string_view code, bool expression);
    void declareDims(Block& block);
    void runModuleBody(Module& m);
    Global* findGlobal(std::u16string_view lower);
    Global& defineGlobal(const std::u16string& name, const std::u16string& lower);

    // Execution.
    Flow execBlock(Block& block, Frame& f);
    Flow exec(Stmt& s, Frame& f);
    [[gnu::noinline]] void resumeInHeader(ScriptError& e, const Expr& header, Frame& f);
    [[gnu::noinline]] bool forBounds(Stmt& s, Frame& f, Variant& start, Variant& limit,
                                     Variant& step);
    [[gnu::noinline]] Flow runBodyOfFailedLoop(Stmt& s, Frame& f, std::int32_t endError);
    [[gnu::noinline]] Flow execFor(Stmt& s, Frame& f);
    [[gnu::noinline]] Flow execForEach(Stmt& s, Frame& f);
    [[gnu::noinline]] Flow execDo(Stmt& s, Frame& f);
    [[gnu::noinline]] Flow execSelect(Stmt& s, Frame& f);
    [[gnu::noinline]] void execDim(Stmt& s, Frame& f);
    [[gnu::noinline]] void execReDim(Stmt& s, Frame& f);
    [[gnu::noinline]] void execErase(Stmt& s, Frame& f);
    [[gnu::noinline]] void execConst(Stmt& s, Frame& f);
    void execAssign(Stmt& s, Frame& f);
    [[gnu::noinline]] void assignGeneral(Stmt& s, Frame& f);
    [[gnu::noinline]] Flow execWith(Stmt& s, Frame& f);
    [[gnu::noinline]] void execRandomize(Stmt& s, Frame& f);

    // Evaluation.
    Variant eval(Expr& e, Frame& f);
    // eval with the two commonest leaves (a literal, a local variable) handled in line.
    [[gnu::always_inline]] Variant evalFast(Expr& e, Frame& f) {
        switch (e.kind) {
            case ExprKind::Literal:
                return e.value;
            case ExprKind::Name:
                if (e.bind == BindKind::Local)
                    return f.locals[e.slot].deref();
                return evalName(e, f);
            case ExprKind::Binary:
                if (isPlain(e)) {
                    const PlainNumber n = plainEval(e, f.locals);
                    if (n.type != VarType::Empty)
                        return plainVariant(n);
                }
                return evalBinary(e, f);
            case ExprKind::Call:
                return evalCall(e, f, InvokeKind::Get);
            default:
                return eval(e, f);
        }
    }
    // The truth of an If, ElseIf or loop condition; a plain comparison gives it without a
    // Variant.
    [[gnu::always_inline]] bool condition(Expr& e, Frame& f) {
        if (isPlain(e)) {
            const PlainNumber n = plainEval(e, f.locals);
            if (n.type == VarType::Boolean)
                return n.bits != 0;
            if (n.type != VarType::Empty)
                return truth(plainVariant(n));
        }
        return truth(evalFast(e, f));
    }
    static bool truth(const Variant& v);
    // Plain arithmetic: expressions whose leaves run no code are computed on PlainNumbers. It
    // gives up (type Empty) on anything but Integer, Long and Double operands and on anything
    // that would raise an error, and as it has no side effects the general evaluator then
    // computes the same expression again with VBScript's full rules and errors.
    static bool classifyPlain(Expr& e);
    static bool isPlain(Expr& e) { return e.plain > 0 || (e.plain < 0 && classifyPlain(e)); }
    static PlainNumber plainEval(const Expr& e, const Variant* locals);
    [[gnu::noinline]] static PlainNumber plainNested(const Expr& e, const Variant* locals);
    static Variant plainVariant(PlainNumber n) {
        switch (n.type) {
            case VarType::Integer:
                return Variant(static_cast<std::int16_t>(n.bits));
            case VarType::Long:
                return Variant(static_cast<std::int32_t>(n.bits));
            case VarType::Boolean:
                return Variant(n.bits != 0);
            default:
                return Variant(std::bit_cast<double>(n.bits));
        }
    }
    static constexpr std::size_t kSmallArgs = 4;
    // Arrays whose elements were passed by reference, each holding one reference of ours
    // (raw pointers: a call without such arguments destroys nothing).
    struct ArgPins {
        ArrayData* arrays[kSmallArgs];
        std::size_t count = 0;
        ArgPins() = default;
        ArgPins(const ArgPins&) = delete;
        ArgPins& operator=(const ArgPins&) = delete;
        ~ArgPins() {
            if (count)
                unpin();
        }
        void unpin() noexcept;
    };
    void prepareSmallArgs(std::vector<ExprPtr>& args, Frame& f, Variant* out, ArgPins& pins);
    Variant* elementReference(Expr& a, Frame& f, ArgPins& pins);
    Variant evalName(Expr& e, Frame& f);
    Variant evalCall(Expr& e, Frame& f, InvokeKind kind);
    [[gnu::noinline]] Variant evalCallGeneral(Expr& e, Frame& f, InvokeKind kind);
    template <class FillArgs>
    Variant enterProcedure(Procedure& proc, ScriptObject* me, std::size_t count,
                           FillArgs&& fillArgs);
    std::optional<Variant> callWithPlainArgs(Procedure& proc, Expr& call, Frame& f);
    static bool hasPlainArgs(Expr& call);
    Variant evalMember(Expr& e, Frame& f, InvokeKind kind, std::vector<ExprPtr>* args);
    Variant evalBinary(Expr& e, Frame& f);
    Variant evalIs(Expr& e, Frame& f);
    [[gnu::noinline]] Variant evalBinarySlow(Expr& e, const Variant& a, const Variant& b);
    Variant evalNew(Expr& e, Frame& f);
    Variant invokeObject(const Variant& object, Expr& site, std::u16string_view name,
                         InvokeKind kind, Variant* argv, std::size_t argc, bool hasAssigned);
    Variant index(const Variant& value, Variant* argv, std::size_t argc, Expr& site);
    Variant callSpecial(int id, Variant* argv, std::size_t argc, Frame& f);
    void bindName(Expr& e, Frame& f, bool forWrite, bool declaring = false);
    Variant* storage(Expr& e, Frame& f, bool forWrite);
    Variant* elementStorage(Variant& array, Variant* argv, std::size_t argc);
    [[gnu::noinline]] Variant* nestedElement(Expr& e, Frame& f);
    void assignTo(Expr& target, Variant value, bool isSet, Frame& f);
    void prepareArgs(std::vector<ExprPtr>& args, Frame& f, std::vector<Variant>& out);
    Variant callBuiltin(const BuiltinFunction& fn, Variant* argv, std::size_t argc);
    Variant withObject(Frame& f);
    // The clock is read once per 1024 ticks: a statement costs a counter increment.
    [[gnu::always_inline]] void tick() {
        if ((++ticks_ & 0x3FF) == 0) [[unlikely]]
            checkDeadline();
    }
    [[gnu::noinline]] void checkDeadline();

    Engine& engine_;
    Context context_;
    std::chrono::milliseconds timeout_{10000};
    std::chrono::steady_clock::time_point deadline_{};
    bool deadlineArmed_ = false;
    unsigned ticks_ = 0;
    int depth_ = 0;
    int hostDepth_ = 0;
    ErrorInfo error_;
    ErrState err_;
    std::function<void(const ErrorInfo&)> onError_;

    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<Module>> retiredModules_;
    std::vector<std::unique_ptr<Global>> retiredGlobals_;
    std::unordered_map<std::u16string, std::unique_ptr<Global>> globals_;
    std::vector<Global*> mergedObjects_;
    std::vector<Procedure*> procedureOrder_;
    Ref<Dispatch> errObject_;
    std::shared_ptr<bool> alive_;

    std::unique_ptr<Variant[]> stack_;
    std::size_t sp_ = 0;
    Frame* current_ = nullptr;
};

// Bounds on what a script may make the engine hold, each raising its VBScript error.
inline constexpr int kMaxCallDepth = 1000;                  // 28 Out of stack space
inline constexpr int kMaxHostDepth = 100;                   // 28 Out of stack space
inline constexpr std::size_t kStackSlots = 1 << 16;         // 28 Out of stack space
inline constexpr std::size_t kMaxStringLength = 1u << 27;   // 14 Out of string space
inline constexpr std::size_t kMaxArrayElements = 1u << 24;  // 7 Out of memory

}  // namespace kestrune::vbscript
