// The display and user a service.ini names, read as the profile functions read an INI file.

#include "apps/zandrex_remote_service/configured_display.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfiguredDisplay, ReadsTheServiceSectionAsTheProfileFunctionsWould) {
    const struct {
        const char* text;
        std::optional<ConfiguredDisplay> read;
    } cases[] = {
        {"[Service]\nDisplay=:3\n", ConfiguredDisplay{":3", ""}},
        {"[service]\r\n  display = :4 \r\nUSER= anna\r\n", ConfiguredDisplay{":4", "anna"}},
        {"[Other]\nDisplay=:5\n[Service]\nUser=bert\nDisplay=:6\nDisplay=:7\n", ConfiguredDisplay{":6", "bert"}},
        {"[Service]\n;Display=:8\n", std::nullopt},
        {"Display=:9\n", std::nullopt},
        {"[Service]\nUser=anna\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ConfiguredDisplay> read = ReadConfiguredDisplay(c.text);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->display, c.read->display) << c.text;
            EXPECT_EQ(read->user, c.read->user) << c.text;
        }
    }
}

}  // namespace
