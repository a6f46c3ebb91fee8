// File-name masks from a peer: simple globs, without regard to case, matched without
// backtracking whatever the mask.

#include "foundation/file_name_mask.h"

#include <gtest/gtest.h>

TEST(FileNameMask, StarsAndQuestionMarksMatchAsInAWindowsSearch) {
    const struct {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"", "anything", true},
        {"*.*", "no_dot", true},
        {"*", ".hidden", true},
        {"*.TXT", "b.txt", true},
        {"*.txt", "b.txt.bak", false},
        {"*.txt", ".txt", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"?", "\xC3\xA9", true},              // one character, not one byte
        {"?", "\xF0\x9F\x98\x80", true},      // one character outside the basic plane
        {"r*s*t", "rust", true},
        {"r*s*t", "rsts", false},
        {"*ab*ab*", "abab", true},
        {"*ab*ab*", "aba", false},
        {"**a**", "xax", true},
        {"\xC3\x89T\xC3\x89.*", "\xC3\xA9t\xC3\xA9.doc", true},  // case folded beyond ASCII
        {"[ab].txt", "a.txt", false},         // no character classes: "[" is a character
        {"[ab].txt", "[ab].txt", true},
        {"exact.name", "EXACT.NAME", true},
        {"exact.name", "exact.nam", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameMask(QString::fromUtf8(c.mask)).matches(QString::fromUtf8(c.name)), c.matches)
            << c.mask << " / " << c.name;
}

TEST(FileNameMask, PathologicalMasksGiveTheRightAnswerWithoutBacktracking) {
    // A backtracking matcher tries every way to place each star: exponential in the stars here.
    const QString longName(255, u'a');
    QString stars;
    for (int i = 0; i < 60; ++i)
        stars += QStringLiteral("*a");
    EXPECT_FALSE(FileNameMask(stars + QStringLiteral("*b")).matches(longName));
    EXPECT_TRUE(FileNameMask(stars + QStringLiteral("*")).matches(longName));
    EXPECT_FALSE(FileNameMask(QString(130, u'?') + QStringLiteral("*b")).matches(longName));
    // Longer than any path: matches nothing, not even a name it would spell.
    const QString longMask(FileNameMask::kMaxLength + 1, u'a');
    EXPECT_FALSE(FileNameMask(longMask).matches(longMask));
    EXPECT_TRUE(FileNameMask(longMask.left(FileNameMask::kMaxLength)).matches(longMask.left(FileNameMask::kMaxLength)));
}
