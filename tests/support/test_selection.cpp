#include "tests/support/test_selection.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// gtest's own filter matching: '*' any run of characters, '?' one character.
bool GlobMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool AnyMatches(const std::vector<std::string>& patterns, const std::string& name) {
    for (const std::string& pattern : patterns)
        if (!pattern.empty() && GlobMatches(pattern, name))
            return true;
    return false;
}

// "POSITIVE[-NEGATIVE]", each a ':'-separated list of patterns; an empty positive part is "*".
bool FilterMatches(const std::string& filter, const std::string& name) {
    const size_t dash = filter.find('-');
    std::vector<std::string> positive = Split(std::string_view(filter).substr(0, dash), ':');
    if (dash == 0)
        positive = {"*"};
    const std::vector<std::string> negative =
        dash == std::string::npos ? std::vector<std::string>{} : Split(std::string_view(filter).substr(dash + 1), ':');
    return AnyMatches(positive, name) && !AnyMatches(negative, name);
}

std::string BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

template <typename Visit>
void ForEachTest(Visit visit) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
            visit(suite, *suite.GetTestInfo(t));
    }
}

// Takes --<option>=<value> out of argv.
std::string TakeOption(int* argc, char** argv, const char* option) {
    const std::string prefix = std::string("--") + option + "=";
    std::string value;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    return value;
}

void RunOnlyTestsOf(const std::string& source) {
    const std::string filter = GTEST_FLAG_GET(filter);
    std::string selected;
    ForEachTest([&](const ::testing::TestSuite& suite, const ::testing::TestInfo& test) {
        const std::string name = std::string(suite.name()) + "." + test.name();
        if (BaseName(test.file()) != source || !FilterMatches(filter, name))
            return;
        if (!selected.empty())
            selected += ':';
        selected += name;
    });
    // Nothing of that file matches: a filter that selects nothing.
    GTEST_FLAG_SET(filter, selected.empty() ? std::string("-*") : selected);
}

int CheckSources(const std::string& list) {
    const std::vector<std::string> names = Split(list, ',');
    const std::set<std::string> sources(names.begin(), names.end());
    std::map<std::string, std::string> suiteSource;
    int faults = 0;
    int count = 0;
    ForEachTest([&](const ::testing::TestSuite& suite, const ::testing::TestInfo& test) {
        ++count;
        const std::string source = BaseName(test.file());
        const std::string name = std::string(suite.name()) + "." + test.name();
        if (!sources.count(source)) {
            std::printf("%s is defined in %s, which no test of this program runs\n", name.c_str(), test.file());
            ++faults;
        }
        // One suite in two files would be one fixture class defined twice in one program.
        auto [known, added] = suiteSource.emplace(suite.name(), source);
        if (!added && known->second != source) {
            std::printf("suite %s is written in both %s and %s: rename it in one of them\n", suite.name(),
                        known->second.c_str(), source.c_str());
            ++faults;
        }
    });
    std::printf("%d test cases in %zu suites from %zu files; %d faults\n", count, suiteSource.size(), sources.size(),
                faults);
    return faults ? 1 : 0;
}

}  // namespace

int ZrInitTests(int* argc, char** argv) {
    const std::string source = TakeOption(argc, argv, "zr_source");
    const std::string check = TakeOption(argc, argv, "zr_check_sources");
    ::testing::InitGoogleTest(argc, argv);
    if (!check.empty())
        return CheckSources(check);
    if (!source.empty())
        RunOnlyTestsOf(source);
    return -1;
}
