/*
 * Holds the program's shared state and its recent-sessions sink, each built on first use; the sink
 * passes file and session names on to the recent-sessions list.
 */
#include "app/shell/Application.h"

#include "core/persistence/RecentSessionList.h"

namespace kestrune {

namespace {

class RecentSink : public RecentSessionsSink {
public:
    void Add(const std::string& fileName, const std::string& sessionName) override {
        recentSessions().Add(fileName, sessionName);
    }
};

}  // namespace

ApplicationState& application() {
    static ApplicationState state;
    return state;
}

RecentSessionsSink& recentSessionsSink() {
    static RecentSink sink;
    return sink;
}

}  // namespace kestrune
