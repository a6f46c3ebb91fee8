#pragma once
// An elevation broker without the authorisation prompt: records every request and answers as the
// test says; "launched" really starts the program, through the same launcher the real broker
// runs behind pkexec.

#include "platform/elevation_broker.h"
#include "platform/linux/launcher_spawn.h"

#include <QList>

class FakeElevationBroker final : public IElevationBroker {
public:
    enum class Answer : uint8_t { Launch, Dismiss, Fail };
    Answer answer = Answer::Launch;
    uint32_t failure = 5;  // the code of Answer::Fail
    QList<ElevationRequest> requests;

    ElevationResult launch(const ElevationRequest& request) override {
        requests.append(request);
        switch (answer) {
        case Answer::Launch:
            return SpawnThroughLauncher({}, qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/zandrex-elevation-launcher"),
                                        request);
        case Answer::Dismiss:
            return ElevationResult{ElevationOutcome::Dismissed, 1223};
        case Answer::Fail:
            break;
        }
        return ElevationResult{ElevationOutcome::Failed, failure};
    }
};
