#include "app/dialogs/OptionPages.h"

#include "app/dialogs/KeyBindingsDialog.h"
#include "app/dialogs/OptionsDialog.h"
#include "app/dialogs/RuleOrganizerDialog.h"
#include "app/dialogs/ScriptManagerDialog.h"
#include "app/dialogs/SessionEditTargets.h"
#include "app/dialogs/TimerOrganizerDialog.h"
#include "core/commands/CommandHandler.h"
#include "core/session/RulesOfKind.h"
#include "core/session/Session.h"

namespace kestrune {

bool showOptionPage(QWidget* parent, Session& session, int page) {
    switch (page) {
        case 1:
        case 2:
        case 3: {
            const RuleKind kind = page == 2   ? RuleKind::Action
                                  : page == 3 ? RuleKind::Substitute
                                              : RuleKind::Alias;
            CollectionRules rules(RulesOfKind(session, kind));
            RuleOrganizerDialog dialog(parent);
            dialog.BindTo(&session, rules);
            dialog.exec();
            return false;
        }
        case 4: {
            SessionScripts scripts(session);
            ScriptManagerDialog dialog(parent);
            dialog.BindTo(&session, scripts);
            dialog.exec();
            return false;
        }
        case 5: {
            SessionKeyBindings bindings(session.KeyBindings());
            KeyBindingsDialog dialog(parent);
            dialog.BindTo(&session, bindings);
            dialog.exec();
            return false;
        }
        case 6: {
            SessionOptions options(session);
            OptionsDialog dialog(parent);
            dialog.BindTo(&session, options);
            dialog.exec();
            // Colours, font and the command box's looks may have changed.
            return true;
        }
        case 7: {
            TimerOrganizerDialog dialog(parent);
            dialog.BindTo(session.CmdHandler().Timers());
            dialog.exec();
            return false;
        }
        default:
            return false;
    }
}

}  // namespace kestrune
