// The three commands as the window writes them (every value a string), and what is refused.

#include "apps/zandrex_remote_service/service_command.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

std::optional<ServiceCommand> Read(const char* json, QString& whyNot) {
    return ReadServiceCommand(QJsonDocument::fromJson(json).object(), whyNot);
}

TEST(ServiceCommand, ReadsTheThreeCommands) {
    QString whyNot;
    const auto close = Read(R"({"command":"CLOSEAREMOTE","pid":"812"})", whyNot);
    ASSERT_TRUE(close && std::holds_alternative<CloseRemoteCommand>(*close)) << whyNot.toStdString();
    EXPECT_EQ(std::get<CloseRemoteCommand>(*close).requesterPid, 812u);

    const auto start = Read(R"({"command":"STARTINSESSION","killpid":"77","session":"3"})", whyNot);
    ASSERT_TRUE(start && std::holds_alternative<StartInSessionCommand>(*start)) << whyNot.toStdString();
    EXPECT_EQ(std::get<StartInSessionCommand>(*start).killPid, 77u);
    EXPECT_EQ(std::get<StartInSessionCommand>(*start).sessionId, 3u);

    for (const auto& [json, on] : {std::pair{R"({"command":"MUTLIUSER","state":"1"})", true},
                                   std::pair{R"({"command":"MUTLIUSER","state":"0"})", false}}) {
        const auto mode = Read(json, whyNot);
        ASSERT_TRUE(mode && std::holds_alternative<MultiUserCommand>(*mode)) << json;
        EXPECT_EQ(std::get<MultiUserCommand>(*mode).on, on) << json;
    }
}

TEST(ServiceCommand, RefusesWhatDoesNotRead) {
    const char* rows[] = {
        R"({"command":"ACTDONE"})",                                   // an answer, not a command
        R"({"command":"closearemote"})",                              // commands are exact
        R"({"pid":"1"})",                                             // no command
        R"({"command":"STARTINSESSION","killpid":"1"})",              // no session
        R"({"command":"STARTINSESSION","session":"0"})",              // no graphical session
        R"({"command":"STARTINSESSION","session":"1","killpid":"x"})",
        R"({"command":"STARTINSESSION","session":"1","killpid":"-5"})",
        R"({"command":"STARTINSESSION","session":"99999999999"})",
        R"({"command":"STARTINSESSION","session":2})",                 // numbers are strings on this wire
        R"({"command":"MUTLIUSER","state":"yes"})",
        R"({"command":"MUTLIUSER"})",
    };
    for (const char* row : rows) {
        QString whyNot;
        EXPECT_FALSE(Read(row, whyNot)) << row;
        EXPECT_FALSE(whyNot.isEmpty()) << row;
    }
}

}  // namespace
